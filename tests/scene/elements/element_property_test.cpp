// The element property table as scripts see it.
#include "scene/element_fixture.h"

using namespace glint;
using namespace glint::test;

TEST_F(ElementFixture, NewElementsStartWithTheDefaults) {
    MElement* door = make("door");
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->hasFlag(kElementVisible) && door->hasFlag(kElementActive));
    EXPECT_FALSE(door->hasFlag(kElementRuntime));
    // The scene's eleven channels start with 1 at indices 3, 4 and 6 to 10, and 0 elsewhere.
    const float channels[kChannelCount] = {0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1};
    for (int i = 0; i < kChannelCount; ++i) EXPECT_EQ(door->channels[i], channels[i]) << "channel " << i;
    EXPECT_EQ(door->pivotX, 0.5f);
    EXPECT_EQ(door->pivotY, 0.5f);
    // alpha is kept in 1024ths, so 1024 reads as 1 from scripts.
    EXPECT_EQ(door->alpha, 1024);
    EXPECT_EQ(door->effectiveAlpha, 1024);
    EXPECT_EQ(door->textAlign, 17);
    EXPECT_EQ(door->font, 0);
    EXPECT_EQ(door->blendMode, 0);
    // Only the sum of tint and text colour per component is checked here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(door->tint[i] + door->textColor[i], 510);
    EXPECT_EQ(door->visual->kindFlags, kVisualInheritAll);
    EXPECT_EQ(door->visual->users, 1);
    EXPECT_EQ(door->scene, &room);
    EXPECT_EQ(room.findElement(intern("door")), door);

    // Each element is also declared as a KindElement variable in the scene's scope, which is how
    // $door resolves in scripts.
    Value* cell = findVariable(room.scope, KindElement, intern("door"), nullptr, false);
    ASSERT_NE(cell, nullptr) << "declared in the scene's script class";
    EXPECT_EQ(cell->as<MElement>(), door);
    // scale_x reads 1 without allocating a scale record; the record stays null.
    EXPECT_EQ(numberProperty(door, "scale_x"), 1) << "no scale record reads as 1";
    EXPECT_EQ(door->scale, nullptr);
}

// Written values are converted to fixed point, rounded and clamped. alpha is in 1024ths clamped to
// ±32767, so 40 * 1024 = 40960 reads back as 32767/1024, and 0.0004 * 1024 = 0.41 becomes 0.
// Parallax factors are in 256ths: 0.3 * 256 = 76.8 is stored as 77. xstretch turns -1.5 into -2
// and clamps 300 to 127, and anim_speed is raised to at least 0.01.
TEST_F(ElementFixture, WrittenNumbersAreStoredInTheirFixedPointAndRange) {
    MElement* door = make("door");
    struct Case {
        const char* property;
        const char* written;
        double read;
    } cases[] = {
        {"alpha", "0.5", 0.5},
        {"alpha", "40", 32767 / 1024.0},
        {"alpha", "-40", -32767 / 1024.0},
        {"alpha", "0.0004", 0},
        {"alpha", "\"text\"", 0},
        {"Parallax_factor_x", "0.3", 77 / 256.0},
        {"Parallax_factor_y", "-200", -32767 / 256.0},
        {"chars_speed", "0.5", 0.5},
        {"xstretch", "-1.5", -2},
        {"xstretch", "300", 127},
        {"anim_speed", "0.001", 0.01f},
        {"start_time", "2.5", 2.5},
        {"loop_time", "4", 4},
        {"scale_y", "3", 3},
    };
    // Each case writes a value and then reads it into a variable named property_index, so repeated
    // properties such as alpha keep separate results.
    std::string script = "init {\n";
    for (const Case& c : cases) script += std::string("  set $door.") + c.property + " " + c.written + "\n" +
                                          "  set #" + c.property + "_" + std::to_string(&c - cases) + " $door." +
                                          c.property + "\n";
    run(script + "}\n");
    for (const Case& c : cases) {
        std::string name = std::string(c.property) + "_" + std::to_string(&c - cases);
        EXPECT_DOUBLE_EQ(number(name.c_str()), c.read) << c.property << " = " << c.written;
    }
    // The last alpha written is the string, which stores 0. The empty trace shows that none of
    // these writes was reported.
    EXPECT_EQ(door->alpha, 0);
    EXPECT_EQ(trace.lines().size(), 0u);
}

// x is set to 7 directly so that its reading after the refused write proves the value was kept.
TEST_F(ElementFixture, ReadOnlyPropertiesReportAndKeepTheirValue) {
    MElement* door = make("door");
    door->channels[kChannelX] = 7;
    const char* readOnly[] = {"scene", "name",  "array", "index", "x",     "y",      "z",      "angle",
                              "w",     "h",     "is_active", "is_visible", "is_hintable", "abs_x", "abs_y",
                              "abs_w", "abs_h", "abs_sx", "abs_sy", "abs_z", "abs_angle", "time",
                              "video_playing", "get_image", "has_hotspot"};
    std::string script = "init {\n";
    for (const char* name : readOnly) script += std::string("  set $door.") + name + " 5\n";
    run(script + "  set #x $door.x\n  set $door.mood 3\n  set #mood $door.mood\n}\n");
    for (const char* name : readOnly) {
        int reports = 0;
        // Matching the whole "Invalid property " suffix keeps, for example, a line for abs_x from
        // counting as a report for x.
        for (const std::string& line : trace.lines()) reports += line.ends_with(std::string("Invalid property ") + name);
        EXPECT_EQ(reports, 1) << name;
    }
    EXPECT_EQ(number("x"), 7);
    EXPECT_EQ(number("mood"), 3) << "other names are the element's own variables";
    EXPECT_EQ(door->name, intern("door"));
}

TEST_F(ElementFixture, OffsetAndScaleRecordsExistOnlyWhileNeeded) {
    MElement* door = make("door");
    // The record counts are taken first, so the checks compare changes rather than absolute
    // numbers.
    size_t offsets = recordsInUse<MElementOffset>(), scales = recordsInUse<MElementScale>();
    run("fun offset %a %b {\n  set $door.offset_x %a\n  set $door.offset_z %b\n}\n"
        "fun scale %a %b {\n  set $door.scale %a\n  set $door.scale_y %b\n}\n");

    // The two arguments are placed at the stack top, and top is raised past them while the call
    // runs, so the callee does not overwrite them; top is then lowered back.
    auto call = [&](const char* name, double a, double b) {
        Value* cell = findVariable(room.scope, KindFunction, intern(name), nullptr, false);
        ASSERT_TRUE(cell && cell->is(ValueType::Function));
        Value* args = system.stack + system.top;
        args[0] = Value::fromNumber(a);
        args[1] = Value::fromNumber(b);
        system.top += 2;
        callFunction(cell->as<ScriptFunction>(), nullptr, args, 2, false);
        system.top -= 2;
    };
    call("offset", 5, 0);
    ASSERT_NE(door->offset, nullptr);
    EXPECT_EQ(recordsInUse<MElementOffset>(), offsets + 1);
    EXPECT_EQ(numberProperty(door, "offset_x"), 5);
    // The offset record stays while any component is non-zero; it is released only once offset_x
    // and offset_z are both 0.
    call("offset", 0, 2);
    ASSERT_NE(door->offset, nullptr) << "z still holds the record";
    EXPECT_EQ(numberProperty(door, "offset_x"), 0);
    call("offset", 0, 0);
    EXPECT_EQ(door->offset, nullptr);
    EXPECT_EQ(recordsInUse<MElementOffset>(), offsets);

    // The scale record exists only while a value differs from 1. scale and scale_x read
    // separately: after writing scale 2 and scale_y 1, scale reads 2 and scale_x still reads 1.
    call("scale", 1, 1);
    EXPECT_EQ(door->scale, nullptr) << "ones need no record";
    call("scale", 2, 1);
    ASSERT_NE(door->scale, nullptr);
    EXPECT_EQ(numberProperty(door, "scale"), 2);
    EXPECT_EQ(numberProperty(door, "scale_x"), 1);
    call("scale", 1, 1);
    EXPECT_EQ(door->scale, nullptr);
    EXPECT_EQ(recordsInUse<MElementScale>(), scales);
    // The writes above mark both the element's and the scene's transforms dirty.
    EXPECT_TRUE(door->transformDirty);
    EXPECT_TRUE(room.transformsDirty);
}

TEST_F(ElementFixture, ReferencesAndListsFollowTheirProperties) {
    MElement* door = make("door");
    MElement* frame = make("frame");
    MElement* lamp = make("lamp_3");
    MScene hall(intern("hall"));
    hall.index = 4;
    Value hallCell = Value::fromPointer(ValueType::Scene, &hall);
    // hall is declared as a global scene variable and added to the system so that +hall resolves
    // in the script.
    declareVariable(system.global(), KindScene, hall.name, &hallCell);
    system.addScene(&hall);
    run("init {\n"
        "  set $door.hotspot $frame\n  set $door.crop_element $frame\n"
        "  set $lamp_3.hotspot 5\n"
        "  set $door.camera_scene +hall\n  set #camera $door.camera_scene\n"
        "  set #index $lamp_3.index\n  set #array $lamp_3.array\n"
        "  set $door.chars_count 4\n"
        "}\n");
    EXPECT_EQ(door->hotspot, frame);
    EXPECT_EQ(door->cropElement, frame);
    // A number is no element, so lamp_3 keeps no hotspot.
    EXPECT_EQ(lamp->hotspot, nullptr);
    // camera_scene is stored as the scene's index plus 1 (hall's index 4 gives 5), and 0 means
    // none. Writing the number 1, which is no scene, therefore stores 0 and reads back none.
    EXPECT_EQ(door->cameraScene, 5);
    EXPECT_EQ(value("camera").as<MScene>(), &hall);
    // lamp_3 reads index 3 from the number after its last underscore, and belongs to the array
    // lamp[].
    EXPECT_EQ(number("index"), 3);
    ASSERT_TRUE(value("array").is(ValueType::Array));
    EXPECT_STREQ(value("array").as<ArrayObject>()->name->text, "lamp[]");
    // A non-zero chars_count puts the element on the scene's typing list; writing 0 takes it off.
    EXPECT_EQ(room.typing, std::vector<MElement*>{door});

    door->setProperty(intern("chars_count"), Value::fromNumber(0));
    EXPECT_TRUE(room.typing.empty());
    door->setProperty(intern("camera_scene"), Value::fromNumber(1));
    EXPECT_EQ(door->cameraScene, 0);
    EXPECT_TRUE(property(door, "camera_scene").isNone());
}
