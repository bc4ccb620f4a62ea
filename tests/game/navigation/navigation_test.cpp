// Moving through a small game tick by tick: the goto fade and switch, a
// room that sends the player on as it opens, layers opening over each
// other, close choosing its layer, the waiting state and passive
// sub-scenes.
#include "app/engine_fixture.h"

#include "game/navigation/navigation.h"
#include "resource/resource_manager.h"
#include "resource/images/texture.h"
#include "scene/elements/element.h"
#include "script/interpreter/interpreter.h"

using namespace glint;
using namespace glint::test;

namespace {

// Each test starts from the study "startup" in play: a hall and a porch that both carry the signal
// counters, a zoom zone and an item scene under the study's folder, and three sub-scenes. Two of
// the sub-scenes share layer 5, and the third is on layer 3.
struct NavigationTest : EngineFixture {
    // Both pointers stay null until SetUp has started the engine; every helper below depends on
    // them.
    MEngine* engine = nullptr;
    MNavigation* nav = nullptr;

    void SetUp() override {
        file("data/game.cfg", "BuildScreenW=1024\r\nBuildScreenH=768\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n"
                              "BuildSoundsExtensions=wav\r\n");
        // Every folder a test reaches through find is listed here. The zoom zone and the item
        // scene live inside startup's folder, and scene() below writes them there.
        file("data/scenes.cfg", "data/_interface/loading\r\ndata/startup\r\ndata/hall\r\ndata/startup/zz_desk\r\n"
                                "data/startup/item_key\r\ndata/sub_letter\r\ndata/sub_note\r\ndata/sub_map\r\n"
                                "data/porch\r\n");
        file("data/_interface/loading/_loading.scene", "{}");
        file("data/_interface/game.script", "");
        file("data/_interface/_scripts/common_all.script", "");
        file("data/_interface/_scripts/common_all_post.script", "");
        // The study and the hall get the same scene: an 8x8 background and a door with a two-point
        // X track, which the walk function animates.
        for (const char* room : {"startup", "hall"}) {
            std::string folder = std::string("data/") + room;
            file(folder + "/_" + room + ".scene",
                 R"({"elements": {"bg": {"I": ["bg.png"], "D": [8, 8]},
                    "door": {"D": [100, 100], "X": [[-100, 0], [0, 50]]}}})");
            // The background must be a real PNG so that its texture is loaded and its refCount can
            // show when a room takes or releases its images.
            ASSERT_EQ(runCommand("convert -size 8x8 xc:red " + shellQuote((game / (folder + "/bg.png")).string()))
                          .status,
                      0);
        }
        // Every room has the study's wind as its ambient and counts its
        // signals. The wind's file need not hold a sound: its references
        // count all the same.
        const std::string record = "on !open {\n  set #openAt ##Tick\n  add #opens 1\n}\n"
                                   "on !opened {\n  add #openeds 1\n}\n"
                                   "on !close {\n  add #closes 1\n}\n"
                                   "on !closed {\n  set #closedAt ##Tick\n  add #closeds 1\n}\n";
        // The record handlers come first and the ambient is set in init, so every room counts its
        // open, opened, close and closed signals and takes a reference on the wind.
        const std::string room = record + "init {\n  set #ambient *startup:amb_wind\n}\n";
        file("data/startup/_sounds/_sounds.cfg", "amb_wind=L\r\n");
        file("data/startup/_sounds/amb_wind.wav", "wind");
        // The tests run these functions through call(). go and visit leave the study, and walk
        // starts a script animation on the door.
        file("data/startup/startup.script", room +
                                                "fun go {\n  goto +hall\n}\n"
                                                "fun visit {\n  goto +porch\n}\n"
                                                "fun walk {\n  animate $door -1 0\n}\n");
        file("data/hall/hall.script", room);
        // The porch sends the player on into the hall as soon as it opens.
        file("data/porch/_porch.scene", "{}");
        // The porch keeps the record handlers and adds a second open handler. The porch test
        // expects its opens counter to reach 1 while this goto is followed.
        file("data/porch/porch.script", room + "on !open {\n  goto +hall\n}\n");
        // The zoom zone and the item scene count closes through an on_close function rather than
        // through the close signal.
        const char* closes = "fun on_close {\n  add #closes 1\n}\n";
        scene("startup/zz_desk", closes);
        scene("startup/item_key", closes);
        // The letter sets no times of its own. The layer test expects its close to take 50 steps.
        scene("sub_letter", "init {\n  set #Layer 5\n}\n" + record);
        // With one tick per advanceBy(10), an Open_time of 0.2 is checked below as 20 steps: 0.2 /
        // 0.01 = 20.
        scene("sub_note", "init {\n  set #Layer 5\n  set #Open_time 0.2\n}\n" + record);
        // The map adds 1 to runs in each tick that its always block runs. This makes it possible
        // to count whether a passive scene under another layer keeps running.
        scene("sub_map", "init {\n  set #Layer 3\n  set #Is_passive_scene 1\n}\nalways {\n  add #runs 1\n}\n");
        // Every test begins after loading, with startup as the play scene.
        engine = &start();
        nav = engine->navigation.get();
        loadUntilPlay(*engine);
    }
    void scene(const std::string& path, const std::string& script) {
        // A path with a slash, such as "startup/zz_desk", gives the name "zz_desk". Without a
        // slash, rfind returns npos, npos + 1 wraps to 0, and the whole path is the name.
        std::string name = path.substr(path.rfind('/') + 1);
        file("data/" + path + "/_" + name + ".scene", "{}");
        file("data/" + path + "/" + name + ".script", script);
    }
    // One tick is one advanceBy(10). All the step counts and tick stamps in the tests below are in
    // these ticks.
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            engine->advanceBy(10);
    }
    MScene* find(const char* name) { return engine->findScene(intern(name)); }
    // A variable that was never set in the scope yields an empty Value instead of a null
    // dereference.
    Value variable(const char* sceneName, const char* name) {
        Value* cell = findVariable(find(sceneName)->scope, KindPlain, intern(name), nullptr, false);
        return cell ? *cell : Value();
    }
    // The ASSERT returns only from this helper, but gtest still marks the test as failed when the
    // function is missing or the call fails.
    void call(const char* function) { ASSERT_TRUE(callScopeFunction(find("startup")->scope, intern(function), nullptr, 0)); }
    MResource* wind() { return engine->resources.find("data/startup/_sounds/amb_wind.wav"); }
    // The resource is cast to MTexture only so that its refCount can be read.
    MTexture* background(const char* room) {
        return static_cast<MTexture*>(engine->resources.find((std::string("data/") + room + "/bg.png").c_str()));
    }
    // Opens a scene and lets every animation finish.
    void openAndSettle(const char* name) {
        nav->openScene(find(name));
        // 120 ticks outlast every open and close time that these scenes use.
        ticks(120);
    }
};

TEST_F(NavigationTest, GotoFadesOverCloseTimeSwitchesAndFadesIn) {
    ASSERT_EQ(engine->playScene(), find("startup"));
    ASSERT_EQ(background("startup")->refCount, 1);
    // Tick stamps read from the scripts are compared with this starting count.
    const uint32_t start = engine->tickCount;
    call("go");
    // The background fades over 50 steps here, so after 25 of them the visibility is 1 - 25/50 =
    // 0.5.
    ticks(25);
    EXPECT_FLOAT_EQ(nav->visibility, 0.5f);
    EXPECT_EQ(engine->waiting, true) << "a goto keeps the game waiting";
    ticks(26);
    // By now 25 + 26 = 51 ticks have passed. The fade reached 0 at tick 50, and the closed signal
    // followed on tick 51.
    EXPECT_EQ(variable("startup", "closedAt").number, start + 51) << "closed the tick after the fade reached 0";
    EXPECT_FALSE(engine->switching());
    ticks(1);
    EXPECT_TRUE(engine->switching()) << "the switch begins on tick 52";
    // The switch runs from tick 52 to tick 54. Afterwards the hall is the play scene, the study's
    // images are released and the hall's are loaded.
    ticks(3);
    EXPECT_FALSE(engine->switching());
    EXPECT_EQ(engine->playScene(), find("hall"));
    EXPECT_EQ(background("startup")->refCount, 0) << "the old room lets its images go";
    EXPECT_EQ(background("hall")->refCount, 1);
    EXPECT_EQ(variable("hall", "openAt").number, start + 53) << "open in the first tick of the fade-in";
    // The hall fades in over 50 steps, and 51 ticks from here leave it fully visible with the goto
    // target cleared.
    ticks(51);
    EXPECT_EQ(nav->transitionState, kTransitionNone);
    EXPECT_FLOAT_EQ(nav->visibility, 1);
    EXPECT_TRUE(nav->nextPlaySceneValue.isNone());
}

TEST_F(NavigationTest, AGotoToThePendingTargetIsIgnoredAndOneToTheSameRoomKeepsItsImages) {
    call("go");
    ticks(10);
    // The second goto names the hall, which is already the pending target, so it is dropped and
    // the step count stays at 10.
    call("go");
    EXPECT_EQ(nav->transitionStep, 10) << "the second goto does not restart the fade";

    ticks(200);
    ASSERT_EQ(engine->playScene(), find("hall"));
    // A goto to the room already in play still runs the whole transition. The loop records the
    // lowest refCount seen to prove that the hall's background is never released in between.
    nav->gotoScene(find("hall"), nullptr, 0);
    int lowest = background("hall")->refCount;
    for (int i = 0; i < 200; ++i) {
        ticks(1);
        lowest = std::min<int>(lowest, background("hall")->refCount);
    }
    EXPECT_EQ(engine->playScene(), find("hall"));
    EXPECT_EQ(lowest, 1) << "never released and loaded again";
    EXPECT_EQ(nav->transitionState, kTransitionNone) << "the full transition ran";
}

TEST_F(NavigationTest, AGotoFromTheOpenHandlerLeadsOnWithItsSignalsInPairs) {
    // Into the hall and back: what the wind holds in each room.
    call("go");
    ticks(200);
    ASSERT_EQ(engine->playScene(), find("hall"));
    ASSERT_NE(wind(), nullptr);
    const int windInHall = wind()->refCount;
    nav->gotoScene(find("startup"), nullptr, 0);
    ticks(200);
    ASSERT_EQ(engine->playScene(), find("startup"));

    // The porch's open handler sends the player on while the porch is still opening. After 400
    // ticks, both transitions have finished.
    call("visit");
    ticks(400);
    EXPECT_EQ(engine->playScene(), find("hall")) << "the porch's goto was followed";
    EXPECT_EQ(nav->transitionState, kTransitionNone);
    for (const char* name : {"opens", "openeds", "closes", "closeds"})
        EXPECT_EQ(variable("porch", name).number, 1) << name;
    // The hall was opened twice, once on each visit, but closed only once, because the second
    // visit is still in play.
    EXPECT_EQ(variable("hall", "opens").number, 2);
    EXPECT_EQ(variable("hall", "closes").number, 1) << "only the first visit was left";
    EXPECT_EQ(wind()->refCount, windInHall) << "the wind's reference for the switch was given back";
}

TEST_F(NavigationTest, AGotoWhileTheRoomFadesOutOnlyChangesItsTarget) {
    const int windInStudy = wind()->refCount;
    call("go");
    ticks(10);
    // The study is 10 steps into its fade when this goto arrives. Only the target changes, to the
    // porch, and the porch then leads on to the hall.
    call("visit");
    EXPECT_EQ(nav->transitionStep, 10) << "the fade goes on";
    ticks(400);
    EXPECT_EQ(engine->playScene(), find("hall")) << "through the porch";
    EXPECT_EQ(variable("startup", "closes").number, 1);
    EXPECT_EQ(variable("startup", "closeds").number, 1);
    EXPECT_EQ(variable("porch", "opens").number, 1);
    // Going back to the study allows the wind's count to be compared with its count before the
    // first goto. A reference left over from either switch would show here.
    nav->gotoScene(find("startup"), nullptr, 0);
    ticks(200);
    EXPECT_EQ(wind()->refCount, windInStudy) << "no reference of the switches is left";
}

TEST_F(NavigationTest, ASceneOpenedOverAnotherInItsLayerWaitsForItToClose) {
    openAndSettle("sub_letter");
    // Both the letter and the note set #Layer 5, so they share the slot at index 5.
    LayerSlot& slot = nav->subSlots[5];
    ASSERT_EQ(slot.scene, find("sub_letter"));
    ASSERT_TRUE(slot.idle());
    // Because the slot is already held, the letter closes first, over its own 50 steps, before the
    // note can open.
    nav->openScene(find("sub_note"));
    EXPECT_EQ(slot.state, kSlotClosing);
    EXPECT_EQ(slot.steps, 50) << "the letter's Close_time";
    // 52 ticks cover the letter's 50 closing steps plus the ticks needed to hand the slot to the
    // note.
    ticks(52);
    EXPECT_EQ(slot.scene, find("sub_note"));
    EXPECT_EQ(slot.state, kSlotOpening);
    EXPECT_EQ(slot.steps, 20) << "the note's Open_time";
    // The letter's closed stamp is at most the note's open stamp, so the note never opens before
    // the letter has closed.
    EXPECT_LT(variable("sub_letter", "closedAt").number, variable("sub_note", "openAt").number + 1);
    ticks(30);
    EXPECT_TRUE(slot.idle());
    EXPECT_EQ(engine->activeScene(), find("sub_note"));
}

TEST_F(NavigationTest, CloseTakesTheSubSceneThenTheItemSceneThenTheZoomZone) {
    openAndSettle("zz_desk");
    openAndSettle("item_key");
    openAndSettle("sub_letter");
    EXPECT_EQ(engine->activeScene(), find("sub_letter"));
    const char* order[] = {"sub_letter", "item_key", "zz_desk"};
    for (const char* name : order) {
        MScene* closing = find(name);
        EXPECT_EQ(closing->cells.isOpened.number, 1) << name;
        // closeTop(0) closes whichever layer is on top. The loop expects the order sub-scene, item
        // scene, zoom zone, with 120 ticks after each close to let it finish.
        nav->closeTop(0);
        ticks(120);
        EXPECT_EQ(closing->cells.isOpened.number, 0) << name << " closes next";
    }
    EXPECT_EQ(engine->activeScene(), find("startup"));
    // With only the play scene left, closeTop leaves the zoom slot idle.
    nav->closeTop(0);
    EXPECT_TRUE(nav->playScene->zoomSlot.idle()) << "nothing left to close";
}

// A load read into the running game that empties the zoom and item slots
// closes the scenes they showed.
TEST_F(NavigationTest, ALoadThatEmptiesASlotClosesItsScene) {
    // The study is marked serializable so that the profile written next records its empty slots.
    find("startup")->cells.isSerializable = Value::fromNumber(1);
    const std::string nothingOpen = (game / "nothing_open.profile").string();
    ASSERT_TRUE(engine->writeProfileFile(nothingOpen));
    openAndSettle("zz_desk");
    openAndSettle("item_key");
    ASSERT_EQ(find("startup")->zoomSlot.scene, find("zz_desk"));
    ASSERT_EQ(nav->playItemSlot()->scene, find("item_key"));
    // The second argument reads the profile into the running game, and 0 is the result that the
    // test expects. The slots are emptied after the zone and the item were opened, so the
    // following checks show that the scenes were closed and released.
    ASSERT_EQ(engine->readProfileFile(nothingOpen, true), 0);
    EXPECT_EQ(find("startup")->zoomSlot.scene, nullptr);
    EXPECT_EQ(nav->playItemSlot()->scene, nullptr);
    for (const char* name : {"zz_desk", "item_key"}) {
        EXPECT_EQ(variable(name, "closes").number, 1) << name;
        EXPECT_EQ(find(name)->cells.isOpened.number, 0) << name;
        EXPECT_FALSE(find(name)->resourcesHeld) << name;
    }
}

TEST_F(NavigationTest, AScriptAnimationKeepsTheGameWaiting) {
    call("walk");
    // After two ticks the door's animation is under way, and it holds the waiting value at 1.
    ticks(2);
    EXPECT_EQ(nav->waitingValue.number, 1);
    EXPECT_TRUE(engine->waiting);
    ticks(120);
    EXPECT_EQ(nav->waitingValue.number, 0) << "the segment has ended";
}

TEST_F(NavigationTest, APassiveSubSceneRunsItsScriptsUnderAnActiveOne) {
    // The letter on layer 5 opens above the map on layer 3. Each of the 10 ticks that follow
    // should add 1 to the map's runs while the map is passive.
    openAndSettle("sub_map");
    openAndSettle("sub_letter");
    double before = variable("sub_map", "runs").number;
    ticks(10);
    EXPECT_EQ(variable("sub_map", "runs").number, before + 10) << "layer 3 is passive: it keeps running";
    // Once the passive flag is cleared, the map is an active scene under a higher layer, and its
    // always block no longer runs.
    find("sub_map")->cells.isPassiveScene = Value::fromNumber(0);
    before = variable("sub_map", "runs").number;
    ticks(10);
    EXPECT_EQ(variable("sub_map", "runs").number, before) << "under layer 5 an active scene stops";
}

} // namespace
