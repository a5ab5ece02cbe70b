#include "query/ResponseParser.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// ConvertField written to `text` (room for kMaxNumberChars + 1 bytes); the text of a kText
// field stays where it is.
std::string_view ConvertFieldInto(const FieldRule& rule, std::string_view value, char* text) {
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

// The quick path of RelatedWordCells: each numeric field's text read once into an exact
// decimal, its cell written from that, and the number the cell's text says kept for the two
// metrics, so that no text is read twice. Anything it does not take goes the general way.

// The number a field text starts with when it has the form "-"? digits ("." digits)? with at
// most 19 digits, which fit one whole number, and ends there or goes on with an ASCII
// character that cannot belong to a number (as the "}" after a record's last field): the
// number TextToNumber and TextToInteger read from the text is then that of the decimal.
struct PlainDecimal {
  std::uint64_t whole = 0;     // the digits before the point as a whole number
  std::uint64_t fraction = 0;  // and those after it
  std::size_t wholeCount = 0;  // leading zeros counted
  std::size_t fractionCount = 0;
  bool negative = false;
};

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The number of decimal digits of `value` (1 for 0): from its bit width, which leaves two
// candidates. An odd number has as many digits as the even one below it.
int DigitCount(std::uint64_t value) {
  value |= 1;
  const int guess = (std::bit_width(value) * 1233) >> 12;  // 1233 / 4096 ~ log10(2)
  return guess + (value >= kPowersOfTen[guess] ? 1 : 0);
}

// The eight digits of `value` < 10^8, zeros in front, as the bytes of a little-endian word
// (the first digit in the lowest byte): halves, quarters and digits split off in all lanes at
// once, in registers, so that no branch or store depends on how long the number is.
std::uint64_t EightDigitChars(std::uint32_t value) {
  // Lanes of 32 bits hold 4 digits; x * 10486 >> 20 is x / 100 for x < 10^4.
  const std::uint64_t fours = value / 10'000 | std::uint64_t{value % 10'000} << 32;
  const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007F;
  // Lanes of 16 bits hold 2 digits; x * 103 >> 10 is x / 10 for x < 100.
  const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
  const std::uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000F;
  const std::uint64_t ones = tens | (twos - tens * 10) << 8;
  return ones | 0x3030303030303030;
}

// The word's bytes from its lowest, to out[0, 8).
void StoreWord(std::uint64_t word, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, sizeof word);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(word >> (8 * i));
  }
}

// The last `count` (1 to 16) digits of `value` < 10^count, zeros in front where it has fewer,
// to `out` with room for 16 bytes: the zeros in front of eight shifted out.
void WriteDigits(std::uint64_t value, int count, char* out) {
  constexpr std::uint64_t kEight = 100'000'000;
  if (count <= 8) {
    StoreWord(EightDigitChars(static_cast<std::uint32_t>(value)) >> (8 * (8 - count)), out);
  } else {
    const auto high = static_cast<std::uint32_t>(value / kEight);
    StoreWord(EightDigitChars(high) >> (8 * (16 - count)), out);
    StoreWord(EightDigitChars(static_cast<std::uint32_t>(value % kEight)), out + count - 8);
  }
}

// WriteIntegerText, inline for the cells' numbers, to `out` with room for 32 bytes: it may
// write past the text's end.
std::size_t WriteInteger(std::int64_t value, char* out) {
  const bool negative = value < 0;
  *out = '-';
  // The magnitude in unsigned arithmetic, where the smallest int64 has one too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const int count = DigitCount(magnitude);
  if (count > 16) return WriteIntegerText(value, out);
  WriteDigits(magnitude, count, out + (negative ? 1 : 0));
  return static_cast<std::size_t>(count) + (negative ? 1 : 0);
}

bool ReadPlainDecimal(std::string_view text, PlainDecimal& out) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  out.negative = at != end && *at == '-';
  if (out.negative) ++at;
  // Both wrap past 19 digits, which are refused below.
  const auto readDigits = [&](std::uint64_t& digits) {
    const char* const begin = at;
    digits = 0;
    while (at != end && isDigit(*at))
      digits = digits * 10 + static_cast<std::uint64_t>(*at++ - '0');
    return static_cast<std::size_t>(at - begin);
  };
  out.wholeCount = readDigits(out.whole);
  out.fraction = 0;
  out.fractionCount = 0;
  if (at != end && *at == '.') {
    ++at;
    out.fractionCount = readDigits(out.fraction);
    if (out.fractionCount == 0) return false;
  }
  const bool numberEnds = at == end || (static_cast<unsigned char>(*at) < 0x80 && *at != '.' &&
                                        *at != '-' && *at != '+' && *at != 'e' && *at != 'E');
  return numberEnds && out.wholeCount > 0 && out.wholeCount + out.fractionCount <= 19;
}

// WriteRoundedPlain of the decimal, within the same bounds (else 0); `number` gets the
// whole number written.
std::size_t WriteRoundedDecimal(const PlainDecimal& decimal, char* out, double& number) {
  if (decimal.wholeCount > 9 || decimal.fractionCount > 6) return 0;
  // Up by one when the first fraction digit is 5 or more.
  const bool up = decimal.fraction * 2 >= kPowersOfTen[decimal.fractionCount];
  const auto magnitude = static_cast<std::int64_t>(decimal.whole + (up ? 1 : 0));
  const std::int64_t rounded = decimal.negative ? -magnitude : magnitude;  // no "-0"
  number = static_cast<double>(rounded);
  return WriteInteger(rounded, out);
}

// WritePointShifted of the decimal (-1)^negative * digits / 10^scale, within the same bounds
// (else 0), to `out` with room for 32 bytes. `number` gets the value of the text written, as
// TextToNumber reads it: the text has at most 13 significant digits and |scale| <= 16 here, so
// digits / 10^scale is a quotient of two exact doubles, which rounds correctly like the
// reading of the text does.
std::size_t WriteShiftedDecimal(bool negative, std::uint64_t digits, int scale, char* out,
                                double& number) {
  static constexpr std::array<double, 17> kExactPowersOfTen = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
  if (digits == 0) {  // also "-0"
    out[0] = '0';
    number = 0;
    return 1;
  }
  for (; digits % 10 == 0; digits /= 10) --scale;
  const int count = DigitCount(digits);
  const int pointAt = count - scale;  // digits before the point
  // At most 13 significant digits, 10^-4 <= |value| < 10^13.
  if (count > 13 || pointAt < -3 || pointAt > 13) return 0;
  number = scale <= 0 ? static_cast<double>(digits * kPowersOfTen[-scale])
                      : static_cast<double>(digits) / kExactPowersOfTen[scale];
  if (negative) number = -number;

  char* at = out;
  if (negative) *at++ = '-';
  if (scale <= 0) {  // a whole number, below 10^13
    return WriteInteger(static_cast<std::int64_t>(digits * kPowersOfTen[-scale]), at) +
           (negative ? 1 : 0);
  }
  // The digits with as many zeros in front as make one digit before the point.
  const int wholeCount = std::max(pointAt, 1);
  const int length = wholeCount + scale;
  if (length <= 8) {
    // In one word: stored whole, the point over the byte after the whole part, and the
    // fraction stored after the point.
    const std::uint64_t word =
        EightDigitChars(static_cast<std::uint32_t>(digits)) >> (8 * (8 - length));
    StoreWord(word, at);
    at[wholeCount] = '.';
    StoreWord(word >> (8 * wholeCount), at + wholeCount + 1);
    return static_cast<std::size_t>(at + length + 1 - out);
  }
  // Else whole part and fraction apart (scale <= 16): sign, 12 digits, point and 16 bytes.
  at += WriteInteger(static_cast<std::int64_t>(digits / kPowersOfTen[scale]), at);
  *at++ = '.';
  WriteDigits(digits % kPowersOfTen[scale], scale, at);
  at += scale;
  return static_cast<std::size_t>(at - out);
}

// ConvertFieldInto of a numeric field through the decimal, with the number the text says;
// 0 when the quick path does not take the text. For a text that goes on after its number,
// ConvertFieldInto computes with the number read, which gives the text that the plain
// decimal's quick forms in WriteRoundedPlain and WritePointShifted give (as their comments
// argue): the same text as here. `out` has room for 32 bytes.
std::size_t WriteNumberCell(FieldConversion conversion, std::string_view value, char* out,
                            double& number) {
  PlainDecimal decimal;
  if (!ReadPlainDecimal(value, decimal)) return 0;
  const int fractionCount = static_cast<int>(decimal.fractionCount);
  const std::uint64_t digits = decimal.whole * kPowersOfTen[fractionCount] + decimal.fraction;
  std::size_t size = 0;
  switch (conversion) {
    case FieldConversion::kRounded:
    case FieldConversion::kWholeNumber:
      return WriteRoundedDecimal(decimal, out, number);
    case FieldConversion::kPercent:
      size = WriteShiftedDecimal(decimal.negative, digits, fractionCount - 2, out, number);
      if (size != 0) out[size++] = '%';
      return size;
    case FieldConversion::kPercentValue:
      return WriteShiftedDecimal(decimal.negative, digits, fractionCount - 2, out, number);
    case FieldConversion::kHundredths:
      return WriteShiftedDecimal(decimal.negative, decimal.whole, 2, out, number);
    case FieldConversion::kText:
      break;
  }
  return 0;
}

double Competition(double popularity, double goodsCount) {
  return RoundNumber(popularity / goodsCount * 1000);
}

double TransactionCost(double clickPrice, double conversionPercent) {
  return RoundNumber(clickPrice * 100 / conversionPercent);
}

// WriteNumberText of a rounded metric, whose usual whole number is written straight away.
std::size_t WriteMetricText(double rounded, char* out) {
  if (std::fabs(rounded) < 1e13) return WriteInteger(static_cast<std::int64_t>(rounded), out);
  return WriteNumberText(rounded, out);  // also not-a-number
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
  return Text(ConvertFieldInto(rule, value, chars.data()));
}

Text ExtractMatchValue(RegexObject& regex, const FieldRule& rule, std::string_view responseText,
                       int k) {
  regex.SearchText(rule.pattern, responseText);
  return StripMatch(rule, regex.MatchText(k));
}

Text ComputeCompetition(std::string_view popularity, std::string_view goodsCount) {
  return NumberToText(Competition(TextToNumber(popularity), TextToNumber(goodsCount)));
}

Text ComputeTransactionCost(std::string_view clickPrice, std::string_view conversionPercent) {
  return NumberToText(TransactionCost(TextToNumber(clickPrice), TextToNumber(conversionPercent)));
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
  // Columns 2 to 10 are written back to back here, each with room for a number and a "%".
  std::array<char, (kColumnCount - kColPopularity) * (kMaxNumberChars + 1)> numbers;
  std::array<std::uint32_t, kColumnCount> ends;
  const std::string_view keyword = answer.MatchValue(kColKeyword, k);
  ends[kColNumber] = static_cast<std::uint32_t>(numberText.size());
  ends[kColKeyword] = ends[kColNumber] + static_cast<std::uint32_t>(keyword.size());

  // Left unset: the loop below sets every column it reads.
  std::array<double, kColumnCount> read;  // the cell's number, where `readColumns` has its bit
  unsigned readColumns = 0;
  char* at = numbers.data();
  const auto cellText = [&](int column) {
    const std::size_t begin = ends[column - 1] - ends[kColKeyword];
    return std::string_view(numbers.data() + begin, ends[column] - ends[column - 1]);
  };
  const auto put = [&](int column, std::size_t size) {
    at += size;
    ends[column] = ends[column - 1] + static_cast<std::uint32_t>(size);
  };
  for (int column = kColPopularity; column <= kColConversion; ++column) {
    const FieldRule& rule = kFieldRules[column - kColKeyword];
    const std::string_view value = answer.MatchValue(column, k);
    std::size_t size = WriteNumberCell(rule.conversion, value, at, read[column]);
    if (size != 0) {
      readColumns |= 1U << column;
    } else {
      size = ConvertFieldInto(rule, value, at).size();
    }
    put(column, size);
  }
  const auto numberOf = [&](int column) {
    return (readColumns >> column & 1U) != 0 ? read[column] : TextToNumber(cellText(column));
  };
  const double cost = TransactionCost(numberOf(kColClickPrice), numberOf(kColConversion));
  *at++ = '%';  // after the conversion rate, whose number is read above
  ++ends[kColConversion];
  put(kColCompetition,
      WriteMetricText(Competition(numberOf(kColPopularity), numberOf(kColGoodsCount)), at));
  put(kColCost, WriteMetricText(cost, at));
  return PackedCells(ends, {numberText, keyword, std::string_view(numbers.data(), at)});
}

}  // namespace kwq
