#pragma once
// 导出到表格 with the file written off the UI thread: the list is read at the click and the
// name asked for on the UI thread, then a worker writes the file while the window goes on
// answering; a progress dialog shows when the writing takes more than a moment. The file
// holds the list as it was at the click, whatever changes meanwhile.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "app/DesktopServices.h"
#include "app/KeywordTable.h"
#include "app/Reporter.h"
#include "app/WorkerThreads.h"
#include "gui/UiThread.h"

namespace kwq::gui {

struct ExportParts {
  QWidget* window;  // the progress dialog's parent
  KeywordTable& list;
  DesktopServices& desktop;
  Reporter& controls;
  WorkerThreads& workers;
  UiThread& ui;
};

// `onWritten` runs on the UI thread once the file is written, with the list's revision at
// the click.
void ExportInBackground(const ExportParts& parts,
                        std::function<void(std::uint64_t revision)> onWritten);

}  // namespace kwq::gui
