#pragma once
// The lock that lets one run of a kind (search, filter) go at a time. Recursive, as a run's
// own commands may take it again. It counts the threads waiting for it, so that a test can
// wait until queued runs are known to be blocked here instead of sleeping and hoping.

#include <atomic>
#include <mutex>

namespace kwq {

class RunLock {
 public:
  void lock() {
    waiting_.fetch_add(1);
    mutex_.lock();
    waiting_.fetch_sub(1);
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }
  // Threads blocked in lock() right now.
  int Waiting() const { return waiting_.load(); }

 private:
  std::recursive_mutex mutex_;
  std::atomic<int> waiting_{0};
};

}  // namespace kwq
