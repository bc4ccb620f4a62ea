// The scene's elements and groups: creation, copies, lookups and the
// removal of dynamic elements.
#include <algorithm>

#include "scene/elements/element.h"
#include "scene/elements/element_pool.h"
#include "scene/elements/group.h"
#include "scene/particles/particle_effects.h"
#include "scene.h"
#include "scene/sound/scene_sound.h"
#include "scene/update/scene_update.h"
#include "script/script_error.h"
#include "script/script_system.h"

namespace glint {

namespace {

// Removes every occurrence and keeps the remaining items in order.
template <class T> void removeFrom(std::vector<T*>& list, const T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Declares object under name and returns the cell that holds it; scenes
// made without a script system declare nothing.
Value* declare(Scope& scope, int kind, Symbol* name, ValueType type, void* object) {
    // The cell is written only when the declaration yields one; null is returned when there is no
    // name or no global scope.
    if (!name || !globalScope())
        return nullptr;
    Value value = Value::fromPointer(type, object);
    Value* cell = scriptHeap().newCell(value);
    Value* declared =
        kind == KindElement ? declareElementVariable(scope, name, cell) : declareVariable(scope, kind, name, cell);
    if (declared)
        *declared = value;
    return declared;
}

// Links that scripts may point at an element of any scene.
void forgetLinks(const MScene& scene, const MElement* gone) {
    // Clears only these three links. Parent, group and root references are handled for the owning
    // scene in forgetReferences.
    for (MElement* e : scene.elements) {
        if (e->imageSource == gone)
            e->imageSource = nullptr;
        if (e->hotspot == gone)
            e->hotspot = nullptr;
        if (e->cropElement == gone)
            e->cropElement = nullptr;
    }
}

// Whatever in the scenes and the pointer state still names the element.
void forgetReferences(MScene& scene, MElement* gone) {
    for (MElement* e : scene.elements) {
        // Children of the removed element become top-level. Copies of it take over what it was
        // copied from, so a copiedFrom chain skips over it.
        if (e->parent == gone)
            e->setParent(nullptr);
        if (e->copiedFrom == gone)
            e->copiedFrom = gone->copiedFrom;
    }
    forgetLinks(scene, gone);
    for (MGroup* group : scene.groups) removeFrom<ScriptElement>(group->elements, gone);
    if (scene.rootElement == gone)
        scene.rootElement = nullptr;
    if (scene.cameraElement == gone)
        scene.cameraElement = nullptr;
    dropHoverLinks(scene, *gone);
    if (!globalScope())
        return;
    // Other scenes only lose links to the removed element; the pointer's hovered, clicked,
    // drop-target and looked-at slots are cleared as well.
    for (ScriptScene* other : script().scenes)
        if (auto* otherScene = dynamic_cast<MScene*>(other); otherScene && otherScene != &scene)
            forgetLinks(*otherScene, gone);
    PointerInput& pointer = script().pointer;
    for (ScriptElement** seen : {&pointer.hovered, &pointer.clicked, &pointer.dropTarget, &pointer.lookedAt})
        if (*seen == gone)
            *seen = nullptr;
}

} // namespace

MScene::~MScene() {
    // Elements and groups go back to their pools first, then each scene sound is given back.
    releaseElements();
    for (MSceneSound* sound : sounds)
        giveBackSceneSound(sound);
}

MElement* MScene::createElement(MElementVisual* visual, Symbol* elementName, bool dynamic) {
    // The limit is checked before anything is taken from a pool, so a full scene takes nothing.
    if (elements.size() >= kMaxSceneElements) {
        scriptError("Too much elements in scene %s", name ? name->text : "");
        return nullptr;
    }
    MElement* element = takeElement(dynamic);
    element->name = elementName;
    element->scene = this;
    if (!visual) {
        visual = takeVisual();
        visual->kindFlags = visualKindForName(elementName);
        visual->ownerScene = this;
        visual->ownerElement = element;
    }
    // A passed visual and a fresh one are both shared.
    shareVisual(visual);
    element->visual = visual;
    if (dynamic)
        element->flags |= kElementRuntime;
    // The position is the index the element gets in elements, which deleteDynamicElement keeps in
    // step.
    element->position = static_cast<int16_t>(elements.size());
    elements.push_back(element);
    appendToOrderLists(*this, *element);
    transformsDirty = true;
    // The cell is null when declare declines.
    element->cell = declare(scope, KindElement, elementName, ValueType::Element, element);
    return element;
}

MElement* MScene::copyElement(const MElement& source, Symbol* elementName, bool dynamic) {
    MElement* copy = createElement(source.visual, elementName, dynamic);
    if (!copy)
        return nullptr;
    if (Value* key = source.members.get(sym::text_key()))
        copy->members.set(sym::text_key(), *key);
    // The copy's visual is the source's own, so this flag also lands on the source's visual.
    if (source.name && source.name->view().starts_with("crop_"))
        copy->visual->kindFlags |= kVisualCropWindow;
    copy->font = source.font;
    copy->textAlign = source.textAlign;
    std::copy(std::begin(source.textColor), std::end(source.textColor), copy->textColor);
    // Only the outline bit comes from the source; the copy keeps its other flags.
    copy->flags = (copy->flags & ~kElementTextOutline) | (source.flags & kElementTextOutline);
    copy->pivotX = source.pivotX;
    copy->pivotY = source.pivotY;
    std::copy(std::begin(source.channels), std::end(source.channels), copy->channels);
    attachCopiedParticleInstance(*copy);
    return copy;
}

MElement* MScene::findElement(Symbol* elementName) const {
    // A linear scan; with duplicate names, the earliest element wins.
    for (MElement* element : elements)
        if (element->name == elementName)
            return element;
    return nullptr;
}

MGroup* MScene::createGroup(Symbol* groupName) {
    MGroup* group = takeGroup();
    group->name = groupName;
    group->scene = this;
    group->index = static_cast<int32_t>(groups.size());
    groups.push_back(group);
    group->cell = declare(scope, KindGroup, groupName, ValueType::Group, group);
    return group;
}

MGroup* MScene::findGroup(Symbol* groupName) const {
    for (MGroup* group : groups)
        if (group->name == groupName)
            return group;
    return nullptr;
}

MSceneSound* MScene::findSound(Symbol* soundName) const {
    for (MSceneSound* sound : sounds)
        if (sound->name == soundName)
            return sound;
    return nullptr;
}

ScriptElement* MScene::createDynamicElement(ScriptElement* model, Symbol* elementName) {
    auto* source = dynamic_cast<MElement*>(model);
    if (!source)
        return nullptr;
    // A dynamic copy in this scene is replaced by what it was copied from, so copies never chain.
    // If B copies static A and C is made from B, C is copied from A and C's copiedFrom is A.
    if (source->scene == this && source->hasFlag(kElementRuntime) && source->copiedFrom)
        source = source->copiedFrom;
    MElement* copy = copyElement(*source, elementName, true);
    if (copy)
        copy->copiedFrom = source;
    return copy;
}

bool MScene::deleteDynamicElement(ScriptElement* target) {
    auto* element = dynamic_cast<MElement*>(target);
    // False for a non-element, an element of another scene, a non-runtime element or one no longer
    // listed; nothing changes in those cases.
    if (!element || element->scene != this || !element->hasFlag(kElementRuntime))
        return false;
    auto at = std::find(elements.begin(), elements.end(), element);
    if (at == elements.end())
        return false;
    // Hidden first: its images and movie go back before the pool takes it.
    element->cancelPendingHide();
    element->setShown(false);
    // Later elements shift down one so each position still equals its index.
    for (auto later = elements.erase(at); later != elements.end(); ++later) --(*later)->position;
    removeFromOrderLists(*this, *element);
    removeFrom(typing, element);
    removeFrom(animated, element);
    removeFrom(fading, element);
    removeFrom(blending, element);
    forgetReferences(*this, element);
    // The cell is cleared only while it still points at this element, since the name may since
    // name something else.
    if (element->cell && element->cell->is(ValueType::Element) && element->cell->pointer == element)
        *element->cell = Value();
    element->members.clear();
    giveBackElement(element, true);
    transformsDirty = true;
    return true;
}

void MScene::forEachObject(const std::function<void(ScriptHostObject*)>& visit) {
    // Elements are visited first, then groups.
    for (MElement* element : elements)
        visit(element);
    for (MGroup* group : groups)
        visit(group);
}

void MScene::releaseElements() {
    // The runtime flag tells giveBackElement which kind each element is.
    for (MElement* element : elements) giveBackElement(element, element->hasFlag(kElementRuntime));
    for (MGroup* group : groups) giveBackGroup(group);
    releaseHoverLinks(*this);
    // The lists are emptied after the give-backs, so the scene references no returned object.
    elements.clear();
    drawList.clear();
    updateList.clear();
    recomputed.clear();
    rootElement = cameraElement = nullptr;
    groups.clear();
    typing.clear();
    animated.clear();
    fading.clear();
    blending.clear();
}

} // namespace glint
