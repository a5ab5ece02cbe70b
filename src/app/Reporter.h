#pragma once
// What the engine's commands tell the seller: the status line and message boxes. The window
// implements it; a run's steps go to RunObserver (app/RunEvents.h). Safe to call from any
// thread: the window carries each call out on the UI thread. Texts are GBK.

#include "text/Text.h"

namespace kwq {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Replaces the status line's text.
  virtual void SetStatusText(const Text& text) = 0;
  // A message box (title "信息：", one OK button, no icon). Blocks its caller until the
  // box is closed; a box raised by a worker leaves the main window usable.
  virtual void ShowMessage(const Text& message) = 0;
};

}  // namespace kwq
