// Scenes written in the letter-coded form: the records that
// readLetterScene makes become elements, visuals and groups of the scene,
// exactly as the JSON reader would make them.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/system/log.h"
#include "resource/images/image_line.h"
#include "resource/resource_manager.h"
#include "scene/elements/element.h"
#include "scene/elements/group.h"
#include "letter_scene.h"
#include "scene/scene.h"
#include "scene/loading/scene_loader.h"
#include "scene/loading/scene_text_cache.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

// These are the kindFlags bits a letter file decides. fillVisual copies only these bits and leaves
// the visual's other bits as they were.
constexpr uint16_t kFileSwitches = kVisualInheritAll | kVisualWavePinFirstColumn | kVisualWavePinLastColumn |
                                   kVisualWavePinFirstRow | kVisualWavePinLastRow;

// Points the file did not reach stay at zero; the last point repeats the
// first, as every polygon of a visual does.
MHotspotPolygon hotspotPolygon(const LetterPolygon& source) {
    MHotspotPolygon polygon;
    polygon.kind = source.kind;
    polygon.points = source.points;
    // Example: count 4 with two points read gives p0, p1, 0, 0, and then p0 again. edgeAreas
    // starts as four zeros.
    polygon.points.resize(static_cast<size_t>(source.count));
    polygon.points.push_back(polygon.points.front());
    polygon.edgeAreas.assign(static_cast<size_t>(source.count), 0.0f);
    return polygon;
}

// Works in three passes: create the elements, then link parents, then fill groups. The later
// passes find elements by file position through elements_, so all elements must exist before any
// parent or group is set.
class LetterSceneBuilder {
public:
    LetterSceneBuilder(MScene& scene, const SceneLoadContext& context) : scene_(scene), context_(context) {}

    void build(const LetterScene& file) {
        std::vector<MElementVisual*> visuals(file.visuals.size(), nullptr);
        elements_.reserve(file.elements.size());
        for (const LetterElement& source : file.elements) {
            // The first element naming a visual index gets null here, and the visual made for it
            // is recorded. Later copies with the same index receive that pointer, so the visual is
            // filled only once.
            MElementVisual*& shared = visuals[static_cast<size_t>(source.visual)];
            MElement* element = scene_.createElement(shared, intern(source.name), false);
            // A null is stored too, so that file positions stay valid indices for the parent and
            // group passes.
            elements_.push_back(element);
            if (!element)
                continue;
            if (!shared) {
                shared = element->visual;
                fillVisual(*element, file.visuals[static_cast<size_t>(source.visual)]);
            }
            fillElement(*element, source);
        }
        // The file's tree has no loops: setting the parents in any order
        // detaches nothing.
        for (size_t i = 0; i < file.elements.size(); ++i) {
            int parent = file.elements[i].parent;
            if (elements_[i] && parent >= 0)
                elements_[i]->setParent(elements_[static_cast<size_t>(parent)]);
        }
        for (const LetterGroup& source : file.groups) {
            Symbol* name = intern(source.name);
            // A group name seen again, or already in the scene, gets its members appended rather
            // than a new group.
            MGroup* group = scene_.findGroup(name);
            if (!group)
                group = scene_.createGroup(name);
            for (int member : source.members)
                if (MElement* element = elements_[static_cast<size_t>(member)])
                    group->elements.push_back(element);
        }
    }

private:
    void fillElement(MElement& element, const LetterElement& source) {
        element.pivotX = source.pivotX;
        element.pivotY = source.pivotY;
        element.blendMode = source.blendMode;
        element.font = source.font;
        element.textAlign = source.textAlign;
        std::copy(std::begin(source.textColor), std::end(source.textColor), element.textColor);
        // The outline bit is set or cleared to match the file; other flag bits are kept.
        element.flags = source.outline ? (element.flags | kElementTextOutline) : (element.flags & ~kElementTextOutline);
        std::copy(std::begin(source.channels), std::end(source.channels), element.channels);
        if (source.textKey)
            element.members.set(sym::text_key(), Value::fromSymbol(intern(*source.textKey)));
    }

    void fillVisual(MElement& element, const LetterVisual& source) {
        MElementVisual& visual = *element.visual;
        // Example: file bits are taken inside kFileSwitches, and every other kindFlags bit keeps
        // the value the visual had.
        visual.kindFlags = static_cast<uint16_t>((visual.kindFlags & ~kFileSwitches) | (source.switches & kFileSwitches));
        visual.width = source.widthGiven ? cameraSize(element, source.width, context_.game.settings.screenW) : 0;
        visual.height = source.heightGiven ? cameraSize(element, source.height, context_.game.settings.screenH) : 0;
        visual.waveColumns = source.waveColumns;
        visual.waveRows = source.waveRows;
        visual.waveSpeedX = source.waveSpeedX;
        visual.waveAmountX = source.waveAmountX;
        visual.waveSpeedY = source.waveSpeedY;
        visual.waveAmountY = source.waveAmountY;
        visual.startTime = source.startTime;
        visual.loopTime = source.loopTime;
        // Only channels with keys replace the visual's track; empty ones leave it untouched.
        for (size_t channel = 0; channel < source.tracks.size(); ++channel)
            if (source.tracks[channel].count() > 0)
                visual.track(static_cast<int>(channel)) = source.tracks[channel];
        for (const std::string& spec : source.imageSpecs)
            readImage(visual, spec);
        for (const LetterPolygon& polygon : source.polygons)
            visual.polygons.push_back(hotspotPolygon(polygon));
        bool hintFromPolygons = false;
        // Polygons are grown and measured only when the file completed the last one. Only a
        // hotspot among them makes the hint come from their centre.
        if (source.polygonsFinished && !visual.polygons.empty()) {
            visual.finalizePolygons(context_.hotspotSizeIncrement);
            hintFromPolygons = visual.hasHotspot();
        }
        // The polygons' centre stands unless a W line came after them.
        if (!hintFromPolygons || source.hintSetX)
            visual.hintOffsetX = source.hintOffsetX;
        if (!hintFromPolygons || source.hintSetY)
            visual.hintOffsetY = source.hintOffsetY;
    }

    // A size the file gives the camera as zero is the screen's.
    static float cameraSize(const MElement& element, float size, float screen) {
        // Example: the camera with width 0.0005 takes the screen width, and any other element
        // keeps 0.0005.
        return element.name == sym::camera() && std::fabs(size) < 0.001f ? screen : size;
    }

    void readImage(MElementVisual& visual, const std::string& spec) {
        // Image specs carry a blend mode, but the element's blend mode is already set from the
        // record, so this one is discarded.
        uint8_t ignoredBlend = 0; // the reader took it for the element
        ImageSpecContext image;
        std::string folder(scene_.folder->view());
        image.folder = folder.c_str();
        image.allowFolders = true;
        // Images load lazily for system scenes that are not the play scene.
        image.lazy = scene_.flags.system && !scene_.flags.play;
        image.label = scene_.name->text;
        image.blendTarget = &ignoredBlend;
        parseImageSpec(context_.resources, visual.image, spec.c_str(), image);
    }

    MScene& scene_;
    const SceneLoadContext& context_;
    std::vector<MElement*> elements_; // by position in the file; null when not created
};

} // namespace

// Returns quietly when there is no text source or no text. A language suffix "_en" is passed as
// "en". The file is read, then built into this scene, and its sub-scene and instance requests are
// handed back to the caller as symbols.
void MScene::parseLetterScene(const SceneLoadContext& context, std::vector<Symbol*>& subScenes,
                              std::vector<SceneInstanceRequest>& instances) {
    if (!context.sceneText)
        return;
    const SceneText& content = context.sceneText(name);
    if (!content.text)
        return;
    std::string_view suffix = context.languageSuffix;
    LetterSceneSettings settings;
    settings.sceneName = name->view();
    settings.language = suffix.starts_with('_') ? suffix.substr(1) : suffix;
    const std::string& path = content.path;
    const char* scene = name->text;
    // The lambda keeps references to path and to the scene name. It is called only inside
    // readLetterScene, while both still exist. Script errors get an "ERROR in script" prefix.
    settings.report = [&path, scene](LetterMessage kind, int line, const std::string& message) {
        if (kind == LetterMessage::ScriptError)
            debugTraceAt(path.c_str(), line, "ERROR in script %s: %s", scene, message.c_str());
        else
            debugTraceAt(path.c_str(), line, "%s", message.c_str());
    };
    LetterScene file = readLetterScene(content.text.get(), static_cast<size_t>(content.size), settings);
    LetterSceneBuilder(*this, context).build(file);
    for (const std::string& scene : file.subScenes)
        subScenes.push_back(intern(scene));
    for (const LetterInstance& instance : file.instances)
        instances.push_back({intern(instance.element), intern(instance.scene)});
}

} // namespace glint
