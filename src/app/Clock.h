#pragma once
// Time as the engine sees it: injected, so tests run a whole search in milliseconds.

#include <chrono>
#include <cstdint>
#include <functional>

namespace kwq {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // The local calendar date of a moment.
  virtual CalendarDate LocalDate(std::chrono::system_clock::time_point moment) const = 0;
};

// The machine's clock and time zone.
class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point Now() const override;
  CalendarDate LocalDate(std::chrono::system_clock::time_point moment) const override;
  static const SystemClock& Instance();
};

// A seed for random draws: `entropy`'s value (the system's entropy source when empty), or
// the clock's time when it fails. std::random_device may throw where the system offers no
// source, and drawing a number must never end the program.
std::uint32_t RandomSeed(const Clock& clock = SystemClock::Instance(),
                         const std::function<std::uint32_t()>& entropy = {});

}  // namespace kwq

namespace kwq {

// Pauses of a run (the delay after each seed keyword).
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // Sleeps for `duration`; returns false when woken because the program is closing.
  virtual bool SleepFor(std::chrono::milliseconds duration) = 0;
};

}  // namespace kwq
