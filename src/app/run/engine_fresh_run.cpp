// Loads and new games begin at the start of the game. A saved game holds
// only what differs from the baseline taken when loading ended, so reading
// it over a game played on would keep whatever the save does not mention:
// a load or a new game in a run that has moved on since its baseline ends
// that run, and a new one (loaded at once, without its loading screen)
// goes on with the player's profiles at the scene the switch was heading
// for, where its own switch loads the saved game.
#include "app/application.h"
#include "engine.h"

#include "game/profiles/profiles.h"
#include "game/sound/sound_player.h"
#include "scene/scene.h"
#include "scene/sound/scene_sound.h"

namespace glint {

MScene* MEngine::destination() const {
    return navigation && navigation->nextPlayScene ? navigation->nextPlayScene : playScene();
}

RunHandover MEngine::handOver(MScene* scene, bool loadGame) {
    RunHandover handover;
    handover.scene = scene && scene->name ? scene->name->text : "";
    handover.loadGame = loadGame;
    handover.profiles = profiles->carry();
    return handover;
}

bool MEngine::serveSwitchRequests(int slot, MScene* target) {
    const bool newGame = profiles->newGameRequest;
    profiles->newGameRequest = false;
    profiles->serveSwitchSave(slot); // the save asked for goes first
    bool load = profiles->loadRequest && slot > 0;
    // A saved game that does not read whole is not loaded over a fresh
    // start: its load fails here, applying nothing, and this run goes on.
    if (load && !atStart_) {
        if (int checked = profiles->checkFile(slot); checked != kSaveOpened) {
            profiles->refuseLoad(checked);
            load = false;
        }
    }
    if (!(load || newGame) || atStart_) {
        profiles->serveSwitchLoad(slot);
        return true;
    }
    profiles->loadRequest = false;
    nextRun_ = std::make_unique<RunHandover>(handOver(target, load));
    return false;
}

void MEngine::startFrom(RunHandover handover) {
    MusicCarry music = std::move(handover.music);
    handedOver_ = std::make_unique<RunHandover>(std::move(handover));
    while (phase != 0)
        loadingStep();
    // A tune this run does not know (its scene changed its sounds) ends.
    MScene* scene = music.stream ? findScene(music.scene) : nullptr;
    if (MSceneSound* sound = scene ? scene->findSound(music.sound) : nullptr)
        soundPlayer->takeUpMusic(std::move(music), *sound);
}

} // namespace glint
