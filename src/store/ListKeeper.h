#pragma once
// Keeps the store in step with the result list: a thread of its own writes what changed at
// most every two seconds, and a seed's end writes at once (on the worker's thread, never the
// window's). Only the rows that changed since the last write are read from the list.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "app/ListChanges.h"
#include "app/RunEvents.h"
#include "store/ListStore.h"

namespace kwq {

class ListKeeper {
 public:
  static constexpr std::chrono::milliseconds kInterval{2000};

  // `unfinished` tells the seeds not yet asked; it is called from the writing thread.
  ListKeeper(ListStore& store, ListChangeSource& list, std::function<UnfinishedRun()> unfinished);
  // Writes what is left, then stops the thread.
  ~ListKeeper();
  ListKeeper(const ListKeeper&) = delete;
  ListKeeper& operator=(const ListKeeper&) = delete;

  // Starts the thread that writes every kInterval while anything changed.
  void Start();
  // Writes now whatever changed (a seed ended, the program closes).
  void WriteNow();
  // The list as it stands is exported or cleared: saved until it changes again.
  void MarkSaved();
  // The list as it stood at `revision` was exported: saved unless it changed since.
  void MarkSaved(std::uint64_t revision);

 private:
  void Loop();

  ListStore& store_;
  ListChangeSource& list_;
  std::function<UnfinishedRun()> unfinished_;
  std::mutex writeMutex_;                      // one write at a time
  std::uint64_t written_ = ~std::uint64_t{0};  // the list's revision in the store
  std::uint64_t savedRevision_;
  bool savedWritten_ = false;
  UnfinishedRun unfinishedWritten_;

  std::mutex loopMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kwq
