// Hotspot polygons grown by the configured increment, measured, counted and
// summed into the hint offset.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/elements/element_visual.h"

using namespace glint;

namespace {

// Corners start at (x, y) and go along +x, then +y, then back along x. The list is left open:
// finalizing adds a fifth point that repeats the first.
std::vector<PolygonPoint> square(float x, float y, float size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

} // namespace

// The hotspot runs from (0, -10) to (10, 0), so its centroid is (5, -5). An increment of sqrt(2)
// pushes each corner that far along its diagonal, one unit on each axis, which makes a 12 by 12
// square of area 144. Each edge's area is the triangle from the centroid to that edge: 12 × 6 / 2
// = 36. The hint offset is expected at 16 times the centroid, (80, -80).
TEST(ElementPolygons, FinalizingGrowsMeasuresAndPlacesTheHint) {
    MElementVisual visual;
    ASSERT_TRUE(visual.addPolygon(PolygonKind::Hotspot, square(0, -10, 10)));
    ASSERT_TRUE(visual.addPolygon(PolygonKind::Exclusion, square(2, -8, 2)));
    // The growth, the measuring and the hint offset all happen in this one call, after every
    // polygon has been added.
    visual.finalizePolygons(std::sqrt(2.0f));

    const MHotspotPolygon& hotspot = visual.polygons[0];
    ASSERT_EQ(hotspot.count(), 4);
    ASSERT_EQ(hotspot.points.size(), 5u);
    // Each corner moves one unit further along both axes, away from (5, -5).
    EXPECT_NEAR(hotspot.points[0].x, -1, 1e-4);
    EXPECT_NEAR(hotspot.points[0].y, -11, 1e-4);
    EXPECT_NEAR(hotspot.points[2].x, 11, 1e-4);
    EXPECT_NEAR(hotspot.points[2].y, 1, 1e-4);
    EXPECT_NEAR(hotspot.points[4].x, hotspot.points[0].x, 1e-6) << "the closing point moves with the first";
    EXPECT_NEAR(hotspot.centroid.x, 5, 1e-4);
    EXPECT_NEAR(hotspot.area, 144, 1e-2);
    ASSERT_EQ(hotspot.edgeAreas.size(), 4u);
    EXPECT_NEAR(hotspot.edgeAreas[1], 36, 1e-2);
    EXPECT_NEAR(visual.hotspotArea, 144, 1e-2) << "exclusion polygons do not count";

    EXPECT_EQ(visual.polygonCount(), 2);
    EXPECT_EQ(visual.areaPolygonCount, 1);
    EXPECT_TRUE(visual.hasHotspot());
    EXPECT_EQ(visual.hintOffsetX, 80);
    EXPECT_EQ(visual.hintOffsetY, -80);
}

// With the particle-system flag the points keep their given place, yet the area is still measured:
// 4 × 4 = 16.
TEST(ElementPolygons, ParticleAreasStayAndExclusionsAloneGiveNoHotspot) {
    MElementVisual particles;
    particles.kindFlags |= kVisualParticleSystem;
    particles.addPolygon(PolygonKind::Hotspot, square(0, 0, 4));
    particles.finalizePolygons(3);
    EXPECT_EQ(particles.polygons[0].points[2].x, 4) << "emission areas keep their size";
    EXPECT_NEAR(particles.hotspotArea, 16, 1e-4);

    MElementVisual excluded;
    // A preset hint offset shows whether finalizing writes one when no hotspot polygon exists.
    excluded.hintOffsetX = 7;
    excluded.addPolygon(PolygonKind::Exclusion, square(0, 0, 4));
    excluded.finalizePolygons(1);
    EXPECT_FALSE(excluded.hasHotspot());
    EXPECT_EQ(excluded.hintOffsetX, 7) << "no hotspot polygon, no hint offset";
}

// Three to 100 points are accepted; two points or 101 points are refused.
TEST(ElementPolygons, PointCountsAndHintRangeAreBounded) {
    MElementVisual visual;
    EXPECT_FALSE(visual.addPolygon(PolygonKind::Hotspot, {{0, 0}, {1, 1}}));
    EXPECT_FALSE(visual.addPolygon(PolygonKind::Hotspot, std::vector<PolygonPoint>(101)));
    // All 100 points share one spot, so the centroid lies on each of them and growth moves none.
    // Sixteen times 3000 is 48000, which is expected to clamp to 32767 and to -32767, not -32768.
    EXPECT_TRUE(visual.addPolygon(PolygonKind::Hotspot, std::vector<PolygonPoint>(100, {3000, -3000})));
    visual.finalizePolygons(5);
    EXPECT_EQ(visual.polygons[0].points[0].x, 3000) << "points on the centroid stay where they are";
    EXPECT_EQ(visual.hintOffsetX, 32767);
    EXPECT_EQ(visual.hintOffsetY, -32767);
    // One polygon is already held, so this loop fills the list to exactly kMaxVisualPolygons and
    // the next add is refused.
    for (int i = 1; i < kMaxVisualPolygons; ++i) visual.addPolygon(PolygonKind::Hotspot, square(0, 0, 1));
    EXPECT_FALSE(visual.addPolygon(PolygonKind::Hotspot, square(0, 0, 1)));
    EXPECT_EQ(visual.polygonCount(), kMaxVisualPolygons);
}
