/*
 * Builds the list of the game's scenes. The game scene comes first, then one scene for each usable
 * line of the registry file, each resolved to the first variant whose content file exists. A line
 * is a path whose last component is the scene name. The folder before it can name a parent scene
 * that is already registered, so a parent must come earlier in the file than its children. Scenes
 * read from lines are handed to the script system. After all lines are read, the interface
 * shortcuts are looked up by exact name and every scene is declared as a variable of the game
 * scene's class.
 */
#include "scene_registry.h"

#include <string>
#include <string_view>

#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "resource/files/line_reader.h"
#include "resource/files/text_file.h"
#include "script/script_system.h"

namespace glint {

namespace {

constexpr const char* kRegistryPath = "data/scenes.cfg";
constexpr const char* kInterfaceFolder = "data/_interface";

// The parent a line names: the last folder component, or for a folder
// ending in /ho the component before it joined to ho (kitchen/ho is the
// hidden-object screen of kitchen, registered as kitchen_ho).
std::string parentName(std::string_view folderPart) {
    size_t slash = folderPart.rfind('/');
    // A folder with no slash names no parent: for "kitchen" the result is empty, and registerLine
    // looks nothing up.
    if (slash == std::string_view::npos) return {};
    std::string_view last = folderPart.substr(slash + 1);
    if (last != "ho") return std::string(last);
    std::string_view before = folderPart.substr(0, slash);
    size_t previous = before.rfind('/');
    // "rooms/kitchen/ho" gives "kitchen_ho". "kitchen/ho" has no earlier slash, so the whole
    // "kitchen" is used, which also gives "kitchen_ho".
    return std::string(previous == std::string_view::npos ? before : before.substr(previous + 1)) + "_ho";
}

bool ofOtherEdition(std::string_view line) {
    // True when the line ends in _ce or _ec, or has either tag just before a slash, as in
    // "room_ce/x".
    for (std::string_view tag : {"_ce", "_ec"})
        if (line.ends_with(tag) || line.find(std::string(tag) + "/") != std::string_view::npos) return true;
    return false;
}

bool contentExists(const std::string& folder, const std::string& name, const char* ext) {
    // A directory or a zero-size entry counts as missing, just as an absent file does.
    std::string path = folder + "/_" + name + "." + ext;
    KResourceEntryInfo info;
    return resourceGetInfo(resolveDataPath(path.c_str()), &info) && !info.isDirectory && info.size > 0;
}

struct Variant {
    std::string folder, name;
};

// The platform's own variant first, then the plain scene; each also under
// tools/, where the development tools keep scenes of their own.
bool findVariant(const std::string& folder, const std::string& name, const BuildFlags& build, const char* ext,
                 Variant& found) {
    // For tag t, folder f and name n, the order tried is f~t/_n~t, tools/f~t/_n~t, f/_n,
    // tools/f/_n, and the first that exists wins.
    const std::string tag = std::string("~") + build.platformTag;
    const Variant candidates[] = {
        {folder + tag, name + tag},
        {"tools/" + folder + tag, name + tag},
        {folder, name},
        {"tools/" + folder, name},
    };
    for (const Variant& candidate : candidates) {
        if (contentExists(candidate.folder, candidate.name, ext)) {
            found = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

MSceneRegistry::MSceneRegistry() : gameScene(pool_.create(sym::game())) {}

void MSceneRegistry::build(const SceneContext& context) {
    // In a registry built once, the game scene takes index 0, with the interface folder and no
    // parent. Unlike scenes read from lines, it is not passed to addScene.
    enlist(context, gameScene, intern(kInterfaceFolder), nullptr, sym::game());
    MTextFile file;
    // If the registry file is missing or unreadable, only the game scene is listed, and the
    // shortcuts stay null.
    if (file.loadText(resolveDataPath(kRegistryPath))) {
        MLineReader reader(file.data());
        while (reader.next()) registerLine(context, reader.line, reader.lineNumber);
    }
    // Shortcuts and declarations run after every line has been read, so they see all registered
    // scenes.
    findShortcuts();
    declareScenes();
}

void MSceneRegistry::registerLine(const SceneContext& context, const char* text, int lineNumber) {
    std::string_view line(text);
    size_t slash = line.rfind('/');
    if (slash == std::string_view::npos) return; // also every empty line: there are no comments
    std::string_view name = line.substr(slash + 1);
    std::string_view folderPart = line.substr(0, slash);
    std::string wanted = parentName(folderPart);
    // The parent is searched only among scenes registered so far. A parent listed later is not
    // found, and the line is then treated as parentless.
    MScene* parent = wanted.empty() ? nullptr : find(intern(wanted));
    const GameSetup& game = context.game;
    // Edition-tagged lines are dropped only when the build is not the collector's edition.
    if (!game.build.collectorsEdition && ofOtherEdition(line)) return;
    // With a parent, the folder is the parent's folder plus the name: a line
    // "rooms/kitchen/pantry" with kitchen in "data/kitchen" gives "data/kitchen/pantry". Without a
    // parent, the whole line is the folder.
    std::string folder = parent ? std::string(parent->folder->view()) + "/" + std::string(name) : std::string(line);
    Variant chosen;
    if (!findVariant(folder, std::string(name), game.build, game.settings.sceneExt, chosen)) {
        // The game plays on without the scene; scripts that name it find none.
        debugTraceAt(kRegistryPath, lineNumber, "ERROR: no scene %s: %s/_%.*s.%s is missing or empty", text,
                     folder.c_str(), static_cast<int>(name.size()), name.data(), game.settings.sceneExt);
        return;
    }
    // The chosen variant's folder and name are kept, so a platform variant's scene name carries
    // the ~tag suffix.
    registerScene(context, intern(chosen.folder), parent, intern(chosen.name));
}

MScene* MSceneRegistry::registerScene(const SceneContext& context, Symbol* folder, MScene* parent, Symbol* name) {
    // Names in the configuration's is_dev_scene list are skipped entirely: they get no pool
    // object, no index and no script registration.
    if (configListContains(context.game.gameConfig, sym::is_dev_scene(), name)) return nullptr;
    MScene* scene = pool_.create();
    enlist(context, scene, folder, parent, name);
    script().addScene(scene);
    return scene;
}

void MSceneRegistry::enlist(const SceneContext& context, MScene* scene, Symbol* folder, MScene* parent,
                            Symbol* name) {
    scene->initialize(context, folder, parent, name, false);
    // The index is the scene's position in scenes_ at the moment it is added.
    scene->index = static_cast<int32_t>(scenes_.size());
    scenes_.push_back(scene);
    // Template scenes stay in scenes_ as well; templateScenes_ is only an extra list of them.
    if (scene->name->view().starts_with("template_zz_")) templateScenes_.push_back(scene);
}

MScene* MSceneRegistry::find(Symbol* name) const {
    // Linear scan in registration order, so among duplicate names the earliest scene wins.
    for (MScene* scene : scenes_)
        if (scene->name == name) return scene;
    return nullptr;
}

void MSceneRegistry::findShortcuts() {
    guiImages = find(sym::gui_images());
    hud = find(sym::hud());
    overHud = find(sym::over_hud());
    overlay = find(sym::overlay());
    inventory = find(sym::inventory());
    particles = find(sym::particles());
}

void MSceneRegistry::declareScenes() {
    Scope& game = gameScene->scriptClass();
    for (MScene* scene : scenes_) {
        // Each scene's self cell holds a Scene value pointing at the scene itself. That cell's
        // address is declared as a scene-kind variable of the game class.
        scene->cells.self = Value::fromPointer(ValueType::Scene, scene);
        declareVariable(game, KindScene, scene->name, &scene->cells.self);
    }
}

} // namespace glint
