#include "prove.h"

#include <cmath>
#include <filesystem>

#include "app/run/engine.h"
#include "prove_saves.h"
#include "script/values/array_object.h"
#include "game/focus/focus.h"
#include "game/hints/hints.h"
#include "game/navigation/navigation.h"
#include "game/inventory/inventory.h"
#include "game/picking/picking.h"
#include "game/save/save_state.h"
#include "game/save/save_stream.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "scene/scene.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace {

constexpr int kStepGap = 15;            // frames between the clicks of a step
constexpr int kDragSteps = 6;           // moves of a drag, one a frame
constexpr int kNoHintLimit = 3;
constexpr int kRepeatLimit = 10;
constexpr int kUnsettledLimit = 6000;   // a game busy this long is stuck
constexpr int kPendingLimit = 1000;     // timed work that keeps coming is ambient

// Where a point of the scene shows in the game area (the inverse of the
// pointer's way into the scene).
ScreenPoint onScreen(const MScene* scene, float x, float y) {
    if (!scene)
        return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    const SceneCamera& c = scene->camera;
    return {static_cast<int>(std::lround((x - c.halfW + c.offsetX) * c.scaleX + c.halfW + c.shiftX)),
            static_cast<int>(std::lround((y - c.halfH + c.offsetY) * c.scaleY + c.halfH + c.shiftY))};
}

// The element's hotspot centre: its hint offset turned with it.
ScreenPoint hotspotCentre(const MElement& element) {
    const MElement& shape = element.hotspot ? *element.hotspot : element;
    const PolygonPoint point = hintPoint(element);
    return onScreen(shape.owner(), point.x, point.y);
}

// The object a use task accepts: itself, or the first of an array's.
Value wantedObject(const ScriptTask& task) {
    const Value& wanted = task.description ? task.description->usingObject : Value();
    if (!wanted.is(ValueType::Array) || !wanted.pointer)
        return wanted;
    for (Value* cell : wanted.as<ArrayObject>()->items)
        if (cell && (itemOf(*cell) || elementOf(*cell)))
            return *cell;
    return Value();
}

std::string at(ScreenPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

uint64_t fnv1a(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// The game as a saved game holds it, but for the scenes' clocks, which run
// whatever the player does; and every task's state (a scene that no saved
// game holds still shows its progress there).
uint64_t progressDigest(MEngine& engine, const std::vector<int32_t>& states) {
    std::vector<int32_t> clocks;
    for (MScene* scene : engine.scenes.scenes()) {
        clocks.push_back(scene->tickCounter);
        scene->tickCounter = 0;
    }
    SaveStream stream;
    SaveWorld world = engine.saveWorld();
    uint64_t hash = 0xcbf29ce484222325ull;
    // Past the header, whose random words differ in every file.
    if (stream.beginWrite(std::string(), kSaveFormatVersion) && gameStateRecord(stream, world) &&
        stream.size() > kSaveHeaderSize)
        hash = fnv1a(hash, stream.bytes().data() + kSaveHeaderSize, stream.size() - kSaveHeaderSize);
    for (size_t i = 0; i < clocks.size(); ++i)
        engine.scenes.scenes()[i]->tickCounter = clocks[i];
    return fnv1a(hash, states.data(), states.size() * sizeof(int32_t));
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

ProveDriver::ProveDriver(const ProveOptions& options, std::vector<ScriptedInput> inputs, std::FILE* out)
    : HeadlessDriver(options.player, std::move(inputs)), maxSteps_(options.steps), out_(out) {
    keys_ = options.keys;
    // Like shot paths, the folder counts from where the player started.
    std::error_code error;
    if (!options.shotsDir.empty())
        shotsDir_ = std::filesystem::absolute(options.shotsDir, error).string();
    // A step's picture is chosen only once its frame has been drawn.
    drawsEveryFrame = !shotsDir_.empty();
    if (options.saves)
        saves_ = std::make_unique<SaveCheck>(shotsDir_);
}

ProveDriver::~ProveDriver() = default;

// Quiet includes the flights of found things: an item still on its way
// into the panel cannot be taken from it yet.
bool ProveDriver::ready(const MEngine& engine) const {
    const MScene* active = engine.activeScene();
    return engine.phase == 0 && engine.active() && !engine.waiting && !engine.endRequested && active &&
           active->flags.gameplay && !(engine.picking && engine.picking->running());
}

namespace {

bool hasPendingWork(const MEngine& engine) {
    for (const MScene* scene : engine.navigation->scriptScenes())
        if (hasPendingTimers(scene->scope))
            return true;
    return false;
}

} // namespace

bool ProveDriver::quiet(const MEngine& engine) {
    if (!ready(engine) || !hasPendingWork(engine)) {
        pendingFrames_ = 0;
        return ready(engine);
    }
    return ++pendingFrames_ > kPendingLimit;
}

void ProveDriver::beginFrame(int frame) {
    HeadlessDriver::beginFrame(frame);
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].frame == frame) {
            play(pending_[i].input);
            pending_.erase(pending_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    MEngine* running = engine();
    if (status_ >= 0 || !pending_.empty() || frame <= lastInputFrame() || !running)
        return;
    if (walkKeys(*running, frame))
        return;
    if (savingStep(*running))
        return;
    if (!quiet(*running)) {
        idleFrames_ = 0;
        if (proving_ && ++unsettledFrames_ > kUnsettledLimit)
            end(1, "stuck after " + std::to_string(steps_) + " steps in " + sceneName(*running) +
                       ": the game never settled");
        return;
    }
    unsettledFrames_ = 0;
    if (++idleFrames_ < kSettleFrames)
        return;
    if (proving_ && !shotsDir_.empty() && shotWritten_ < steps_) {
        shotWanted_ = steps_; // this frame's picture; the next step waits a frame
        return;
    }
    if (checkingSave())
        return;
    if (continued_ && !loaded_) {
        continueSave(*running);
        return;
    }
    proving_ = true;
    idleFrames_ = 0;
    pendingFrames_ = 0;
    step(*running, frame);
}

std::string ProveDriver::sceneName(const MEngine& engine) const {
    const MScene* active = engine.activeScene();
    return active && active->name ? active->name->text : "(none)";
}

std::vector<int32_t> ProveDriver::taskStates() const {
    std::vector<int32_t> states;
    for (ScriptScene* scene : script().scenes)
        for (ScriptTask* task : scene->scope.tasks) {
            states.push_back(task->state);
            if (task->instances)
                for (Value* cell : task->instances->items)
                    if (cell && cell->is(ValueType::Task))
                        states.push_back(cell->as<ScriptTask>()->state);
        }
    return states;
}

void ProveDriver::step(MEngine& engine, int frame) {
    if (steps_ >= maxSteps_) {
        end(1, "stuck after " + std::to_string(steps_) + " steps in " + sceneName(engine) + ": no end within " +
                   std::to_string(maxSteps_) + " steps");
        return;
    }
    // Before the request, whose "on_hint" functions may write variables.
    const uint64_t progress = progressDigest(engine, taskStates());
    ScriptTask* task = engine.hints->request();
    std::vector<int32_t> states = taskStates();
    const std::string stuck = "stuck after " + std::to_string(steps_) + " steps in " + sceneName(engine) + ": ";
    if (!task) {
        if (++noHint_ >= kNoHintLimit)
            end(1, stuck + (shutInZoomZone(engine) ? "the hints do not lead out of this zoom zone" : "no hint"));
        return;
    }
    noHint_ = 0;
    repeats_ = task == lastHint_ && states == lastStates_ ? repeats_ + 1 : 1;
    lastHint_ = task;
    lastStates_ = std::move(states);
    const std::vector<std::string> cycle = cycleBack(progress, *task);
    if (cycle.size() == 1 || repeats_ >= kRepeatLimit) {
        end(1, stuck + "the hint " + task->name->text + " changes nothing");
        return;
    }
    if (!cycle.empty()) {
        end(1, stuck + "the hints go round in a cycle with no progress: " + joined(cycle));
        return;
    }
    ++steps_;
    if (keys_) {
        beginKeyWalk(engine, task);
        return;
    }
    std::string done = perform(engine, task, frame + 1);
    if (out_) {
        std::fprintf(out_, "step %d in %s: %s: %s\n", steps_, sceneName(engine).c_str(), task->name->text,
                     done.empty() ? "nothing to click" : done.c_str());
        std::fflush(out_);
    }
}

// The hints since this hint last came with the game as it is now, that
// one first: the game has gone round them back to where it was, and would
// go round again. Empty when there is no such time; the hint is kept.
std::vector<std::string> ProveDriver::cycleBack(uint64_t progress, const ScriptTask& task) {
    // By name: a step's save check goes on in a fresh run with tasks of its own.
    const std::string id = valueText(Value::fromPointer(ValueType::Task, &task));
    std::vector<std::string> cycle;
    for (size_t i = hinted_.size(); i-- > 0;) {
        if (hinted_[i].progress != progress || hinted_[i].id != id)
            continue;
        for (size_t j = i; j < hinted_.size(); ++j)
            cycle.push_back(hinted_[j].name);
        break;
    }
    hinted_.push_back({progress, id, task.name->text});
    return cycle;
}

// The player is in a zoom zone, and no hint leads anywhere else: the
// hints never tell the player to close it.
bool ProveDriver::shutInZoomZone(const MEngine& engine) const {
    const MScene* active = engine.activeScene();
    return active && active->flags.zoomZone && !engine.hints->foundWayOut();
}

void ProveDriver::click(int frame, int x, int y) {
    ScriptedInput move;
    move.verb = "move";
    move.x = x;
    move.y = y;
    ScriptedInput down;
    down.verb = "down";
    ScriptedInput up;
    up.verb = "up";
    pending_.push_back({frame, move});
    pending_.push_back({frame + 1, down});
    pending_.push_back({frame + 2, up});
}

// Down at from, along the way to to in even steps, up there once what
// the finger carries has followed it.
void ProveDriver::drag(int frame, ScreenPoint from, ScreenPoint to) {
    ScriptedInput input;
    input.verb = "move";
    input.x = from.x;
    input.y = from.y;
    pending_.push_back({frame, input});
    input.verb = "down";
    pending_.push_back({frame + 1, input});
    input.verb = "move";
    for (int step = 1; step <= kDragSteps; ++step) {
        input.x = from.x + (to.x - from.x) * step / kDragSteps;
        input.y = from.y + (to.y - from.y) * step / kDragSteps;
        pending_.push_back({frame + 1 + step, input});
    }
    input.verb = "up";
    pending_.push_back({frame + kDragSteps + 4, input});
}

// Where to take what a use task needs: from the panel (after the arrow has
// scrolled it into view: "scroll to ..." is the whole step) or from the
// scene. On a touch build what a press takes is dragged onto the target in
// one gesture: a panel item without a close-up, an element whose own task
// takes it. Otherwise it is clicked, and the target after it. "" when
// there is nothing to take.
std::string ProveDriver::takeObject(MEngine& engine, const ScriptTask& task, int frame, ScreenPoint target) {
    const Value wanted = wantedObject(task);
    ScreenPoint from;
    std::string name;
    bool pressTakes = false;
    if (InventoryItem* item = itemOf(wanted); item && item->panel) {
        const InventoryPanel& panel = *item->panel;
        const int32_t fromFirst = item->slot - panel.firstVisible;
        ScriptTask* arrow = nullptr;
        if (fromFirst < 0)
            arrow = panel.leftTask;
        else if (fromFirst > engine.inventory->layout.visibleItems - 1)
            arrow = panel.rightTask;
        if (const auto* arrowElement = arrow ? dynamic_cast<const MElement*>(arrow->element) : nullptr) {
            const ScreenPoint p = hotspotCentre(*arrowElement);
            click(frame, p.x, p.y);
            return "scroll to " + std::string(item->name->text) + " at " + at(p);
        }
        from = onScreen(engine.navigation->hud, static_cast<float>(item->x), static_cast<float>(item->y));
        name = item->name->text;
        pressTakes = !item->itemScene;
    } else if (const MElement* object = elementOf(wanted)) {
        from = hotspotCentre(*object);
        name = object->name->text;
        const Value* takeTask = object->members.get(sym::Take_task());
        pressTakes = takeTask && takeTask->is(ValueType::Task);
    } else {
        return "";
    }
    if (engine.app.build.touch && pressTakes) {
        drag(frame, from, target);
        return "drag " + name + " from " + at(from) + " onto " + at(target);
    }
    click(frame, from.x, from.y);
    click(frame + kStepGap, target.x, target.y);
    return "take " + name + " at " + at(from) + ", use on " + at(target);
}

std::string ProveDriver::perform(MEngine& engine, ScriptTask* task, int frame) {
    const auto* element = dynamic_cast<const MElement*>(task->element);
    if (!element)
        return "";
    const ScreenPoint target = hotspotCentre(*element);
    if (task->interaction == 3) {
        const std::string taken = takeObject(engine, *task, frame, target);
        if (!taken.empty())
            return taken; // taken and used, or a scroll after which the hint comes back
    }
    click(frame, target.x, target.y);
    return "click " + at(target);
}

void ProveDriver::end(int status, const std::string& line) {
    if (status_ >= 0)
        return;
    status_ = status;
    verdict_ = line;
    if (out_) {
        std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
    }
}

void ProveDriver::framePresented(int frame, KGameWindow& window) {
    HeadlessDriver::framePresented(frame, window);
    if (saves_)
        saveCheckPresented(window);
    MEngine* running = engine();
    const bool ended = proving_ && status_ < 0 && (!running || running->endRequested);
    if (ended && !shotsDir_.empty())
        shotWanted_ = steps_; // the picture the last step left
    if (shotWanted_ > shotWritten_) {
        std::error_code error;
        std::filesystem::create_directories(shotsDir_, error);
        char name[32];
        std::snprintf(name, sizeof name, "step-%04d.png", shotWanted_);
        writeShot(window, (std::filesystem::path(shotsDir_) / name).string());
        shotWritten_ = shotWanted_;
    }
    if (ended)
        end(0, "finished in " + std::to_string(steps_) + " steps");
}

// The goals of a step: what a use task needs (an item in its panel, or
// the arrow that scrolls it into view, which is the whole step; or an
// element of the room), then the task's own hotspot.
void ProveDriver::beginKeyWalk(MEngine& engine, ScriptTask* task) {
    goals_.clear();
    keysPressed_.clear();
    walkScene_ = sceneName(engine);
    walkTask_ = task->name->text;
    walkPresses_ = walkWaited_ = walkReadyFrames_ = 0;
    KeyGoal own;
    own.task = task;
    if (task->interaction == 3) {
        const Value wanted = wantedObject(*task);
        if (InventoryItem* item = itemOf(wanted); item && item->panel) {
            const InventoryPanel& panel = *item->panel;
            const int32_t fromFirst = item->slot - panel.firstVisible;
            KeyGoal take;
            if (fromFirst < 0)
                take.task = panel.leftTask;
            else if (fromFirst > engine.inventory->layout.visibleItems - 1)
                take.task = panel.rightTask;
            else
                take.item = item;
            goals_.push_back(take);
            if (take.task) // a scroll: the hint comes again
                return;
        } else if (const MElement* object = elementOf(wanted)) {
            KeyGoal take;
            take.element = object;
            goals_.push_back(take);
        }
    }
    goals_.push_back(own);
}

bool ProveDriver::KeyGoal::matches(const FocusTarget& target) const {
    if (task)
        return target.task == task;
    if (item)
        return target.item == item;
    return element && target.task && taskElement(*target.task) == element;
}

void ProveDriver::pressKey(int frame, const std::string& name) {
    ScriptedInput input;
    const bool shifted = name == "shift+tab";
    input.text = "shift";
    if (shifted) {
        input.verb = "keydown";
        pending_.push_back({frame, input});
        ++frame;
    }
    input.text = shifted ? "tab" : name;
    input.verb = "keydown";
    pending_.push_back({frame, input});
    input.verb = "keyup";
    pending_.push_back({frame + 1, input});
    if (shifted) {
        input.text = "shift";
        pending_.push_back({frame + 2, input});
    }
    keysPressed_.push_back(name);
}

namespace {

constexpr int kKeyGap = 3;         // ready frames between two key presses
constexpr int kGoalWaitLimit = 200; // frames a goal may stay out of reach

} // namespace

bool ProveDriver::walkKeys(MEngine& engine, int frame) {
    if (goals_.empty())
        return false;
    if (!ready(engine) || ++walkReadyFrames_ < kKeyGap)
        return true;
    walkReadyFrames_ = 0;
    const KeyGoal& goal = goals_.front();
    const std::vector<FocusTarget> order = engine.focus->targets();
    const int count = static_cast<int>(order.size());
    int wanted = -1, focused = -1;
    FocusTarget current;
    const bool hasFocus = engine.focus->shown() && engine.focus->focused(current);
    for (int i = 0; i < count; ++i) {
        if (wanted < 0 && goal.matches(order[i]))
            wanted = i;
        if (hasFocus && order[i].same(current))
            focused = i;
    }
    // A goal not among the targets may be on its way (an item flying into
    // its panel); one that never comes, or that Tab goes round without
    // meeting, cannot be reached.
    if (wanted < 0 ? ++walkWaited_ > kGoalWaitLimit : walkPresses_ > 2 * count + 2) {
        goals_.clear();
        end(1, "stuck after " + std::to_string(steps_ - 1) + " steps in " + walkScene_ + ": " + walkTask_ +
                   " cannot be reached by keys");
        return true;
    }
    if (wanted < 0)
        return true;
    if (focused == wanted) {
        pressKey(frame + 1, "return");
        goals_.erase(goals_.begin());
        walkPresses_ = 0;
        if (goals_.empty()) {
            std::string keys;
            for (const std::string& key : keysPressed_)
                keys += (keys.empty() ? "" : " ") + key;
            std::fprintf(out_, "step %d in %s: %s: keys %s\n", steps_, walkScene_.c_str(), walkTask_.c_str(),
                         keys.c_str());
            std::fflush(out_);
            idleFrames_ = 0;
        }
        return true;
    }
    // Tab from nothing focuses the first target, Shift+Tab the last.
    const int ahead = focused < 0 ? wanted + 1 : (wanted - focused + count) % count;
    const int back = focused < 0 ? count - wanted : (focused - wanted + count) % count;
    pressKey(frame + 1, ahead <= back ? "tab" : "shift+tab");
    ++walkPresses_;
    return true;
}

bool ProveDriver::finished(int frame) { return status_ >= 0 || HeadlessDriver::finished(frame); }

} // namespace glint
