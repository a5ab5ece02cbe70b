#pragma once
// The worker threads of search and filter runs. Starting one returns at once; the
// program joins them all when it closes, after waking their waits (WakeSignal).

#include <functional>
#include <list>
#include <mutex>
#include <string_view>
#include <thread>

namespace kwq {

// Starts a thread running `work`. Throws std::system_error when the system cannot start
// one, as std::thread does; tests put in a launcher that fails that way.
using ThreadLauncher = std::function<std::thread(std::function<void()> work)>;
std::thread LaunchThread(std::function<void()> work);

// Shown when a run or a sign-in check cannot get a thread; the program goes on.
inline constexpr std::string_view kThreadStartFailedMessage =
    "系统无法启动新的线程，请关闭一些程序后再试";

class WorkerThreads {
 public:
  explicit WorkerThreads(ThreadLauncher launch = LaunchThread) : launch_(std::move(launch)) {}
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { JoinAll(); }

  // Runs `work` on a thread of its own; false when no thread could be started, and then
  // `work` does not run.
  bool Start(std::function<void()> work);
  // Waits for every started thread to end.
  void JoinAll();
  // Number of threads that have not finished their work yet.
  int Running();
  void SetLauncher(ThreadLauncher launch);

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };
  void JoinFinishedLocked();
  std::mutex mutex_;
  ThreadLauncher launch_;
  std::list<Worker> workers_;
};

}  // namespace kwq
