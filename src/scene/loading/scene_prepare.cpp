// Readying a loaded scene for display: the extra configuration's image and
// variable entries, every element (positions, particles, movies, hover
// highlights, clocks), array members and groups with their crop windows.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/system/log.h"
#include "resource/images/image_line.h"
#include "resource/resource_manager.h"
#include "scene/elements/element.h"
#include "element_files.h"
#include "scene/elements/element_pool.h"
#include "scene/elements/group.h"
#include "scene/scene.h"
#include "scene_loader.h"
#include "scene/scene_registry.h"
#include "scene/movies/subtitles.h"
#include "script/values/array_object.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

// Strings give their symbol's text as it stands; any other value is turned into text by valueText.
std::string entryText(const Value& value) { return value.isString() ? value.symbol()->text : valueText(value); }


// Holds the scene and load context for the four public steps, which MScene::prepare calls once in
// order. Image replacements come first because each element's clock depends on its image's frame
// count.
class ScenePreparer {
public:
    ScenePreparer(MScene& scene, const SceneLoadContext& context) : scene_(scene), context_(context) {}

    // Walks the extra configuration in file order. An "anim:<element>" entry swaps that element's
    // image for the entry's spec. A "#<name>" entry stores its value into the script class's plain
    // variable of that name, but only while a global scope exists. Other keys are ignored.
    void applyConfigEntries() {
        if (!scene_.extraConfig)
            return;
        for (const MConfigEntry* entry : scene_.extraConfig->entriesInFileOrder()) {
            std::string_view key = entry->key->view();
            // Cutting the five characters of "anim:" turns "anim:door" into the element name door.
            if (key.starts_with("anim:"))
                replaceImage(intern(key.substr(5)), entryText(entry->value));
            else if (key.starts_with("#") && globalScope())
                *findVariable(scene_.scriptClass(), KindPlain, intern(key.substr(1)), nullptr, true) = entry->value;
        }
    }

    // The size is read on every turn, so elements added while preparing are prepared too. The set
    // is seeded from the current animated list, so no element is listed twice and new ones follow
    // in element order.
    void prepareElements() {
        std::unordered_set<MElement*> animated(scene_.animated.begin(), scene_.animated.end());
        for (size_t i = 0; i < scene_.elements.size(); ++i) {
            MElement& element = *scene_.elements[i];
            prepareElement(element);
            if (animated.insert(&element).second)
                scene_.animated.push_back(&element);
        }
    }

    // Marks every scene element held in an array of a script-class variable. It looks through each
    // kind's list and then all arrays; an entry seen twice only sets the same bit again.
    void markArrayMembers() {
        Scope& scope = scene_.scriptClass();
        auto mark = [](const VariableEntry* entry) {
            if (!entry->array)
                return;
            for (Value* item : entry->array->items)
                if (item && item->is(ValueType::Element))
                    if (auto* element = dynamic_cast<MElement*>(item->as<ScriptElement>()))
                        element->flags |= kElementArrayMember;
        };
        for (int kind = 0; kind < kVariableKinds; ++kind)
            for (const VariableEntry* entry : scope.list(kind))
                mark(entry);
        for (const VariableEntry* entry : scope.allArrays())
            mark(entry);
    }

    void finishGroups() {
        for (MGroup* group : scene_.groups) {
            finishCropGroup(*group);
            group->storeTimes();
        }
    }

private:
    // An unknown element is passed over without a trace. Images load lazily only in system scenes
    // that are not play scenes. The parser may write the element's blend mode.
    void replaceImage(Symbol* elementName, const std::string& spec) {
        MElement* element = scene_.findElement(elementName);
        if (!element)
            return;
        ImageSpecContext spec_context;
        spec_context.folder = scene_.folder->text;
        spec_context.allowFolders = true;
        spec_context.lazy = scene_.flags.system && !scene_.flags.play;
        spec_context.label = elementName->text;
        spec_context.blendTarget = &element->blendMode;
        parseImageSpec(context_.resources, element->visual->image, spec.c_str(), spec_context);
    }

    // Scene files place top-level elements relative to the centre of the
    // game area; a position a loaded game restored is a place on screen
    // already, and so are its clock and its parent.
    void prepareElement(MElement& element) {
        const bool restored = element.hasFlag(kElementRestored);
        // Only a restored element whose position is also locked keeps its coordinates; a restored
        // but unlocked one is shifted too. With screenW 1024 and screenH 768, a top-level element
        // at (-100, 50) ends at (412, 434).
        if (!element.parent && !(restored && element.hasFlag(kElementPositionLocked))) {
            element.channels[kChannelX] += context_.game.settings.screenW * 0.5f;
            element.channels[kChannelY] += context_.game.settings.screenH * 0.5f;
        }
        // Only a fresh element loses the parent-changed mark.
        if (!restored)
            element.flags &= ~kElementParentChanged;
        MElementVisual& visual = *element.visual;
        if (visual.kindFlags & kVisualParticleSystem)
            prepareParticles(element);
        if (visual.kindFlags & kVisualMovie)
            prepareMovie(element);
        // The clash is only traced; the element is still prepared.
        if ((visual.kindFlags & kVisualCropWindow) && visual.polygonCount() > 0)
            debugTrace("ERROR: Crop elements cannot have hotspot - $%s:%s", scene_.name->text, element.name->text);
        std::string_view name = element.name->view();
        // An element named "door_h" becomes the hover highlight of "door", if that element exists.
        if (name.ends_with("_h"))
            if (MElement* target = scene_.findElement(intern(name.substr(0, name.size() - 2))))
                scene_.addHoverLink(target, &element, 1);
        // A restored element keeps its clock and only needs its transform rebuilt; a fresh one
        // gets a new clock.
        if (restored)
            element.markTransformDirty();
        else
            startClock(element);
        element.flags &= ~kElementRestored;
    }

    // A system already on the visual is kept; otherwise one is fetched by path, as ps_smoke_2
    // gives data/_interface/particles/smoke.particles. A system that comes back unloaded is
    // released at once. In that case the element gets neither a system nor a startParticles call.
    void prepareParticles(MElement& element) {
        std::string path = particleFilePath(element.name->view());
        MElementVisual& visual = *element.visual;
        MParticleSystem* system = visual.particleSystem;
        if (!system) {
            system = context_.resources.particleSystem(path.c_str());
            if (!system || !system->loaded) {
                if (system)
                    context_.resources.release(system);
                debugTrace("ERROR: Missing particles on $%s:%s (%s)", scene_.name->text, element.name->text,
                           path.c_str());
                return;
            }
            visual.particleSystem = system;
        }
        checkParticleShape(element, *system, path);
        if (context_.hooks.startParticles)
            context_.hooks.startParticles(scene_, element);
    }

    // Shape 2 emits from the element's hotspot polygons; the others ignore
    // them. The interface scene of particles only lends its systems out.
    void checkParticleShape(const MElement& element, const MParticleSystem& system, const std::string& path) {
        if (&scene_ == context_.registry.particles)
            return;
        // Either mismatch is traced: shape 2 without a hotspot, or another shape with one. The
        // system is started anyway.
        if ((system.shape == 2) != element.visual->hasHotspot())
            debugTrace("ERROR: Invalid particles shape on $%s:%s (%s)", scene_.name->text, element.name->text,
                       path.c_str());
    }

    // The poster path is the movie path plus the textures extension. Its count is raised even when
    // the image already has a texture, for instance one set by an anim: entry, which it then
    // leaves in place. Subtitles are told whether the process has no language suffix.
    void prepareMovie(MElement& element) {
        std::string path = movieFilePath(scene_, element, context_.registry);
        MImageAnim& image = element.visual->image;
        image.movie = context_.resources.video(path.c_str());
        // The poster stands for the movie in the image record; held once
        // from here on, it never loads, since drawing takes the frames.
        std::string poster = path + "." + context_.game.settings.texturesExt;
        MTexture* texture = context_.resources.texture(poster.c_str(), false, false);
        if (texture)
            ++texture->refCount;
        if (!image.texture)
            image.texture = texture;
        readSubtitles(scene_, element, context_.languageSuffix.empty());
    }

    // Idle loops run from the start with an open-ended clock that never
    // keeps the scene busy.
    static void startClock(MElement& element) {
        // A clock loops when the loop time is positive or the image has more than one frame. Its
        // record is reused or taken from the pool, then reset. A single-frame image with loop time
        // 0 gives any record back and clears both clock flags.
        element.time = element.previousTime = 0;
        const MElementVisual& visual = *element.visual;
        if (visual.loopTime > 0 || visual.image.frameCount() > 1) {
            if (!element.timeControl)
                element.timeControl = takeRecord<MTimeControl>();
            *element.timeControl = MTimeControl{};
            element.flags |= kElementTimeRunning | kElementClockLoops;
        } else {
            returnRecord(element.timeControl);
            element.timeControl = nullptr;
            element.flags &= ~(kElementTimeRunning | kElementClockLoops);
        }
        element.markTransformDirty();
    }

    static bool isCropGroupName(std::string_view name) {
        // Matches crop_a, or a prefixed copy's name such as kitchen$crop_a; the search starts at
        // index 1, so a leading "$" does not count.
        return name.starts_with("crop_") || (name.size() > 1 && name.find("$crop_", 1) != std::string_view::npos);
    }

    // The window is the element bearing the group's name; template scenes may lack it without a
    // trace. A member already bound to another window keeps the first, and the clash is traced.
    void finishCropGroup(MGroup& group) {
        if (!isCropGroupName(group.name->view()))
            return;
        MElement* window = scene_.findElement(group.name);
        if (!window) {
            if (!scene_.name->view().starts_with("template_"))
                debugTrace("ERROR Crop element does not exist: $%s:%s", scene_.name->text, group.name->text);
            return;
        }
        for (ScriptElement* member : group.elements) {
            auto* element = dynamic_cast<MElement*>(member);
            if (!element)
                continue;
            if (element->cropElement && element->cropElement != window) {
                debugTrace("ERROR Element $%s:%s has multiple crop elements: $%s and $%s", scene_.name->text,
                           element->name->text, element->cropElement->name->text, window->name->text);
                continue;
            }
            element->cropElement = window;
        }
    }

    MScene& scene_;
    const SceneLoadContext& context_;
};

} // namespace

// Runs once per scene. The scene stays paused through every step and the first-update hook, and
// counts as prepared only after them.
void MScene::prepare(const SceneLoadContext& context) {
    if (prepared)
        return;
    paused = true;
    ScenePreparer preparer(*this, context);
    preparer.applyConfigEntries();
    preparer.prepareElements();
    preparer.markArrayMembers();
    preparer.finishGroups();
    if (context.hooks.firstUpdate)
        context.hooks.firstUpdate(*this);
    paused = false;
    prepared = true;
}

} // namespace glint
