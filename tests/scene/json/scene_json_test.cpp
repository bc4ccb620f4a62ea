// JSON scene files: element keys, keyframe lists, names and polygons.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "scene/loader_fixture.h"

using namespace glint;
using namespace glint::test;

namespace {

// Null is returned when there is no element, when it has no tracks, or when the channel's track
// holds no keys. This lets single-key channels read as having no track.
const MKeyTrack* track(const MElement* e, int channel) {
    if (!e || !e->visual->tracks) return nullptr;
    const MKeyTrack& t = (*e->visual->tracks)[channel];
    return t.count() ? &t : nullptr;
}

} // namespace

// Times are in hundredths of a second: the largest time gives loopTime, and the most negative,
// negated, gives startTime. For walker, 200 and -150 give 2.0 and 1.5. A keyed channel rests at
// its first key's value, so alpha starts at 0 from the key at -150, not at 1 from the key at 0.
TEST_F(LoaderFixture, KeyframeListsSetChannelsTracksAndTheLoop) {
    sceneFile("data/s/room", R"({"elements": {
        "walker": {"X": [[0, 10], [200, 50]], "Sx": 50, "R": 255, "A": [[-150, 0], [0, 1]]},
        "spinner": {"An": [[-20.9, 90], [0, 0], [330.7, 180]], "G": [[0, 51]], "Sy": [[0, 200], [100, 300]]},
        "still": {"X": 7, "Em": 0.5}
    }})");
    registerScenes("data/s/room\n");
    MScene* room = load("room");
    ASSERT_TRUE(room && room->loaded && !room->loading);

    MElement* walker = element(room, "walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_FLOAT_EQ(walker->channels[kChannelX], 10);
    EXPECT_FLOAT_EQ(walker->channels[kChannelScaleX], 0.5f);
    EXPECT_FLOAT_EQ(walker->channels[kChannelRed], 1.0f);
    EXPECT_FLOAT_EQ(walker->channels[kChannelAlpha], 0);
    const MKeyTrack* x = track(walker, kChannelX);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->times, (std::vector<int32_t>{0, 200}));
    EXPECT_EQ(x->values, (std::vector<float>{10, 50}));
    // Only the X track reaches 200, so it alone sets the loop; the alpha track's -150 sets the
    // start.
    EXPECT_FLOAT_EQ(walker->visual->loopTime, 2.0f);
    EXPECT_FLOAT_EQ(walker->visual->startTime, 1.5f) << "the smallest time of all tracks";

    MElement* spinner = element(room, "spinner");
    const MKeyTrack* angle = track(spinner, kChannelAngle);
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->times, (std::vector<int32_t>{-20, 0, 330})) << "times are truncated";
    EXPECT_FLOAT_EQ(spinner->visual->startTime, 0.2f);
    EXPECT_FLOAT_EQ(spinner->visual->loopTime, 3.3f);
    EXPECT_FLOAT_EQ(spinner->channels[kChannelGreen], 0.2f) << "colour keys are scaled by 1/255";
    EXPECT_EQ(track(spinner, kChannelScaleY)->values, (std::vector<float>{2, 3})) << "scale keys are percent";

    MElement* still = element(room, "still");
    EXPECT_FLOAT_EQ(still->channels[kChannelX], 7);
    EXPECT_FLOAT_EQ(still->channels[kChannelEmission], 0.5f);
    EXPECT_EQ(still->visual->tracks, nullptr);
    EXPECT_FLOAT_EQ(still->visual->loopTime, 0);
}

TEST_F(LoaderFixture, TooManyKeysAreReportedAndCutToTheLimit) {
    std::string keys;
    // The loop writes kMaxTrackKeys + 1 keys at times 0 through kMaxTrackKeys, with a comma before
    // every key but the first.
    for (int i = 0; i <= kMaxTrackKeys; ++i) keys += std::string(i ? "," : "") + "[" + std::to_string(i) + ",1]";
    sceneFile("data/s/room", R"({"elements": {"busy": {"Y": [)" + keys + "]}}}");
    registerScenes("data/s/room\n");
    MScene* room = load("room");
    EXPECT_TRUE(trace.contains("Too much animation keys!"));
    const MKeyTrack* y = track(element(room, "busy"), kChannelY);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->count(), kMaxTrackKeys);
    // In the JSON form the dropped last key does not time the element: the loop ends at the last
    // kept key, kMaxTrackKeys - 1.
    EXPECT_FLOAT_EQ(element(room, "busy")->visual->loopTime, (kMaxTrackKeys - 1) / 100.0f);
}

// Lamp's image list gives the path, blend mode 2, 12.5 fps, first frame 3 and delay 40. Its
// trailing 0.25 and 0.5 come out as 4 columns and 2 rows. The text list's colour 10, 20, 300 is
// clamped to 255, and so is the wave's 300 rows. The Hh pair of 1.5, -2 becomes 24, -32, sixteen
// times each value.
TEST_F(LoaderFixture, OtherElementKeys) {
    sceneFile("data/s/room", R"({"elements": {
        "lamp": {"I": ["lamp.png", 2, 12.5, 3, 40, 0.25, 0.5], "F": "0,0,1,0,1,1,0,0,1",
                 "D": [120, 80, 0, 1], "T": [2, 1, 10, 20, 300, 1], "Tk": "lamp_text",
                 "S": [4, 2, 3, 300, 5, 6, 1, 0, 1, 1], "Hh": [1.5, -2]},
        "shared": {"I": ["data/common/x.png"], "i": 5, "T": [0, 45]},
        "camera": {"D": [0, 0.0001]},
        "legacy": {"T": [0, 0, 0, 0, 0, 0]}
    }})");
    registerScenes("data/s/room\n");
    MScene* room = load("room");

    MElement* lamp = element(room, "lamp");
    ASSERT_NE(lamp, nullptr);
    const MImageAnim& image = lamp->visual->image;
    ASSERT_NE(image.texture, nullptr);
    // A path with no folder is joined to the scene's folder, while a path with a folder, as for
    // "shared", is kept as written.
    EXPECT_STREQ(image.texture->path, "data/s/room/lamp.png") << "a bare file name lies in the scene folder";
    EXPECT_EQ(image.texture->refCount, 0) << "registered, not acquired";
    EXPECT_EQ(lamp->blendMode, 2);
    EXPECT_FLOAT_EQ(image.fps, 12.5f);
    EXPECT_EQ(image.firstFrame, 3);
    EXPECT_EQ(image.delay, 40);
    EXPECT_EQ(image.columns, 4);
    EXPECT_EQ(image.rows, 2);
    EXPECT_EQ(lamp->visual->kindFlags & kVisualInheritAll, kVisualInheritAngle | kVisualInheritScaleY);
    EXPECT_FLOAT_EQ(lamp->visual->width, 120);
    EXPECT_FLOAT_EQ(lamp->visual->height, 80);
    EXPECT_FLOAT_EQ(lamp->pivotX, 0);
    EXPECT_FLOAT_EQ(lamp->pivotY, 1);
    EXPECT_EQ(lamp->font, 2);
    EXPECT_EQ(lamp->textAlign, 22);
    EXPECT_EQ(lamp->textColor[0], 10);
    EXPECT_EQ(lamp->textColor[2], 255) << "colours are clamped";
    EXPECT_TRUE(lamp->hasFlag(kElementTextOutline));
    Value* key = lamp->members.get(sym::text_key());
    ASSERT_TRUE(key && key->isString());
    EXPECT_STREQ(key->symbol()->text, "lamp_text");
    const MElementVisual& v = *lamp->visual;
    EXPECT_EQ(v.waveColumns, 4);
    EXPECT_EQ(v.waveRows, 255);
    EXPECT_FLOAT_EQ(v.waveSpeedX, 2);
    EXPECT_FLOAT_EQ(v.waveAmountY, 6);
    EXPECT_EQ(v.kindFlags & 0x78, kVisualWavePinFirstColumn | kVisualWavePinLastRow | kVisualWavePinFirstRow);
    EXPECT_EQ(v.hintOffsetX, 24);
    EXPECT_EQ(v.hintOffsetY, -32);

    MElement* shared = element(room, "shared");
    EXPECT_STREQ(shared->visual->image.texture->path, "data/common/x.png");
    EXPECT_EQ(shared->blendMode, 5);
    EXPECT_EQ(shared->textAlign, 45);
    EXPECT_EQ(element(room, "legacy")->textAlign, 11);
    // Near-zero sizes, here 0 by 0.0001, become the screen size.
    EXPECT_FLOAT_EQ(element(room, "camera")->visual->width, app->settings.screenW);
    EXPECT_FLOAT_EQ(element(room, "camera")->visual->height, app->settings.screenH);
}

// With the "_fr" suffix, "lamp#fr" loads as "lamp" and "lamp#de" is skipped, as is "sign#". The
// children of skipped or badly named elements still load, but at the top level with no parent.
TEST_F(LoaderFixture, LanguageSuffixedAndInvalidNamesAreSkippedButTheirChildrenKept) {
    sceneFile("data/s/room", R"({"elements": {
        "lamp#fr": {"X": 1},
        "lamp#de": {"X": 2, "C": {"de_child": {}}},
        "bad name": {"X": 3, "C": {"orphan": {"Y": 4}}},
        "ok/Name_2": {"C": {"kid": {}}},
        "sign#": {}
    }})");
    registerScenes("data/s/room\n");
    // The suffix chooses which "#" language tag is kept.
    suffix = "_fr";
    MScene* room = load("room");
    EXPECT_EQ(elementNames(room), "lamp de_child orphan ok/Name_2 kid");
    EXPECT_FLOAT_EQ(element(room, "lamp")->channels[kChannelX], 1);
    EXPECT_EQ(element(room, "de_child")->parent, nullptr);
    EXPECT_EQ(element(room, "orphan")->parent, nullptr);
    EXPECT_FLOAT_EQ(element(room, "orphan")->channels[kChannelY], 4);
    EXPECT_EQ(element(room, "kid")->parent, element(room, "ok/Name_2"));
    EXPECT_TRUE(trace.contains("ERROR: Invalid object name $room:bad name - character  "));
}

// "Hs" adds hotspot polygons and "As" adds exclusion polygons. Polygons are finalized once the
// last one is read, and that sets the hint at 16 times the hotspot centroid. A later Hh replaces
// that value: 100 × 16 = 1600. An earlier Hh is itself replaced: late's 4-unit square, y negated,
// is centred on (2, -2), giving 32, -32.
TEST_F(LoaderFixture, PolygonsAreFinalisedWithTheSizeIncrementOnceTheLastOneIsRead) {
    sceneFile("data/s/room", R"({"elements": {
        "box": {"Hs": [[[0, 0], [10, 0], [10, 10], [0, 10]], [[1, 1], [2, 2]]],
                "As": [[[4, 4], [6, 4], [5, 6]]], "Hh": [100, 100]},
        "late": {"Hh": [100, 100], "Hs": [[[0, 0], [4, 0], [4, 4], [0, 4]]]}
    }})");
    registerScenes("data/s/room\n");
    increment = 1;
    MScene* room = load("room");
    const MElementVisual& box = *element(room, "box")->visual;
    ASSERT_EQ(box.polygonCount(), 2) << "a polygon of two points is dropped";
    EXPECT_EQ(box.areaPolygonCount, 1);
    EXPECT_TRUE(box.hasHotspot());
    const MHotspotPolygon& square = box.polygons[0];
    // The corner (10, 10) becomes (10, -10). It is then pushed one unit along its diagonal away
    // from the centroid (5, -5), which is sqrt(0.5) on each axis.
    EXPECT_FLOAT_EQ(square.points[2].y, -10 - std::sqrt(0.5f)) << "y negated, then grown by the increment";
    EXPECT_NEAR(square.area, std::pow(10 + std::sqrt(2.0f), 2.0f), 1e-3);
    EXPECT_EQ(box.hintOffsetX, 1600) << "an Hh after the polygons wins";
    const MElementVisual& late = *element(room, "late")->visual;
    EXPECT_EQ(late.hintOffsetX, 32) << "polygons read after Hh put the hint on their centre";
    EXPECT_EQ(late.hintOffsetY, -32);
}

// Group members are looked up by name across all nesting levels, so "c" is found inside "b", and
// "nobody" is left out without failing the group. An empty group still exists. The broken file
// lacks its closing braces and still loads, as a scene with no elements.
TEST_F(LoaderFixture, GroupsCollectNamedElementsAndBrokenFilesLoadEmpty) {
    sceneFile("data/s/room", R"({"elements": {"a": {}, "b": {"C": {"c": {}}}},
                                 "groups": {"things": ["a", "c", "nobody"], "none": []}})");
    sceneFile("data/s/broken", R"({"elements": {"a": {})");
    registerScenes("data/s/room\ndata/s/broken\n");
    MScene* room = load("room");
    MGroup* things = room->findGroup(intern("things"));
    ASSERT_NE(things, nullptr);
    ASSERT_EQ(things->elements.size(), 2u);
    EXPECT_EQ(things->elements[1], element(room, "c"));
    EXPECT_NE(room->findGroup(intern("none")), nullptr);
    EXPECT_EQ(room->staticElementCount, 3);
    EXPECT_EQ(room->staticGroupCount, 2);

    MScene* broken = load("broken");
    EXPECT_TRUE(broken->loaded);
    EXPECT_TRUE(broken->elements.empty());
}

// A scene named with a dot takes its elements from the scene named after the last dot. The copy's
// own file goes unread, and the original still loads its own content.
TEST_F(LoaderFixture, ACopiedSceneReadsTheContentOfTheSceneAfterItsLastDot) {
    sceneFile("data/s/kitchen", R"({"elements": {"stove": {}, "sink": {}}})");
    sceneFile("data/s/copy.kitchen", R"({"elements": {"not_read": {}}})");
    registerScenes("data/s/kitchen\ndata/s/copy.kitchen\n");
    MScene* copy = load("copy.kitchen");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(elementNames(copy), "stove sink");
    EXPECT_EQ(elementNames(load("kitchen")), "stove sink");
}

TEST_F(LoaderFixture, ChildrenNestedTooDeeplyAreCutOff) {
    std::string json;
    const int levels = 300;
    // Each level wraps the next element in a "C" children object, 300 deep, with one closing pair
    // per level appended below.
    for (int i = 0; i < levels; ++i) json += "{\"C\": {\"e" + std::to_string(i) + "\": ";
    json += "{}";
    for (int i = 0; i < levels; ++i) json += "}}";
    sceneFile("data/s/room", "{\"elements\": {\"top\": " + json + "}}");
    registerScenes("data/s/room\n");
    MScene* room = load("room");
    // The top element plus 256 levels of children are kept, and everything deeper is dropped.
    EXPECT_EQ(room->elements.size(), 257u);
    EXPECT_TRUE(trace.contains("ERROR: Elements nested too deeply in scene room"));
}

// 100,000 keys in one element: half unknown, half a repeated channel key.
// Each repeat takes the first occurrence's value, found without a search
// over the element's keys (which made such a file take minutes). Fifty times
// the keys must cost about fifty times as long, not the 2,500 times a search
// gives: the loads are compared with each other, each the fastest of three,
// so the machine's speed does not matter.
TEST_F(LoaderFixture, AnElementWithAHundredThousandKeysLoads) {
    // Half the keys are unknown names; the other half repeat "X" with values 3, 4, 5 and so on,
    // and a final "Y" of 4 follows. X must read 3, the value of the first repeat.
    auto wide = [](int keys) {
        std::string body = "{";
        for (int i = 0; i < keys / 2; ++i) body += "\"k" + std::to_string(i) + "\": 0, ";
        for (int i = 0; i < keys / 2; ++i) body += "\"X\": " + std::to_string(i + 3) + ", ";
        return "{\"elements\": {\"wide\": " + body + "\"Y\": 4}}}";
    };
    const int kRounds = 3;
    std::string list;
    // Each size is written three times under separate scene names, one per round, so every timed
    // load reads a scene of its own.
    for (int round = 0; round < kRounds; ++round)
        for (int keys : {2000, 100000}) {
            std::string folder = "data/s/keys" + std::to_string(keys) + "_" + std::to_string(round);
            sceneFile(folder, wide(keys));
            list += folder + "\n";
        }
    registerScenes(list);
    auto fastest = [&](int keys) {
        double best = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            std::string name = "keys" + std::to_string(keys) + "_" + std::to_string(round);
            auto start = std::chrono::steady_clock::now();
            EXPECT_NE(load(name.c_str()), nullptr);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    double few = fastest(2000);
    double many = fastest(100000);
    // A bound of 300 sits well above the 50 that scaling in step with the keys gives and far below
    // the 2,500 of a search per key.
    EXPECT_LT(many / few, 300) << few << " s for 2,000 keys, " << many << " s for 100,000";

    MElement* element = LoaderFixture::element(scene("keys100000_0"), "wide");
    ASSERT_NE(element, nullptr);
    EXPECT_FLOAT_EQ(element->channels[kChannelX], 3);
    EXPECT_FLOAT_EQ(element->channels[kChannelY], 4);
}
