#pragma once
// Export of the result table to a tab-separated GBK file that spreadsheet programs open.

#include "app/DesktopServices.h"
#include "app/ResultList.h"
#include "app/WindowControls.h"

namespace kwq {

// The header line of column titles (as shown, sort arrows included) and one line per
// row; every field is followed by TAB and every line ends in CR LF. A TAB, CR or LF inside
// a title or cell is written as a space, so a text can never shift the columns or split
// a line.
Text BuildExportText(ResultList& list);

// Click on 导出到表格: builds the text, asks for a file name starting in the desktop folder
// (".xls" added to a name without extension), writes the file and says "导出成功", or
// "导出失败" with the reason. Cancelling the dialog writes nothing and says nothing.
void ExportList(ResultList& list, DesktopServices& desktop, WindowControls& window);

}  // namespace kwq
