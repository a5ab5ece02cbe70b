#pragma once
// The worker threads of search and filter runs. Starting one returns at once; the
// program joins them all when it closes, after waking their waits (AppState::wake).

#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace kwq {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { JoinAll(); }

  void Start(std::function<void()> work);
  // Waits for every started thread to end.
  void JoinAll();
  // Number of threads that have not finished their work yet.
  int Running();

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };
  void JoinFinishedLocked();
  std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace kwq
