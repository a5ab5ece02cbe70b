#include "fileformats/TableRows.h"

#include <algorithm>
#include <string>

#include "app/LargePages.h"
#include "text/Codepage.h"

namespace kwq {

void ReserveTableRows(std::vector<KeywordRow>& rows, std::size_t count) {
  rows.reserve(std::min(count, kMaxTableRows));
  if (rows.empty()) AdviseLargePages(rows.data(), rows.capacity() * sizeof(KeywordRow));
}

TableRows ReadFailure(std::string_view utf8Reason) { return {{}, Utf8ToGbk(utf8Reason)}; }

TableRows LineFailure(std::size_t line, std::string_view utf8Reason) {
  return ReadFailure("第 " + std::to_string(line) + " 行：" + std::string(utf8Reason));
}

TableRows WrongColumnCount(std::size_t line, std::size_t columns) {
  return LineFailure(line, "应有 " + std::to_string(kColumnCount) + " 列，实有 " +
                               std::to_string(columns) + " 列");
}

ListColumns ReadListColumns(ResultList& list) {
  ListColumns table;
  table.cells = list.ReadPackedColumns();
  for (std::size_t column = 0; column < table.cells.size(); ++column) {
    table.titles.push_back(list.GetColumnTitle(static_cast<int>(column)));
  }
  table.rowCount = table.cells.empty() ? 0 : SIZE_MAX;
  for (const PackedColumn& column : table.cells) {
    table.rowCount = std::min(table.rowCount, column.size());
  }
  return table;
}

bool IsListHeader(const std::vector<Text>& titles) {
  if (titles.size() != kColumnCount) return false;
  static const Text up = Gbk("↑");
  static const Text down = Gbk("↓");
  for (int column = 0; column < kColumnCount; ++column) {
    std::string_view title = titles[column];
    if (title.ends_with(up) || title.ends_with(down)) title.remove_suffix(up.size());
    if (title != Gbk(kColumnTitlesUtf8[column])) return false;
  }
  return true;
}

}  // namespace kwq
