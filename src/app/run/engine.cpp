/*
 * Sets up and tears down one run of the game. The constructor makes this the engine that the free
 * functions reach through `engine()`, and routes the scripts' configuration access and end
 * requests through the helpers below. `initialize` then builds the scene registry, system scenes,
 * localization, the subsystems and their script commands, in an order where each piece exists
 * before what is built on it. The destructor flushes player files, then unbinds the subsystems'
 * commands and hooks before the owned objects go. The remaining methods hold small shared steps
 * such as plain textures, splash textures and loading progress.
 */
#include "engine.h"

#include "game/save/save_writer.h"
#include "game/sound/sound_commands.h"
#include "game/sound/sound_player.h"

#include "app/application.h"
#include "app/dev/dev_canvas.h"
#include "app/options/options_commands.h"
#include "app/user_identity.h"
#include "engine/render/texture.h"
#include "engine/resources/resource.h"
#include "engine/system/system.h"
#include "engine/window/cursor_mode.h"
#include "engine/window/game_window.h"
#include "engine/window/system_cursor.h"
#include "resource/resource_manager.h"
#include "resource/images/texture.h"
#include "game/focus/focus.h"
#include "game/properties/game_property_commands.h"
#include "game/hints/hint_commands.h"
#include "game/hints/hints.h"
#include "game/inventory/inventory.h"
#include "game/inventory/inventory_commands.h"
#include "game/inventory/inventory_particles.h"
#include "game/navigation/navigation_commands.h"
#include "game/picking/picking.h"
#include "game/profiles/profile_commands.h"
#include "game/profiles/profiles.h"
#include "game/pointer/pointer_commands.h"
#include "scene/activity.h"
#include "scene/elements/element.h"
#include "scene/render/render_commands.h"
#include "scene/elements/element_commands.h"
#include "scene/particles/particle_effects.h"
#include "scene/scene_engine_state.h"
#include "script/commands/commands.h"
#include "script/files/file_commands.h"
#include "script/script_system.h"
#include "text/localization.h"
#include "text/typed_chars.h"

#include <cmath>

namespace glint {

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that engine,
// so an engine built before the old one is destroyed keeps the pointer.
MEngine* current = nullptr;

// #!key in scripts: the game configuration, read and written in place.
bool readConfiguration(Symbol* key, Value& out) {
    // With no application or no such key, false is returned and out is left as it was.
    const Value* value = application() ? application()->gameConfig.find(key) : nullptr;
    if (value)
        out = *value;
    return value != nullptr;
}

bool writeConfiguration(Symbol* key, const Value& value) {
    // False whenever there is no application, so a script's write is dropped rather than crashing
    // before the application exists.
    return application() && application()->gameConfig.replace(key, value);
}

void endRun(bool restart, const char* scene, const char* loadingScene) {
    // A quit or restart asked for while no engine exists does nothing.
    if (MEngine* running = engine())
        running->requestEnd(restart, scene, loadingScene);
}

} // namespace

MEngine* engine() { return current; }

std::string& restartSceneName() {
    // A function-local static outlives each engine, so a restart can leave the name here for the
    // next run to take and clear.
    static std::string name;
    return name;
}

std::string& restartLoadingSceneName() {
    static std::string name;
    return name;
}

// `scenes` is declared before `script_`, so it is already constructed when the script system is
// built around `gameScene`; reordering the members would hand it an unbuilt scene.
MEngine::MEngine(MApplication& application, MResourceManager& resourceManager)
    : app(application), resources(resourceManager),
      script_(std::make_unique<ScriptSystem>(scenes.gameScene)) {
    current = this;
    script_->configuration = {readConfiguration, writeConfiguration};
    script_->endRequest = endRun;
    script_->reportNonSerializable = app.settings.reportNonSerializableVariables;
    script_->downloads.waitForTransfers = app.driver != nullptr; // headless runs repeat exactly
}

MEngine::~MEngine() {
    // A game left (quit, restart) has its saves on disk before anything else
    // reads them.
    finishPlayerFileWrites();
    releaseSplashTextures();
    if (picking) {
        picking->cancel();
        bindPicking(nullptr, inventory.get());
    }
    if (inventory)
        releaseInventoryParticles(*inventory);
    releaseFreeEffects();
    // Another engine may already have put its own fonts here; only this engine's pointer is
    // cleared.
    if (sceneEngineState().fonts == &fonts)
        sceneEngineState().fonts = nullptr;
    registerNavigationCommands(nullptr);
    registerProfileCommands(nullptr, nullptr);
    registerSoundCommands(nullptr);
    soundPlayer.reset(); // stops every sound and the music
    registerPointerCommands(nullptr, nullptr);
    registerInventoryCommands(nullptr);
    registerHintCommands(nullptr);
    registerGamePropertyCommands(nullptr);
    registerOptionCommands(nullptr);
    connectReadAloud(false);
    registerFileCommands(nullptr);
    if (current == this)
        current = nullptr;
}

void MEngine::initialize() {
    // Setup below loads synchronously (startup mode) and switches to queued loading only at the
    // end, for the loading steps.
    loading = true;
    initializing = Value::fromNumber(1);
    resources.setMode(kLoadModeStartup);
    // The drawn pointer until a look asks for the system cursor.
    if (!drawnCursorMode()) {
        hideSystemCursor();
        setDrawnCursorMode(true);
    }
    loadCharacterTable();
    input.clearAll();
    hotspotSizeIncrement = app.gameConfig.getFloat(sym::hotspot_size_increment(), 0);
    // The shared scene state is reset to defaults before this run's configuration is read, so
    // nothing of a previous run's settings survives a restart.
    sceneEngineState() = SceneEngineState{};
    readSceneConfiguration(sceneEngineState(), app.gameConfig);
    shareDrawingSettings();
    setVideoPlaybackPreload(app.settings.videoPlaybackPreload);

    // The registry must exist before atlases and localization, and navigation before the sound
    // player, inventory, hints and focus, which all take it by reference.
    buildSceneRegistry();
    scenes.loadAtlases(sceneContext());
    loadLocalization(app.gameConfig, languageSuffix().c_str());
    loadRenames();
    setUpSystemScenes();
    createNavigation();
    soundPlayer = std::make_unique<MSoundPlayer>(
        resources,
        VolumeOptions{app.options.musicVolume, app.options.ambientVolume, app.options.soundVolume,
                      app.options.voiceVolume},
        app.gameConfig, *navigation);
    inventory = std::make_unique<MInventory>(app.setup(), scenes, resources, *navigation, pointer, fonts);
    pointer.inventory = inventory.get();
    hints = std::make_unique<MHints>(scenes, *navigation, *inventory);
    focus = std::make_unique<MFocus>(*navigation, pointer);
    focus->setInventory(inventory.get());
    // The lambda captures this engine; focus changes are forwarded to read-aloud, which speaks
    // only when the hover did not already say the text this tick.
    focus->focusChanged = [this](const std::string& tooltip) { app.readAloud.focused(tooltip); };
    installInventoryParticles(*inventory);
    loadPointerCursors(pointerCursors, scenes, sceneLoadContext());
    registerBuiltinCommands();
    registerRenderCommands();
    registerNavigationCommands(navigation.get());
    registerSoundCommands(soundPlayer.get());
    // The pulse curve is read before the pointer commands and picking take its address.
    pulseCurve = PulseCurve::fromConfiguration(app.gameConfig);
    registerPointerCommands(&pointer, &pulseCurve);
    registerInventoryCommands(inventory.get());
    picking = std::make_unique<MPicking>(app.gameConfig, scenes, *inventory, pulseCurve);
    bindPicking(picking.get(), inventory.get());
    registerHintCommands(hints.get());
    registerElementCommands();
    registerParticleCommands();
    registerGamePropertyCommands(&app.gameProperties);
    registerOptionCommands(&app);
    connectReadAloud(true);
    fileFolders = {dataPath(), app.userFolder};
    registerFileCommands(&fileFolders);
    createProfiles();

    if (KGameWindow* window = app.window())
        window->clearTiming();
    // Phase 1 starts loading directly; only the process's first run shows splashes (100), since
    // firstStart is cleared here for later runs.
    focused = wasFocused = true;
    phase = 1;
    if (app.firstStart) {
        app.firstStart = false;
        phase = kFirstSplashPhase;
    }
    // A nonzero BuildForLUMO skips splashes even on first start; the value is rounded, so 0.4
    // keeps them and 0.6 skips them.
    if (std::lround(app.gameConfig.getFloat(sym::BuildForLUMO(), 0)) != 0)
        phase = 1;
    // Eight units per scene: with 50 scenes loadTotal is 400, and 100 loaded units show as 0.25
    // progress.
    loadTotal = 8 * static_cast<int32_t>(scenes.scenes().size());
    splashTimer = loadedCount = loadedCountAtStepStart = 0;
    resources.setMode(kLoadModeQueue);
}

void MEngine::setUpSystemScenes() {
    std::string& handedOver = restartLoadingSceneName();
    // The loading scene a restart handed over is used once and cleared, so the next plain start
    // falls back to "loading".
    loadingScene = findScene(intern(handedOver.empty() ? "loading" : handedOver.c_str()));
    handedOver.clear();
    pauseScene = findScene(intern("pause"));
    // The loading screen is up before anything else loads.
    SceneLoadContext context = sceneLoadContext();
    // Either scene may be absent; those found are fully readied now because the loading screen
    // draws before anything else loads.
    for (MScene* scene : {loadingScene, pauseScene}) {
        if (scene) {
            scene->load(context);
            scene->prepare(context);
            scene->acquireResources(context);
        }
    }
    // Solid fills (splash fades, the restart frame) need a texture to tint;
    // without a window nothing is drawn.
    const uint32_t white = 0xFFFFFFFF;
    // Headless runs create no texture; if creation fails plainWhite stays null, and fillTexture
    // may then be null.
    if (app.window()) {
        ownWhite_ = std::make_unique<KTexture>();
        if (ownWhite_->createFromPixels(&white, 1, 1, 0, 0, false))
            plainWhite = ownWhite_.get();
    }
    setUpPlainTextures(context);
    if (app.window())
        createSplashTextures();
}

void MEngine::shareDrawingSettings() {
    SceneEngineState& state = sceneEngineState();
    state.screenW = app.settings.screenW;
    state.screenH = app.settings.screenH;
    state.fonts = &fonts;
    state.mergeTextKeyAndText = app.settings.mergeTextKeyAndText;
    state.fontScaling = app.settings.fontScaling;
    state.globalFontScaling = app.settings.globalFontScaling;
}

// The "white" and "black" of the scene "images" are the plain textures:
// flat colours tint the white one, and both count as opaque.
void MEngine::setUpPlainTextures(const SceneLoadContext& context) {
    SceneEngineState& state = sceneEngineState();
    if (MScene* images = findScene(sym::images())) {
        images->load(context);
        images->prepare(context);
        images->acquireResources(context);
        auto textureOf = [images](Symbol* name) -> const MTexture* {
            MElement* element = images->findElement(name);
            return element && element->visual ? element->visual->image.texture : nullptr;
        };
        state.plainWhite = textureOf(sym::white());
        state.plainBlack = textureOf(sym::black());
    }
    const MTexture* white = state.plainWhite;
    // The images scene's white page image is preferred; without one the engine's own 1x1 white is
    // the fill.
    state.fillTexture = white && white->page()->image ? white->page()->image : plainWhite;
}

void MEngine::createSplashTextures() {
    for (int slot = 0; slot < kSplashSlots; ++slot) {
        const std::string& path = app.platform.splash[slot];
        KResourceEntryInfo info;
        // A slot is skipped when its path is empty or found neither among loaded resources nor as
        // a data file on disk; that slot stays null.
        if (path.empty() ||
            (!resources.find(path.c_str()) && !resourceGetInfo(resolveDataPath(path.c_str()), &info)))
            continue;
        splash[slot] = resources.texture(path.c_str(), true, true);
    }
}

void MEngine::releaseSplashTextures() {
    // Each slot is nulled after release, so a second call releases nothing.
    for (MTexture*& texture : splash) {
        if (texture)
            resources.release(texture);
        texture = nullptr;
    }
}

bool MEngine::inForeground() const {
    KGameWindow* window = app.window();
    // With no window, or a window that no longer exists, the engine counts as in the foreground,
    // so headless runs never pause for focus.
    return !window || !window->exists() || window->isForeground;
}

bool MEngine::sceneIsBusy(const MScene* scene) const { return sceneActivity().busy(scene); }

float MEngine::loadingProgress() const {
    // An empty registry gives loadTotal 0; progress is reported complete instead of dividing by
    // zero.
    if (loadTotal <= 0)
        return 1;
    float progress = static_cast<float>(loadedCount) / static_cast<float>(loadTotal);
    // loadedCount can exceed loadTotal or go below zero, so the ratio is clamped to 0..1 for the
    // loading screen.
    return progress < 0 ? 0 : progress > 1 ? 1 : progress;
}

SceneContext MEngine::sceneContext() const { return {app.setup(), resources}; }

void MEngine::buildSceneRegistry() { scenes.build(sceneContext()); }

const SceneText& MEngine::sceneText(Symbol* name) {
    return sceneTexts_.text(scenes, app.settings.sceneExt, name);
}

} // namespace glint
