#include "store/ListKeeper.h"

namespace kwq {

ListKeeper::ListKeeper(ListStore& store, ListChangeSource& list,
                       std::function<UnfinishedRun()> unfinished)
    : store_(store),
      list_(list),
      unfinished_(std::move(unfinished)),
      savedRevision_(list.Revision()) {}

ListKeeper::~ListKeeper() {
  {
    std::lock_guard lock(loopMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  WriteNow();
}

void ListKeeper::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
}

void ListKeeper::Loop() {
  std::unique_lock lock(loopMutex_);
  while (!wake_.wait_for(lock, kInterval, [this] { return stopping_; })) {
    lock.unlock();
    WriteNow();
    lock.lock();
  }
}

void ListKeeper::WriteNow() {
  std::lock_guard lock(writeMutex_);
  const std::uint64_t revision = list_.Revision();
  const bool saved = revision == savedRevision_;
  UnfinishedRun unfinished = unfinished_ ? unfinished_() : UnfinishedRun{};
  if (revision == written_ && saved == savedWritten_ && unfinished == unfinishedWritten_) return;

  const ListChanges changes = list_.TakeChanges();
  const bool savedNow = changes.revision == savedRevision_;
  if (store_.Write(changes, unfinished, savedNow)) {
    written_ = changes.revision;
    savedWritten_ = savedNow;
    unfinishedWritten_ = std::move(unfinished);
  } else {
    // The changes taken are not in the store: the next write sends the whole list.
    list_.MarkAllChanged();
    written_ = ~std::uint64_t{0};
  }
}

void ListKeeper::MarkSaved() { MarkSaved(list_.Revision()); }

void ListKeeper::MarkSaved(std::uint64_t revision) {
  {
    std::lock_guard lock(writeMutex_);
    savedRevision_ = revision;
  }
  WriteNow();
}

}  // namespace kwq
