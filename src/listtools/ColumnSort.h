#pragma once
// Sorting the result table by a metric column, descending and ascending in turn.
//
// The row order is the one an insertion sort with a binary search produces when it reads
// the rows from the top: keys within kTolerance of each other count as equal, a key equal
// to the first goes before it, a key equal to the last goes after it, and a key equal to
// a middle key goes after the one the search meets first. Descending is that order read
// from the end. The order is computed in one pass and applied with a single PermuteRows.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/KeywordTable.h"
#include "text/Text.h"

namespace kwq {

// Click on a column title: columns 2..10 sort, descending unless the title carries "↓";
// the clicked title then shows the direction ("↓" descending, "↑" ascending).
void SortByColumn(KeywordTable& list, int column);

// SortByColumn in three steps, so that a large list's order can be worked out on another
// thread while the list goes on changing: the keys and the direction are read at the
// click, the order is worked out from those keys alone, and it is applied only while the
// column's first cells still hold the keys it was worked out from. Rows appended meanwhile
// stay after them, as rows arriving after the sort would.
struct PendingSort {
  int column = -1;
  bool ascending = false;
  PackedColumn keys;
  std::uint64_t revision = 0;  // the list's, when the keys were read
};
// Empty for a column that does not sort.
std::optional<PendingSort> PrepareSort(KeywordTable& list, int column);
std::vector<int> SortedRowOrder(const PendingSort& sort);
// Reorders the rows and marks the title; false, changing nothing, when the keys have
// changed since PrepareSort (rows deleted, moved or rewritten): then prepare it again.
bool ApplySort(KeywordTable& list, const PendingSort& sort, const std::vector<int>& order);

// Reorders every row by the number its cell in `column` starts with. Cells and check states
// travel with their rows; column 0 is not renumbered.
void SortRowsByColumn(KeywordTable& list, int column, bool ascending);

// 1-based position at which `keyText` goes into `keyTexts`, which are in ascending
// numeric order (as built by the insertion above).
int NumericInsertPosition(const std::vector<Text>& keyTexts, std::string_view keyText);

// The row order of the sort for these cell texts (top to bottom): entry t is the index of
// the row that moves to position t.
std::vector<int> SortedRowOrder(const std::vector<Text>& cellTexts, bool ascending);

// The number a sort key stands for: the cell trimmed of spaces, read by TextToNumber.
double SortKeyValue(std::string_view cellText);

}  // namespace kwq
