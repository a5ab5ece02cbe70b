#pragma once
// A wake-up that waiting workers share: sleeps and pause waits end early when the
// program closes, and pause waits re-check their flags when a command changes them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kwq {

class WakeSignal {
 public:
  // Wakes every waiter so that it re-checks its condition.
  void Notify();
  // Marks the program as closing and wakes every waiter; from then on waits return at once.
  void Close();
  bool Closing() const { return closing_.load(); }
  // The closing flag itself, for transfers that poll it (HttpRequest::cancel).
  const std::atomic<bool>& ClosingFlag() const { return closing_; }

  // Waits until `duration` has passed or Close() was called; false when closing.
  bool SleepFor(std::chrono::milliseconds duration);
  // Waits until Notify()/Close() or at most `limit`; false when closing.
  bool WaitForChange(std::chrono::milliseconds limit);
  // For a wait on a flag that a command sets before it notifies: read the generation, then
  // check the flag, then wait since that generation. A Notify() that comes between the check
  // and the wait then ends the wait at once instead of being missed until `limit`.
  unsigned long Generation();
  bool WaitForChangeSince(unsigned long seen, std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> closing_{false};
  unsigned long generation_ = 0;
};

}  // namespace kwq
