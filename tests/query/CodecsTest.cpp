/*
 * Checks percent-encoding and decoding of GBK text, with optional conversion to UTF-8 on the way
 * out and back to GBK on the way in, and the text form of timestamps. Tables pin the exact bytes
 * for each codec, then a round trip runs the two against each other. Timestamps are built from a
 * millisecond count, so no test depends on the machine's clock or zone.
 */
#include "query/Codecs.h"

#include <gtest/gtest.h>

#include "CaseName.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

struct EncodeCase {
  const char* name;
  Text text;
  // When set, ASCII letters, digits, "-" and "." pass through; "_" and "~" are still encoded.
  bool keepUnreserved;
  bool convertToUtf8;
  Text expected;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class UrlEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(UrlEncodeTest, EncodesWithUpperCaseHex) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(UrlEncode(c.text, c.keepUnreserved, c.convertToUtf8), c.expected);
}

// Without conversion the GBK bytes themselves are encoded, two per Chinese character instead of
// three in UTF-8. The single GBK byte 80 is the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncodeTest,
    testing::Values(EncodeCase{"keyword as utf8", Gbk("女装"), false, true, "%E5%A5%B3%E8%A3%85"},
                    EncodeCase{"keyword as gbk", Gbk("女装"), false, false, "%C5%AE%D7%B0"},
                    EncodeCase{"kept set", "a-b.c/1", true, false, "a-b.c%2F1"},
                    EncodeCase{"everything encoded", "a-b.c/1", false, false,
                               "%61%2D%62%2E%63%2F%31"},
                    EncodeCase{"always encoded", "_~* +", true, false, "%5F%7E%2A%20%2B"},
                    EncodeCase{"small byte", "\t", true, false, "%09"},
                    EncodeCase{"euro", "\x80", true, true, "%E2%82%AC"},
                    EncodeCase{"empty", "", true, true, ""}),
    test::CaseName());

struct DecodeCase {
  const char* name;
  Text text;
  bool convertToGbk;
  Text expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class UrlDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(UrlDecodeTest, DecodesPercentEscapes) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(UrlDecode(c.text, c.convertToGbk), c.expected);
}

// A percent sign without two hex digits after it is kept and reading resumes at the next
// character, so "%%41" gives "%" and then "A".
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlDecodeTest,
    testing::Values(DecodeCase{"either case to gbk", "%e5%a5%b3%E8%A3%85", true, Gbk("女装")},
                    DecodeCase{"plus stays", "a+b%20c", false, "a+b c"},
                    DecodeCase{"zero byte dropped", "a%00b", false, "ab"},
                    DecodeCase{"lone percent", "%", false, "%"},
                    DecodeCase{"percent near end", "a%4", false, "a%4"},
                    DecodeCase{"percent before non-hex", "%zz%41", false, "%zzA"},
                    DecodeCase{"percent before percent", "%%41", false, "%A"},
                    DecodeCase{"invalid utf8 to gbk", "%FFa", true, "?a"},
                    DecodeCase{"empty", "", true, ""}),
    test::CaseName());

// The conversion flags must match on both sides; keepUnreserved may differ, since unescaped
// characters decode to themselves.
TEST(UrlCodecs, DecodingReversesEncoding) {
  for (const Text& text : {Gbk("女装 连衣裙/2024"), Text("a-b.c~"), Gbk("€100")}) {
    EXPECT_EQ(UrlDecode(UrlEncode(text, false, true), true), text);
    EXPECT_EQ(UrlDecode(UrlEncode(text, true, false), false), text);
  }
}

using std::chrono::milliseconds;
using std::chrono::system_clock;

system_clock::time_point AtMs(std::int64_t ms) {
  return system_clock::time_point(milliseconds(ms));
}

TEST(TimestampMs, IsUnixTimeInMillisecondsWhateverTheZone) {
  // 2024-03-05 10:00:00.123 in China Standard Time.
  EXPECT_EQ(TimestampMs(AtMs(1709604000123)), "1709604000123");
  // The flag leaves out the three millisecond digits.
  EXPECT_EQ(TimestampMs(AtMs(1709604000123), true), "1709604000");
  EXPECT_EQ(TimestampMs(AtMs(1709604000005)), "1709604000005");
  EXPECT_EQ(TimestampMs(AtMs(1709604000000)), "1709604000000");
  // The text is whole seconds followed by three padded millisecond digits: "0" and "000". Seconds
  // round down, so -1 ms is second -1 plus 999 ms.
  EXPECT_EQ(TimestampMs(AtMs(0)), "0000");
  EXPECT_EQ(TimestampMs(AtMs(-1)), "-1999");  // one millisecond before 1970
}

}  // namespace
}  // namespace kwq
