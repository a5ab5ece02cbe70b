#pragma once
// The row-removing commands with a way back: each runs the list command as it always
// ran and keeps what it removed in the history.

#include "listtools/KeywordFilter.h"
#include "undo/UndoHistory.h"

namespace kwq {

// ClearList, keeping the rows and the column titles.
void ClearListUndoable(KeywordTable& list, UndoHistory& history);

// DeleteCheckedRows, keeping the rows it deleted.
void DeleteCheckedRowsUndoable(KeywordTable& list, UndoHistory& history);

// For StartFilter / FilterWorker: keeps what a filter run removed.
FilterRemovalListener KeepFilterRemovals(UndoHistory& history);

}  // namespace kwq
