/*
 * Turns the popularity series read from the history into what a trend table shows, and into
 * changes per root. TrendKeywords picks the words to look up, BuildTrendRows joins them by index
 * with their series, and TrendTexts and TrendOrder then read the finished rows without altering
 * them. RootChanges works on series directly and shares only PercentChange and the missing-value
 * handling with the rows. The functions keep no state between calls, but rely on each series
 * having rising days and a popularity entry for every day.
 */
#include "history/KeywordTrend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "text/Numbers.h"

namespace kwq {
namespace {

// Turns the missing-metric marker into an empty optional, so the marker never enters a subtraction
// or a sum as if it were a figure.
std::optional<double> Present(double metric) {
  return IsMissing(metric) ? std::nullopt : std::optional<double>(metric);
}

// The popularity recorded on `day`, if any.
std::optional<double> PopularityOn(const PopularitySeries& series, int day) {
  // The binary search needs the days in rising order; the position found then indexes the parallel
  // popularity vector.
  const auto at = std::lower_bound(series.days.begin(), series.days.end(), day);
  if (at == series.days.end() || *at != day) return std::nullopt;
  return Present(series.popularity[static_cast<std::size_t>(at - series.days.begin())]);
}

}  // namespace

std::optional<double> PercentChange(std::optional<double> previous, std::optional<double> latest) {
  // The zero test guards the division below. With 80 before and 140 now, the result is 60 / 80 *
  // 100 = 75.
  if (!previous || !latest || *previous == 0) return std::nullopt;
  return (*latest - *previous) / *previous * 100.0;
}

std::string FormatChange(double percent) {
  // Rounding comes before the sign is chosen: -0.04 becomes -0.4 tenths and rounds to negative
  // zero, which equals 0 and so avoids "-0.0%".
  const double tenths = std::round(percent * 10.0);
  if (tenths == 0) return "0.0%";
  char text[64];
  std::snprintf(text, sizeof(text), "%+.1f%%", tenths / 10.0);
  return text;
}

Text DayText(int day) {
  const CalendarDate date = DateOfDay(day);
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::array<Text, kTrendTextColumns> TrendTexts(const TrendRow& row) {
  std::array<Text, kTrendTextColumns> texts;
  texts[kTrendKeyword] = row.keyword;
  if (row.firstDay) texts[kTrendFirst] = DayText(*row.firstDay);
  texts[kTrendCount] = IntegerToText(row.recordCount);
  if (row.latest) texts[kTrendLatest] = NumberToText(*row.latest);
  if (row.previous) texts[kTrendPrevious] = NumberToText(*row.previous);
  if (row.change) texts[kTrendChange] = FormatChange(*row.change);
  if (row.isNew) {
    static const Text kNew = Gbk("新词");
    texts[kTrendNew] = kNew;
  }
  return texts;
}

std::vector<std::size_t> TrendOrder(const std::vector<TrendRow>& rows, int column,
                                    bool descending) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto sortBy = [&](auto&& key) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      // Descending swaps the operands instead of reversing the result, so equal rows keep their
      // order in both directions.
      return descending ? key(rows[b]) < key(rows[a]) : key(rows[a]) < key(rows[b]);
    });
  };
  // A missing figure sorts below every number.
  const auto figure = [](const std::optional<double>& value) {
    return value ? *value : -std::numeric_limits<double>::infinity();
  };
  switch (column) {
    case kTrendKeyword:
      sortBy([](const TrendRow& row) -> const Text& { return row.keyword; });
      break;
    case kTrendFirst:
      sortBy([](const TrendRow& row) { return row.firstDay.value_or(INT_MIN); });
      break;
    case kTrendCount:
      sortBy([](const TrendRow& row) { return row.recordCount; });
      break;
    case kTrendLatest:
      sortBy([&](const TrendRow& row) { return figure(row.latest); });
      break;
    case kTrendPrevious:
      sortBy([&](const TrendRow& row) { return figure(row.previous); });
      break;
    case kTrendChange:
      sortBy([&](const TrendRow& row) { return figure(row.change); });
      break;
    case kTrendNew:
      sortBy([](const TrendRow& row) { return row.isNew; });
      break;
    // An unknown column leaves the rows in their given order.
    default:
      break;
  }
  return order;
}

std::vector<Text> TrendKeywords(const std::vector<Text>& keywords, const std::vector<int>& checks) {
  std::vector<Text> chosen;
  for (std::size_t row = 0; row < keywords.size() && row < checks.size(); ++row) {
    // Only the exact value 1 counts as checked, and rows beyond the shorter vector are ignored.
    if (checks[row] == 1) chosen.push_back(TrimSpaces(keywords[row]));
  }
  if (!chosen.empty()) return chosen;
  chosen.reserve(keywords.size());
  for (const Text& keyword : keywords) chosen.push_back(TrimSpaces(keyword));
  return chosen;
}

std::vector<TrendRow> BuildTrendRows(const std::vector<Text>& keywords,
                                     std::vector<PopularitySeries> series) {
  std::vector<TrendRow> rows(keywords.size());
  int latestRun = 0;
  int earliest = 0;
  // Tells "no date yet" apart from day 0, which is a valid date.
  bool any = false;
  for (const PopularitySeries& one : series) {
    if (one.days.empty()) continue;
    latestRun = any ? std::max(latestRun, one.days.back()) : one.days.back();
    earliest = any ? std::min(earliest, one.days.front()) : one.days.front();
    any = true;
  }
  // When all records share one date, no word is new. With days {100, 107} and {107}, the second
  // word is new; with {107} and {107}, neither is.
  const bool earlierRuns = any && earliest < latestRun;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    TrendRow& row = rows[i];
    row.keyword = keywords[i];
    if (i >= series.size()) continue;
    // The series is moved out here, so the date scan above must come first and later reads go
    // through the row.
    row.series = std::move(series[i]);
    const std::size_t count = row.series.days.size();
    row.recordCount = static_cast<int>(count);
    if (count == 0) continue;
    row.firstDay = row.series.days.front();
    row.latest = Present(row.series.popularity[count - 1]);
    // This is strictly the record before the last: if its popularity is missing, no older one is
    // sought and the change stays empty.
    if (count >= 2) row.previous = Present(row.series.popularity[count - 2]);
    row.change = PercentChange(row.previous, row.latest);
    row.isNew = earlierRuns && *row.firstDay == latestRun;
  }
  return rows;
}

std::unordered_map<Text, double> RootChanges(const std::vector<std::vector<Text>>& roots,
                                             const std::vector<PopularitySeries>& series) {
  std::unordered_map<Text, double> changes;
  // The two latest dates over all keywords: each is among some keyword's last two.
  std::optional<int> latest;
  std::optional<int> before;
  const auto offer = [&](int day) {
    // Skipping known dates keeps the two distinct. Offering 107, 100, 107, 104 ends with 107 and
    // 104.
    if (day == latest || day == before) return;
    if (!latest || day > *latest) {
      before = latest;
      latest = day;
    } else if (!before || day > *before) {
      before = day;
    }
  };
  for (const PopularitySeries& one : series) {
    const std::size_t n = one.days.size();
    if (n >= 1) offer(one.days[n - 1]);
    if (n >= 2) offer(one.days[n - 2]);
  }
  if (!before) return changes;
  struct Sums {
    double before = 0;
    double latest = 0;
  };
  std::unordered_map<Text, Sums> sums;
  const std::size_t count = std::min(roots.size(), series.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> then = PopularityOn(series[i], *before);
    const std::optional<double> now = PopularityOn(series[i], *latest);
    if (!then && !now) continue;
    for (const Text& root : roots[i]) {
      Sums& sum = sums[root];
      // A keyword recorded on only one date counts as 0 on the other: 80 to 100 plus none to 40
      // gives 80 to 140, or +75%.
      sum.before += then.value_or(0);
      sum.latest += now.value_or(0);
    }
  }
  for (const auto& [root, sum] : sums) {
    if (const std::optional<double> change = PercentChange(sum.before, sum.latest)) {
      changes.emplace(root, *change);
    }
  }
  return changes;
}

}  // namespace kwq
