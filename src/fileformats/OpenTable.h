#pragma once
// 打开表格: a saved list (.xls text, .xlsx or .csv) read back into the result table.

#include <optional>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "app/KeywordTable.h"
#include "app/Reporter.h"

namespace kwq {

// Click on 打开表格: asks for a file starting in the desktop folder, reads it whole, then
// appends its rows after the last, numbered on, skipping keywords already listed. A file
// that cannot be read leaves the list as it was and says "打开失败：" with the reason.
void OpenTable(KeywordTable& list, DesktopServices& desktop, Reporter& reports);

// The steps of OpenTable, for an open whose reading runs elsewhere:
// the open dialog in the desktop folder, offering the three file types; nullopt when
// cancelled;
std::optional<std::string> AskTablePath(DesktopServices& desktop);
// what is said once `added` of the `read` rows went in (GBK): "打开成功：添加 N 行…".
Text OpenedMessage(std::size_t read, int added, const std::vector<Text>& ignoredTitles);

}  // namespace kwq
