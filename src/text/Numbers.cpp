#include "text/Numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "text/Digits.h"

namespace kwq {
namespace {

// The ASCII character a text holds at `pos`, with GBK full-width forms (bytes A3 A1..A3 FE,
// and A1 A1 for the space) read as their ASCII counterparts; `length` gets the bytes taken.
// A3 A4 is the full-width yen sign, which has no ASCII counterpart.
char AsciiAt(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  length = 1;
  if (byte < 0x80) return static_cast<char>(byte);
  if (pos + 1 < text.size()) {
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    length = 2;
    if (byte == 0xA3 && trail >= 0xA1 && trail <= 0xFE && trail != 0xA4) {
      return static_cast<char>(trail - 0x80);
    }
    if (byte == 0xA1 && trail == 0xA1) return ' ';
    if (byte < 0x81 || byte > 0xFE) length = 1;
  }
  return '\0';
}

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text's characters as ASCII after the leading white space, as far as they can belong
// to a number.
std::string NumberPrefix(std::string_view text) {
  std::string ascii;
  std::size_t pos = 0;
  std::size_t length = 0;
  while (pos < text.size() && IsWhiteSpace(AsciiAt(text, pos, length))) pos += length;
  for (; pos < text.size(); pos += length) {
    const char c = AsciiAt(text, pos, length);
    if (!IsDigit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') break;
    ascii.push_back(c);
  }
  return ascii;
}

bool IsNumberChar(char c) {
  return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// NumberPrefix without a copy when the text starts with its number in plain ASCII (no white
// space before it, no full-width form in or right after it); `storage` holds it otherwise.
std::string_view NumberPrefixView(std::string_view text, std::string& storage) {
  std::size_t end = 0;
  while (end < text.size() && IsNumberChar(text[end])) ++end;
  const auto byteAt = [&](std::size_t pos) { return static_cast<unsigned char>(text[pos]); };
  const bool endsPlain = end == text.size() || byteAt(end) < 0x80;
  const bool startsPlain = end > 0 || text.empty() || (byteAt(0) < 0x80 && !IsWhiteSpace(text[0]));
  if (endsPlain && startsPlain) return text.substr(0, end);
  storage = NumberPrefix(text);
  return storage;
}

// The significant digits of a number written in fixed notation.
std::size_t SignificantDigits(const char* begin, const char* end) {
  std::size_t digits = 0;
  for (const char* c = begin; c != end; ++c) {
    if (IsDigit(*c) && (digits > 0 || *c != '0')) ++digits;
  }
  return digits;
}

// A number text that a double cannot hold: infinity when it is too large, 0 when too small,
// decided by its decimal exponent.
double OutOfRangeValue(std::string_view number) {
  const std::size_t exponentAt = number.find_first_of("eE");
  long long exponent = 0;
  if (exponentAt != std::string_view::npos) {
    std::string_view digits = number.substr(exponentAt + 1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    // Clamped so that adding the mantissa's digit count cannot overflow: a double's decimal
    // range lies far inside the bound, so the clamp changes no result.
    constexpr long long kExponentBound = 1'000'000'000;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec ==
            std::errc::result_out_of_range ||
        exponent > kExponentBound) {
      exponent = kExponentBound;
    }
    if (negative) exponent = -exponent;
  }
  const std::string_view mantissa = number.substr(0, exponentAt);
  const std::size_t firstDigit = mantissa.find_first_of("123456789");
  if (firstDigit == std::string_view::npos) return 0;
  const auto point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
  const auto first = static_cast<long long>(firstDigit);
  const long long decimalExponent = (first < point ? point - first - 1 : point - first) + exponent;
  return decimalExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The value of a plain decimal (digits with at most one point, no sign, no exponent) of at
// most 15 digits, or nothing. Its digits as a whole number and the power of ten are both exact
// doubles, and a division rounds correctly: the same value from_chars reads, far quicker.
std::optional<double> PlainDecimalValue(std::string_view number) {
  static constexpr std::array<double, 16> kPowersOfTen = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t digits = 0;
  std::size_t digitCount = 0;
  std::size_t point = number.size();
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if (IsDigit(c)) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++digitCount;
    } else if (c == '.' && point == number.size()) {
      point = i;
    } else {
      return std::nullopt;
    }
  }
  if (digitCount == 0 || digitCount > 15) return std::nullopt;
  const std::size_t fractionDigits = point == number.size() ? 0 : number.size() - point - 1;
  return static_cast<double>(digits) / kPowersOfTen[fractionDigits];
}

}  // namespace

double TextToNumber(std::string_view text) {
  std::string storage;
  std::string_view rest = NumberPrefixView(text, storage);
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty() || (!IsDigit(rest[0]) && rest[0] != '.')) return 0;
  if (const std::optional<double> plain = PlainDecimalValue(rest)) {
    return negative ? -*plain : *plain;
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  if (error == std::errc::invalid_argument) return 0;
  if (error == std::errc::result_out_of_range) value = OutOfRangeValue({rest.data(), end});
  return negative ? -value : value;
}

std::int64_t TextToInteger(std::string_view text) {
  std::string storage;
  const std::string_view ascii = NumberPrefixView(text, storage);
  std::size_t pos = 0;
  bool negative = false;
  if (pos < ascii.size() && (ascii[pos] == '+' || ascii[pos] == '-')) {
    negative = ascii[pos] == '-';
    ++pos;
  }
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;  // gathered as a negative number so that kMin fits
  for (; pos < ascii.size() && IsDigit(ascii[pos]); ++pos) {
    const int digit = ascii[pos] - '0';
    if (value < (kMin + digit) / 10) return negative ? kMin : kMax;
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? kMax : -value;
}

double RoundNumber(double value) {
  if (value == 0 || !std::isfinite(value)) return value;
  const double magnitude = std::fabs(value) + 1e-12;
  double whole = std::floor(magnitude);
  whole += magnitude - whole >= 0.5 ? 1 : 0;  // without a branch: the halves come at random
  if (whole == 0) return 0;                   // no "-0" for small negative values
  return std::copysign(whole, value);
}

Text NumberToText(double value) {
  char buffer[kMaxNumberChars];
  return Text(buffer, WriteNumberText(value, buffer));
}

Text IntegerToText(std::int64_t value) {
  char buffer[kMaxNumberChars];
  return Text(buffer, WriteIntegerText(value, buffer));
}

std::size_t WriteNumberText(double value, char* out) {
  const auto put = [out](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return text.size();
  };
  if (std::isnan(value)) return put("nan");
  if (std::isinf(value)) return put(value > 0 ? "inf" : "-inf");
  if (value == 0) return put("0");  // also for -0
  // "%.13g" without printf: to_chars ignores the C locale, which a GUI may have changed.
  // Two quicker forms give the same text. Below 10^13 a whole number is its digits. A value
  // whose shortest exact form has at most 13 significant digits, 10^-4 <= |value| < 10^13,
  // is that form in fixed notation: rounding to 13 digits lands on it, as the rounding error is
  // far below half a 13th digit.
  const double magnitude = std::fabs(value);
  if (magnitude < 1e13) {
    if (value == std::trunc(value)) return WriteIntegerText(static_cast<std::int64_t>(value), out);
    if (magnitude >= 1e-4) {
      const auto fixed = std::to_chars(out, out + kMaxNumberChars, value, std::chars_format::fixed);
      if (fixed.ec == std::errc() && SignificantDigits(out, fixed.ptr) <= 13) {
        return static_cast<std::size_t>(fixed.ptr - out);
      }
    }
  }
  const auto result =
      std::to_chars(out, out + kMaxNumberChars, value, std::chars_format::general, 13);
  return static_cast<std::size_t>(result.ptr - out);
}

std::size_t WriteIntegerText(std::int64_t value, char* out) {
  static_assert(kMaxNumberChars >= 32);
  return digits::WriteInteger(value, out);
}

Text FullWidthToAscii(std::string_view text) {
  Text ascii;
  ascii.reserve(text.size());
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += length) {
    const char c = AsciiAt(text, pos, length);
    if (c != '\0') {
      ascii.push_back(c);
    } else {
      ascii.append(text.substr(pos, length));
    }
  }
  return ascii;
}

}  // namespace kwq
