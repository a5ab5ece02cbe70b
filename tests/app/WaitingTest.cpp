#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <system_error>

#include "app/WakeSignal.h"
#include "app/WorkerThreads.h"

namespace kwq {
namespace {

using namespace std::chrono_literals;

TEST(WakeSignal, CloseEndsSleepsAndWaitsAtOnce) {
  WakeSignal signal;
  WorkerThreads workers;
  std::atomic<int> woken{0};
  for (int i = 0; i < 3; ++i) {
    workers.Start([&] {
      if (!signal.SleepFor(10min)) ++woken;
    });
  }
  workers.Start([&] {
    while (signal.WaitForChange(10min)) {
    }
    ++woken;
  });
  signal.Close();
  workers.JoinAll();  // would hang for ten minutes if a wait missed the close
  EXPECT_EQ(woken, 4);
  EXPECT_FALSE(signal.SleepFor(10min));
  EXPECT_TRUE(signal.Closing());
  EXPECT_TRUE(signal.ClosingFlag().load());
}

TEST(WakeSignal, NotifyWakesAWaiterWithoutClosing) {
  WakeSignal signal;
  std::atomic<bool> started{false}, returned{false};
  WorkerThreads workers;
  workers.Start([&] {
    started = true;
    returned = signal.WaitForChange(10min);
  });
  while (!started) std::this_thread::yield();
  // The waiter may not be waiting yet; keep notifying until it has returned.
  while (workers.Running() > 0) {
    signal.Notify();
    std::this_thread::sleep_for(1ms);
  }
  workers.JoinAll();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(signal.SleepFor(1ms));
}

// A notice that comes after the waiter read the generation, but before it waits, is not
// missed: the wait returns at once rather than at its limit.
TEST(WakeSignal, ANoticeBetweenTheCheckAndTheWaitEndsTheWait) {
  WakeSignal signal;
  const unsigned long seen = signal.Generation();
  signal.Notify();
  EXPECT_TRUE(signal.WaitForChangeSince(seen, 10min));  // would hang for ten minutes
  EXPECT_NE(signal.Generation(), seen);
}

// A launcher that fails as std::thread does when the system has no thread left to give.
ThreadLauncher FailingFirst(int failures) {
  return [failures](std::function<void()> work) mutable {
    if (failures-- > 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(work));
  };
}

TEST(WorkerThreads, AFailedStartRunsNothingAndTheNextStartWorks) {
  WorkerThreads workers(FailingFirst(1));
  std::atomic<int> ran{0};
  EXPECT_FALSE(workers.Start([&] { ++ran; }));
  EXPECT_EQ(workers.Running(), 0);
  EXPECT_TRUE(workers.Start([&] { ++ran; }));
  workers.JoinAll();
  EXPECT_EQ(ran, 1);
}

TEST(WorkerThreads, ManyShortRunsAreJoined) {
  WorkerThreads workers;
  std::atomic<int> ran{0};
  for (int i = 0; i < 50; ++i) workers.Start([&] { ++ran; });
  workers.JoinAll();
  EXPECT_EQ(ran, 50);
  EXPECT_EQ(workers.Running(), 0);
}

}  // namespace
}  // namespace kwq
