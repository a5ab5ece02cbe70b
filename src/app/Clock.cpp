/*
 * Reads the machine's time, turns moments into local dates and supplies seeds for random draws.
 */
#include "app/Clock.h"

#include <ctime>
#include <exception>
#include <random>

namespace kwq {

std::chrono::system_clock::time_point SystemClock::Now() const {
  return std::chrono::system_clock::now();
}

CalendarDate SystemClock::LocalDate(std::chrono::system_clock::time_point moment) const {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  // std::tm counts years from 1900 and months from 0: tm_year 100 and tm_mon 0 become year 2000,
  // month 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

const SystemClock& SystemClock::Instance() {
  static const SystemClock clock;
  return clock;
}

std::uint32_t RandomSeed(const Clock& clock, const std::function<std::uint32_t()>& entropy) {
  try {
    if (entropy) return entropy();
    std::random_device device;
    return device();
  } catch (const std::exception&) {
    const auto ticks = static_cast<std::uint64_t>(clock.Now().time_since_epoch().count());
    // Folds the high half into the low one, so both shape the 32-bit seed.
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
  }
}

}  // namespace kwq
