#pragma once
// A clock standing at a fixed moment that moves only when told; local dates are taken in UTC.

#include <chrono>
#include <mutex>

#include "app/Clock.h"

namespace kwq::test {

class FakeClock : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point now) : now_(now) {}
  FakeClock(const FakeClock& other) : now_(other.Now()) {}
  // 10:00:00.123 UTC on the given day.
  static FakeClock At(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    return FakeClock(sys_days{std::chrono::year{year} / month / day} + 10h + 123ms);
  }
  std::chrono::system_clock::time_point Now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void Advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  CalendarDate LocalDate(std::chrono::system_clock::time_point moment) const override {
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(moment)};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
  }

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point now_;
};

}  // namespace kwq::test
