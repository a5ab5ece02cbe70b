#include "undo/UndoableCommands.h"

#include "listtools/SelectionCommands.h"

namespace kwq {

void ClearListUndoable(KeywordTable& list, UndoHistory& history) {
  Removal removal;
  removal.kind = RemovalKind::kClear;
  std::array<Text, kColumnCount> titles;
  for (int column = 0; column < kColumnCount; ++column)
    titles[column] = list.GetColumnTitle(column);
  removal.titles = std::move(titles);
  // Every row moved out as the list keeps it, in one list operation, with the index of
  // their keywords.
  KeywordTable::TakenRows taken = list.TakeAllRows();
  removal.rows = std::move(taken.rows);
  removal.index = std::move(taken.index);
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
