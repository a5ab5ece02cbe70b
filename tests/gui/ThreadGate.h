#pragma once
// Holds the program's worker threads at their start until the test opens the gate (at the
// latest when the gate is destroyed), so a test can act while a command waits off the UI
// thread.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/WorkerThreads.h"

namespace kwq::gui {

class ThreadGate {
 public:
  // From now on every worker `workers` starts waits at the gate.
  explicit ThreadGate(WorkerThreads& workers) : state_(std::make_shared<State>()) {
    workers.SetLauncher([state = state_](std::function<void()> work) {
      return std::thread([state, work = std::move(work)] {
        {
          std::unique_lock lock(state->mutex);
          state->opened.wait(lock, [&] { return state->open; });
        }
        work();
      });
    });
  }
  ~ThreadGate() { Open(); }
  ThreadGate(const ThreadGate&) = delete;
  ThreadGate& operator=(const ThreadGate&) = delete;

  void Open() {
    {
      std::lock_guard lock(state_->mutex);
      state_->open = true;
    }
    state_->opened.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  std::shared_ptr<State> state_;  // shared with the threads, which may outlive the gate
};

}  // namespace kwq::gui
