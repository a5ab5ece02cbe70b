#include "gui/BackgroundSort.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kwq::gui {

BackgroundSort::BackgroundSort(KeywordTable& list, QObject* parent) : QObject(parent), list_(list) {
  connect(&watcher_, &QFutureWatcher<std::vector<int>>::finished, this, &BackgroundSort::Arrived);
}

// The order being worked out holds only its own copy of the keys: it may finish after this.
BackgroundSort::~BackgroundSort() { watcher_.disconnect(this); }

void BackgroundSort::Sort(int column) {
  if (running_) {
    waiting_.push_back(column);
    return;
  }
  Start(column);
}

void BackgroundSort::Finish() {
  // The finished signal already on its way then finds nothing running.
  while (running_) {
    watcher_.waitForFinished();
    Arrived();
  }
}

void BackgroundSort::Start(int column) {
  if (list_.RowCount() < kBackgroundRows) {
    SortByColumn(list_, column);
    return;
  }
  std::optional<PendingSort> sort = PrepareSort(list_, column);
  if (!sort) return;
  running_ = std::make_shared<const PendingSort>(std::move(*sort));
  watcher_.setFuture(QtConcurrent::run([sort = running_] { return SortedRowOrder(*sort); }));
}

void BackgroundSort::Arrived() {
  if (!running_) return;
  const std::shared_ptr<const PendingSort> sort = std::move(running_);
  running_.reset();
  if (!ApplySort(list_, *sort, watcher_.result())) {
    // Rows were deleted, moved or rewritten meanwhile: the click is read again as it
    // stands, its direction unchanged since the title was not marked (the list may now be
    // small enough to sort at once, and the clicks after it then follow).
    Start(sort->column);
  }
  while (!running_ && !waiting_.empty()) {
    const int column = waiting_.front();
    waiting_.pop_front();
    Start(column);
  }
}

}  // namespace kwq::gui
