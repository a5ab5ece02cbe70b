#pragma once
// What the history says of the list's keywords: each one's first record, its latest and
// previous 搜索人气 and the change between them, the words new in the latest run, and the
// roots whose summed popularity gains.

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/HistoryStore.h"
#include "text/Text.h"

namespace kwq {

struct TrendRow {
  Text keyword;
  std::optional<int> firstDay;     // none when never recorded
  int recordCount = 0;             // 记录次数
  std::optional<double> latest;    // 搜索人气 of the latest record
  std::optional<double> previous;  // of the record before it; none with one record
  std::optional<double> change;    // percent from previous to latest
  bool isNew = false;              // 新词: first recorded in the latest run
  PopularitySeries series;         // every record's popularity, for the small line
};

// The change in percent from `previous` to `latest`; none when either is missing or the
// previous one is 0 (no finite change).
std::optional<double> PercentChange(std::optional<double> previous, std::optional<double> latest);
// "+75.0%", "-12.5%", "0.0%": signed, one decimal; a change that rounds to zero has no sign.
std::string FormatChange(double percent);

// The columns of the 关键词趋势 table that hold text, and their titles (UTF-8).
enum TrendColumn : int {
  kTrendKeyword,   // 关键词
  kTrendFirst,     // 首次记录: the date as 2024-03-05
  kTrendCount,     // 记录次数
  kTrendLatest,    // 搜索人气
  kTrendPrevious,  // 上次
  kTrendChange,    // 变化
  kTrendNew,       // "新词" or empty
  kTrendTextColumns
};
inline constexpr std::array<const char*, kTrendTextColumns> kTrendTitlesUtf8 = {
    "关键词", "首次记录", "记录次数", "搜索人气", "上次", "变化", "新词"};

// The row's cell texts (GBK); what is unknown is empty.
std::array<Text, kTrendTextColumns> TrendTexts(const TrendRow& row);
// 2024-03-05
Text DayText(int day);

// The order of `rows` sorted by a text column (TrendColumn): the keyword by its bytes, dates,
// counts and figures by value, a missing figure below every other, 新词 above the rest. Ties
// keep their order, so sorting again by another column keeps this one within it.
std::vector<std::size_t> TrendOrder(const std::vector<TrendRow>& rows, int column, bool descending);

// The keywords 关键词趋势 shows, trimmed, in list order: the checked rows' when any row is
// checked (checks[i] == 1), else every row's.
std::vector<Text> TrendKeywords(const std::vector<Text>& keywords, const std::vector<int>& checks);

// One row per keyword, in order, from its series (HistoryStore::Popularity). The latest run
// is the latest date any of them was recorded on; a keyword first recorded then is new when
// some keyword was recorded before it.
std::vector<TrendRow> BuildTrendRows(const std::vector<Text>& keywords,
                                     std::vector<PopularitySeries> series);

// Per root, the change in percent of the summed 搜索人气 of the keywords holding it, from the
// second latest to the latest date any keyword was recorded on. `roots[i]` are the roots of
// the keyword whose series is `series[i]`; each series needs only its latest two records. Empty
// when fewer than two dates are recorded; a root whose keywords had no popularity on the earlier
// date has no entry.
std::unordered_map<Text, double> RootChanges(const std::vector<std::vector<Text>>& roots,
                                             const std::vector<PopularitySeries>& series);

}  // namespace kwq
