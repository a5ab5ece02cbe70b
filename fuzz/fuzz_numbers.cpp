// The number rules on arbitrary texts, and the answer fields' conversions built on them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
  if (ConvertField(FieldRuleFor(kColClickRate), input) != NumberToText(number * 100) + "%" ||
      ConvertField(FieldRuleFor(kColConversion), input) != NumberToText(number * 100) ||
      ConvertField(FieldRuleFor(kColClickPrice), input) !=
          NumberToText(static_cast<double>(TextToInteger(input)) * 0.01)) {
    std::abort();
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
