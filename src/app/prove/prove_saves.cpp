#include "prove_saves.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/application.h"
#include "app/run/engine.h"
#include "app/check/lint.h"
#include "prove.h"
#include "engine/render/render_state.h"
#include "game/inventory/inventory.h"
#include "game/save/profile_file.h"
#include "game/save/save_state.h"
#include "game/save/save_trace.h"
#include "scene/particles/particle_instance.h"
#include "scene/scene.h"
#include "scene/scene_registry.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace fs = std::filesystem;

namespace {

// A channel that moves less than this is the same picture: software
// rendering rounds the same quads alike, but what animates drifts.
constexpr int kChannelTolerance = 24;
// Regions of fewer pixels are specks that move by the engine's random
// numbers, which follow another path in a fresh run.
constexpr int kLeastRegion = 64;
constexpr int kMostSettlingFrames = 1000;

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The listing of a profile file, as glint-tool save dump prints it.
std::string listing(const std::vector<uint8_t>& bytes) {
    SaveStream s;
    SaveTrace trace;
    if (s.openBytes(bytes) != kSaveOpened)
        return "";
    s.probe = true;
    s.trace = &trace;
    trace.beginObject(nullptr);
    SaveWorld world;
    ProfileOffsets offsets;
    if (!readProfileContent(s, world, nullptr, true, nullptr, offsets))
        return "";
    trace.endObject();
    return trace.json;
}

// The place of a position in a listing: the keys that lead to it, and the
// items of arrays by their "name" where they have one.
std::string placeIn(const std::string& json, size_t position) {
    struct Level {
        bool array = false;
        int index = 0;
        std::string key, name;
    };
    std::vector<Level> levels;
    for (size_t i = 0; i < position && i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            std::string text;
            for (++i; i < json.size() && json[i] != '"'; ++i)
                text += json[i] == '\\' && i + 1 < json.size() ? json[++i] : json[i];
            if (levels.empty() || levels.back().array)
                continue;
            Level& object = levels.back();
            if (i + 1 < json.size() && json[i + 1] == ':')
                object.key = text;
            else if (object.key == "name")
                object.name = text;
        } else if (c == '{' || c == '[') {
            levels.push_back({c == '[', 0, "", ""});
        } else if ((c == '}' || c == ']') && !levels.empty()) {
            levels.pop_back();
        } else if (c == ',' && !levels.empty() && levels.back().array) {
            ++levels.back().index;
        }
    }
    // An item that begins at the position (one listing has it, the other
    // does not) goes by its own name.
    constexpr std::string_view kNamed = "{\"name\":\"";
    std::string ahead;
    if (!levels.empty() && levels.back().array && json.compare(position, kNamed.size(), kNamed) == 0) {
        const size_t start = position + kNamed.size();
        ahead = json.substr(start, json.find('"', start) - start);
    }
    std::string place;
    for (size_t k = 0; k < levels.size(); ++k) {
        const Level& level = levels[k];
        if (level.array) {
            const bool named = k + 1 < levels.size() && !levels[k + 1].array && !levels[k + 1].name.empty();
            const std::string label = named                      ? levels[k + 1].name
                                      : k + 1 == levels.size() && !ahead.empty() ? ahead
                                                                                 : std::to_string(level.index);
            place += "[" + label + "]";
        } else if (!level.key.empty()) {
            place += (place.empty() ? "" : ".") + level.key;
        }
    }
    return place;
}

// Pictures wait for what ends by itself and runs on a clock of its own: a
// text still typing (it goes on typing from where the save left it, while
// the loaded game settles), and in the panel a found thing still lighting
// up or its name still showing under it (the loaded game found nothing,
// so it shows none), and the item under the pointer still growing (the
// loaded game has had it there for less time). They wait no longer than
// kMostSettlingFrames.
bool stillSettling(const MEngine& engine) {
    if (const MInventory* inventory = engine.inventory.get())
        for (const auto& item : inventory->items)
            if (item->tooltipTicks < item->tooltipDuration || item->glow != item->glowTarget ||
                item->highlight != (inventory->highlighted(*item) ? 1.0f : 0.0f))
                return true;
    if (engine.navigation)
        for (const MScene* scene : engine.navigation->updateScenes(true))
            if (!scene->typing.empty())
                return true;
    return false;
}

int channelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

bool completedSince(const ScriptTask& task) {
    return task.state != task.baselineState && (task.state == TaskCompleted || task.state == TaskIgnored);
}

// A task, or one of its instances, that the player has completed since the
// game loaded.
bool completedThere(const MScene& scene) {
    for (ScriptTask* task : scene.scope.tasks) {
        bool completed = completedSince(*task);
        forEachTaskInstance(task, [&](ScriptTask* instance) { completed |= completedSince(*instance); });
        if (completed)
            return true;
    }
    return false;
}

std::string notSaved(const MScene& scene) {
    return "scene " + std::string(scene.name->text) + " is not saved (" + whyNotSaved(scene) + ")";
}

// The first line one list has and the other lacks.
std::string waitingDifference(std::vector<std::string> saved, std::vector<std::string> loaded) {
    std::sort(saved.begin(), saved.end());
    std::sort(loaded.begin(), loaded.end());
    std::vector<std::string> lost, added;
    std::set_difference(saved.begin(), saved.end(), loaded.begin(), loaded.end(), std::back_inserter(lost));
    std::set_difference(loaded.begin(), loaded.end(), saved.begin(), saved.end(), std::back_inserter(added));
    if (!lost.empty())
        return "what waits to run is lost: " + lost.front();
    if (!added.empty())
        return "the loaded game waits for more: " + added.front();
    return "";
}

std::string afterPlace(const DelayedBlock& block) {
    for (ScriptScene* scene : script().scenes) {
        const AfterStatement statement = findAfterStatement(scene->scope, block.block);
        if (!statement.block)
            continue;
        const SourcePlace place = script().store.placeOf(statement.statement);
        const ScriptSource* file = place.known() ? script().sources.at(place.source - 1) : nullptr;
        return (file ? file->path : std::string("?")) + ":" + std::to_string(place.line);
    }
    return "a place no script holds";
}

std::string calledName(const DelayedCall& call) {
    const ScriptFunction* function = call.target.is(ValueType::Function) ? call.target.as<ScriptFunction>()
                                     : call.target.is(ValueType::Method) && call.target.pointer
                                         ? call.target.as<ScriptMethod>()->function
                                         : nullptr;
    return function && function->name ? function->name->text : "?";
}

} // namespace

std::string unsavedProgress(const MEngine& engine) {
    auto lost = [](const MScene* scene) {
        return scene && scene->flags.gameplay && !sceneSaved(*scene) && completedThere(*scene);
    };
    if (const MScene* active = engine.activeScene(); lost(active))
        return notSaved(*active);
    for (const MScene* scene : engine.scenes.scenes())
        if (lost(scene))
            return notSaved(*scene);
    return "";
}

std::vector<std::string> waitingWork(const MEngine& engine) {
    std::vector<std::string> lines;
    for (MScene* scene : engine.scenes.scenes()) {
        if (!sceneSaved(*scene))
            continue;
        const std::string in = std::string(" in ") + scene->name->text + ", ";
        const Scope& scope = scene->scope;
        for (const DelayedBlock* block : scope.delayedBlocks)
            lines.push_back("the after block at " + afterPlace(*block) + in + std::to_string(block->remaining) +
                            " ticks left");
        for (const DelayedCall* call : scope.delayedCalls)
            lines.push_back("the call_fx of " + calledName(*call) + in + std::to_string(call->remaining) +
                            " ticks left");
        for (const ScriptSignal* signal : scope.signals)
            if (signal->countdown > 0)
                lines.push_back("the signal !" + std::string(signal->name->text) + in +
                                std::to_string(signal->countdown) + " ticks left");
    }
    return lines;
}

std::string firstSaveDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const std::string left = listing(a), right = listing(b);
    if (!left.empty() && !right.empty() && left != right) {
        size_t at = 0;
        while (at < left.size() && at < right.size() && left[at] == right[at])
            ++at;
        // Where one has an item more, the place is that item's.
        const std::string& longer = at < left.size() && left[at] == ',' ? left : right;
        return "the saves differ in " + placeIn(longer, at < longer.size() && longer[at] == ',' ? at + 1 : at);
    }
    // The header's random words differ in every file.
    size_t at = kSaveHeaderSize;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return "the saves differ at byte " + std::to_string(at);
}

std::string pictureDifference(const Picture& a, const Picture& b, Picture& difference) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return "the pictures differ in size";
    const size_t area = a.pixels.size();
    difference = Picture{a.width, a.height, std::vector<uint32_t>(area, 0xFF000000u)};
    std::vector<uint8_t> differs(area, 0);
    for (size_t i = 0; i < area; ++i) {
        const int distance = channelDistance(a.pixels[i], b.pixels[i]);
        const auto grey = static_cast<uint32_t>(std::min(255, distance * 4));
        difference.pixels[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        differs[i] = distance > kChannelTolerance;
    }
    // Differing pixels joined side by side make a region; the bounds of the
    // regions large enough to matter are what differs.
    int left = a.width, top = a.height, right = -1, bottom = -1;
    std::vector<size_t> region;
    for (size_t start = 0; start < area; ++start) {
        if (differs[start] != 1)
            continue;
        region.assign(1, start);
        differs[start] = 2;
        for (size_t next = 0; next < region.size(); ++next) {
            const size_t i = region[next];
            const int x = static_cast<int>(i % a.width), y = static_cast<int>(i / a.width);
            const size_t neighbours[4] = {x > 0 ? i - 1 : i, x + 1 < a.width ? i + 1 : i,
                                          y > 0 ? i - a.width : i, y + 1 < a.height ? i + a.width : i};
            for (size_t n : neighbours)
                if (differs[n] == 1) {
                    differs[n] = 2;
                    region.push_back(n);
                }
        }
        if (region.size() < static_cast<size_t>(kLeastRegion))
            continue;
        for (size_t i : region) {
            const int x = static_cast<int>(i % a.width), y = static_cast<int>(i / a.width);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return "";
    return "the picture differs in " + std::to_string(right - left + 1) + "x" + std::to_string(bottom - top + 1) +
           " at " + std::to_string(left) + "," + std::to_string(top);
}

SaveCheck::SaveCheck(std::string shotsDir) : shotsDir_(std::move(shotsDir)) {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    std::string pattern = ((error ? fs::path("/tmp") : temporary) / "glint-saves-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        folder_ = pattern;
}

SaveCheck::~SaveCheck() {
    std::error_code ignored;
    if (!folder_.empty())
        fs::remove_all(folder_, ignored);
}

std::string SaveCheck::savePath(int step, const char* which) const {
    return folder_ + "/step-" + std::to_string(step) + "-" + which + ".profile";
}

std::string SaveCheck::besideShots(int step, const char* what) const {
    char name[48];
    std::snprintf(name, sizeof name, "step-%04d-%s", step, what);
    return (fs::path(shotsDir_) / name).string();
}

std::string SaveCheck::save(MApplication& app, int step) {
    MEngine* engine = app.engine();
    if (folder_.empty() || !engine || !engine->writeProfileFile(savePath(step, "saved")))
        return "the game cannot be saved";
    const MScene* scene = engine->destination();
    savedScene_ = scene && scene->name ? scene->name->text : "";
    savedWaiting_ = waitingWork(*engine);
    return "";
}

std::string SaveCheck::roundTrip(MApplication& app, int step) {
    const std::string saved = savePath(step, "saved"), loaded = savePath(step, "loaded");
    MEngine* engine = app.engine();
    app.goOnInFreshRun(engine->handOver(engine->findScene(intern(savedScene_.c_str())), false));
    engine = app.engine();
    if (engine->readProfileFile(saved, true) != kSaveOpened)
        return "the save cannot be loaded";
    const std::string waiting = waitingDifference(savedWaiting_, waitingWork(*engine));
    if (!engine->writeProfileFile(loaded))
        return "the loaded game cannot be saved";
    const std::vector<uint8_t> first = readBytes(saved), second = readBytes(loaded);
    // A long proof keeps no more than the step's files.
    std::remove(saved.c_str());
    std::remove(loaded.c_str());
    if (!waiting.empty())
        return waiting;
    if (first.size() > kSaveHeaderSize && second.size() > kSaveHeaderSize &&
        std::equal(first.begin() + kSaveHeaderSize, first.end(), second.begin() + kSaveHeaderSize, second.end()))
        return "";
    if (!shotsDir_.empty()) {
        std::error_code ignored;
        fs::create_directories(shotsDir_, ignored);
        writeBytes(besideShots(step, "saved.profile"), first);
        writeBytes(besideShots(step, "loaded.profile"), second);
    }
    return firstSaveDifference(first, second);
}

std::string SaveCheck::compare(const Picture& before, const Picture& after, int step) {
    Picture difference;
    std::string differs = pictureDifference(before, after, difference);
    if (!differs.empty() && !shotsDir_.empty()) {
        std::error_code ignored;
        fs::create_directories(shotsDir_, ignored);
        writePicture(before, besideShots(step, "saved.png"));
        writePicture(after, besideShots(step, "loaded.png"));
        writePicture(difference, besideShots(step, "difference.png"));
    }
    return differs;
}

// A step's save is made as soon as the game has been ready for a moment
// (nothing in progress but timed work), before the timed work the step
// began has run: a save made then must bring that work back.
bool ProveDriver::savingStep(MEngine& engine) {
    if ((!saves_ && !exported_) || !proving_ || saveStage_ != SaveStage::Idle || savesChecked_ >= steps_)
        return false;
    if (!ready(engine)) {
        readyFrames_ = 0;
        return false;
    }
    if (++readyFrames_ < kSettleFrames)
        return true;
    readyFrames_ = 0;
    // No save holds the thing in hand (an autosave waits until the hand is
    // empty): the check comes after a later step.
    if (!engine.pointer.takenObject.isNone() || !engine.pointer.oldTakenObject.isNone()) {
        savesChecked_ = steps_;
        return false;
    }
    if (exported_) {
        savesChecked_ = steps_;
        if (steps_ % exportEvery_ == 0)
            exportSave(engine);
        return false;
    }
    const std::string scene = sceneName(engine);
    const std::string failed = saves_->save(*app, steps_);
    if (!failed.empty())
        end(1, "stuck after " + std::to_string(steps_) + " steps in " + scene + ": the save does not come back: " +
                   failed);
    saveStage_ = SaveStage::Saved;
    return true;
}

// Once the game has settled after the save, the stages of its round trip:
// the picture of the game as this frame shows it, then (in the next frame,
// before the game moves on) the fresh run and the load, then once the
// loaded game has settled its picture.
bool ProveDriver::checkingSave() {
    if (!saves_ || saveStage_ == SaveStage::Idle)
        return false;
    switch (saveStage_) {
    case SaveStage::Saved:
    case SaveStage::Settling:
        if (stillSettling(*engine()) && ++settlingFrames_ < kMostSettlingFrames)
            break;
        settlingFrames_ = 0;
        saveStage_ = saveStage_ == SaveStage::Saved ? SaveStage::PictureBefore : SaveStage::PictureAfter;
        renderState.pixelsUnseen = false;
        engine()->pointerLayerDrawn = false;
        setParticlesDrawn(false);
        break;
    case SaveStage::RoundTrip: {
        const std::string scene = sceneName(*engine());
        unsaved_ = unsavedProgress(*engine());
        const std::string differs = saves_->roundTrip(*app, steps_);
        if (!differs.empty()) {
            end(1, "stuck after " + std::to_string(steps_) + " steps in " + scene + ": the save does not come back: " +
                       withUnsaved(differs));
            break;
        }
        // The hint engine and its tasks are the fresh run's now.
        lastHint_ = nullptr;
        saveStage_ = SaveStage::Settling;
        break;
    }
    default: break;
    }
    return true;
}

// The scene a continued game loses says more than the pixels it leaves.
std::string ProveDriver::withUnsaved(const std::string& differs) const {
    if (unsaved_.empty() || differs.empty())
        return unsaved_ + differs;
    return unsaved_ + "; " + differs;
}

void ProveDriver::saveCheckPresented(KGameWindow& window) {
    if (MEngine* running = engine())
        running->pointerLayerDrawn = true;
    setParticlesDrawn(true);
    if (saveStage_ == SaveStage::PictureBefore) {
        before_ = readPicture(window);
        saveStage_ = SaveStage::RoundTrip;
    } else if (saveStage_ == SaveStage::PictureAfter) {
        const std::string differs = saves_->compare(before_, readPicture(window), steps_);
        saveStage_ = SaveStage::Idle;
        savesChecked_ = steps_;
        // What the player completed in a scene no save holds is lost,
        // however little of it shows.
        if ((!differs.empty() || !unsaved_.empty()) && engine())
            end(1, "stuck after " + std::to_string(steps_) + " steps in " + sceneName(*engine()) +
                       ": the save does not come back: " + withUnsaved(differs));
    }
}

} // namespace glint
