/*
 * Keeps the single process object reachable through a file-level pointer, which the constructor
 * sets and the destructor clears only while it still names this object. The constructor works in
 * order: it registers the save writer, sets up symbols, loads configurations, reads settings,
 * derives build flags from them, and hooks the game-property store to a file in the user folder.
 * startEngine and stopEngine bracket each run. pollInput feeds platform input to the application's
 * levels and, during a run, to the engine's too.
 */
#include "application.h"

#include <cstdlib>

#include "app/dev/dev_tools.h"
#include "app/run/engine.h"
#include "user_identity.h"
#include "engine/resources/resource.h"
#include "engine/system/memory.h"
#include "engine/window/game_window.h"
#include "game/properties/game_property_file.h"
#include "resource/resource_manager.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {
// Null before any application is built and after it is destroyed.
MApplication* current = nullptr;

// "game." and the profile-list extension, beside the profile list.
std::string gamePropertyPath(const MApplication& app) {
    return app.userFolder + "/game." + app.settings.profilesListExt;
}

void loadGameProperties(GameProperties& store) {
    // With no application this does nothing, so the hooks are harmless outside its lifetime.
    if (const MApplication* app = application())
        loadGamePropertyFile(store, gamePropertyPath(*app), app->settings.supportIngameSaves);
}

void saveGameProperties(GameProperties& store) {
    if (const MApplication* app = application())
        saveGamePropertyFile(store, gamePropertyPath(*app), app->settings.supportIngameSaves);
}

} // namespace

MApplication* application() { return current; }

MApplication::MApplication() {
    // Set before anything else, so that application() already answers during the rest of
    // construction.
    current = this;
    SaveWriter::setActive(&saveWriter);
    initSymbols();
    reloadConfigurations();
    settings = readGameSettings(gameConfig);
    build = buildFlagsFor(settings);
    gameProperties.loadFile = loadGameProperties;
    gameProperties.saveFile = saveGameProperties;
}

MApplication::~MApplication() {
    // The engine is built on *resources_, so it goes first.
    engine_.reset();
    resources_.reset();
    devTools.reset();
    // Clears the pointer only if no later application has replaced it.
    if (current == this)
        current = nullptr;
    if (SaveWriter::active() == &saveWriter)
        SaveWriter::setActive(nullptr);
}

void MApplication::reloadConfigurations() {
    loadGameConfiguration(gameConfig);
    atlasConfig.load();
}

std::string MApplication::buildText() const { return glint::buildText(gameConfig, build); }

void MApplication::chooseSplashImages() {
    if (settings.forPortals)
        platform.splash[0] = "data/portal_logo.png";
    platform.splash[1] = "data/_interface/splash/_lumo.png";
    platform.splash[2] = "data/_interface/splash/_developer.png";
}

void MApplication::chooseIdentity() {
    userFolder = userFolderForGame(settings, build.streaming);
    chooseSplashImages();
    if (build.streaming)
        readStreamingConfig(platform, resolveDataPath("streaming_config.xml"));
    LanguageChoice language = languageForGame(gameConfig);
    windowTitle = windowTitleForGame(settings, language.suffix);
}

void MApplication::startEngine() {
    if (!resources_)
        resources_ = std::make_unique<MResourceManager>(settings.useNewVideoPlayer);
    // A second call while a run exists returns here and builds nothing new.
    if (engine_)
        return;
    reloadConfigurations();
    // For example, a text left in PARAM3 becomes none here, while a number in PARAM0 carries into
    // the new run.
    for (Value& value : carried) {
        if (!value.isNumber() && !value.isNone())
            value = Value();
    }
    engine_ = std::make_unique<MEngine>(*this, *resources_);
    // The first engine built gets run number 1.
    ++runNumber;
    engine_->initialize();
}

void MApplication::stopEngine() {
    if (engine_)
        engine_->serveRequestsAtEnd();
    // The engine goes before the resource manager it was built on.
    engine_.reset();
    resources_.reset();
    // A restart builds the whole game anew on top of what this one freed.
    releaseFreeMemory();
}

void MApplication::pollInput() {
    InputReading reading = readPlatformInput(window_.get());
    // GLINT_TEST_FINGER_INPUT=1 makes every pointer input a finger's, so
    // that the rules of a finger can be played through the mouse's
    // headless lines.
    static const bool fingerForTests = std::getenv("GLINT_TEST_FINGER_INPUT") != nullptr;
    reading.fingerInput = reading.fingerInput || fingerForTests;
    // Without an engine, only the application's own input levels take the reading.
    applyInputReading(input, engine_ ? &engine_->input : nullptr, reading);
}

} // namespace glint
