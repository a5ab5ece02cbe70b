#pragma once
// Where a window's frame goes when the window grows: inside the screen's available area
// where it fits, with its title bar never above or left of that area.

namespace kwq::screen {

// A rectangle in screen coordinates; right() and bottom() are one past the last pixel.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool operator==(const Area&) const = default;
};

struct Position {
  int x = 0;
  int y = 0;
  bool operator==(const Position&) const = default;
};

// The top left corner for `frame` (its current corner and its new size) inside `available`.
// A frame that lies inside does not move. One that crosses the right or bottom edge moves left or
// up just enough, never past the left or top edge. A frame wider than the area gets its right
// edge on the area's right edge, so that the right part of the window stays usable; a frame
// taller than the area starts at its top, so that the title bar stays reachable.
Position KeepInside(const Area& frame, const Area& available);

}  // namespace kwq::screen
