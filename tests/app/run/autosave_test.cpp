// An autosave in a running game: the game tick that serves it builds the
// file and hands it to the application's writer, whose worker puts it on
// disk; the tick does not wait for the disk, and loading the profile waits
// for the worker.
#include "app/engine_fixture.h"

#include "engine/system/durable_file.h"
#include "game/profiles/profiles.h"
#include "script/symbols/symbol.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

using namespace glint;
using namespace glint::test;

namespace {

// The worker stops at the first file it opens until the test lets it go,
// or a second passes (so that a save on the main thread shows as a slow
// tick instead of hanging the test).
std::mutex gateLock;
std::condition_variable gateOpened;
bool gateHeld = true;

void holdAtFirstFile(DurableStep step) {
    std::unique_lock<std::mutex> hold(gateLock);
    if (step == DurableStep::Opened)
        gateOpened.wait_for(hold, std::chrono::seconds(1), [] { return !gateHeld; });
}

TEST_F(EngineFixture, AnAutosaveDoesNotWaitForTheDisk) {
    makeGame("BuildSupportIngameSaves=1\r\n", "init {\n  set #Is_serializable 1\n  set #moved 1\n}\n");
    MEngine& engine = start();
    loadUntilPlay(engine);
    engine.profiles->names[0] = Value::fromSymbol(intern("Anna"));
    engine.profiles->index = Value::fromNumber(1);
    std::string path;
    ASSERT_TRUE(engine.profiles->profilePath(1, path));

    setDurableStepObserver(holdAtFirstFile);
    engine.profiles->saveRequest = kUnconditionalSave;
    auto started = std::chrono::steady_clock::now();
    engine.advanceBy(10);
    auto tick = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(engine.profiles->saveRequest, kNoSaveRequest) << "the tick served the save";
    EXPECT_LT(tick, std::chrono::milliseconds(500));
    EXPECT_FALSE(std::filesystem::exists(path)) << "the worker still holds the file";
    {
        std::lock_guard<std::mutex> hold(gateLock);
        gateHeld = false;
    }
    gateOpened.notify_all();
    EXPECT_EQ(engine.profiles->loadProfile(1, true, nullptr, nullptr), kSaveOpened);
    setDurableStepObserver(nullptr);
}

} // namespace
