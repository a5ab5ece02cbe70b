#pragma once
// The program-wide state: locks, command flags, the last query settings, the session
// values captured at sign-in and the progress of a range check. Nothing here is saved.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/Clock.h"
#include "app/RunLock.h"
#include "app/WakeSignal.h"
#include "text/Text.h"

namespace kwq {

// A text written by one thread and read by others (the sign-in token).
class SharedText {
 public:
  Text Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void Set(Text text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }

 private:
  mutable std::mutex mutex_;
  Text text_;
};

struct AppState {
  RunLock queryLock;                // one search run at a time
  RunLock filterLock;               // one filter run at a time
  std::int32_t rangeFirstRow = -1;  // UI thread only
  std::int32_t rangeSecondRow = -1;
  std::atomic<std::int32_t> pauseRequested{0};
  std::atomic<std::int32_t> stopRequested{0};

  // Settings of the most recent search run; written and read under queryLock.
  Text deviceCode;
  CalendarDate endDate;
  CalendarDate startDate;
  Text recentDays;
  Text endDateText;
  Text startDateText;

  SharedText token;                 // written at sign-in, read by search runs
  std::int32_t rangeCheckMode = 0;  // UI thread only

  // Wakes paused and sleeping runs when a flag changes or the program closes.
  WakeSignal wake;
};

// Runs when the main window exists: resets the range check.
void OnMainWindowCreated(AppState& state);
// Releases the texts the state holds (the session ones included).
void ProgramExit(AppState& state);

}  // namespace kwq
