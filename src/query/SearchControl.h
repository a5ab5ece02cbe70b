#pragma once
// What controls the search runs: the lock that lets one run go at a time, the pause and
// stop commands, and the request values of the most recent run.

#include <atomic>
#include <cstdint>

#include "app/Clock.h"
#include "app/RunLock.h"
#include "app/WakeSignal.h"
#include "text/Text.h"

namespace kwq {

// Device, period and its dates as the most recent run chose them; a selector with nothing
// selected leaves its values as the run before left them. Written and read under the lock.
struct RequestValues {
  Text deviceCode;
  CalendarDate endDate;
  CalendarDate startDate;
  Text recentDays;
  Text endDateText;
  Text startDateText;
};

struct SearchControl {
  explicit SearchControl(WakeSignal& programWake) : wake(programWake) {}

  RunLock lock;  // one search run at a time
  std::atomic<std::int32_t> pauseRequested{0};
  std::atomic<std::int32_t> stopRequested{0};
  RequestValues last;
  // The program's wake-up: paused and sleeping runs wake when a flag changes or the
  // program closes.
  WakeSignal& wake;

  // Releases the texts kept for the requests when the program ends.
  void Forget() { last = {}; }
};

}  // namespace kwq
