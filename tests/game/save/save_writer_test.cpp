// Player files written by the worker: the main thread only hands the bytes
// over; a later save of a file replaces one still waiting; reading a file
// waits for the writes handed over before; files land in the order made.
#include "support/test_support.h"

#include "engine/system/durable_file.h"
#include "game/save/save_stream.h"
#include "game/save/save_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

using namespace glint;
using namespace glint::test;

namespace {

// The worker stops at the first file it opens until the test lets it go
// (or two seconds pass, so that a writer on the main thread shows as slow
// instead of hanging the test).
std::mutex gateLock;
std::condition_variable gateOpened;
bool gateHeld = false;
int renamed = 0;

void holdAtFirstFile(DurableStep step) {
    std::unique_lock<std::mutex> hold(gateLock);
    if (step == DurableStep::Renamed)
        ++renamed;
    if (step == DurableStep::Opened)
        gateOpened.wait_for(hold, std::chrono::seconds(2), [] { return !gateHeld; });
}

void release() {
    {
        std::lock_guard<std::mutex> hold(gateLock);
        gateHeld = false;
    }
    gateOpened.notify_all();
}

bool save(const std::string& path, int32_t value, bool backups = false) {
    SaveStream s;
    s.backups = backups;
    return s.beginWrite(path, kSaveFormatVersion) && s.intField(value) && s.checkpoint() && s.commit();
}

int32_t load(const std::string& path) {
    SaveStream s;
    int32_t value = -1;
    return s.openRead(path) == kSaveOpened && s.intField(value) && s.checkpoint() ? value : -1;
}

struct SaveWriterTest : ::testing::Test {
    SaveWriterTest() {
        gateHeld = true;
        renamed = 0;
        setDurableStepObserver(holdAtFirstFile);
        SaveWriter::setActive(&writer);
    }
    ~SaveWriterTest() override {
        release();
        writer.finish();
        SaveWriter::setActive(nullptr);
        setDurableStepObserver(nullptr);
    }
    TempDir dir;
    SaveWriter writer;
};

TEST_F(SaveWriterTest, TheMainThreadHandsOverAndALaterSaveReplacesAPendingOne) {
    std::string first = (dir / "profiles.sav").string(), profile = (dir / "anna.profile").string();
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(save(first, 1));   // the worker holds at this one
    ASSERT_TRUE(save(profile, 2)); // waits behind it ...
    ASSERT_TRUE(save(profile, 3)); // ... and is replaced by this one
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_FALSE(std::filesystem::exists(profile));

    release();
    EXPECT_EQ(load(profile), 3) << "reading waits for the writes handed over";
    EXPECT_EQ(load(first), 1);
    writer.finish();
    EXPECT_EQ(renamed, 2);
    EXPECT_FALSE(std::filesystem::exists(profile + ".part"));

    // With backups the worker reads the file in place before replacing it.
    ASSERT_TRUE(save(profile, 4, true));
    EXPECT_EQ(load(profile + ".tmp"), 4);
    EXPECT_EQ(load(profile), 4);
}

// Removing or setting aside a file waits too, so that a write still
// waiting cannot bring the file back afterwards.
TEST_F(SaveWriterTest, DeletingWaitsForThePendingWrite) {
    std::string profile = (dir / "anna.profile").string();
    ASSERT_TRUE(save(profile, 1));
    release();
    removePlayerFile(profile);
    writer.finish();
    EXPECT_FALSE(std::filesystem::exists(profile));
}

} // namespace
