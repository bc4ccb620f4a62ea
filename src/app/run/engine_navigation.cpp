// What navigation asks of the engine, and the main-menu request the tick
// serves for it.
#include "app/application.h"
#include "engine.h"

#include "game/inventory/inventory.h"
#include "game/picking/picking.h"
#include "game/profiles/profiles.h"
#include "game/sound/sound_player.h"
#include "resource/sound/sound_file.h"
#include "scene/sound/scene_sound.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace {

// Forwards each request the navigation makes to the engine's own parts. It holds a reference to
// the engine, which keeps the host in navigationHost_.
class EngineNavigationHost : public NavigationHost {
public:
    explicit EngineNavigationHost(MEngine& engine) : engine_(engine) {}
    SceneLoadContext loadContext() override { return engine_.sceneLoadContext(); }
    void dropTakenObject() override { engine_.pointer.dropObject(0); }
    MResourceManager& resources() override { return engine_.resources; }
    bool sceneIsBusy(const MScene* scene) const override { return engine_.sceneIsBusy(scene); }
    void resetInventoryState() override { engine_.inventory->resetState(); }
    void hideInventory() override { engine_.inventory->redecideState(); }
    void stopSwitchSounds() override { engine_.soundPlayer->stopSwitchSounds(); }
    void cancelPicking() override { engine_.picking->cancel(); }
    // Delayed starts are cancelled along with the playing sounds, so none of the scene's sounds
    // begins after it has been left.
    void stopSceneSounds(MScene& scene) override {
        engine_.soundPlayer->stopSceneSounds(&scene, false);
        engine_.soundPlayer->cancelDelayedStarts(&scene);
    }
    // Gives a file only when the scene's ambient value is a sound with a pointer and that sound is
    // a scene sound; any other value, or none, gives nullptr.
    MResource* ambientFileOf(MScene& scene) override {
        const Value* ambient = scene.readBack.ambient;
        if (!ambient || !ambient->is(ValueType::Sound) || !ambient->pointer)
            return nullptr;
        auto* sound = dynamic_cast<MSceneSound*>(ambient->as<ScriptSound>());
        return sound ? sound->file : nullptr;
    }
    // False means the switch hands over to a new run held in nextRun_; true means it goes on in
    // this run.
    bool serveSaveRequests(int profileSlot, MScene* target) override {
        return engine_.serveSwitchRequests(profileSlot, target);
    }
    // The file must be a sound file, as it is cast without a check.
    void startAmbient(MResource* file) override {
        engine_.soundPlayer->startAmbient(*static_cast<MSoundFile*>(file));
    }

private:
    MEngine& engine_;
};

} // namespace

// The host is built first because the navigation is given it. The transition camera zoom defaults
// to 2 when the configuration does not set it.
void MEngine::createNavigation() {
    navigationHost_ = std::make_unique<EngineNavigationHost>(*this);
    float zoom = app.gameConfig.getFloat(sym::transition_camera_zoom(), 2);
    navigation = std::make_unique<MNavigation>(*navigationHost_, scenes, app.settings.screenW,
                                               app.settings.screenH, zoom);
}

void MEngine::serveMainMenuRequest() {
    // The request is not cleared while paused, switching or waiting, so a Start press made then is
    // served on a later tick.
    if (paused() || switching() || waiting || !mainMenuRequested)
        return;
    mainMenuRequested = false;
    callScopeFunction(script_->global(), sym::goto_main_menu(), nullptr, 0);
}

} // namespace glint
