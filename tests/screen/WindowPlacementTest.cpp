// Where the main window's frame goes when the filter panel widens it, on common screens.

#include "screen/WindowPlacement.h"

#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"

namespace kwq::screen {
namespace {

// The main window's frame with the panel in view: a 1524 × 681 client area and a frame of
// 4 pixels on each side and a 30-pixel title bar.
constexpr int kWide = 1524 + 8;
constexpr int kTall = 681 + 34;

struct Case {
  std::string name;
  Area frame;
  Area available;
  Position expected;
};

class KeepInsideTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeepInsideTest, FrameEndsInsideTheAvailableArea) {
  const Case& c = GetParam();
  const Position placed = KeepInside(c.frame, c.available);
  EXPECT_EQ(placed, c.expected);
  // The title bar is never above the area; the right edge never right of it.
  EXPECT_GE(placed.y, c.available.y);
  EXPECT_LE(placed.x + c.frame.width, c.available.right());
  if (c.frame.width <= c.available.width) {
    EXPECT_GE(placed.x, c.available.x);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KeepInsideTest,
    ::testing::Values(
        // Centred narrow on 1920 × 1080 the wide frame still fits: nothing moves.
        Case{"fullHdFits", {369, 182, kWide, kTall}, {0, 0, 1920, 1080}, {369, 182}},
        Case{"exactFitStays", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0}},
        // 1600 × 900: just far enough left for the right edge to meet the screen's.
        Case{"movesLeftJustEnough", {209, 90, kWide, kTall}, {0, 0, 1600, 900}, {1600 - kWide, 90}},
        // 1366 × 768 is narrower than the frame: right edges meet, the left part is cut.
        Case{"widerThanScreen", {92, 26, kWide, kTall}, {0, 0, 1366, 768}, {1366 - kWide, 26}},
        Case{"widerThanScreenFromTheLeft",
             {-300, 26, kWide, kTall},
             {0, 0, 1366, 768},
             {1366 - kWide, 26}},
        // A panel bar on the left and a second screen to the right of the first.
        Case{"barOnTheLeft", {1300, 100, 700, 500}, {48, 0, 1872, 1080}, {1220, 100}},
        Case{"leftOfTheBarMovesRight", {10, 100, 700, 500}, {48, 0, 1872, 1080}, {48, 100}},
        Case{"secondScreen", {3000, 200, kWide, kTall}, {1920, 0, 1600, 900}, {3520 - kWide, 185}},
        // Over the bottom: up just enough; taller than the area: title bar at its top.
        Case{"overTheBottom", {100, 500, 800, 600}, {0, 0, 1920, 1040}, {100, 440}},
        Case{"tallerThanScreen", {100, 50, 800, kTall}, {0, 32, 1366, 600}, {100, 32}}),
    test::CaseName{});

}  // namespace
}  // namespace kwq::screen
