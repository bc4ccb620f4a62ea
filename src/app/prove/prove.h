// glint prove: a game played headless by its own hint engine. After the
// input file (menus, a profile name), whenever a gameplay scene is active
// and nothing is in progress, the driver asks for the next hint as the
// hint button does and performs it as a player would: it clicks the task's
// element at its hotspot centre, and for a use task first takes the object
// the task needs (from the scene, or from the inventory panel; on a touch
// build, what a press takes is dragged onto the target). It prints
// one line per step and ends with
//   "finished in N steps" (status 0) when the game quits or restarts;
//   "stuck after N steps in SCENE: REASON" (status 1) when no hint comes
//   three times in a row while the game is quiet, when a hint comes again
//   with the game as it was when it came before (the hints go round with
//   no progress), or the same hint comes ten times without any task
//   changing state;
//   status 1 as well once the step limit is reached.
// With --keys every step after the input file is played by key presses
// alone, through the focus as a player would press them: Tab or
// Shift+Tab, one at a time, until the hotspot is focused, then Return;
// its line names the keys ("step 4 in study: open_desk: keys tab tab
// return"). A hotspot the focus cannot reach ends the proof with "stuck
// after N steps in SCENE: TASK cannot be reached by keys".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless/headless.h"

#include <memory>

namespace glint {

class MElement;
class MEngine;
class SaveCheck;
struct FocusTarget;
struct InventoryItem;
struct OldSave;
struct ScriptTask;

// A point of the game area, in whole pixels as the input lines give them.
struct ScreenPoint {
    int x = 0, y = 0;
};

class ProveDriver : public HeadlessDriver {
public:
    // out receives the steps and the verdict; null keeps them unprinted.
    ProveDriver(const ProveOptions& options, std::vector<ScriptedInput> inputs, std::FILE* out);
    ~ProveDriver() override;

    void beginFrame(int frame) override;
    void framePresented(int frame, KGameWindow& window) override;
    bool finished(int frame) override;

    // 0 finished, 1 stuck or out of steps; -1 while the game runs (and
    // when the window closed before the end was known).
    int status() const { return status_; }
    // The line the proof ended with ("finished in N steps", "stuck after
    // ..."), or the reason a continued save failed (see continueFrom).
    const std::string& verdict() const { return verdict_; }
    int steps() const { return steps_; }

    // --saves-from (prove_versions.cpp). The old version's proof saves the
    // game into folder after every every-th step, once it is ready, as
    // --saves does, and appends each save to saves.
    void exportSaves(const std::string& folder, int every, std::vector<OldSave>* saves);
    // The new version's proof: where it would take its first step, it goes
    // on in a fresh run at the save's scene (as this version names it) and
    // loads the save, checks that the save's progress is kept, runs the
    // game's on_upgrade, and proves the game from there. A save that does
    // not load or loses progress ends it with status 1 and a verdict that
    // says so ("does not load", "loses task ...").
    void continueFrom(const OldSave& save);
    // The names the continued save holds that this version lacks.
    const std::vector<std::string>& missingNames() const { return missing_; }

private:
    static constexpr int kSettleFrames = 20; // quiet frames before the next hint

    // A pointer event of a step, due at a frame.
    struct Action {
        int frame;
        ScriptedInput input;
    };

    bool ready(const MEngine& engine) const;
    // Ready, and nothing the game has pending (a signal counting down, a
    // delayed call, an after block) is still to run: a player waits for
    // what the game has begun. Once the game has kept something pending
    // for kPendingLimit frames in a row, it counts as quiet all the same,
    // so that a timer it re-arms for ever does not hold the proof.
    bool quiet(const MEngine& engine);
    void step(MEngine& engine, int frame);
    // Queue the pointer events of a click at (x, y), of a drag, from frame on.
    void click(int frame, int x, int y);
    void drag(int frame, ScreenPoint from, ScreenPoint to);
    // The hint performed: returns what was done, "" when it could not be.
    std::string perform(MEngine& engine, ScriptTask* task, int frame);
    std::string takeObject(MEngine& engine, const ScriptTask& task, int frame, ScreenPoint target);
    std::vector<int32_t> taskStates() const;
    std::vector<std::string> cycleBack(uint64_t progress, const ScriptTask& task);
    bool shutInZoomZone(const MEngine& engine) const;
    void end(int status, const std::string& line);

    // --keys: what a step's keys focus and press Return
    // on, in turn; one key press each time the game is ready again.
    struct KeyGoal {
        const ScriptTask* task = nullptr;
        const InventoryItem* item = nullptr;
        const MElement* element = nullptr;
        bool matches(const FocusTarget& target) const;
    };
    void beginKeyWalk(MEngine& engine, ScriptTask* task);
    // True while the walk holds the proof.
    bool walkKeys(MEngine& engine, int frame);
    void pressKey(int frame, const std::string& name);
    bool keys_ = false;
    std::vector<KeyGoal> goals_;
    std::vector<std::string> keysPressed_;
    std::string walkScene_, walkTask_;
    int walkPresses_ = 0;  // presses towards the current goal
    int walkWaited_ = 0;   // frames the goal has not been among the targets
    int walkReadyFrames_ = 0;
    std::string sceneName(const MEngine& engine) const;

    int maxSteps_;
    std::string shotsDir_;
    std::FILE* out_;
    int status_ = -1;
    bool proving_ = false;
    int steps_ = 0;
    int idleFrames_ = 0;      // frames since the last step's events ended
    int unsettledFrames_ = 0; // frames the game has been busy since then
    int pendingFrames_ = 0;   // frames ready but with timed work pending
    int noHint_ = 0, repeats_ = 0;
    ScriptTask* lastHint_ = nullptr;
    std::vector<int32_t> lastStates_;
    // Every hint performed, with the game as it stood when it came.
    struct Hinted {
        uint64_t progress;
        std::string id, name;
    };
    std::vector<Hinted> hinted_;
    std::vector<Action> pending_;
    int shotWanted_ = 0, shotWritten_ = 0; // steps whose pictures are due, written

    // --saves (prove_saves.cpp): each step's game goes through a save, a
    // fresh run and a load before the next step. savingStep makes the save
    // once the game is ready; checkingSave, once it is quiet, goes through
    // the rest. Each is true while it holds the proof; saveCheckPresented
    // takes the pictures.
    enum class SaveStage { Idle, Saved, PictureBefore, RoundTrip, Settling, PictureAfter };
    bool savingStep(MEngine& engine);
    bool checkingSave();
    void saveCheckPresented(KGameWindow& window);
    std::string withUnsaved(const std::string& differs) const;
    std::unique_ptr<SaveCheck> saves_;
    // --saves-from: exporting the old version's saves, continuing one.
    void exportSave(MEngine& engine);
    void continueSave(MEngine& engine);
    std::string exportFolder_;
    int exportEvery_ = 0;
    std::vector<OldSave>* exported_ = nullptr;
    const OldSave* continued_ = nullptr;
    bool loaded_ = false;
    std::vector<std::string> missing_;
    std::string verdict_;
    SaveStage saveStage_ = SaveStage::Idle;
    int savesChecked_ = 0;   // steps whose game came back
    int readyFrames_ = 0;    // frames ready since the step's events ended
    int settlingFrames_ = 0; // a picture has waited for what still moves
    Picture before_;
    std::string unsaved_; // what the game saved at this step cannot hold
};

} // namespace glint
