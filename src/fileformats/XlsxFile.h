#pragma once
// The list as an Excel workbook (.xlsx): written in constant memory, read back streaming.

#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

#include "app/KeywordTable.h"
#include "fileformats/TableRows.h"

namespace kwq {

struct XlsxOptions {
  std::time_t created = 0;                               // document time; 0 is now
  std::array<int, kColumnCount> widths = kColumnWidths;  // column widths in pixels
};

// One sheet "关键词": the titles in bold as a frozen header row with an autofilter over
// the table, then one row a list row. Cells that read as numbers (CellNumbers.h) are
// number cells, percents shown with the list's decimals; the rest are text cells, never
// formulas; empty cells stay empty. `path` is UTF-8.
std::error_code WriteXlsxFile(const ListColumns& table, const std::string& path,
                              const XlsxOptions& options = {});

// The first sheet of a workbook: the list's header row, then rows of up to eleven cells.
// Number cells come back as the list's number texts (percent columns as value × 100 with
// "%"); texts GBK cannot hold become "?". The sheet is parsed as it is unpacked.
TableRows ReadXlsxFile(const std::string& path);
// The same from the workbook's bytes in memory.
TableRows ReadXlsxBytes(std::string_view bytes);

}  // namespace kwq
