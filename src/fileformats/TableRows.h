#pragma once
// What every reader of a saved list returns, and the checks they share.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/KeywordRow.h"
#include "app/KeywordTable.h"

namespace kwq {

// The rows of a saved list, or why it cannot be opened (GBK; empty on success).
struct TableRows {
  std::vector<KeywordRow> rows;
  Text error;
  // The titles (GBK) of the file's columns that are not the list's, left out.
  std::vector<Text> ignoredTitles;
};

// More rows than this are refused before they fill the memory.
inline constexpr std::size_t kMaxTableRows = 1'000'000;

// Reserves room for `count` rows (at most kMaxTableRows) at once, so that they are not
// copied as the vector grows. Where the system allows, the block is backed by large pages:
// faulting in 35 MB of rows page by page costs more than reading them.
void ReserveTableRows(std::vector<KeywordRow>& rows, std::size_t count);

// A reader's failure: no rows, the reason given as UTF-8.
TableRows ReadFailure(std::string_view utf8Reason);
// "第 N 行：" and the reason; lines count from 1.
TableRows LineFailure(std::size_t line, std::string_view utf8Reason);
TableRows WrongColumnCount(std::size_t line, std::size_t columns,
                           std::size_t expected = kColumnCount);

// The list's titles and cells column by column; every column holds rowCount cells.
struct ListColumns {
  std::vector<Text> titles;
  std::vector<PackedColumn> cells;
  std::size_t rowCount = 0;
};

// The cells in one read, each column packed into one block: a read of whole rows or of a
// string a cell would cost several times the memory.
ListColumns ReadListColumns(KeywordTable& list);

// The list's titles and rows at one moment, the rows sharing the list's texts: cheap
// enough to take on the UI thread at a click, for ReadListColumns to lay out on another.
struct TableSnapshot {
  std::vector<Text> titles;
  std::vector<PackedCells> rows;
};
TableSnapshot TakeTableSnapshot(KeywordTable& list);
ListColumns ReadListColumns(const TableSnapshot& snapshot);

// Whether a header row (GBK titles) is the list's: the eleven titles, each with or without
// the sort arrow.
bool IsListHeader(const std::vector<Text>& titles);

// Where the list's columns stand in a file whose columns a seller may have moved, or to
// which a column of notes was added: each of the eleven titles (with or without the sort
// arrow) found once in the header row, in any order; other columns are left out.
struct HeaderColumns {
  std::vector<int> listColumnOf;  // for each of the file's columns: the list's, or -1
  // The left-out columns' titles, GBK ("第 N 列" if none), cut to kNamedTitleBytes.
  std::vector<Text> ignoredTitles;
  bool inListOrder = false;  // the file's columns are exactly the list's, in its order
  std::size_t Width() const { return listColumnOf.size(); }
};

// The header row's columns, or the reason (UTF-8) it is not a list's header: none of the
// titles ("第一行不是关键词列表的表头"), some missing ("缺少列：…") or one twice ("列重复：…").
inline constexpr std::size_t kNamedTitleBytes = 40;
struct HeaderMatch {
  HeaderColumns columns;
  std::string error;
};
HeaderMatch FindListColumns(const std::vector<Text>& titles);

// A row of a file's cells (as many as the header's columns) moved into the list's columns.
template <typename Cells>
void PlaceCells(const HeaderColumns& header, Cells& cells, KeywordRow& row) {
  for (std::size_t column = 0; column < header.listColumnOf.size(); ++column) {
    if (header.listColumnOf[column] >= 0) {
      row[header.listColumnOf[column]] = std::move(cells[column]);
    }
  }
}

}  // namespace kwq
