#include "screen/WindowPlacement.h"

#include <algorithm>

namespace kwq::screen {

namespace {

// One axis: the frame's start for a frame of `length` at `start` on the span [low, high).
int KeepInside(int start, int length, int low, int high, bool tooLongKeepsEnd) {
  if (length > high - low) return tooLongKeepsEnd ? high - length : low;
  return std::clamp(start, low, high - length);
}

}  // namespace

Position KeepInside(const Area& frame, const Area& available) {
  return {KeepInside(frame.x, frame.width, available.x, available.right(), true),
          KeepInside(frame.y, frame.height, available.y, available.bottom(), false)};
}

}  // namespace kwq::screen
