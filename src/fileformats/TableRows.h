#pragma once
// What every reader of a saved list returns, and the checks they share.

#include <cstddef>
#include <string_view>
#include <vector>

#include "app/KeywordRow.h"
#include "app/ResultList.h"

namespace kwq {

// The rows of a saved list, or why it cannot be opened (GBK; empty on success).
struct TableRows {
  std::vector<KeywordRow> rows;
  Text error;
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
TableRows WrongColumnCount(std::size_t line, std::size_t columns);

// The list's titles and cells column by column; every column holds rowCount cells.
struct ListColumns {
  std::vector<Text> titles;
  std::vector<PackedColumn> cells;
  std::size_t rowCount = 0;
};

// The cells in one read, each column packed into one block: a read of whole rows or of a
// string a cell would cost several times the memory.
ListColumns ReadListColumns(ResultList& list);

// Whether a header row (GBK titles) is the list's: the eleven titles, each with or without
// the sort arrow.
bool IsListHeader(const std::vector<Text>& titles);

}  // namespace kwq
