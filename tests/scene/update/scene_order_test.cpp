// Draw order by depth, list upkeep when elements go, hover links and the
// timers of an opening scene.
#include <string>
#include <vector>

#include "scene/update_fixture.h"

namespace glint::test {
namespace {

using OrderFixture = UpdateFixture;

// Turns a list of elements into their name texts in list order, so a whole order can be compared
// in one expectation.
std::vector<std::string> names(const std::vector<MElement*>& list) {
    std::vector<std::string> out;
    for (const MElement* e : list) out.push_back(e->name->text);
    return out;
}

TEST_F(OrderFixture, DrawListAscendsByDepthKeepingCreationOrderForTies) {
    // Two depth ties (three at 5, two at 0) let the test check the order among equal depths; the
    // boxes are created in order a to f.
    const std::pair<const char*, float> depths[] = {{"a", 5}, {"b", 0}, {"c", 5}, {"d", -3}, {"e", 0}, {"f", 5}};
    for (const auto& [name, z] : depths) box(name, 1, 1, 0, 0)->channels[kChannelZ] = z;

    room.update(false); // only callers that ask for it sort
    EXPECT_EQ(names(room.drawList), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_TRUE(room.drawOrderDirty);

    tick();
    // The expected order ascends by depth (d at −3, then b and e, then a, c and f) and keeps
    // creation order inside each tie.
    EXPECT_EQ(names(room.drawList), (std::vector<std::string>{"d", "b", "e", "a", "c", "f"}));
    EXPECT_FALSE(room.drawOrderDirty);
    // After sorting, each element's drawIndex equals its position in drawList.
    for (size_t i = 0; i < room.drawList.size(); ++i) EXPECT_EQ(room.drawList[i]->drawIndex, int16_t(i));

    MElement* a = room.findElement(intern("a"));
    a->channels[kChannelZ] = -10;
    // Without this mark the new depth is not picked up; the transform tests show that unmarked
    // changes are kept as they were.
    a->markTransformDirty();
    tick();
    EXPECT_EQ(names(room.drawList), (std::vector<std::string>{"a", "d", "b", "e", "c", "f"}));
}

TEST_F(OrderFixture, ChildDepthAddsToItsParents) {
    MElement* front = box("front", 1, 1, 0, 0);
    front->channels[kChannelZ] = 1;
    MElement* parent = box("parent", 1, 1, 0, 0);
    parent->channels[kChannelZ] = 2;
    MElement* child = box("child", 1, 1, 0, 0);
    child->channels[kChannelZ] = -1.5f; // 0.5 in all: in front of front
    child->setParent(parent);
    tick();
    // The parent's own depth of 2 puts it behind both others.
    EXPECT_EQ(names(room.drawList), (std::vector<std::string>{"child", "front", "parent"}));
}

TEST_F(OrderFixture, DeletedElementLeavesBothListsAndItsHoverLinks) {
    // The copy is made from model, and two of the three links below involve it, one on each side.
    MElement* model = box("model", 1, 1, 0, 0);
    ScriptElement* made = room.createDynamicElement(model, intern("made"));
    auto* copy = static_cast<MElement*>(made);
    MElement* last = box("last", 1, 1, 0, 0);
    room.addHoverLink(copy, last, 1.5f);
    room.addHoverLink(last, copy, 1);
    room.addHoverLink(model, last, 2);
    // The count is taken after all three links exist, so removing the copy's two should lower it
    // by exactly 2.
    size_t linksBefore = recordsInUse<MHoverLink>();
    tick();

    // Deleting takes the copy out of both lists, and last's indexes move down from 2 to 1.
    ASSERT_TRUE(room.deleteDynamicElement(copy));
    EXPECT_EQ(names(room.drawList), (std::vector<std::string>{"model", "last"}));
    EXPECT_EQ(names(room.updateList), (std::vector<std::string>{"model", "last"}));
    EXPECT_EQ(last->drawIndex, 1);
    EXPECT_EQ(last->updateIndex, 1);
    ASSERT_EQ(room.hoverLinks.size(), 1u);
    EXPECT_EQ(room.hoverLinks[0]->element, model);
    EXPECT_EQ(recordsInUse<MHoverLink>(), linksBefore - 2);
    // One more tick checks that the update runs on the shortened lists.
    tick();
}

// The lamp carries the shade as a child and has a link to glow with growth 1.5. The member
// initialisers run before the constructor body, so the boxes exist when it links them.
struct HoverFixture : UpdateFixture {
    MElement* lamp = box("lamp", 100, 100, 320, 240);
    MElement* shade = box("shade", 10, 10, 0, 0);
    MElement* glow = box("glow", 100, 100, 320, 240);

    HoverFixture() {
        shade->channels[kChannelX] = 20; // on the lamp, 20 to the right of its centre
        shade->setParent(lamp);
        room.addHoverLink(lamp, glow, 1.5f);
    }
    // Hovering is set directly on the pointer, with no pointer movement involved.
    void pointAt(ScriptElement* element) { system.pointer.hovered = element; }
};

TEST_F(HoverFixture, HighlightFadesAndElementGrowsOverTenTicks) {
    pointAt(lamp);
    tick(5);
    // Five of ten ticks give half the level: alpha 1024 × 0.5 = 512 and scale 1 + 0.5 × 0.5 =
    // 1.25, so the width is 100 × 1.25.
    EXPECT_EQ(glow->effectiveAlpha, 512);
    EXPECT_FLOAT_EQ(lamp->absScaleX, 1.25f);
    EXPECT_FLOAT_EQ(lamp->absW, 125);
    EXPECT_FLOAT_EQ(shade->absX, 320 + 20 * 1.25f); // children grow with it
    tick(10);
    EXPECT_EQ(glow->effectiveAlpha, 1024);
    EXPECT_FLOAT_EQ(lamp->absScaleY, 1.5f);

    pointAt(nullptr);
    // With nothing pointed at, the level falls back over the same ten ticks.
    tick(10);
    EXPECT_EQ(glow->effectiveAlpha, 0);
    EXPECT_FLOAT_EQ(lamp->absScaleX, 1);
    EXPECT_EQ(room.hoverLinks.size(), 1u); // still in force
}

TEST_F(HoverFixture, HiddenElementFadesOutUnderThePointer) {
    pointAt(lamp);
    tick(10);
    lamp->flags &= ~kElementVisible;
    tick(4);
    // A hidden lamp counts as not hovered: four falling ticks from 1.0 leave 0.6, and 1024 × 0.6
    // rounds down to 614.
    EXPECT_EQ(glow->effectiveAlpha, 614); // 0.6
}

TEST_F(HoverFixture, ReplacedLinkFadesOutThenGoes) {
    size_t before = recordsInUse<MHoverLink>();
    pointAt(lamp);
    tick(10);
    room.addHoverLink(lamp, nullptr, 0); // removes only
    // The replaced record is still held while it fades.
    EXPECT_EQ(recordsInUse<MHoverLink>(), before);
    tick(3);
    // Three ticks down from 1.0 leave 0.7, and 1024 × 0.7 rounds down to 717.
    EXPECT_EQ(glow->effectiveAlpha, 717); // fading out though still pointed at
    tick(7);
    EXPECT_TRUE(room.hoverLinks.empty());
    // The record is released only once its fade ends.
    EXPECT_EQ(recordsInUse<MHoverLink>(), before - 1);

    room.addHoverLink(lamp, nullptr, 2); // growth alone is a link too
    tick(10);
    EXPECT_FLOAT_EQ(lamp->absScaleX, 2);
}

TEST_F(HoverFixture, OpeningResetsHoverLevelsAndIdleClocks) {
    pointAt(lamp);
    tick(10);
    // A positive time counts as idle and is reset; a negative time, as on the shade, is left
    // alone.
    lamp->time = 50;
    shade->time = -20; // inside a scripted segment: kept
    room.resetTimers();
    EXPECT_FLOAT_EQ(room.hoverLinks[0]->level, 0);
    EXPECT_FLOAT_EQ(lamp->time, 0);
    EXPECT_FLOAT_EQ(lamp->previousTime, 0);
    EXPECT_FLOAT_EQ(shade->time, -20);
    EXPECT_FLOAT_EQ(shade->previousTime, -20);
}

} // namespace
} // namespace glint::test
