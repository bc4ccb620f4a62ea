/*
 * Tests the engine's frame loop: how frame time becomes 10 ms ticks, how engine speed, pause and
 * focus changes hold those ticks back, how the collector is paced, how the splash and loading
 * phases advance, and how a restart hands its scene to the next engine. Play cases run on
 * PlayFixture, which loads a game until play and then zeroes game time and tick count so every
 * count starts from nothing. Each advanceBy call is one frame of the given length in ms. A focus
 * change is applied by queueWindowEvent, then processWindowEvents, then settleFocusChange, in that
 * order, since a pending change holds later window events in the queue.
 */
#include "app/engine_fixture.h"

#include "resource/resource_manager.h"
#include "scene/elements/element.h"
#include "script/values/array_object.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"
#include "script/values/value.h"

using namespace glint;
using namespace glint::test;

namespace {

// One row for ticksBetween: the game time before a frame, the frame's length, and how many 10 ms
// boundaries the frame should cross.
struct TickCase {
    const char* name;
    double startMs;   // game time before the frame
    double frameMs;
    int expectedTicks;
};

// Failures name the case, not its bytes.
void PrintTo(const TickCase& c, std::ostream* out) { *out << c.name; }

class TicksBetween : public ::testing::TestWithParam<TickCase> {};

// Worked cases: 7 to 32 crosses 10, 20 and 30, giving 3. From 5 to 10 the frame lands exactly on
// 10, which counts. From 0 to 10 gives 1, so 10 counts and the starting 0 does not. From 3 to 2003
// crosses 10 through 2000, giving 200.
TEST_P(TicksBetween, CountsTheTenMillisecondBoundariesCrossed) {
    const TickCase& c = GetParam();
    EXPECT_EQ(ticksBetween(c.startMs, c.startMs + c.frameMs), c.expectedTicks);
}

// The last argument names each instance after its case, so every name must be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TicksBetween,
                         ::testing::Values(TickCase{"after_7ms_a_25ms_frame_runs_3", 7, 25, 3},
                                           TickCase{"fast_frames_run_none", 2, 5, 0},
                                           TickCase{"a_boundary_reached_exactly_counts", 5, 5, 1},
                                           TickCase{"from_zero", 0, 10, 1},
                                           TickCase{"a_long_frame", 3, 2000, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// Play begins with the game time at zero, so each case starts from there.
struct PlayFixture : EngineFixture {
    MEngine* engine = nullptr;
    void SetUp() override {
        makeGame();
        engine = &start();
        loadUntilPlay(*engine);
        // Both are reset after loadUntilPlay, so the loading frames' time and ticks do not enter
        // the counts the play tests expect.
        engine->gameTimeMs = 0;
        engine->tickCount = 0;
    }
};

TEST_F(PlayFixture, EngineSpeedScalesGameTimeAndANonNumberStopsIt) {
    engine->gameTimeMs = 7;
    // From 7 ms, a 25 ms frame ends at 32 and crosses 10, 20 and 30: three ticks.
    engine->advanceBy(25);
    EXPECT_EQ(engine->tickCount, 3u);
    EXPECT_DOUBLE_EQ(engine->gameTimeMs, 32);

    // Only game time goes back to 7. The tick count stays at 3, so the next expectation of 4 means
    // one new tick: at half speed the 25 ms frame adds 12.5 ms, reaching 19.5, which crosses 10
    // only.
    engine->gameTimeMs = 7;
    *engine->engineSpeed = Value::fromNumber(0.5);
    engine->advanceBy(25);
    EXPECT_EQ(engine->tickCount, 4u) << "half speed: 7 + 12.5 crosses one boundary";

    *engine->engineSpeed = Value::fromSymbol(intern("fast"));
    // A symbol is not a number, and 500 ms add no tick, so a non-number speed stops game time
    // altogether.
    engine->advanceBy(500);
    EXPECT_EQ(engine->tickCount, 4u);
}

TEST_F(PlayFixture, TicksPublishTickAndTime) {
    // From zero, 30 ms cross 10, 20 and 30. The script-visible tick value follows the count, and
    // the time value is game time in seconds, 30 ms being 0.03. epochTime is only checked against
    // a lower bound.
    engine->advanceBy(30);
    EXPECT_EQ(engine->tickCount, 3u);
    EXPECT_EQ(engine->tickValue.number, 3);
    EXPECT_DOUBLE_EQ(engine->timeValue.number, 0.03);
    EXPECT_GT(engine->epochTime.number, 1.7e9);
}

TEST_F(PlayFixture, PauseIsCountedAndNeverNegative) {
    // A resume with no pause outstanding leaves the count at 0. After two pauses, only the second
    // resume unpauses.
    engine->resume();
    EXPECT_EQ(engine->pauseCount, 0);
    engine->pause();
    engine->pause();
    engine->advanceBy(100);
    EXPECT_EQ(engine->tickCount, 0u) << "no ticks while paused";
    engine->resume();
    EXPECT_TRUE(engine->paused());
    engine->resume();
    EXPECT_FALSE(engine->paused());
    engine->advanceBy(10);
    EXPECT_EQ(engine->tickCount, 1u);
}

// Losing the focus pauses at once, and coming back does not resume play. resumeAfterFocusLoss
// resumes only once button 0 is pressed, and it clears that press.
TEST_F(PlayFixture, FocusLossPausesAtOnceAndAClickResumes) {
    engine->queueWindowEvent(kEventDeactivated);
    engine->processWindowEvents();
    EXPECT_TRUE(engine->paused());
    // The frame that lost the focus still runs one tick, which counts no
    // play time.
    uint32_t steps = engine->frameCounter;
    // The frame still advances frameCounter by one. The expectation of zero ticks shows that the
    // 50 ms it covers count as no play time.
    engine->advanceBy(50);
    EXPECT_EQ(engine->frameCounter, steps + 1);
    EXPECT_EQ(engine->tickCount, 0u);
    // The deactivation must be settled before the activation below is processed.
    engine->settleFocusChange();

    engine->queueWindowEvent(kEventActivated);
    engine->processWindowEvents();
    // The order is settle, then resumeAfterFocusLoss. Without a pressed button, the engine stays
    // paused.
    engine->settleFocusChange();
    engine->resumeAfterFocusLoss();
    EXPECT_TRUE(engine->paused()) << "back in focus, play waits for a click";

    engine->input.buttonPressed[0] = 1;
    engine->resumeAfterFocusLoss();
    EXPECT_FALSE(engine->paused());
    EXPECT_EQ(engine->input.buttonPressed[0], 0) << "the click that resumes is used up";
}

// Two queued events: the first, a deactivation, applies and leaves a change pending. The
// activation stays queued until settleFocusChange, and only the next processWindowEvents applies
// it and empties the queue.
TEST_F(PlayFixture, FocusEventsWaitForTheMainLoopToSettleTheLastChange) {
    engine->queueWindowEvent(kEventDeactivated);
    engine->queueWindowEvent(kEventActivated);
    engine->processWindowEvents();
    EXPECT_FALSE(engine->focused);
    ASSERT_EQ(engine->windowEvents.size(), 1u);
    engine->settleFocusChange();
    engine->processWindowEvents();
    EXPECT_TRUE(engine->focused);
    EXPECT_TRUE(engine->windowEvents.empty());
}

// A press that a pause or a focus change cut off does not count: the task
// it began on is no longer the pressed target.
TEST_F(PlayFixture, ResumeAndFocusGainForgetThePressedTarget) {
    struct Case {
        const char* name;
        void (*act)(MEngine&);
    };
    const Case cases[] = {
        {"resume", [](MEngine& e) { e.pause(); e.resume(); }},
        {"focus gained", [](MEngine& e) { e.focusGained(); }},
        {"focus gain settled", [](MEngine& e) {
             e.focused = true;
             e.wasFocused = false;
             e.focusChangePending = true;
             e.settleFocusChange();
         }},
    };
    // The task only serves as a non-null target address. It is not run.
    ScriptTask task(intern("open"), nullptr);
    for (const Case& c : cases) {
        // The target is set again before each case, because each action is expected to clear it.
        engine->pointer.pressTarget = &task;
        c.act(*engine);
        EXPECT_EQ(engine->pointer.pressTarget, nullptr) << c.name;
    }
}

TEST_F(PlayFixture, PausingDropsTheObjectBeingDraggedOnly) {
    Value object = Value::fromSymbol(intern("key"));
    // Taken with true and not dragging, the object survives a pause.
    engine->pointer.takeObject(object, true);
    engine->pause();
    EXPECT_FALSE(engine->pointer.takenObject.isNone()) << "carried, not dragged";
    engine->resume();

    // While dragging, a pause empties takenObject and moves the object into oldTakenObject.
    engine->pointer.dragState = kDragging;
    engine->pause();
    EXPECT_TRUE(engine->pointer.takenObject.isNone());
    EXPECT_EQ(engine->pointer.oldTakenObject.symbol(), object.symbol());
    engine->resume();

    engine->pointer.takeObject(object, true);
    engine->pointer.takeMode = 3;
    engine->pause();
    engine->pause();
    EXPECT_TRUE(engine->pointer.takenObject.isNone());
}

// The collector runs while GC_ENABLED is true by the script truth rule, once
// every GC_TIMEOUT times 100 frames of play.
TEST_F(PlayFixture, TheCollectorFollowsTheTruthOfGcEnabledAndItsTimeout) {
    struct Case {
        const char* name;
        Value enabled;
        bool collects;
    };
    // The fractions mark both sides of the truth rule: 0.3 counts as true and 0.0001 does not.
    const Case cases[] = {
        {"a fraction below one half", Value::fromNumber(0.3), true},
        {"a string", Value::fromSymbol(intern("yes")), true},
        {"too small a fraction", Value::fromNumber(0.0001), false},
        {"none", Value(), false},
    };
    for (const Case& c : cases) {
        // A fresh array the collector may reclaim. The test keeps the pointer only so that it can
        // release the array itself when no collection happens.
        ArrayObject* lost = scriptHeap().arrays.create(intern("lost[]"), &engine->scriptSystem().global(), 0);
        ASSERT_NE(lost, nullptr);
        const size_t live = scriptHeap().arrays.liveCount();
        *engine->gcEnabled = c.enabled;
        *engine->gcTimeout = Value::fromNumber(0.05);
        // The timeout of 0.05 times 100 is 5 steps, counted from this reset. The 40 ms frame
        // brings four 10 ms steps and no collection, and the 10 ms frame after it brings the
        // fifth.
        engine->collectorTicks = 0;
        engine->advanceBy(40);
        EXPECT_EQ(scriptHeap().arrays.liveCount(), live) << c.name << ": not before the fifth frame";
        engine->advanceBy(10);
        EXPECT_EQ(scriptHeap().arrays.liveCount(), c.collects ? live - 1 : live) << c.name;
        *engine->gcEnabled = Value();
        // Uncollected arrays are released here, so each case's live count starts from the same
        // baseline.
        if (!c.collects)
            scriptHeap().arrays.release(lost);
    }
}

struct SplashFixture : EngineFixture {
    MEngine* engine = nullptr;
    void SetUp() override {
        makeGame();
        engine = &start();
        ASSERT_EQ(engine->phase, kFirstSplashPhase) << "the first engine of the process shows the splash screens";
        // Registered textures stand in for the images: the steps only ask
        // whether a slot has one.
        engine->splash[1] = engine->resources.texture("data/_interface/splash/_lumo.png", false, false);
        engine->splash[2] = engine->resources.texture("data/_interface/splash/_developer.png", false, false);
    }
    // Each frame is 10 ms, so 400 frames are the four seconds one image shows.
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->advanceBy(10);
    }
};

TEST_F(SplashFixture, EachImageShowsFourSecondsAndEmptySlotsAreSkipped) {
    // After one frame the phase is 101, and it stays there for 399 more. The 401st frame moves it
    // to 102, and 400 frames after that, loading begins at phase 1.
    frames(1);
    EXPECT_EQ(engine->phase, 101) << "slot 1 has no image";
    frames(399);
    EXPECT_EQ(engine->phase, 101);
    frames(1);
    EXPECT_EQ(engine->phase, 102);
    frames(400);
    EXPECT_EQ(engine->phase, 1) << "after the last image the loading begins";
}

TEST_F(SplashFixture, OnlyAClickWhileTheImageIsFullyShownSkipsToTheFadeOut) {
    // After 50 frames the timer reads 49. The clicked frame brings it to 50, the ordinary step, so
    // the click had no effect.
    frames(50); // the first frame's tick went to the skipped slot
    engine->input.buttonPressed[0] = 1;
    frames(1);
    EXPECT_EQ(engine->splashTimer, 50) << "a click during the fade-in does nothing";
    // 100 more frames bring the timer to 150. That click jumps it to 300 while the phase stays
    // 101.
    frames(100);
    engine->input.buttonPressed[0] = 1;
    frames(1);
    EXPECT_EQ(engine->splashTimer, 300);
    EXPECT_EQ(engine->phase, 101);
}

// Only the first engine of the process enters the splash phase, so a restarted engine starts at
// phase 1.
TEST_F(EngineFixture, ARestartedEngineStartsLoadingWithoutSplash) {
    makeGame();
    start();
    app->stopEngine();
    app->startEngine();
    EXPECT_EQ(app->engine()->phase, 1);
}

TEST_F(EngineFixture, LumoBuildsSkipTheSplash) {
    makeGame("BuildForLUMO=1\r\n");
    EXPECT_EQ(start().phase, 1);
}

// The registry holds the loading scene, startup and 20 rooms. loadTotal allows 8 units per scene,
// and phase 2 walks at most 11 scenes a frame.
TEST_F(EngineFixture, LoadingWalksElevenScenesPerFrameAndCountsProgress) {
    makeGame();
    std::string registry = "data/_interface/loading\r\ndata/startup\r\n";
    for (int i = 0; i < 20; ++i) {
        std::string folder = "data/room" + std::to_string(i);
        registry += folder + "\r\n";
        file(folder + "/_room" + std::to_string(i) + ".scene", "{}");
    }
    file("data/scenes.cfg", registry);
    file("data/game.cfg", "BuildForLUMO=1\r\n");
    MEngine& engine = start();
    const int scenes = static_cast<int>(engine.scenes.scenes().size());
    EXPECT_EQ(engine.loadTotal, 8 * scenes);
    engine.advanceBy(10); // fonts
    EXPECT_EQ(engine.phase, 2);
    engine.advanceBy(10);
    EXPECT_EQ(engine.loadedCount, 11);
    EXPECT_EQ(engine.phase, 2);
    engine.advanceBy(10);
    EXPECT_EQ(engine.loadedCount, 22);
    engine.advanceBy(10);
    // The third walking frame takes the rest and moves on to phase 3. With every scene walked,
    // progress is scenes out of 8 times scenes, which is 1/8.
    EXPECT_EQ(engine.loadedCount, scenes);
    EXPECT_EQ(engine.phase, 3);
    EXPECT_NEAR(engine.loadingProgress(), 1.0 / 8, 1e-6);
    loadUntilPlay(engine);
    EXPECT_TRUE(engine.started);
    EXPECT_FALSE(engine.loading);
    EXPECT_TRUE(engine.initializing.isNone());
    EXPECT_EQ(engine.playScene(), engine.findScene(intern("startup")));
}

} // namespace

namespace {

TEST_F(EngineFixture, TheLoadingBarFollowsProgressAndThePauseTextShowsWhilePaused) {
    makeGame("BuildForLUMO=1\r\n");
    file("data/scenes.cfg", "data/_interface/loading\r\ndata/_interface/pause\r\ndata/startup\r\n");
    file("data/_interface/pause/_pause.scene", "{}");
    MEngine& engine = start();
    ASSERT_NE(engine.pauseScene, nullptr);
    MElement* bar = engine.loadingScene->createElement(nullptr, intern("bar"), false);
    MElement* glow = engine.loadingScene->createElement(nullptr, intern("glow"), false);
    MElement* paused = engine.pauseScene->createElement(nullptr, intern("paused"), false);
    bar->channels[kChannelX] = 100;

    // A quarter of the total: with a game width of 1024, the bar's crop offset hides the other
    // three quarters, -768. The glow sits at the bar's x, 100, minus half the width, 512, plus the
    // progress share of the width, 256.
    engine.loadedCount = engine.loadTotal / 4;
    engine.drawGame(); // no window: only the loading screen's state changes
    Value reveal;
    ASSERT_TRUE(bar->getProperty(intern("crop_offset_x"), reveal));
    EXPECT_FLOAT_EQ(reveal.number, -1024 * 0.75) << "the game width stands in for a bar without image";
    EXPECT_FLOAT_EQ(glow->channels[kChannelX], 100 - 512 + 256);
    // From phase 9 on the whole bar shows; the glow still tells the progress.
    int32_t phase = engine.phase;
    // Phase is set by hand and restored afterwards, so loadUntilPlay continues from the real
    // phase.
    engine.phase = 9;
    engine.drawGame();
    ASSERT_TRUE(bar->getProperty(intern("crop_offset_x"), reveal));
    EXPECT_FLOAT_EQ(reveal.number, 0);
    EXPECT_FLOAT_EQ(glow->channels[kChannelX], 100 - 512 + 256);
    engine.phase = phase;

    loadUntilPlay(engine);
    engine.advanceBy(10);
    EXPECT_FALSE(paused->hasFlag(kElementVisible)) << "hidden by the ticks of play";
    // Losing the focus pauses; the one tick of that frame shows the text.
    engine.queueWindowEvent(kEventDeactivated);
    engine.processWindowEvents();
    // The deactivation pauses the engine, and the one tick of that frame makes the pause text
    // visible.
    engine.advanceBy(10);
    EXPECT_TRUE(paused->hasFlag(kElementVisible));
    engine.settleFocusChange();
    // The resume comes after the focus change is settled, and the next tick hides the text again.
    engine.resume();
    engine.advanceBy(10);
    EXPECT_FALSE(paused->hasFlag(kElementVisible));
}

} // namespace

namespace {

TEST_F(EngineFixture, RestartCarriesTheSceneAndItsLoadingSceneIntoTheNextRun) {
    makeGame("BuildForLUMO=1\r\n", "fun again {\n  restart +hall\n}\nfun leave {\n  quit\n}\n");
    file("data/scenes.cfg", "data/_interface/loading\r\ndata/_interface/loading2\r\ndata/startup\r\ndata/hall\r\n");
    file("data/_interface/loading2/_loading2.scene", "{}");
    file("data/hall/_hall.scene", "{}");
    file("data/hall/hall.script", "init {\n  set #Loading_scene +loading2\n}\n");
    MEngine& first = start();
    loadUntilPlay(first);
    MScene* startup = first.findScene(intern("startup"));
    // Calling "again" runs restart +hall. The engine records an end with restart, and the restart
    // names hall and the loading scene that hall's script set, loading2.
    ASSERT_TRUE(callScopeFunction(startup->scope, intern("again"), nullptr, 0));
    EXPECT_TRUE(first.endRequested);
    EXPECT_TRUE(first.restartRequested);
    EXPECT_TRUE(first.waiting);
    EXPECT_EQ(restartSceneName(), "hall");
    EXPECT_EQ(restartLoadingSceneName(), "loading2");

    // What the main loop does at the end of that frame and in the next one.
    app->stopEngine();
    app->startEngine();
    MEngine& next = *app->engine();
    // The next engine takes loading2 as its loading scene and skips the splash screens.
    EXPECT_EQ(next.loadingScene, next.findScene(intern("loading2")));
    EXPECT_EQ(next.phase, 1);
    loadUntilPlay(next);
    EXPECT_EQ(next.playScene(), next.findScene(intern("hall")));
    // The restart name is emptied once the next engine takes it.
    EXPECT_TRUE(restartSceneName().empty()) << "the hand-over is taken once";

    // quit ends the run with no restart request.
    ASSERT_TRUE(callScopeFunction(next.findScene(intern("startup"))->scope, intern("leave"), nullptr, 0));
    EXPECT_TRUE(next.endRequested);
    EXPECT_FALSE(next.restartRequested);
}

} // namespace
