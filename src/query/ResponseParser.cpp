#include "query/ResponseParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "query/FieldScanner.h"
#include "text/Codepage.h"
#include "text/Numbers.h"
#include "text/TextFinder.h"

namespace kwq {
namespace {

// Room for a cell text made from numbers: a number text and a "%" after it.
using CellChars = std::array<char, kMaxNumberChars + 1>;

// The whole number's text, or the real one's text when it has no integer form.
std::size_t WriteWholeNumberText(double value, char* out) {
  constexpr double kLimit = 9.2e18;  // inside the int64 range
  if (std::isfinite(value) && std::fabs(value) < kLimit) {
    return WriteIntegerText(static_cast<std::int64_t>(value), out);
  }
  return WriteNumberText(value, out);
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
// by moving its decimal point; only the whole part counts when `wholePartOnly`. Written to
// `out` (at most 20 bytes); returns its length, or 0 when the value is not that plain, or when
// the result has more than 13 significant digits or lies outside 10^-4 <= |x| < 10^13: inside,
// the double arithmetic's error (two roundings) is far below half a 13th digit, so
// NumberToText of the computed value gives the same text.
std::size_t WritePointShifted(std::string_view value, int shift, bool wholePartOnly, char* out) {
  const bool negative = !value.empty() && value[0] == '-';
  if (negative) value.remove_prefix(1);
  const std::size_t point = std::min(value.find('.'), value.size());
  const std::string_view whole = value.substr(0, point);
  std::string_view fraction = point < value.size() ? value.substr(point + 1) : std::string_view();
  const auto allDigits = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 20 || !allDigits(whole)) return 0;
  if (point < value.size() && (fraction.empty() || !allDigits(fraction))) return 0;
  if (wholePartOnly) fraction = {};

  // The digits of both parts read as one run, its zeros at either end left out.
  const std::size_t count = whole.size() + fraction.size();
  const auto digitAt = [&](std::size_t i) {
    return i < whole.size() ? whole[i] : fraction[i - whole.size()];
  };
  std::size_t first = 0;
  while (first < count && digitAt(first) == '0') ++first;
  if (first == count) {  // also "-0"
    out[0] = '0';
    return 1;
  }
  std::size_t last = count;
  while (digitAt(last - 1) == '0') --last;
  const auto significant = static_cast<long>(last - first);
  const long pointAt = static_cast<long>(whole.size()) + shift - static_cast<long>(first);
  const long exponent = pointAt - 1;  // pointAt: digits before the point
  if (significant > 13 || exponent < -4 || exponent > 12) return 0;

  char* at = out;
  const auto putDigits = [&](long from, long to) {
    for (long i = from; i < to; ++i) *at++ = digitAt(first + static_cast<std::size_t>(i));
  };
  const auto putZeros = [&](long n) { at = std::fill_n(at, n, '0'); };
  if (negative) *at++ = '-';
  if (pointAt <= 0) {
    *at++ = '0';
    *at++ = '.';
    putZeros(-pointAt);
    putDigits(0, significant);
  } else if (pointAt >= significant) {
    putDigits(0, significant);
    putZeros(pointAt - significant);
  } else {
    putDigits(0, pointAt);
    *at++ = '.';
    putDigits(pointAt, significant);
  }
  return static_cast<std::size_t>(at - out);
}

// RoundNumber(TextToNumber(value)) as an integer text, read straight from the digits of a plain
// decimal ("-"? digits ("." digits)?, nothing else) with at most 9 digits before the point and
// 6 after it; returns its length, or 0 for any other text. Inside those bounds the double and
// the 1e-12 nudge stay within 2e-7 of the decimal, while a fraction that is not exactly one half
// lies at least 1e-6 from it: rounding half away from zero on the digits gives the same whole
// number.
std::size_t WriteRoundedPlain(std::string_view value, char* out) {
  const bool negative = !value.empty() && value[0] == '-';
  if (negative) value.remove_prefix(1);
  const std::size_t point = std::min(value.find('.'), value.size());
  const std::string_view fraction =
      point < value.size() ? value.substr(point + 1) : std::string_view();
  if (point == 0 || point > 9 || fraction.size() > 6) return 0;
  if (point < value.size() && fraction.empty()) return 0;
  std::int64_t whole = 0;
  for (const char c : value.substr(0, point)) {
    if (c < '0' || c > '9') return 0;
    whole = whole * 10 + (c - '0');
  }
  if (!std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  if (!fraction.empty() && fraction[0] >= '5') ++whole;
  return WriteIntegerText(negative ? -whole : whole, out);  // "-0" is written "0"
}

// ConvertField written to `out`; the text of a kText field stays where it is.
std::string_view ConvertFieldInto(const FieldRule& rule, std::string_view value, CellChars& out) {
  char* text = out.data();
  std::size_t size = 0;
  switch (rule.conversion) {
    case FieldConversion::kText:
      return value;
    case FieldConversion::kRounded:
      size = WriteRoundedPlain(value, text);
      if (size == 0) size = WriteNumberText(RoundNumber(TextToNumber(value)), text);
      break;
    case FieldConversion::kPercent:
      size = WritePointShifted(value, 2, false, text);
      if (size == 0) size = WriteNumberText(TextToNumber(value) * 100, text);
      text[size++] = '%';
      break;
    case FieldConversion::kWholeNumber:
      size = WriteRoundedPlain(value, text);
      if (size == 0) size = WriteWholeNumberText(RoundNumber(TextToNumber(value)), text);
      break;
    case FieldConversion::kHundredths:
      size = WritePointShifted(value, -2, true, text);
      if (size == 0) size = WriteNumberText(static_cast<double>(TextToInteger(value)) * 0.01, text);
      break;
    case FieldConversion::kPercentValue:
      size = WritePointShifted(value, 2, false, text);
      if (size == 0) size = WriteNumberText(TextToNumber(value) * 100, text);
      break;
  }
  return {text, size};
}

std::string_view WriteCompetition(std::string_view popularity, std::string_view goodsCount,
                                  CellChars& out) {
  const double competition = TextToNumber(popularity) / TextToNumber(goodsCount) * 1000;
  return {out.data(), WriteNumberText(RoundNumber(competition), out.data())};
}

std::string_view WriteTransactionCost(std::string_view clickPrice,
                                      std::string_view conversionPercent, CellChars& out) {
  const double cost = TextToNumber(clickPrice) * 100 / TextToNumber(conversionPercent);
  return {out.data(), WriteNumberText(RoundNumber(cost), out.data())};
}

}  // namespace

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
  CellChars chars;
  return Text(ConvertFieldInto(rule, value, chars));
}

Text ExtractMatchValue(RegexObject& regex, const FieldRule& rule, std::string_view responseText,
                       int k) {
  regex.SearchText(rule.pattern, responseText);
  return StripMatch(rule, regex.MatchText(k));
}

Text ComputeCompetition(std::string_view popularity, std::string_view goodsCount) {
  CellChars chars;
  return Text(WriteCompetition(popularity, goodsCount, chars));
}

Text ComputeTransactionCost(std::string_view clickPrice, std::string_view conversionPercent) {
  CellChars chars;
  return Text(WriteTransactionCost(clickPrice, conversionPercent, chars));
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
    for (const Text& match : matches) values_.AddOwnText(i, StripMatch(kFieldRules[i], match));
  }
}

ParsedAnswer ParsedAnswer::FromBody(std::string_view utf8Body) {
  return ParsedAnswer(Utf8ToGbk(utf8Body));
}

ParsedAnswer ParsedAnswer::FromBody(std::string_view utf8Body, Regexes& regexes) {
  return ParsedAnswer(Utf8ToGbk(utf8Body), regexes);
}

std::string_view ParsedAnswer::MatchValue(int column, int k) const {
  const int field = column - kColKeyword;
  if (k < 1 || static_cast<std::size_t>(k) > values_.Count(field)) return {};
  return values_.At(responseText_, field, static_cast<std::size_t>(k - 1));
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

PackedCells RelatedWordCells(const ParsedAnswer& answer, int k, std::string_view numberText) {
  std::array<CellChars, kColumnCount> chars;
  std::array<std::string_view, kColumnCount> cells;
  cells[kColNumber] = numberText;
  for (const FieldRule& rule : kFieldRules) {
    cells[rule.column] =
        ConvertFieldInto(rule, answer.MatchValue(rule.column, k), chars[rule.column]);
  }
  cells[kColCost] =
      WriteTransactionCost(cells[kColClickPrice], cells[kColConversion], chars[kColCost]);
  chars[kColConversion][cells[kColConversion].size()] = '%';  // the text lies in its chars
  cells[kColConversion] = {chars[kColConversion].data(), cells[kColConversion].size() + 1};
  cells[kColCompetition] =
      WriteCompetition(cells[kColPopularity], cells[kColGoodsCount], chars[kColCompetition]);
  return PackedCells(cells);
}

}  // namespace kwq
