#pragma once
// Where a search hands every related-word answer it receives, whether or not its words reach
// the list: the keyword history keeps them by date. Only the public metrics travel here,
// never a cookie, the token or any session value.

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "app/Clock.h"
#include "app/KeywordRow.h"
#include "text/Text.h"

namespace kwq {

// The eight metrics an answer gives per word, as the list's columns hold them.
inline constexpr int kMetricCount = 8;
inline constexpr std::array<int, kMetricCount> kMetricColumns = {
    kColPopularity, kColHeat,       kColClickRate,  kColMallClickShare,
    kColGoodsCount, kColClickPrice, kColConversion, kColCost};
enum Metric : int {
  kMetricPopularity,
  kMetricHeat,
  kMetricClickRate,
  kMetricMallClickShare,
  kMetricGoodsCount,
  kMetricClickPrice,
  kMetricConversion,
  kMetricCost,
};

// A metric the answer left empty, gave as "-", or as an infinite or undefined number.
inline constexpr double kMissingMetric = std::numeric_limits<double>::quiet_NaN();
inline bool IsMissing(double metric) { return std::isnan(metric); }

struct AnsweredWord {
  Text keyword;                                // trimmed, as the list's duplicate test sees it
  std::array<double, kMetricCount> metrics{};  // the cells' numbers; kMissingMetric when none
};

// The periods and devices a request can name, by the index the history keeps.
inline constexpr std::array<const char*, 3> kPeriodTextsUtf8 = {"最近1天", "最近7天", "最近30天"};
inline constexpr std::array<const char*, 3> kDeviceTextsUtf8 = {"所有终端", "PC端", "无线端"};

struct AnsweredRequest {
  Text seed;             // trimmed
  int period = 0;        // index into kPeriodTextsUtf8
  int device = 0;        // index into kDeviceTextsUtf8
  CalendarDate endDate;  // the period's end as requested
};

class AnswerRecorder {
 public:
  virtual ~AnswerRecorder() = default;
  // Called on the search's thread once per answer that holds words. Must not throw and must
  // not stop the search, whatever becomes of the record.
  virtual void RecordAnswer(const AnsweredRequest& request, std::vector<AnsweredWord> words) = 0;
};

}  // namespace kwq
