/*
 * Turns the choices of a new order or an unfinished run into settings, and builds the request
 * address. Device and period go into a RequestValues the caller keeps, which BuildRelatedWordUrl
 * reads, so one of the two settings functions has to fill it first. An index outside the known
 * choices leaves the earlier device or dates in place.
 */
#include "query/QuerySettings.h"

#include <chrono>
#include <random>
#include <string>

namespace kwq {
namespace {

constexpr std::int32_t kFixedDelaysMs[] = {3000, 5000, 8000};
constexpr int kRandomDelayIndex = 3;
constexpr std::int32_t kRandomDelayMinMs = 50000;
constexpr std::int32_t kRandomDelayMaxMs = 120000;

std::int32_t DrawRandomDelay(const Clock& clock) {
  // Seeded afresh for every run, from the clock and the system's entropy source.
  const auto ticks = clock.Now().time_since_epoch().count();
  // seed_seq uses 32 bits of each value, so the tick count goes in as two halves.
  std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32),
                     RandomSeed(clock)};
  std::mt19937 generator(seed);
  std::uniform_int_distribution<std::int32_t> draw(kRandomDelayMinMs, kRandomDelayMaxMs);
  return draw(generator);
}

std::int32_t ReadDelay(int index, const Clock& clock) {
  if (index >= 0 && index < kRandomDelayIndex) return kFixedDelaysMs[index];
  if (index == kRandomDelayIndex) return DrawRandomDelay(clock);
  return 0;
}

void ReadDevice(int index, RequestValues& state) {
  if (index >= 0 && index <= 2) state.deviceCode = std::to_string(index);
}

// The span ends yesterday and counts both end days, hence the minus one: if today is the 20th,
// seven days run from the 13th to the 19th.
void ReadPeriod(int index, const Clock& clock, RequestValues& state) {
  constexpr int kSpanDays[] = {1, 7, 30};
  if (index >= 0 && index <= 2) {
    const CalendarDate today = clock.LocalDate(clock.Now());
    state.endDate = AddDays(today, -1);
    state.startDate = AddDays(state.endDate, -(kSpanDays[index] - 1));
    state.recentDays = std::to_string(kSpanDays[index]);
  }
  // Runs for an unknown index too, so the texts match whatever dates the state holds.
  state.endDateText = FormatRequestDate(state.endDate);
  state.startDateText = FormatRequestDate(state.startDate);
}

}  // namespace

QuerySettings ReadQuerySettings(const SearchOrder& order, const Clock& clock, RequestValues& last) {
  QuerySettings settings;
  settings.delayMs = ReadDelay(order.delayIndex, clock);
  settings.deviceIndex = order.deviceIndex;
  ReadDevice(settings.deviceIndex, last);
  settings.periodIndex = order.periodIndex;
  ReadPeriod(settings.periodIndex, clock, last);
  settings.seedOnly = order.seedOnly;
  settings.seedKeywords = SplitSeedKeywords(order.seedText);
  return settings;
}

// Takes the stored delay without a new draw, and the seeds already split. The period is worked out
// again from the current clock, so a run resumed on a later day asks for later dates.
QuerySettings SettingsForUnfinished(const UnfinishedRun& run, const Clock& clock,
                                    RequestValues& last) {
  QuerySettings settings;
  settings.delayMs = run.choices.delayMs;
  settings.seedOnly = run.choices.seedOnly;
  settings.deviceIndex = run.choices.deviceIndex;
  settings.periodIndex = run.choices.periodIndex;
  settings.seedKeywords = run.seeds;
  ReadDevice(settings.deviceIndex, last);
  ReadPeriod(settings.periodIndex, clock, last);
  return settings;
}

// Month and day get no leading zeros: March is written 3, not 03.
Text FormatRequestDate(const CalendarDate& date) {
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
         std::to_string(date.day);
}

CalendarDate AddDays(const CalendarDate& date, int days) {
  using namespace std::chrono;
  // Going through a day count carries over month and year ends. The month has to be 1 to 12, or
  // the result of that conversion is unspecified.
  const year_month_day start{year{date.year}, month{static_cast<unsigned>(date.month)},
                             day{static_cast<unsigned>(date.day)}};
  const year_month_day moved{sys_days{start} + std::chrono::days{days}};
  return {static_cast<int>(moved.year()), static_cast<int>(static_cast<unsigned>(moved.month())),
          static_cast<int>(static_cast<unsigned>(moved.day()))};
}

// Only a CR LF pair splits; a lone line feed stays inside its piece. Empty lines give empty
// pieces, but a final break adds none: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<Text> SplitSeedKeywords(std::string_view text) {
  constexpr std::string_view kLineBreak = "\r\n";
  std::vector<Text> pieces;
  std::size_t from = 0;
  for (std::size_t at = text.find(kLineBreak); at != std::string_view::npos;
       at = text.find(kLineBreak, from)) {
    pieces.emplace_back(text.substr(from, at - from));
    from = at + kLineBreak.size();
  }
  if (from < text.size()) pieces.emplace_back(text.substr(from));
  return pieces;
}

// Keyword, token and timestamp are appended as given, so the keyword must already be
// percent-encoded.
Text BuildRelatedWordUrl(const RequestValues& last, std::string_view token, const Hosts& hosts,
                         std::string_view encodedKeyword, std::string_view timestamp) {
  Text url;
  url.reserve(256);
  url += hosts.scheme;
  url += hosts.marketTrendHost;
  url += "/searchword/relatedWord.json?dateRange=";
  url += last.startDateText;
  url += "%7C";
  url += last.endDateText;
  url += "&dateType=recent";
  url += last.recentDays;
  url += "&device=";
  url += last.deviceCode;
  url += "&keyword=";
  url += encodedKeyword;
  url += "&sycmToken=";
  url += token;
  url += "&_=";
  url += timestamp;
  return url;
}

}  // namespace kwq
