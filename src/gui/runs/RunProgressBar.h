#pragma once
// The run's progress right of the status line: seed i of N, word k of n or the seconds left
// of the pause, and the time the run will still take. Hidden while no run is active.

#include <QProgressBar>
#include <QString>

#include "app/RunEvents.h"
#include "runs/RunTracker.h"

namespace kwq::gui {

// "种子 2/5 · 词 3/20 · 约剩 12分05秒", or "… · 暂停 37秒 · …" during the pause.
QString RunProgressText(const RunProgress& progress);

// The desktop notice at a run's end ("" for a run the closing window ended).
QString RunEndNotice(RunEnd how, int rowsAdded);

class RunProgressBar : public QProgressBar {
 public:
  explicit RunProgressBar(QWidget* parent);
  // Shows `progress` (hides the bar when no run is active); the accessible name and value
  // follow the text and the bar.
  void Show(const RunProgress& progress);
};

}  // namespace kwq::gui
