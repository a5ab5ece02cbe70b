#pragma once
// Every command of the list on `rows` rows through the real window: total time and the
// longest UI-thread stall of each, printed as a table.

#include <QString>

namespace kwq::bench {
void RunCommandBench(int rows);
// The screen, as PNG in `folder`, while an export and an open of `rows` rows show their
// progress (export-progress.png, open-progress.png).
void SaveProgressScreenshots(int rows, const QString& folder);
}  // namespace kwq::bench
