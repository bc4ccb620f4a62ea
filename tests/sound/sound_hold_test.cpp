// How long a played sound keeps its file loaded: while it plays and for
// five seconds of silence after, whether its scene is still open or not.
#include "app/engine_fixture.h"
#include "audio_analysis.h"
#include "engine/sound/sound_object.h"
#include "resource/resource_manager.h"
#include "resource/sound/sound_file.h"

#include <chrono>
#include <thread>

using namespace glint;
using namespace glint::test;

namespace {

class SoundHoldTest : public EngineFixture {
protected:
    void TearDown() override {
        app.reset();
        soundShutdown();
    }
    bool loaded(MEngine& engine, const char* path) {
        auto* file = static_cast<MSoundFile*>(engine.resources.find(path));
        return file && file->isLoaded();
    }
    static void advance(MEngine& engine, int ticks) {
        for (int i = 0; i < ticks; ++i)
            engine.advanceBy(10);
    }
};

TEST_F(SoundHoldTest, APlayedSoundIsLetGoFiveSecondsAfterItEnds) {
    // The study starts its hum (kept on through scene switches) and leads
    // to the hall, which rings the study's bell (0.2 s) and stops the hum
    // 7 s later: both belong to a scene no longer open.
    makeGame("", "on !opened {\n  sound *hum\n  goto +hall\n}\n");
    file("data/scenes.cfg", "data/_interface/loading\r\ndata/startup\r\ndata/hall\r\n");
    file("data/hall/_hall.scene", "{}");
    file("data/hall/hall.script",
         "on !opened {\n  sound *startup:bell\n  after 7 {\n    sound *startup:hum 0\n  }\n}\n");
    file("data/startup/_sounds/_sounds.cfg", "bell=\r\nhum=LX\r\n");
    ASSERT_TRUE(makeTone((game / "data/startup/_sounds/bell.ogg").string(), 22050, 1, 16, 0.2, 500));
    ASSERT_TRUE(makeTone((game / "data/startup/_sounds/hum.ogg").string(), 22050, 1, 16, 0.5, 990));
    const char* bell = "data/startup/_sounds/bell.ogg";
    const char* hum = "data/startup/_sounds/hum.ogg";
    MEngine& engine = start();
    for (int tick = 0; tick < 3000 && !loaded(engine, bell); ++tick)
        engine.advanceBy(10);
    ASSERT_TRUE(loaded(engine, bell)) << "the hall rang the bell";
    EXPECT_TRUE(loaded(engine, hum)) << "kept on through the switch";
    // The output plays in real time while the game's ticks here take
    // none: the bell ends while the game stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    advance(engine, 450);
    EXPECT_TRUE(loaded(engine, bell)) << "4.5 s after it ended";
    advance(engine, 100);
    EXPECT_FALSE(loaded(engine, bell)) << "5.5 s after it ended";
    EXPECT_TRUE(loaded(engine, hum)) << "still playing";
    advance(engine, 400);
    EXPECT_TRUE(loaded(engine, hum)) << "3 s after it was stopped";
    advance(engine, 300);
    EXPECT_FALSE(loaded(engine, hum)) << "6 s after";
}

} // namespace
