/*
 * Checks reading numbers from GBK text and writing them back. Small tables fix the edge cases:
 * full-width forms, stray characters, saturation, infinities and signed zero. Long sweeps then
 * compare TextToNumber with strtod and NumberToText with snprintf, so that agreement does not rest
 * on a few chosen values. The random generators have fixed seeds, so a failing input comes back on
 * the next run.
 */
#include "text/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kwq {
namespace {

struct NumberCase {
  Text text;
  double expected;
};

// The cases have no name, so the text itself identifies them; PrintToString escapes GBK bytes that
// cannot be printed.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

class TextToNumberTest : public testing::TestWithParam<NumberCase> {};

// EXPECT_DOUBLE_EQ accepts a difference of up to 4 units in the last place. Exact rounding is
// checked by PlainDecimalsEqualTheCLibrary.
TEST_P(TextToNumberTest, ReadsTheLeadingNumber) {
  EXPECT_DOUBLE_EQ(TextToNumber(GetParam().text), GetParam().expected) << GetParam().text;
}

// Reading stops at the first byte that cannot continue the number, and no number at all gives 0.
// In "1e" the exponent has no digits, so the value is 1; in "+-1" the second sign ends the reading
// before any digit, so it is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToNumberTest,
    testing::Values(NumberCase{"3.25%", 3.25}, NumberCase{Gbk("＋１２．５"), 12.5},
                    NumberCase{Gbk("－３"), -3}, NumberCase{"  \t-7.5e2x", -750},
                    NumberCase{Gbk("　4"), 4}, NumberCase{"1e", 1}, NumberCase{"2E-2", 0.02},
                    NumberCase{".5", 0.5}, NumberCase{"-.5", -0.5}, NumberCase{"5.", 5},
                    NumberCase{"abc", 0}, NumberCase{"", 0}, NumberCase{".", 0},
                    NumberCase{"+-1", 0}, NumberCase{"null,", 0}, NumberCase{"0.0215,", 0.0215},
                    NumberCase{"12345.6,\"shv\"", 12345.6}, NumberCase{"1e-400", 0},
                    NumberCase{"\xA3\xA4"
                               "5",
                               0}));  // full-width yen is no digit

// Exponents at and beyond the integer range: the digits before the point are added to the
// exponent, which must not overflow (a minimum of "0.01e-9223372036854775807" read as +inf
// once and deleted every row).
class HugeExponentTest : public testing::TestWithParam<NumberCase> {};

// EXPECT_EQ treats -0.0 and 0 as equal, so these cases do not fix the sign of an underflowed zero;
// the sign of an infinity does count.
TEST_P(HugeExponentTest, ReadsZeroOrInfinity) {
  EXPECT_EQ(TextToNumber(GetParam().text), GetParam().expected) << GetParam().text;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Cases, HugeExponentTest,
                         testing::Values(NumberCase{"0.01e-9223372036854775807", 0},
                                         NumberCase{"-0.01e-9223372036854775807", 0},
                                         NumberCase{"0.01e-9223372036854775808", 0},
                                         NumberCase{"1e-99999999999999999999", 0},
                                         NumberCase{"100e9223372036854775807", kInf},
                                         NumberCase{"-100e9223372036854775807", -kInf},
                                         NumberCase{"0.01e9223372036854775807", kInf},
                                         NumberCase{"1e99999999999999999999", kInf},
                                         NumberCase{"1e+9223372036854775807", kInf}));

// Plain decimals of up to 15 digits are read by a quicker path than longer ones: both must
// give the correctly rounded value the C library reads.
TEST(TextToNumber, PlainDecimalsEqualTheCLibrary) {
  // 9007199254740993 is 2^53 + 1, which no double holds: it lies halfway between two neighbours
  // and rounds to the even one, 9007199254740992.
  std::vector<std::string> texts = {"0.1",
                                    "0.3",
                                    "9007199254740993",
                                    "999999999999999",
                                    "99999999999999.9",
                                    "0.000000000000001",
                                    "123456789012345.",
                                    "1.7976931348623157",
                                    "4.35",
                                    "-0.0"};
  std::mt19937 random(15);
  for (int i = 0; i < 50000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    // One to 17 digits, so the texts fall on both sides of the 15-digit limit of the quicker path.
    const unsigned count = 1 + random() % 17;
    // A point position of 0 or count writes no point, because the loop skips d == 0 and never
    // reaches count. With count 3 and point 1 the text has the form "4.35".
    const unsigned point = random() % (count + 1);
    for (unsigned d = 0; d < count; ++d) {
      if (d == point && d != 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const double read = TextToNumber(text);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text;  // bit for bit, -0 too
  }
}

TEST(TextToNumber, OverflowGivesInfinity) {
  EXPECT_EQ(TextToNumber("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextToNumber("-1e400"), -std::numeric_limits<double>::infinity());
  // Here the digits alone overflow, with no exponent; the next case underflows in the same way,
  // its one non-zero digit standing at decimal place 401.
  EXPECT_EQ(TextToNumber(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextToNumber("0." + std::string(400, '0') + "1"), 0);
}

TEST(TextToInteger, StopsAtTheFirstNonDigit) {
  // The fraction is cut off, not rounded: 12.9 gives 12 and -12.9 gives -12.
  EXPECT_EQ(TextToInteger("12.9"), 12);
  EXPECT_EQ(TextToInteger("-12.9"), -12);
  EXPECT_EQ(TextToInteger(Gbk("＋１２３")), 123);
  EXPECT_EQ(TextToInteger(" 123,"), 123);
  EXPECT_EQ(TextToInteger("x1"), 0);
  EXPECT_EQ(TextToInteger(""), 0);
  EXPECT_EQ(TextToInteger("99999999999999999999"), std::numeric_limits<std::int64_t>::max());
  // The magnitude of the minimum is one more than the maximum, so it cannot be read as a positive
  // int64 and then negated. Values beyond either end stop at that end.
  EXPECT_EQ(TextToInteger("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(TextToInteger("-99999999999999999999"), std::numeric_limits<std::int64_t>::min());
}

TEST(RoundNumber, RoundsHalfAwayFromZeroWithASmallNudge) {
  struct Case {
    double value;
    double expected;
  };
  // The nudge shows in 1.4999999999995: adding 0.5 leaves it 5e-13 short of 2, yet 2 is expected.
  // 1.49 is too far away and stays 1.
  for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{1.4999999999995, 2}, Case{1.49, 1},
                        Case{0, 0}, Case{0.4, 0}, Case{12345.6, 12346}, Case{2345.4, 2345},
                        Case{125.004, 125}, Case{-0.3, 0}}) {
    EXPECT_EQ(RoundNumber(c.value), c.expected) << c.value;
  }
  // The table cannot see this, since -0.0 == 0 holds: a small negative value must round to a zero
  // without a sign, or it could be shown as "-0".
  EXPECT_FALSE(std::signbit(RoundNumber(-0.3)));
  EXPECT_TRUE(std::isnan(RoundNumber(std::nan(""))));
  EXPECT_EQ(RoundNumber(-std::numeric_limits<double>::infinity()),
            -std::numeric_limits<double>::infinity());
}

TEST(NumberToText, WritesThirteenSignificantDigits) {
  struct Case {
    double value;
    const char* expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Thirteen digits hide the binary noise of products such as 123 * 0.01. Negative zero and a NaN
  // with its sign set are written without the sign, unlike printf.
  for (const Case& c :
       {Case{12346, "12346"}, Case{5.12, "5.12"}, Case{1.0 / 3 * 100, "33.33333333333"},
        Case{0.0512 * 100, "5.12"}, Case{123 * 0.01, "1.23"}, Case{-4, "-4"}, Case{-0.0, "0"},
        Case{1e20, "1e+20"}, Case{1e-7, "1e-07"}, Case{inf, "inf"}, Case{-inf, "-inf"},
        Case{std::nan(""), "nan"}, Case{-std::nan(""), "nan"}}) {
    EXPECT_EQ(NumberToText(c.value), c.expected) << c.value;
  }
}

// The C library's "%.13g" is the reference for every finite non-zero value: whole numbers,
// the products the answer's fields make, edges of the fixed notation, random bit patterns.
TEST(NumberToText, EqualsPrintfThirteenDigits) {
  // These sit where "%.13g" changes form: 1e13 needs 14 digits and becomes "1e+13", 1e13 - 1 still
  // fits as a whole number, and 1e-4 is the smallest power of ten in fixed notation.
  std::vector<double> values = {
      1e13, 1e13 - 1, 9999999999999.5, 1e-4, 1e-4 * (1 - 1e-16), 0.1 + 0.2, 1.0 / 3,
      2.5,  1e15,     123456789012.345};
  for (int i = 1; i <= 20000; ++i) {
    values.push_back(i * 0.01);
    values.push_back(i / 10000.0 * 100);
    values.push_back(i * 7919.0);
    values.push_back(i * 1e-7);
  }
  std::mt19937_64 random(18);
  for (int i = 0; i < 100000; ++i) {
    // Random bits reach all exponents, and also NaN and infinity, which the comparison loop skips.
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
    // The shift leaves 53 bits, which a double holds exactly. Dividing by 2^0 to 2^79 keeps the
    // values in everyday magnitudes, where plain random bit patterns seldom fall.
    values.push_back(std::ldexp(static_cast<double>(bits >> 11), -static_cast<int>(i % 80)));
  }
  int differences = 0;
  for (const double value : values) {
    for (const double signedValue : {value, -value}) {
      // Zero is left out because printf writes "-0" for -0.0 where NumberToText gives "0"; the
      // table test above covers zero, NaN and infinity.
      if (!std::isfinite(signedValue) || signedValue == 0) continue;
      // The longest result is 20 characters, as in "-1.234567890123e-308", so 40 bytes leave room
      // for the terminator.
      char expected[40];
      std::snprintf(expected, sizeof expected, "%.13g", signedValue);
      // The counter rises on a mismatch alone, and the first five are reported in detail; the
      // check after the loop gives the total.
      if (NumberToText(signedValue) != expected && ++differences <= 5) {
        ADD_FAILURE() << expected << " written as " << NumberToText(signedValue);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(IntegerToText, WritesPlainDigits) {
  EXPECT_EQ(IntegerToText(98765), "98765");
  EXPECT_EQ(IntegerToText(-3), "-3");
  // The minimum has no positive counterpart in int64, so simply negating it before writing the
  // digits would overflow.
  EXPECT_EQ(IntegerToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(FullWidthToAscii, ReadsFullWidthFormsAndKeepsOtherCharacters) {
  EXPECT_EQ(FullWidthToAscii(Gbk("１２．５％")), "12.5%");
  EXPECT_EQ(FullWidthToAscii(Gbk("　－３元")), " -3" + Gbk("元"));
  EXPECT_EQ(FullWidthToAscii(Gbk("￥5")), Gbk("￥") + "5");  // no ASCII counterpart
  EXPECT_EQ(FullWidthToAscii("a\xA3"), "a\xA3");             // a lead byte without its trail
}

}  // namespace
}  // namespace kwq
