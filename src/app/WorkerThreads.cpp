#include "app/WorkerThreads.h"

namespace kwq {

void WorkerThreads::Start(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  JoinFinishedLocked();
  Worker& worker = workers_.emplace_back();
  worker.thread = std::thread([this, &worker, work = std::move(work)] {
    work();
    std::lock_guard done(mutex_);
    worker.done = true;
  });
}

void WorkerThreads::JoinAll() {
  std::list<Worker> all;
  {
    std::lock_guard lock(mutex_);
    all.splice(all.end(), workers_);
  }
  for (Worker& worker : all) {
    if (worker.thread.joinable()) worker.thread.join();
  }
}

int WorkerThreads::Running() {
  std::lock_guard lock(mutex_);
  int running = 0;
  for (const Worker& worker : workers_) running += worker.done ? 0 : 1;
  return running;
}

// Joining a finished thread returns at once; this keeps the list from growing.
void WorkerThreads::JoinFinishedLocked() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace kwq
