#pragma once
// The pause after each seed keyword, held in the test's hand: every pause is recorded,
// and while the gate is shut a pause lasts until the test opens it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/Clock.h"

namespace kwq::test {

class GateSleeper : public Sleeper {
 public:
  bool SleepFor(std::chrono::milliseconds duration) override {
    std::unique_lock lock(mutex_);
    requested_.push_back(duration);
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    return true;
  }

  void Shut() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  int Pauses() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(requested_.size());
  }
  std::vector<std::chrono::milliseconds> Requested() {
    std::lock_guard lock(mutex_);
    return requested_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  std::vector<std::chrono::milliseconds> requested_;
};

}  // namespace kwq::test
