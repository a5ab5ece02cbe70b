#pragma once
// 打开表格: a saved list (.xls text, .xlsx or .csv) read back into the result table.

#include "app/DesktopServices.h"
#include "app/KeywordTable.h"
#include "app/Reporter.h"

namespace kwq {

// Click on 打开表格: asks for a file starting in the desktop folder, reads it whole, then
// appends its rows after the last, numbered on, skipping keywords already listed. A file
// that cannot be read leaves the list as it was and says "打开失败：" with the reason.
void OpenTable(KeywordTable& list, DesktopServices& desktop, Reporter& reports);

}  // namespace kwq
