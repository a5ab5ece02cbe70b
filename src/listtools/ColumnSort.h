#pragma once
// Sorting the result table by a metric column, descending and ascending in turn.
//
// The row order is the one an insertion sort with a binary search produces when it reads
// the rows from the top: keys within kTolerance of each other count as equal, a key equal
// to the first goes before it, a key equal to the last goes after it, and a key equal to
// a middle key goes after the one the search meets first. Descending is that order read
// from the end. The order is computed in one pass and applied with a single PermuteRows.

#include <string_view>
#include <vector>

#include "app/KeywordTable.h"
#include "text/Text.h"

namespace kwq {

// Click on a column title: columns 2..10 sort, descending unless the title carries "↓";
// the clicked title then shows the direction ("↓" descending, "↑" ascending).
void SortByColumn(KeywordTable& list, int column);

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
