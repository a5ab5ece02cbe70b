/*
 * Keeps one list entry per started thread: the thread marks its entry done as its last step, a
 * later Start joins and drops finished entries, and JoinAll waits for the rest.
 */
#include "app/WorkerThreads.h"

#include <system_error>

namespace kwq {

std::thread LaunchThread(std::function<void()> work) { return std::thread(std::move(work)); }

bool WorkerThreads::Start(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  JoinFinishedLocked();
  Worker& worker = workers_.emplace_back();
  try {
    // The lambda may hold a reference because list nodes never move, not even when spliced. A
    // quick worker blocks on mutex_ until its thread handle is stored.
    worker.thread = launch_([this, &worker, work = std::move(work)] {
      work();
      std::lock_guard done(mutex_);
      worker.done = true;
    });
  } catch (const std::system_error&) {
    workers_.pop_back();
    return false;
  }
  return true;
}

void WorkerThreads::SetLauncher(ThreadLauncher launch) {
  std::lock_guard lock(mutex_);
  launch_ = std::move(launch);
}

void WorkerThreads::JoinAll() {
  std::list<Worker> all;
  {
    // Joining under the mutex would deadlock, since each worker needs it to set done.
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
