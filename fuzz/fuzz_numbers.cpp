// The number rules on arbitrary texts, and the answer fields' conversions built on them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "query/ResponseParser.h"
#include "text/Numbers.h"

using namespace kwq;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const double number = TextToNumber(input);
  TextToInteger(input);
  const double rounded = RoundNumber(number);
  if (std::isfinite(number) && std::isfinite(rounded) && std::fabs(rounded - number) > 1.0) {
    std::abort();
  }
  // The answer's scaled fields, written by moving the decimal point where that is exact, give
  // the arithmetic's texts.
  if (ConvertField(kFieldRules[kColClickRate - kColKeyword], input) !=
          NumberToText(number * 100) + "%" ||
      ConvertField(kFieldRules[kColConversion - kColKeyword], input) !=
          NumberToText(number * 100) ||
      ConvertField(kFieldRules[kColClickPrice - kColKeyword], input) !=
          NumberToText(static_cast<double>(TextToInteger(input)) * 0.01)) {
    std::abort();
  }
  // The rounded fields, read from the digits where that is exact, give the arithmetic's texts.
  const Text wholeNumber = std::isfinite(rounded) && std::fabs(rounded) < 9.2e18
                               ? IntegerToText(static_cast<std::int64_t>(rounded))
                               : NumberToText(rounded);
  if (ConvertField(kFieldRules[kColPopularity - kColKeyword], input) != NumberToText(rounded) ||
      ConvertField(kFieldRules[kColGoodsCount - kColKeyword], input) != wholeNumber) {
    std::abort();
  }
  // A plain decimal ("-"? digits and at most one point) reads as the C library reads it, bit for
  // bit: up to 15 digits take a quicker path than longer ones.
  const std::string_view digits = input.starts_with('-') ? input.substr(1) : input;
  if (digits.size() <= 20 && std::count(digits.begin(), digits.end(), '.') <= 1 &&
      std::any_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      std::all_of(digits.begin(), digits.end(),
                  [](char c) { return c == '.' || (c >= '0' && c <= '9'); })) {
    const double expected = std::strtod(std::string(input).c_str(), nullptr);
    if (std::memcmp(&expected, &number, sizeof number) != 0) std::abort();
  }
  const Text written = NumberToText(number);
  // It is the C library's "%.13g" (which writes "-0", "-nan" where it writes "0", "nan").
  if (std::isfinite(number) && number != 0) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "%.13g", number);
    if (written != expected) std::abort();
  }
  // What NumberToText writes reads back as the same number to 13 digits.
  if (std::isfinite(number) && number != 0) {
    const double back = TextToNumber(written);
    if (std::fabs(back - number) > std::fabs(number) * 1e-12) std::abort();
  }
  return 0;
}
