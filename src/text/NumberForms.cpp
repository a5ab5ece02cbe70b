#include "text/NumberForms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "text/Digits.h"

namespace kwq {
namespace {

using digits::DigitCount;
using digits::EightDigitChars;
using digits::kPowersOfTen;
using digits::StoreWord;
using digits::WriteDigits;
using digits::WriteInteger;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// The whole number's text, or the real one's text when it has no integer form.
std::size_t WriteWholeNumberText(double value, char* out) {
  constexpr double kLimit = 9.2e18;  // inside the int64 range
  if (std::isfinite(value) && std::fabs(value) < kLimit) {
    return WriteIntegerText(static_cast<std::int64_t>(value), out);
  }
  return WriteNumberText(value, out);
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
  if (whole.empty() || whole.size() > 20 || !AllDigits(whole)) return 0;
  if (point < value.size() && (fraction.empty() || !AllDigits(fraction))) return 0;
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
    if (!IsDigit(c)) return 0;
    whole = whole * 10 + (c - '0');
  }
  if (!AllDigits(fraction)) return 0;
  if (!fraction.empty() && fraction[0] >= '5') ++whole;
  return WriteIntegerText(negative ? -whole : whole, out);  // "-0" is written "0"
}

// The number a value starts with when WritePlainNumberForm takes it.
struct PlainDecimal {
  std::uint64_t whole = 0;     // the digits before the point as a whole number
  std::uint64_t fraction = 0;  // and those after it
  std::size_t wholeCount = 0;  // leading zeros counted
  std::size_t fractionCount = 0;
  bool negative = false;
};

bool ReadPlainDecimal(std::string_view text, PlainDecimal& out) {
  const char* at = text.data();
  const char* const end = at + text.size();
  out.negative = at != end && *at == '-';
  if (out.negative) ++at;
  // Both wrap past 19 digits, which are refused below.
  const auto readDigits = [&](std::uint64_t& digits) {
    const char* const begin = at;
    digits = 0;
    while (at != end && IsDigit(*at))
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

}  // namespace

std::size_t WriteNumberForm(NumberForm form, std::string_view value, char* out) {
  std::size_t size = 0;
  switch (form) {
    case NumberForm::kRounded:
      size = WriteRoundedPlain(value, out);
      if (size == 0) size = WriteNumberText(RoundNumber(TextToNumber(value)), out);
      break;
    case NumberForm::kPercent:
      size = WritePointShifted(value, 2, false, out);
      if (size == 0) size = WriteNumberText(TextToNumber(value) * 100, out);
      out[size++] = '%';
      break;
    case NumberForm::kWholeNumber:
      size = WriteRoundedPlain(value, out);
      if (size == 0) size = WriteWholeNumberText(RoundNumber(TextToNumber(value)), out);
      break;
    case NumberForm::kHundredths:
      size = WritePointShifted(value, -2, true, out);
      if (size == 0) size = WriteNumberText(static_cast<double>(TextToInteger(value)) * 0.01, out);
      break;
    case NumberForm::kPercentValue:
      size = WritePointShifted(value, 2, false, out);
      if (size == 0) size = WriteNumberText(TextToNumber(value) * 100, out);
      break;
  }
  return size;
}

Text NumberFormText(NumberForm form, std::string_view value) {
  std::array<char, kMaxFormChars> chars;
  return Text(chars.data(), WriteNumberForm(form, value, chars.data()));
}

// For a value that goes on after its number, WriteNumberForm computes with the number read,
// which gives the text that the plain decimal's quick forms in WriteRoundedPlain and
// WritePointShifted give (as their comments argue): the same text as here.
std::size_t WritePlainNumberForm(NumberForm form, std::string_view value, char* out,
                                 double& number) {
  PlainDecimal decimal;
  if (!ReadPlainDecimal(value, decimal)) return 0;
  const int fractionCount = static_cast<int>(decimal.fractionCount);
  const std::uint64_t digits = decimal.whole * kPowersOfTen[fractionCount] + decimal.fraction;
  std::size_t size = 0;
  switch (form) {
    case NumberForm::kRounded:
    case NumberForm::kWholeNumber:
      return WriteRoundedDecimal(decimal, out, number);
    case NumberForm::kPercent:
      size = WriteShiftedDecimal(decimal.negative, digits, fractionCount - 2, out, number);
      if (size != 0) out[size++] = '%';
      return size;
    case NumberForm::kPercentValue:
      return WriteShiftedDecimal(decimal.negative, digits, fractionCount - 2, out, number);
    case NumberForm::kHundredths:
      return WriteShiftedDecimal(decimal.negative, decimal.whole, 2, out, number);
  }
  return 0;
}

std::size_t WriteRoundedText(double rounded, char* out) {
  if (std::fabs(rounded) < 1e13) return WriteInteger(static_cast<std::int64_t>(rounded), out);
  return WriteNumberText(rounded, out);  // also not-a-number
}

bool PrintsAsItself(std::string_view text, std::size_t wholeDigits) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || !AllDigits(whole) || !AllDigits(fraction)) return false;
  if (whole.size() > 1 && whole[0] == '0') return false;
  if (point == std::string_view::npos) {
    return whole.size() <= std::min<std::size_t>(wholeDigits, 15) && !(negative && whole == "0");
  }
  if (fraction.empty() || fraction.back() == '0') return false;
  if (whole != "0") return whole.size() + fraction.size() <= 13;
  const std::size_t zeros = fraction.find_first_not_of('0');
  return zeros <= 3 && fraction.size() - zeros <= 13;
}

}  // namespace kwq
