#pragma once
// Waits for a condition that another thread makes true (a worker reaching a lock, a count
// going up). Polls, since the condition has no notice of its own; a test asserts on the
// result, so a condition that never comes fails the test instead of hanging it.

#include <chrono>
#include <functional>
#include <thread>

namespace kwq::test {

inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace kwq::test
