#pragma once
// A sleeper that records the pauses asked for and returns at once.

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "app/Clock.h"

namespace kwq::test {

class FakeSleeper : public Sleeper {
 public:
  std::function<void()> onSleep;                              // runs after the pause is recorded
  std::function<void(std::chrono::milliseconds)> onSleepFor;  // the same, told the pause
  bool SleepFor(std::chrono::milliseconds duration) override {
    {
      std::lock_guard lock(mutex_);
      requested_.push_back(duration);
    }
    if (onSleep) onSleep();
    if (onSleepFor) onSleepFor(duration);
    return true;
  }
  std::vector<std::chrono::milliseconds> Requested() {
    std::lock_guard lock(mutex_);
    return requested_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::chrono::milliseconds> requested_;
};

}  // namespace kwq::test
