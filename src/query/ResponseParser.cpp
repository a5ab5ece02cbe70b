#include "query/ResponseParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "query/FieldScanner.h"
#include "text/Codepage.h"
#include "text/Numbers.h"
#include "text/TextFinder.h"

namespace kwq {
namespace {

const Text kEmpty;

// A text holding the whole number, or the real one's text when it has no integer form.
Text WholeNumberText(double value) {
  constexpr double kLimit = 9.2e18;  // inside the int64 range
  if (std::isfinite(value) && std::fabs(value) < kLimit) {
    return IntegerToText(static_cast<std::int64_t>(value));
  }
  return NumberToText(value);
}

// ReplaceAll(text, needle, "") with a prepared needle: occurrences found left to right,
// on character boundaries, not overlapping.
Text RemoveAll(std::string_view text, const TextFinder& needle) {
  Text result;
  std::size_t done = 0;
  for (std::size_t pos = needle.Find(text, 0); pos != kNotFound; pos = needle.Find(text, done)) {
    result.append(text.substr(done, pos - done));
    done = pos + needle.size();
  }
  result.append(text.substr(done));
  return result;
}

// The text of a plain decimal ("-"? digits ("." digits)?, nothing else) times 10^shift, made
// by moving its decimal point; only the whole part counts when `wholePartOnly`. Nothing when the
// value is not that plain, or when the result has more than 13 significant digits or lies
// outside 10^-4 <= |x| < 10^13: inside, the double arithmetic's error (two roundings) is far
// below half a 13th digit, so NumberToText of the computed value gives the same text.
std::optional<Text> PointShifted(std::string_view value, int shift, bool wholePartOnly) {
  const bool negative = !value.empty() && value[0] == '-';
  if (negative) value.remove_prefix(1);
  const std::size_t point = std::min(value.find('.'), value.size());
  const std::string_view whole = value.substr(0, point);
  std::string_view fraction = point < value.size() ? value.substr(point + 1) : std::string_view();
  const auto allDigits = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 20 || !allDigits(whole)) return std::nullopt;
  if (point < value.size() && (fraction.empty() || !allDigits(fraction))) return std::nullopt;
  if (wholePartOnly) fraction = {};

  std::string digits;
  digits.reserve(whole.size() + fraction.size());
  digits.append(whole).append(fraction);
  long pointAt = static_cast<long>(whole.size()) + shift;  // digits before the point
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return Text("0");  // also "-0"
  digits.erase(0, first);
  pointAt -= static_cast<long>(first);
  digits.erase(digits.find_last_not_of('0') + 1);
  const long exponent = pointAt - 1;
  if (digits.size() > 13 || exponent < -4 || exponent > 12) return std::nullopt;

  Text text = negative ? "-" : "";
  const auto count = static_cast<long>(digits.size());
  if (pointAt <= 0) {
    text.append("0.").append(static_cast<std::size_t>(-pointAt), '0').append(digits);
  } else if (pointAt >= count) {
    text.append(digits).append(static_cast<std::size_t>(pointAt - count), '0');
  } else {
    text.append(digits, 0, pointAt).append(".").append(digits, pointAt);
  }
  return text;
}

}  // namespace

const FieldRule& FieldRuleFor(int column) { return kFieldRules[column - kColKeyword]; }

Text StripMatch(const FieldRule& rule, std::string_view match) {
  // Thousands of matches per answer: the finders are prepared once per rule.
  struct Finders {
    TextFinder key;
    TextFinder terminator;
  };
  static const std::array<Finders, kFieldRuleCount> finders = [] {
    auto make = [](const FieldRule& r) {
      return Finders{TextFinder(r.keyText, false), TextFinder(r.terminator, false)};
    };
    return std::array<Finders, kFieldRuleCount>{
        make(kFieldRules[0]), make(kFieldRules[1]), make(kFieldRules[2]), make(kFieldRules[3]),
        make(kFieldRules[4]), make(kFieldRules[5]), make(kFieldRules[6]), make(kFieldRules[7])};
  }();
  const Finders& f = finders[rule.column - kColKeyword];
  return RemoveAll(RemoveAll(match, f.key), f.terminator);
}

Text ConvertField(const FieldRule& rule, std::string_view value) {
  switch (rule.conversion) {
    case FieldConversion::kText:
      return Text(value);
    case FieldConversion::kRounded:
      return NumberToText(RoundNumber(TextToNumber(value)));
    case FieldConversion::kPercent:
      if (auto shifted = PointShifted(value, 2, false)) return *shifted + "%";
      return NumberToText(TextToNumber(value) * 100) + "%";
    case FieldConversion::kWholeNumber:
      return WholeNumberText(RoundNumber(TextToNumber(value)));
    case FieldConversion::kHundredths:
      if (auto shifted = PointShifted(value, -2, true)) return *shifted;
      return NumberToText(static_cast<double>(TextToInteger(value)) * 0.01);
    case FieldConversion::kPercentValue:
      if (auto shifted = PointShifted(value, 2, false)) return *shifted;
      return NumberToText(TextToNumber(value) * 100);
  }
  return Text();
}

Text ExtractMatchValue(RegexObject& regex, const FieldRule& rule, std::string_view responseText,
                       int k) {
  regex.SearchText(rule.pattern, responseText);
  return StripMatch(rule, regex.MatchText(k));
}

Text ComputeCompetition(std::string_view popularity, std::string_view goodsCount) {
  return NumberToText(RoundNumber(TextToNumber(popularity) / TextToNumber(goodsCount) * 1000));
}

Text ComputeTransactionCost(std::string_view clickPrice, std::string_view conversionPercent) {
  return NumberToText(
      RoundNumber(TextToNumber(clickPrice) * 100 / TextToNumber(conversionPercent)));
}

ParsedAnswer::ParsedAnswer(Text responseText) : responseText_(std::move(responseText)) {
  wordCount_ = CountWordKeys(responseText_);
  noBuy_ = HasNoBuyMarker(responseText_);
  if (noBuy_ || wordCount_ == 0) return;
  values_ = ScanFieldValues(responseText_, wordCount_);
}

ParsedAnswer::ParsedAnswer(Text responseText, Regexes& regexes)
    : responseText_(std::move(responseText)) {
  wordCount_ = CountOccurrences(responseText_, kWordCountKey);
  noBuy_ = ContainsText(responseText_, kNoBuyMarker);
  if (noBuy_ || wordCount_ == 0) return;
  for (int i = 0; i < kFieldRuleCount; ++i) {
    RegexObject& regex = regexes[i];
    regex.SearchText(kFieldRules[i].pattern, responseText_);
    std::vector<Text> matches = regex.AllMatchTexts();
    // Words past the count are never read.
    if (matches.size() > static_cast<std::size_t>(wordCount_)) matches.resize(wordCount_);
    for (Text& match : matches) match = StripMatch(kFieldRules[i], match);
    values_[i] = std::move(matches);
  }
}

ParsedAnswer ParsedAnswer::FromBody(std::string_view utf8Body) {
  return ParsedAnswer(Utf8ToGbk(utf8Body));
}

ParsedAnswer ParsedAnswer::FromBody(std::string_view utf8Body, Regexes& regexes) {
  return ParsedAnswer(Utf8ToGbk(utf8Body), regexes);
}

const Text& ParsedAnswer::MatchValue(int column, int k) const {
  const std::vector<Text>& values = values_[column - kColKeyword];
  if (k < 1 || k > static_cast<int>(values.size())) return kEmpty;
  return values[k - 1];
}

KeywordRow ParsedAnswer::ParseRelatedWord(int k) const {
  KeywordRow row;
  for (const FieldRule& rule : kFieldRules) {
    row[rule.column] = ConvertField(rule, MatchValue(rule.column, k));
  }
  row[kColCost] = ComputeTransactionCost(row[kColClickPrice], row[kColConversion]);
  return row;
}

KeywordRow RelatedWordRow(const ParsedAnswer& answer, int k, Text numberText) {
  KeywordRow row = answer.ParseRelatedWord(k);
  row[kColNumber] = std::move(numberText);
  row[kColConversion] += '%';
  row[kColCompetition] = ComputeCompetition(row[kColPopularity], row[kColGoodsCount]);
  return row;
}

}  // namespace kwq
