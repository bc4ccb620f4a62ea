// glint prove --saves: after every step, once the game is quiet, the game
// is written as the player's own save writes it, loaded into a fresh run of
// the game (as a player who quits and continues gets it), left to settle
// and compared with the game before the save: its picture, beyond a small
// tolerance for what animates, and a save made right after the load, byte
// for byte. The proof goes on from the loaded game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/headless.h"

namespace glint {

class MApplication;
class MEngine;

class SaveCheck {
public:
    // What differs is written into shotsDir (nothing when it is empty).
    explicit SaveCheck(std::string shotsDir);
    // The saves go with their folder.
    ~SaveCheck();
    SaveCheck(const SaveCheck&) = delete;
    SaveCheck& operator=(const SaveCheck&) = delete;

    // Saves the running game, goes on in a fresh run at the scene the
    // player is in, loads the save there and saves again at once: "" when
    // the two saves are the same, else what differs.
    std::string roundTrip(MApplication& app, int step);
    // "" when the picture after the load matches the one before the save,
    // else what differs.
    std::string compare(const Picture& before, const Picture& after, int step);

private:
    std::string savePath(int step, const char* which) const;
    std::string besideShots(int step, const char* what) const;

    std::string folder_;
    std::string shotsDir_;
};

// "scene NAME is not saved (it sets no Is_serializable)" for a gameplay
// scene that no saved game holds and where the player has completed a task
// (the active scene first), or "" when there is none: a continued game
// loses that scene's progress, whatever else differs.
std::string unsavedProgress(const MEngine& engine);

// Where two profile files first differ, named as their listing names it
// ("game_state.scenes[cellar].elements[crate].x"), or by byte offset.
std::string firstSaveDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The region where two pictures of the same size differ beyond what
// animates ("120x40 at 300,200"), or "" when they match; difference
// receives a picture of the difference.
std::string pictureDifference(const Picture& a, const Picture& b, Picture& difference);

} // namespace glint
