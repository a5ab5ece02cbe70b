#include "undo/UndoableCommands.h"

#include <algorithm>
#include <numeric>

#include "listtools/SelectionCommands.h"

namespace kwq {

void ClearListUndoable(KeywordTable& list, UndoHistory& history) {
  Removal removal;
  removal.kind = RemovalKind::kClear;
  std::array<Text, kColumnCount> titles;
  for (int column = 0; column < kColumnCount; ++column)
    titles[column] = list.GetColumnTitle(column);
  removal.titles = std::move(titles);
  // Every row moved out as the list keeps it. Counted and taken with nothing in between on
  // the UI thread, where the commands run.
  std::vector<int> everyRow(std::max(list.RowCount(), 0));
  std::iota(everyRow.begin(), everyRow.end(), 0);
  removal.rows = list.TakeRows(std::move(everyRow));
  history.Record(std::move(removal));
}

void DeleteCheckedRowsUndoable(KeywordTable& list, UndoHistory& history) {
  std::vector<int> checked = CheckedRows(list);
  if (checked.empty()) return;
  Removal removal;
  removal.kind = RemovalKind::kDeleteChecked;
  removal.rows = list.TakeRows(std::move(checked));
  history.Record(std::move(removal));
}

FilterRemovalListener KeepFilterRemovals(UndoHistory& history) {
  return [&history](FilterRemoval removed) {
    Removal removal;
    removal.kind = RemovalKind::kFilter;
    removal.rows = std::move(removed.rows);
    removal.keptNumbers = PackedNumbers(removed.keptNumbers);
    history.Record(std::move(removal));
  };
}

}  // namespace kwq
