#pragma once
// 打开表格 with the file read off the UI thread: the name is asked for on the UI thread, a
// worker reads and checks the whole file while the window goes on answering, and a
// progress dialog with 取消 shows when that takes more than a moment. The rows then go in
// on the UI thread a few thousand per call, so no call holds the window long; each call is
// atomic like every list command, so the seller's other commands run between them and a
// keyword is never listed twice. Cancelling while the file is read leaves the list exactly
// as it was; once the rows go in, the dialog no longer offers 取消.

#include "gui/BackgroundExport.h"

namespace kwq::gui {

// The same parts as an export: the progress dialog's parent, the list, the open dialog,
// the message box, the worker threads and the bridge to the UI thread.
using OpenParts = ExportParts;

// Rows handed to the list in one call on the UI thread.
inline constexpr int kOpenRowsPerCall = 5000;

void OpenInBackground(const OpenParts& parts);

}  // namespace kwq::gui
