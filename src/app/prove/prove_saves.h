// glint prove --saves: after every step, once nothing but timed work is in
// progress, the game is written as the player's own save writes it, before
// the timed work the step began (an after block, a call_fx, a signal
// counting down) has run. Both the game and the save loaded into a fresh
// run of it (as a player who quits and continues gets it) then settle, and
// are compared: what waits to run right after the load, the picture once
// settled (without the pointer and particles, which no save holds), beyond
// a small tolerance for what animates, and a save made right after the
// load, byte for byte. The proof goes on from the loaded game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/headless/headless.h"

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

    // Saves the running game, noting the scene the player is in and what
    // waits to run: "" or why it cannot be saved.
    std::string save(MApplication& app, int step);
    // Goes on in a fresh run at the scene the save was made in, loads the
    // save there and saves again at once: "" when the loaded game waits
    // for what the saved one did and the two saves are the same, else
    // what differs.
    std::string roundTrip(MApplication& app, int step);
    // "" when the picture after the load matches the one before the save,
    // else what differs.
    std::string compare(const Picture& before, const Picture& after, int step);

private:
    std::string savePath(int step, const char* which) const;
    std::string besideShots(int step, const char* what) const;

    std::string folder_;
    std::string shotsDir_;
    std::string savedScene_;
    std::vector<std::string> savedWaiting_;
};

// "scene NAME is not saved (it sets no Is_serializable)" for a gameplay
// scene that no saved game holds and where the player has completed a task
// (the active scene first), or "" when there is none: a continued game
// loses that scene's progress, whatever else differs.
std::string unsavedProgress(const MEngine& engine);
// What waits to run in the scenes a saved game holds, one line each: the
// after blocks (by their statement's file and line), the call_fx calls
// and the signals counting down, with the ticks they have left.
std::vector<std::string> waitingWork(const MEngine& engine);

// Where two profile files first differ, named as their listing names it
// ("game_state.scenes[cellar].elements[crate].x"), or by byte offset.
std::string firstSaveDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The region where two pictures of the same size differ beyond what
// animates ("120x40 at 300,200"), or "" when they match; difference
// receives a picture of the difference.
std::string pictureDifference(const Picture& a, const Picture& b, Picture& difference);

} // namespace glint
