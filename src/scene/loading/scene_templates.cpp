// Merging other scenes into a scene: templates chosen by the scene's kind,
// and sub-scenes and instances copied under named elements.
#include <algorithm>
#include <string>

#include "engine/system/log.h"
#include "scene/elements/element.h"
#include "scene/elements/group.h"
#include "scene/scene.h"
#include "scene_loader.h"
#include "scene/scene_registry.h"
#include "script/values/array_object.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

// The linear check keeps each scene once in the merge list that MScene::load walks.
void addOnce(std::vector<MScene*>& applied, MScene* scene) {
    if (std::find(applied.begin(), applied.end(), scene) == applied.end())
        applied.push_back(scene);
}

// Renames the element and its declaration; array declarations keep theirs.
void renameElement(MScene& scene, Symbol* from, Symbol* to) {
    // The element and its declaration are looked up separately, and either may be missing.
    if (MElement* element = scene.findElement(from))
        element->name = to;
    if (VariableEntry* entry = scene.scriptClass().findPlain(KindElement, from))
        scene.scriptClass().renameEntry(KindElement, entry, to);
}

// root and 2 give root$2.
Symbol* numbered(Symbol* name, int n) { return intern(std::string(name->view()) + "$" + std::to_string(n)); }

// The elements a variable of the script class names: one, or an array.
std::vector<MElement*> elementsNamed(MScene& scene, Symbol* name) {
    // Without a global scope, only an element of that exact name counts. With one, the script
    // class's element variable decides, giving its element or each element of its array. A missing
    // variable gives an empty list.
    std::vector<MElement*> found;
    if (!globalScope()) {
        if (MElement* element = scene.findElement(name))
            found.push_back(element);
        return found;
    }
    Value* cell = findVariable(scene.scriptClass(), KindElement, name, nullptr, false);
    if (!cell)
        return found;
    auto add = [&](const Value& value) {
        if (value.is(ValueType::Element))
            if (auto* element = dynamic_cast<MElement*>(value.as<ScriptElement>()))
                found.push_back(element);
    };
    if (cell->is(ValueType::Array)) {
        for (Value* item : cell->as<ArrayObject>()->items)
            if (item)
                add(*item);
    } else {
        add(*cell);
    }
    return found;
}

} // namespace

void MScene::applyTemplate(const SceneLoadContext& context, Symbol* templateName, std::vector<MScene*>& applied) {
    // A template scene of the kind it serves would otherwise copy itself.
    MScene* source = context.registry.find(templateName);
    if (!source || source == this)
        return;
    // Each template moves the scene's current root and _template_root aside under the next number,
    // root$1 for the first. The template's copies can then take the plain names.
    int n = ++templatesApplied;
    renameElement(*this, sym::root(), numbered(sym::root(), n));
    renameElement(*this, sym::_template_root(), numbered(sym::_template_root(), n));
    // With a single null anchor, names stay unprefixed and nothing is parented; root and
    // _template_root are copied too.
    std::vector<MElement*> added = copyScene(context, {nullptr}, source, false, true, applied);
    addOnce(applied, source);
    bool hasTemplateRoot = std::any_of(added.begin(), added.end(),
                                       [](const MElement* e) { return e->name == sym::_template_root(); });
    if (!hasTemplateRoot)
        debugTrace("ERROR: Missing element '_template_root' in template scene %s", source->name->text);
}

void MScene::instantiate(const SceneLoadContext& context, Symbol* elementName, MScene* source, bool prefixNames,
                         std::vector<MScene*>& applied) {
    // The source is copied once under each anchor; no anchor or no source copies nothing.
    std::vector<MElement*> anchors = elementsNamed(*this, elementName);
    if (source && !anchors.empty())
        copyScene(context, anchors, source, prefixNames, false, applied);
}

std::vector<MElement*> MScene::copyScene(const SceneLoadContext& context, const std::vector<MElement*>& anchors,
                                         MScene* source, bool prefixNames, bool fromTemplate,
                                         std::vector<MScene*>& applied) {
    std::vector<MElement*> added;
    for (MElement* anchor : anchors) {
        // Loading is guarded: a loaded source returns at once, and one still loading yields only
        // what it already has.
        source->load(context);
        // Only the source's own elements, counted before its merges, are copied.
        const size_t count = std::min<size_t>(static_cast<size_t>(source->staticElementCount), source->elements.size());
        // An anchor named slot gives names such as slot$door.
        std::string prefix = prefixNames && anchor ? std::string(anchor->name->view()) + "$" : std::string();
        auto nameFor = [&](Symbol* name) { return prefix.empty() ? name : intern(prefix + name->text); };

        // Skipped elements keep an empty slot so that positions line up.
        std::vector<MElement*> copies(count, nullptr);
        for (size_t i = 0; i < count; ++i) {
            const MElement* original = source->elements[i];
            // Outside templates, the source's root and _template_root are left out.
            if (!fromTemplate && (original->name == sym::root() || original->name == sym::_template_root()))
                continue;
            copies[i] = copyElement(*original, nameFor(original->name), false);
            // A failed copy ends this anchor's pass; later slots stay empty.
            if (!copies[i])
                break;
        }
        // Parents are matched by position. A parent outside the copied range leaves the copy
        // unparented until the anchor step below.
        for (size_t i = 0; i < count; ++i) {
            const MElement* above = source->elements[i]->parent;
            if (copies[i] && above && above->owner() == source && static_cast<size_t>(above->position) < count)
                copies[i]->setParent(copies[static_cast<size_t>(above->position)]);
        }

        const size_t groupCount = std::min<size_t>(static_cast<size_t>(source->staticGroupCount), source->groups.size());
        for (size_t g = 0; g < groupCount; ++g) {
            const MGroup* original = source->groups[g];
            std::vector<ScriptElement*> members = original->elements;
            Symbol* name = nameFor(original->name);
            // A group of that name already in this scene is extended rather than duplicated;
            // members map to copies by position.
            MGroup* group = findGroup(name);
            if (!group) {
                group = createGroup(name);
                group->sourceScene = source;
            }
            for (ScriptElement* member : members) {
                auto* element = dynamic_cast<MElement*>(member);
                if (element && element->owner() == source && static_cast<size_t>(element->position) < count &&
                    copies[static_cast<size_t>(element->position)])
                    group->elements.push_back(copies[static_cast<size_t>(element->position)]);
            }
        }

        addOnce(applied, source);
        for (MElement* copy : copies) {
            if (!copy)
                continue;
            added.push_back(copy);
            if (!anchor)
                continue;
            // Each copy records its anchor under template_root, and copies still without a parent
            // hang under the anchor.
            copy->members.set(sym::template_root(), Value::fromPointer(ValueType::Element, anchor));
            if (!copy->parent)
                copy->setParent(anchor);
        }
    }
    // Holds the copies from every anchor, in order.
    return added;
}

} // namespace glint
