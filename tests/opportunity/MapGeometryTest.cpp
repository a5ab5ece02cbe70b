#include "opportunity/MapGeometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace kwq {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// A 400 × 300 pixel plot at (50, 20) over 1..10,000 popularity and 0.1..100 competition.
const MapScale kScale({1, 10000, 0.1, 100}, {50, 20, 400, 300});

TEST(MapScale, DecadesAreEvenlySpacedAndCompetitionGrowsUpwards) {
  const struct {
    double popularity, competition, x, y;
  } cases[] = {
      {1, 0.1, 50, 320},      // bottom left corner
      {10000, 100, 450, 20},  // top right corner
      {100, 10, 250, 120},    // half of the x decades, two thirds of the y ones
      {10, 1, 150, 220},      // one decade in on each axis
      {1000, 0.1, 350, 320},  // on the bottom edge
  };
  for (const auto& c : cases) {
    const MapPixel at = kScale.ToPixel(c.popularity, c.competition);
    EXPECT_NEAR(at.x, c.x, 1e-9) << c.popularity;
    EXPECT_NEAR(at.y, c.y, 1e-9) << c.competition;
    const MapPixel back = kScale.ToValue(at.x, at.y);
    EXPECT_NEAR(back.x / c.popularity, 1, 1e-12);
    EXPECT_NEAR(back.y / c.competition, 1, 1e-12);
  }
}

TEST(MapScale, AreaOfCornersInAnyOrder) {
  const MapArea area = kScale.AreaOf(250, 20, 150, 120);  // right-top, then left-bottom
  EXPECT_NEAR(area.minPopularity, 10, 1e-9);
  EXPECT_NEAR(area.maxPopularity, 100, 1e-9);
  EXPECT_NEAR(area.minCompetition, 10, 1e-9);
  EXPECT_NEAR(area.maxCompetition, 100, 1e-9);
  EXPECT_TRUE(kScale.Contains(50, 20));
  EXPECT_TRUE(kScale.Contains(450, 320));
  EXPECT_FALSE(kScale.Contains(49.5, 100));
  EXPECT_FALSE(kScale.Contains(100, 320.5));
}

TEST(MapScale, ADegenerateAxisDoesNotDivideByZero) {
  const MapScale flat({10, 10, 5, 5}, {0, 0, 100, 100});
  const MapPixel at = flat.ToPixel(10, 5);
  EXPECT_TRUE(std::isfinite(at.x));
  EXPECT_TRUE(std::isfinite(at.y));
}

TEST(DecadeTicks, EveryPowerOfTenFromLowToHighOnce) {
  EXPECT_THAT(DecadeTicks(0.001, 10), ElementsAre(0.001, 0.01, 0.1, 1, 10));
  EXPECT_THAT(DecadeTicks(1, 1e6), ElementsAre(1, 10, 100, 1000, 10000, 100000, 1e6));
  EXPECT_THAT(DecadeTicks(10, 10), ElementsAre(10));
  EXPECT_THAT(DecadeTicks(0, 10), ElementsAre());
  EXPECT_THAT(DecadeTicks(10, 1), ElementsAre());
}

TEST(DecadeLabel, WrittenAsPercentG) {
  const struct {
    double value;
    const char* label;
  } cases[] = {{0.001, "0.001"},   {0.01, "0.01"}, {1, "1"},
               {100000, "100000"}, {1e6, "1e+06"}, {1e-5, "1e-05"}};
  for (const auto& c : cases) EXPECT_EQ(DecadeLabel(c.value), c.label);
}

TEST(MarkersToDraw, OneMarkerPerCellInItsBandAndRingsOnlyForProfitablePoints) {
  std::vector<OpportunityPoint> points(5);
  points[0] = {0, "a", 2, 2, 0.5, 1};    // band 0, loses its cell to b
  points[1] = {1, "b", 2, 2, 4.0, 1};    // band 2
  points[2] = {2, "c", 500, 5, 12, 1};   // band 4
  points[3] = {3, "d", 5000, 50, 2, 1};  // band 1
  points[4] = {4, "e", 5000, 50, 1, 1};  // band 1 too, under d's marker
  const std::vector<bool> profitable = {true, false, true, true, true};
  const MapMarkers markers = MarkersToDraw(points, profitable, kScale, 6, 10);
  EXPECT_THAT(markers.points[0], ElementsAre());
  EXPECT_THAT(markers.points[1], ElementsAre(3));
  EXPECT_THAT(markers.points[2], ElementsAre(1));
  EXPECT_THAT(markers.points[3], ElementsAre());
  EXPECT_THAT(markers.points[4], ElementsAre(2));
  // a has its own ring (b, on top of it, is not profitable); d and e share one.
  EXPECT_THAT(markers.rings, UnorderedElementsAre(0, 2, 3));
  EXPECT_THAT(MarkersToDraw(points, {}, kScale, 6, 10).rings, ElementsAre());
}

}  // namespace
}  // namespace kwq
