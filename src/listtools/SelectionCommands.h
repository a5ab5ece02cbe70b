#pragma once
// The list's context-menu commands that work on check boxes and rows, and the range check.
// They run on the UI thread.

#include <cstdint>

#include "app/DesktopServices.h"
#include "app/KeywordTable.h"
#include "app/Reporter.h"

namespace kwq {

// The range check under way: 1 while the seller picks its two ends; the first end picked
// (-1 before); the second is kept only while the range is checked. UI thread only.
struct RangeCheck {
  std::int32_t mode = 0;
  std::int32_t firstRow = -1;
  std::int32_t secondRow = -1;
};

// Puts the keywords of the checked rows on the clipboard, each followed by CR LF, top to
// bottom (the empty text when none is checked), then shows "复制成功".
void CopyCheckedKeywords(KeywordTable& list, DesktopServices& desktop, Reporter& reports);

void CheckAllRows(KeywordTable& list);
void UncheckAllRows(KeywordTable& list);
// Checked rows become unchecked and unchecked rows checked.
void InvertChecks(KeywordTable& list);

// Deletes every row; titles keep their sort arrows and a range check under way stays so.
void ClearList(KeywordTable& list);

// Deletes the checked rows; the others keep their order and their numbers.
void DeleteCheckedRows(KeywordTable& list);
// The indexes of the checked rows, ascending.
std::vector<int> CheckedRows(KeywordTable& list);

// Starts a range check: the next two rows the seller ticks are its ends.
void BeginRangeCheck(RangeCheck& state, Reporter& reports);

// The seller's click on a row's check box (`newState` is the state after the click).
// During a range check the first ticked row is remembered; the second completes the
// range: every row from the first down to the second is checked (only the first when the
// second lies above it), and the range check ends.
void OnRowCheckToggled(RangeCheck& state, KeywordTable& list, int row, int newState);

}  // namespace kwq
