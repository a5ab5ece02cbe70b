/*
 * Turns a parsed answer into one numeric record per word, and turns the values kept for a run back
 * into the request they describe. The listed metrics go through their field rule's text conversion
 * before being parsed, so a number follows the converted text rather than the raw value. Cost is
 * worked out afterwards from two metrics already stored.
 */
#include "query/AnswerWords.h"

#include <cctype>
#include <cmath>

#include "text/Numbers.h"
#include "text/Text.h"

namespace kwq {
namespace {

// Whether the field's text holds a number at all: the service writes a missing figure as
// empty, "-", null or a word such as Infinity or NaN, which TextToNumber would read as 0.
bool HoldsNumber(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size() && (value[at] == ' ' || value[at] == '"')) ++at;
  // A sign counts only with a digit behind it: "-" alone leaves nothing to test and is no number,
  // while "-.5" passes.
  if (at < value.size() && (value[at] == '-' || value[at] == '+')) ++at;
  if (at < value.size() && value[at] == '.') ++at;
  return at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])) != 0;
}

}  // namespace

std::vector<AnsweredWord> AnsweredWords(const ParsedAnswer& answer) {
  std::vector<AnsweredWord> words;
  const int count = answer.WordCount();
  words.reserve(static_cast<std::size_t>(count));
  char cell[kMaxNumberChars * 2];
  for (int k = 1; k <= count; ++k) {
    AnsweredWord& word = words.emplace_back();
    word.keyword = TrimSpaces(answer.MatchValue(kColKeyword, k));
    for (int metric = 0; metric < kMetricCount; ++metric) {
      if (metric == kMetricCost) continue;
      // Column numbers start at 1 and the rule table at 0, hence the subtraction.
      const FieldRule& rule = kFieldRules[static_cast<std::size_t>(kMetricColumns[metric] - 1)];
      const std::string_view value = answer.MatchValue(rule.column, k);
      double number = kMissingMetric;
      if (HoldsNumber(value)) {
        const Text text = ConvertField(rule, value);
        const std::size_t size = std::min(text.size(), sizeof(cell) - 1);
        text.copy(cell, size);
        number = TextToNumber(std::string_view(cell, size));
        if (!std::isfinite(number)) number = kMissingMetric;
      }
      word.metrics[static_cast<std::size_t>(metric)] = number;
    }
    const double price = word.metrics[kMetricClickPrice];
    const double conversion = word.metrics[kMetricConversion];
    double cost = kMissingMetric;
    if (!IsMissing(price) && !IsMissing(conversion)) {
      cost = TextToNumber(ComputeTransactionCost(NumberToText(price), NumberToText(conversion)));
      // A zero conversion leaves the cost missing, whatever the computation returned.
      if (!std::isfinite(cost) || conversion == 0) cost = kMissingMetric;
    }
    word.metrics[kMetricCost] = cost;
  }
  return words;
}

bool AnsweredRequestOf(const RequestValues& state, const Text& seed, AnsweredRequest& request) {
  static const Text kPeriods[] = {"1", "7", "30"};
  // The position in the table is the period: "7" gives 1, the index that ReadPeriod turns into
  // seven days.
  int period = -1;
  for (int i = 0; i < 3; ++i) {
    if (state.recentDays == kPeriods[i]) period = i;
  }
  // An empty or longer code gives -1, and a single character outside 0 to 2 fails the range test
  // below, before the request is touched.
  const int device = state.deviceCode.size() == 1 ? state.deviceCode[0] - '0' : -1;
  if (period < 0 || device < 0 || device > 2 || state.endDate.year == 0) return false;
  request.seed = TrimSpaces(seed);
  request.period = period;
  request.device = device;
  request.endDate = state.endDate;
  return true;
}

}  // namespace kwq
