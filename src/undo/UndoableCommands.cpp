#include "undo/UndoableCommands.h"

#include "listtools/SelectionCommands.h"

namespace kwq {

void ClearListUndoable(ResultList& list, UndoHistory& history) {
  Removal removal;
  removal.kind = RemovalKind::kClear;
  // Read and cleared with nothing in between on the UI thread, where the commands run.
  const std::vector<ListRow> rows = list.ReadRows();
  removal.rows.reserve(rows.size());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    removal.rows.push_back({static_cast<int>(row), PackedRow(rows[row])});
  }
  std::array<Text, kColumnCount> titles;
  for (int column = 0; column < kColumnCount; ++column)
    titles[column] = list.GetColumnTitle(column);
  removal.titles = std::move(titles);
  ClearList(list);
  history.Record(std::move(removal));
}

void DeleteCheckedRowsUndoable(ResultList& list, UndoHistory& history) {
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
