#include "text/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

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

}  // namespace

double TextToNumber(std::string_view text) {
  const std::string ascii = NumberPrefix(text);
  std::string_view rest = ascii;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty() || (!IsDigit(rest[0]) && rest[0] != '.')) return 0;
  double value = 0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  if (error == std::errc::invalid_argument) return 0;
  if (error == std::errc::result_out_of_range) value = OutOfRangeValue({rest.data(), end});
  return negative ? -value : value;
}

std::int64_t TextToInteger(std::string_view text) {
  const std::string ascii = NumberPrefix(text);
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
  if (magnitude - whole >= 0.5) whole += 1;
  if (whole == 0) return 0;  // no "-0" for small negative values
  return std::copysign(whole, value);
}

Text NumberToText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0) return "0";  // also for -0
  // "%.13g" without printf: to_chars ignores the C locale, which a GUI may have changed.
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  return Text(buffer, result.ptr);
}

Text IntegerToText(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Text(buffer, result.ptr);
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
