// Player files over arbitrary bytes, read as the engine reads them and
// applied to a small running game, so that the counts, indices, durations
// and references a file gives reach the code that uses them: the game is
// an update (revision 2, with renames and an on_upgrade) of the one the
// seeds were saved by, so that their names go through the renames and
// what finds nothing is reported; the game then runs a few ticks (fades,
// blends, animations, delayed calls, after blocks and signals advance) and
// is saved again. Besides, each file is listed as the
// authoring tool lists it (probe mode), one information key is looked up
// as the scripts ask for it, the information is rewritten behind the game
// state, and the bytes are read as a profile list and a game-property file.
//
// The input is tried twice: as a whole file, and as the plain content
// behind a valid header with its checks ignored, so that the records
// behind the checks are reached too. The bytes are also read as a game's
// renames file, whose renames then lead names of every kind.
//
// The game is started once and started again every kRunsPerGame inputs, so
// that what one input leaves behind reaches a few others and no more.
#include "app/application.h"
#include "app/run/engine.h"
#include "engine/resources/resource.h"
#include "engine/system/system.h"
#include "game/profiles/profiles.h"
#include "game/save/profile_file.h"
#include "game/save/save_names.h"
#include "game/save/save_renames.h"
#include "game/save/save_stream.h"
#include "game/save/save_state.h"
#include "game/save/save_trace.h"
#include "script/script_system.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace glint;

namespace {

constexpr int kRunsPerGame = 200;
constexpr int kTicksAfterLoad = 4;

namespace fs = std::filesystem;

fs::path gameFolder;

void removeGame() { fs::remove_all(gameFolder); }

void put(const std::string& path, const std::string& text) {
    fs::path file = gameFolder / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A room whose elements, tasks, signals, functions, after block, arrays and
// class the files name (the seeds name them too), in a folder of its own in
// memory.
void writeGame() {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/glint_fuzz_save_XXXXXX";
        if (mkdtemp(pattern.data())) {
            gameFolder = pattern;
            break;
        }
    }
    if (gameFolder.empty())
        std::abort();
    std::atexit(removeGame);
    put("data/game.cfg", "BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildGameRevision=2\r\n");
    put("data/renames.cfg", "revision 2\r\nscene old_start = start\r\nelement old_start $old_lamp = $lamp\r\n"
                            "task old_start @old_find = @find\r\nitem ^old_coin = ^coin\r\n");
    put("data/scenes.cfg", "data/_interface/loading\r\ndata/start\r\ndata/close\r\n");
    put("data/_interface/loading/_loading.scene", "{}");
    put("data/_interface/_scripts/common_all.script", "");
    put("data/_interface/_scripts/common_all_post.script", "");
    put("data/_interface/game.script", "class Medal {\n  init %points {\n    set this.points %points\n  }\n}\n"
                                       "fun on_upgrade %revision {\n  set #upgraded_from %revision\n}\n");
    put("data/start/_start.scene",
        R"({"elements": {"lamp": {"D": [20, 20], "X": 10}, "door": {"D": [40, 80], "Y": -20}}})");
    put("data/start/start.script",
        "action find hand $lamp ? {\n  do {\n    fadeout $door 0.2\n    after 0.3 {\n      blendin $lamp 0.1\n"
        "    }\n  }\n}\n"
        "fun later %x {\n  add #score %x\n  blendin $lamp 0.1\n  goto +close\n}\n"
        "on !ring {\n  fadein $lamp 0.1\n}\n"
        "init {\n  set #Is_serializable 1\n  set #score 0\n  set #list[1] 1\n  enable @find\n}\n");
    put("data/close/_close.scene", R"({"elements": {"page": {"D": [100, 60]}}})");
    put("data/close/close.script", "init {\n  set #Is_serializable 1\n}\n");
}

struct Game {
    std::unique_ptr<MApplication> app;
    MEngine* engine = nullptr;
    int runs = 0;

    void start() {
        app.reset();
        systemResetForTests();
        if (!systemInit(gameFolder.c_str()))
            std::abort();
        resourceInit();
        app = std::make_unique<MApplication>();
        app->userFolder = (gameFolder / "user").string();
        app->startEngine();
        engine = app->engine();
        for (int frame = 0; frame < 2000 && engine->phase != 0; ++frame)
            engine->advanceBy(10);
        if (engine->phase != 0)
            std::abort();
        runs = 0;
    }

    MEngine& running() {
        if (!engine || ++runs > kRunsPerGame)
            start();
        return *engine;
    }
};

Game& game() {
    static Game* one = [] {
        writeGame();
        return new Game;
    }();
    return *one;
}

// The file loaded into the running game as a player's continued game is,
// then a few ticks, then the game saved again. A load is whole or nothing
// because the check before it reads what the load will: a file the check
// accepts and the load then refuses half-way is a fault.
void applyToGame(const std::vector<uint8_t>& bytes, bool ignoreChecks) {
    MEngine& engine = game().running();
    SaveStream s;
    if (s.openBytes(bytes) != kSaveOpened)
        return;
    s.ignoreChecks = ignoreChecks;
    SaveStream check;
    check.openBytes(bytes);
    check.ignoreChecks = ignoreChecks;
    check.probe = true;
    const bool whole = profileReadsWhole(check);
    SaveWorld world = engine.saveWorld();
    ProfileOffsets offsets;
    SaveNames names(world.renames);
    s.names = &names;
    const bool read = readProfileContent(s, world, &engine.scriptSystem().global(), true, nullptr, offsets);
    if (!read && whole)
        std::abort();
    if (read)
        engine.profiles->savedGameRead(names, world.revision.number);
    for (int tick = 0; tick < kTicksAfterLoad; ++tick)
        engine.advanceBy(10);
    SaveStream again;
    ProfileOffsets written;
    if (again.beginWrite("", kSaveFormatVersion))
        writeProfileContent(again, world, engine.scriptSystem().global(), written);
}

// The bytes as a renames file, and names of each kind led through it from
// every revision it has.
void readAsRenames(const std::vector<uint8_t>& bytes) {
    SaveRenames renames;
    std::vector<RenameProblem> problems;
    renames.read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), problems);
    for (const Rename& rename : renames.renames()) {
        renames.result(rename);
        renames.follow(rename.kind, rename.from, rename.revision - 1);
        renamedThing(rename.kind, rename.from);
    }
}

// Each kind from a fresh stream over the same bytes.
void readAllKinds(const std::vector<uint8_t>& bytes, bool ignoreChecks) {
    applyToGame(bytes, ignoreChecks);
    {
        SaveStream s;
        if (s.openBytes(bytes) != kSaveOpened)
            return;
        s.probe = true;
        s.ignoreChecks = ignoreChecks;
        SaveTrace trace;
        s.trace = &trace;
        SaveWorld world;
        ProfileOffsets offsets;
        readProfileContent(s, world, nullptr, true, nullptr, offsets);
    }
    {
        // One information key, as the scripts read it from a profile that
        // is not loaded: nothing else is applied.
        SaveStream s;
        if (s.openBytes(bytes) != kSaveOpened)
            return;
        s.ignoreChecks = ignoreChecks;
        static Symbol* const key = intern("best");
        Value result;
        SaveKeyLookup lookup{key, &result};
        SaveWorld world;
        ProfileOffsets offsets;
        readProfileContent(s, world, nullptr, false, &lookup, offsets);
    }
    {
        // An information save over the bytes: the offsets it finds bound
        // the copy of the old game state.
        SaveStream old;
        if (old.openBytes(bytes) != kSaveOpened)
            return;
        old.ignoreChecks = ignoreChecks;
        ProfileOffsets offsets;
        if (readProfileLayout(old, offsets)) {
            SaveStream rewritten;
            Scope global;
            rewritten.beginWrite("", old.dataVersion);
            rewriteProfileInfo(rewritten, old, global, offsets);
        }
    }
    {
        SaveStream s;
        s.openBytes(bytes);
        s.ignoreChecks = ignoreChecks;
        int32_t current = 0;
        Value names[kProfileSlots];
        profileListRecord(s, current, names);
    }
    {
        SaveStream s;
        s.openBytes(bytes);
        s.probe = true;
        std::vector<GamePropertyRecord> entries;
        gamePropertiesRecord(s, entries);
    }
}

} // namespace

// The running game keeps what the inputs make (pooled values, arrays,
// instances) until its next start, so libFuzzer's check after each input
// that allocated more than it freed would scan the whole game every time and
// find nothing. It is turned off unless the command line asks for it; the
// check at exit still runs.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments(*argv, *argv + *argc);
    for (char* argument : arguments)
        if (std::string(argument).rfind("-detect_leaks=", 0) == 0)
            return 0;
    static char off[] = "-detect_leaks=0";
    arguments.insert(arguments.begin() + 1, off);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readAsRenames(std::vector<uint8_t>(data, data + size));
    readAllKinds(std::vector<uint8_t>(data, data + size), false);
    if (size < 2)
        return 0;
    // The first two bytes choose the data and format versions (96 to 114);
    // the header is made by hand, as a stream would reserve a megabyte.
    uint32_t word = (static_cast<uint32_t>(96 + data[0] % 19) << 16) + 96 + data[1] % 19;
    uint8_t plain[12] = {1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) plain[8 + i] = static_cast<uint8_t>(word >> (8 * i));
    std::vector<uint8_t> file;
    uint32_t check = 0;
    for (uint8_t c : plain) {
        check = nextCheckValue(check, c);
        file.push_back(scrambleByte(c, static_cast<uint32_t>(file.size())));
    }
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(check >> (8 * i)));
    for (size_t i = 2; i < size; ++i) file.push_back(scrambleByte(data[i], static_cast<uint32_t>(file.size())));
    readAllKinds(file, true);
    return 0;
}
