#include "text/Codepage.h"

#include <gtest/gtest.h>

#include "CaseName.h"

#include <thread>

namespace kwq {
namespace {

struct RoundTripCase {
  const char* name;
  Text gbk;
  std::string utf8;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class GbkUtf8Test : public testing::TestWithParam<RoundTripCase> {};

TEST_P(GbkUtf8Test, ConvertsBothWays) {
  const RoundTripCase& c = GetParam();
  EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.name;
  EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GbkUtf8Test,
    testing::Values(RoundTripCase{"empty", "", ""}, RoundTripCase{"ascii", "abc", "abc"},
                    RoundTripCase{"chinese", "\xC5\xAE\xD7\xB0", "\xE5\xA5\xB3\xE8\xA3\x85"},
                    RoundTripCase{"euro is 0x80", "\x80", "\xE2\x82\xAC"},
                    RoundTripCase{"full-width space", "\xA1\xA1", "\xE3\x80\x80"},
                    RoundTripCase{"mixed",
                                  "a\xC5\xAE"
                                  "1",
                                  "a\xE5\xA5\xB3"
                                  "1"}),
    test::CaseName());

TEST(GbkToUtf8, InvalidGbkBecomesReplacementCharacter) {
  // 81 is a lead byte; the space after it cannot be its second byte.
  EXPECT_EQ(GbkToUtf8("\x81 x"), "\xEF\xBF\xBD x");
  EXPECT_EQ(GbkToUtf8("a\x81"), "a\xEF\xBF\xBD");  // cut-off character at the end
}

TEST(Utf8ToGbk, UnmappableAndInvalidBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToGbk("\xF0\x9F\x98\x80"), "?");  // emoji: no GBK form
  EXPECT_EQ(Utf8ToGbk("a\xC3\x84"
                      "b"),
            "a?b");  // Ä: no GBK form
  EXPECT_EQ(Utf8ToGbk("a\xFF"
                      "b"),
            "a?b");                             // not UTF-8 at all
  EXPECT_EQ(Utf8ToGbk("\xE5\xA5"), "?");        // truncated sequence
  EXPECT_EQ(Utf8ToGbk("\xED\xA0\x80"), "???");  // encoded surrogate
}

TEST(Utf8ToGbk, StopsAtAZeroByte) {
  EXPECT_EQ(Utf8ToGbk(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(GbkToUtf8(std::string_view("\xC5\xAE\0x", 4)), "\xE5\xA5\xB3");
}

// ASCII runs are copied past the converter, the stretches between them converted: the result
// must equal one conversion of the whole text, whatever the lengths of the runs (around the
// copied length and the eight-byte steps) and whatever ends them.
TEST(GbkToUtf8, AsciiRunsOfAnyLengthEqualOneWholeConversion) {
  for (const int length : {1, 7, 8, 9, 15, 16, 63, 64, 65, 71, 72, 130}) {
    const std::string run(static_cast<std::size_t>(length), 'a');
    for (const Text& text : {"\xC4\xE3" + run + "\xBA\xC3" + run, run + "\x81", "\x81" + run,
                             run + "\xC4" + run + "\xFF" + run}) {
      EXPECT_EQ(GbkToUtf8(text), Utf16StringToUtf8(GbkToUtf16String(text))) << length;
      const std::string utf8 = Utf16StringToUtf8(GbkToUtf16String(text));
      EXPECT_EQ(Utf8ToGbk(utf8), Utf16StringToGbk(Utf8ToUtf16String(utf8))) << length;
    }
  }
}

TEST(Utf16, ConvertsStrings) {
  EXPECT_EQ(GbkToUtf16String("\xC5\xAE"
                             "a\x80"),
            u"女a€");
  EXPECT_EQ(Utf16StringToGbk(u"女a€😀"),
            "\xC5\xAE"
            "a\x80?");
  EXPECT_EQ(Utf8ToUtf16String("\xE5\xA5\xB3"), u"女");
  EXPECT_EQ(Utf16StringToUtf8(u"女😀"), "\xE5\xA5\xB3\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16StringToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(MultiByteToUnicode, WritesLittleEndianUnitsAndOneZeroUnit) {
  using namespace std::string_literals;
  EXPECT_EQ(MultiByteToUnicode("ab", kCodePageGbk), "a\0b\0\0\0"s);
  EXPECT_EQ(MultiByteToUnicode("\xE5\xA5\xB3"), "\x73\x59\0\0"s);  // UTF-8 by default
  EXPECT_EQ(MultiByteToUnicode("\xC5\xAE", kCodePageAnsi), "\x73\x59\0\0"s);
  EXPECT_EQ(MultiByteToUnicode(""), "\0\0"s);
}

TEST(UnicodeToMultiByte, StopsAtTheFirstZeroUnit) {
  using namespace std::string_literals;
  EXPECT_EQ(UnicodeToMultiByte("a\0b\0\0\0"s), "ab");
  EXPECT_EQ(UnicodeToMultiByte("a\0\0\0b\0"s), "a");
  EXPECT_EQ(UnicodeToMultiByte("\x73\x59\0\0"s), "\xC5\xAE");
  EXPECT_EQ(UnicodeToMultiByte("\x73\x59"s, kCodePageUtf8), "\xE5\xA5\xB3");
  EXPECT_EQ(UnicodeToMultiByte("a\0b"s), "a");  // an odd last byte is no unit
  EXPECT_EQ(UnicodeToMultiByte(""), "");
}

TEST(CodePages, RoundTripThroughUnicodeBytes) {
  const Text gbk = Gbk("关键词 abc €");
  EXPECT_EQ(UnicodeToMultiByte(MultiByteToUnicode(gbk, kCodePageGbk), kCodePageUtf8),
            GbkToUtf8(gbk));
  EXPECT_EQ(UnicodeToMultiByte(MultiByteToUnicode(GbkToUtf8(gbk))), gbk);
}

TEST(DecodeCharsetToGbk, DecodesDeclaredCharsets) {
  EXPECT_EQ(DecodeCharsetToGbk("\xE5\xA5\xB3", "utf-8"), "\xC5\xAE");
  EXPECT_EQ(DecodeCharsetToGbk("\xE5\xA5\xB3", "UTF-8"), "\xC5\xAE");
  EXPECT_EQ(DecodeCharsetToGbk("\xEF\xBB\xBF"
                               "a\xE5\xA5\xB3",
                               "utf8"),
            "a\xC5\xAE");
  EXPECT_EQ(DecodeCharsetToGbk("\xC5\xAE\x80", "GBK"), "\xC5\xAE\x80");
  EXPECT_EQ(DecodeCharsetToGbk("\xC5\xAE\x80", "gb2312"), "\xC5\xAE\x80");
  EXPECT_EQ(DecodeCharsetToGbk("\xE9", "iso-8859-1"), "\xA8\xA6");  // é exists in GBK
  EXPECT_EQ(DecodeCharsetToGbk("", "utf-8"), "");
  EXPECT_EQ(DecodeCharsetToGbk("x", "no-such-charset"), std::nullopt);
  EXPECT_EQ(DecodeCharsetToGbk("x", ""), std::nullopt);
}

TEST(Converters, WorkOnSeveralThreadsAtOnce) {
  const Text gbk = Gbk("女装 连衣裙");
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) failures[t] += Utf8ToGbk(GbkToUtf8(gbk)) != gbk;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kwq
