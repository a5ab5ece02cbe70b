#pragma once
// A click on a column title with the order worked out off the UI thread: the keys are read
// at the click, the order is found on the thread pool, and the rows are reordered on the UI
// thread once it arrives, if the column still holds those keys (else it starts again). A
// small list is sorted at once, as it always was. Clicks that come while a sort is under
// way are kept and sorted after it, in turn, so two quick clicks still sort down then up,
// and every other command first waits for them (Finish).

#include <QFutureWatcher>
#include <QObject>
#include <deque>
#include <memory>
#include <vector>

#include "app/KeywordTable.h"
#include "listtools/ColumnSort.h"

namespace kwq::gui {

class BackgroundSort : public QObject {
  Q_OBJECT

 public:
  // Lists of at least this many rows are sorted on the thread pool.
  static constexpr int kBackgroundRows = 20000;

  BackgroundSort(KeywordTable& list, QObject* parent = nullptr);
  ~BackgroundSort() override;

  // The seller clicked the title of `column` (UI thread).
  void Sort(int column);
  // A sort is being worked out or waiting.
  bool Busy() const { return running_ != nullptr; }
  // Waits for the sorts clicked so far and applies them: a command given after a click
  // works on the sorted list. Costs the UI thread only what is left of the work.
  void Finish();

 private:
  void Start(int column);
  void Arrived();

  KeywordTable& list_;
  std::shared_ptr<const PendingSort> running_;  // shared with the thread pool's work
  std::deque<int> waiting_;                     // columns clicked while a sort was under way
  QFutureWatcher<std::vector<int>> watcher_;
};

}  // namespace kwq::gui
