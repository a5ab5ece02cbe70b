/*
 * Keeps a closing flag and a change counter under one mutex, so that a waiter tests its condition
 * and falls asleep without a wake-up slipping in between.
 */
#include "app/WakeSignal.h"

namespace kwq {

void WakeSignal::Notify() {
  std::lock_guard lock(mutex_);
  ++generation_;
  changed_.notify_all();
}

void WakeSignal::Close() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  ++generation_;
  changed_.notify_all();
}

bool WakeSignal::SleepFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // Notify() wakes this wait too, but the predicate looks at closing_ alone, so the sleep goes on
  // for its remaining time.
  changed_.wait_for(lock, duration, [this] { return closing_.load(); });
  return !closing_;
}

bool WakeSignal::WaitForChange(std::chrono::milliseconds limit) {
  return WaitForChangeSince(Generation(), limit);
}

unsigned long WakeSignal::Generation() {
  std::lock_guard lock(mutex_);
  return generation_;
}

bool WakeSignal::WaitForChangeSince(unsigned long seen, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return closing_.load() || generation_ != seen; });
  return !closing_;
}

}  // namespace kwq
