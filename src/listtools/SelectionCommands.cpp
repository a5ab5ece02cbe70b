/*
 * Carries out the list's check-box commands and the two-click range check. The bulk commands read
 * the check states in one call, work on the vector and hand the result back in one call. The range
 * check instead lives across calls in the caller's RangeCheck: BeginRangeCheck arms it, and
 * OnRowCheckToggled takes two ticks as ends, then returns it to idle.
 */
#include "listtools/SelectionCommands.h"

#include <algorithm>

#include "app/KeywordRow.h"

namespace kwq {

void CopyCheckedKeywords(KeywordTable& list, DesktopServices& desktop, Reporter& reports) {
  const std::vector<int> states = list.ReadCheckStates();
  const std::vector<Text> keywords = list.ReadColumn(kColKeyword);
  Text text;
  // States and keywords come from two separate reads, so the shorter of the two bounds the loop.
  for (std::size_t row = 0; row < states.size() && row < keywords.size(); ++row) {
    if (states[row] == 1) {
      text += keywords[row];
      text += "\r\n";
    }
  }
  desktop.SetClipboardText(text);
  reports.ShowMessage(Gbk("复制成功"));
}

void CheckAllRows(KeywordTable& list) { list.SetCheckStates(std::vector<int>(list.RowCount(), 1)); }

void UncheckAllRows(KeywordTable& list) {
  list.SetCheckStates(std::vector<int>(list.RowCount(), 0));
}

void InvertChecks(KeywordTable& list) {
  std::vector<int> states = list.ReadCheckStates();
  for (int& state : states) state = state == 0 ? 1 : 0;
  list.SetCheckStates(states);
}

void ClearList(KeywordTable& list) { list.DeleteAllRows(); }

void DeleteCheckedRows(KeywordTable& list) {
  std::vector<int> checked = CheckedRows(list);
  if (!checked.empty()) list.DeleteRows(std::move(checked));
}

std::vector<int> CheckedRows(KeywordTable& list) {
  const std::vector<int> states = list.ReadCheckStates();
  std::vector<int> checked;
  for (std::size_t row = 0; row < states.size(); ++row) {
    if (states[row] == 1) checked.push_back(static_cast<int>(row));
  }
  return checked;
}

void BeginRangeCheck(RangeCheck& state, Reporter& reports) {
  state.mode = 1;
  reports.ShowMessage(Gbk("您选择列表框的选项就可以了"));
}

void OnRowCheckToggled(RangeCheck& state, KeywordTable& list, int row, int newState) {
  // Unticking a box is not an end: the range check stays armed and keeps the first row it has.
  if (state.mode != 1 || newState != 1) return;
  if (state.firstRow == -1) {
    state.firstRow = row;
    return;
  }
  state.secondRow = row;
  // From the first row down to the second; when the second lies above, the first alone.
  const int last = std::min(std::max(state.firstRow, state.secondRow), list.RowCount() - 1);
  // The clamp covers a list that shrank between the clicks: ends 3 and 7 with 6 rows left check
  // rows 3 to 5.
  for (int x = std::max(state.firstRow, 0); x <= last; ++x) list.SetCheckState(x, 1);
  state.mode = 0;
  state.firstRow = -1;
  state.secondRow = -1;
}

}  // namespace kwq
