#pragma once
// The list as tab-separated GBK text, the file 导出到表格 writes by default (.xls).

#include <string_view>

#include "app/KeywordTable.h"
#include "fileformats/TableRows.h"

namespace kwq {

// The header line of column titles (as shown, sort arrows included) and one line per
// row; every field is followed by TAB and every line ends in CR LF. A TAB, CR or LF inside
// a title or cell is written as a space, so a text can never shift the columns or split
// a line.
Text BuildExportText(const ListColumns& table);
Text BuildExportText(KeywordTable& list);

// Reads such a text back, in GBK, UTF-8 or UTF-16 (TextEncoding.h): the list's header line
// (its columns found by their titles), then a line a row with a field for each title (the
// last TAB may be missing, a line may end in LF alone); empty lines are skipped.
TableRows ReadTabText(std::string_view bytes);

}  // namespace kwq
