#include "reference/CodepageReference.h"
#include "text/Codepage.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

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
  EXPECT_EQ(Utf8ToGbk(std::string_view("\xE5\xA5\xB3\0\xE5\xA5\xB3", 7)), "\xC5\xAE");
  EXPECT_EQ(Utf8ToGbk(std::string_view("\xE5\xA5\0x", 4)), "?");  // cut off by the zero
  EXPECT_EQ(Utf8ToGbk(std::string(20, 'a') + '\0' + std::string(20, 'b')), std::string(20, 'a'));
  EXPECT_EQ(GbkToUtf8(std::string_view("\xC5\xAE\0x", 4)), "\xE5\xA5\xB3");
}

// The whole text through one ICU conversion, "?" for what GBK cannot hold as in Codepage.cpp.
std::string ConvertWhole(const char* to, const char* from, std::string_view in) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* target = ucnv_open(to, &status);
  UConverter* source = ucnv_open(from, &status);
  ucnv_setSubstChars(target, "?", 1, &status);
  std::string out(in.size() * 3 + 16, '\0');
  char* outAt = out.data();
  const char* inAt = in.data();
  ucnv_convertEx(target, source, &outAt, out.data() + out.size(), &inAt, in.data() + in.size(),
                 nullptr, nullptr, nullptr, nullptr, true, true, &status);
  ucnv_close(source);
  ucnv_close(target);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  out.resize(outAt - out.data());
  return out;
}

// ASCII runs are copied past the converter, the stretches between them converted: the result
// must equal one conversion of the whole text, whatever the lengths of the runs (around the
// copied length and the eight-byte steps) and whatever ends them.
TEST(GbkToUtf8, AsciiRunsOfAnyLengthEqualOneWholeConversion) {
  for (const int length : {1, 7, 8, 9, 15, 16, 63, 64, 65, 71, 72, 130}) {
    const std::string run(static_cast<std::size_t>(length), 'a');
    for (const Text& text : {"\xC4\xE3" + run + "\xBA\xC3" + run, run + "\x81", "\x81" + run,
                             run + "\xC4" + run + "\xFF" + run}) {
      const std::string utf8 = ConvertWhole("UTF-8", kGbkConverterName, text);
      EXPECT_EQ(GbkToUtf8(text), utf8) << length;
      EXPECT_EQ(Utf8ToGbk(utf8), ConvertWhole(kGbkConverterName, "UTF-8", utf8)) << length;
    }
  }
}

// Utf8ToGbk copies ASCII and looks characters up in a table of ICU's answers; whatever the
// table does not answer goes through ICU. Each case must equal one ICU conversion of the whole
// text, and the expected bytes pin down what that is.
struct Utf8ToGbkCase {
  const char* name;
  std::string utf8;
  Text gbk;
};

void PrintTo(const Utf8ToGbkCase& c, std::ostream* os) { *os << c.name; }

class Utf8ToGbkTest : public testing::TestWithParam<Utf8ToGbkCase> {};

TEST_P(Utf8ToGbkTest, EqualsOneIcuConversion) {
  const Utf8ToGbkCase& c = GetParam();
  EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
  EXPECT_EQ(reference::Utf8ToGbkByIcu(c.utf8), c.gbk);
  EXPECT_EQ(ConvertWhole(kGbkConverterName, "UTF-8", c.utf8), c.gbk);
}

const std::string k16 = "0123456789abcdef";
const std::string k20 = "0123456789abcdefghij";

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToGbkTest,
    testing::Values(
        Utf8ToGbkCase{"euro", "\xE2\x82\xAC", "\x80"},
        Utf8ToGbkCase{"two-byte character", "\xCE\xB1", "\xA6\xC1"},   // α
        Utf8ToGbkCase{"not in GBK", "\xC3\x84\xE2\x82\xAC", "?\x80"},  // Ä €
        Utf8ToGbkCase{"beyond the BMP", "\xE5\xA5\xB3\xF0\x9F\x98\x80\xE5\xA5\xB3",
                      "\xC5\xAE?\xC5\xAE"},
        Utf8ToGbkCase{"surrogate between characters", "\xE5\xA5\xB3\xED\xA0\x80\xE5\xA5\xB3",
                      "\xC5\xAE???\xC5\xAE"},
        Utf8ToGbkCase{"overlong forms", "\xC0\x80 \xE0\x82\x80 \xC1\xBF", "?? ??? ??"},
        Utf8ToGbkCase{"lone trail bytes", "\x80\xBF\xE5\xA5\xB3", "??\xC5\xAE"},
        Utf8ToGbkCase{"lead byte before ASCII", "\xE5\xA5x\xC3y", "?x?y"},
        Utf8ToGbkCase{"lead byte before a character", "\xE5\xE5\xA5\xB3", "?\xC5\xAE"},
        Utf8ToGbkCase{"cut off at the end", "\xE5\xA5\xB3\xE5\xA5", "\xC5\xAE?"},
        Utf8ToGbkCase{"cut off two-byte", "ab\xCE", "ab?"},
        Utf8ToGbkCase{"beyond Unicode", "\xF4\x90\x80\x80\xF8\x88\x80\x80\x80", "?????????"},
        Utf8ToGbkCase{
            "ASCII runs around 16 bytes",
            "\xE5\xA5\xB3" + k16 + "\xE5\xA5\xB3" + k20 + "\xE2\x82\xAC" + k16 + k20 + "\xFFx",
            "\xC5\xAE" + k16 + "\xC5\xAE" + k20 + "\x80" + k16 + k20 + "?x"},
        Utf8ToGbkCase{
            "characters inside and at the end of 16-byte chunks",
            "a\xE5\xA5\xB3" + k16.substr(0, 13) + "\xE5\xA5\xB3" + k16.substr(0, 15) + "\xC3",
            "a\xC5\xAE" + k16.substr(0, 13) + "\xC5\xAE" + k16.substr(0, 15) + "?"}),
    test::CaseName());

// Every BMP character, one after another and then between ASCII bytes, converts as ICU
// converts it.
TEST(Utf8ToGbk, EveryBmpCharacterEqualsIcu) {
  std::string together;
  std::string apart;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string utf8;
    if (c < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    together += utf8;
    apart += utf8 + "a";
  }
  for (const std::string& text : {together, apart}) {
    const Text reference = ConvertWhole(kGbkConverterName, "UTF-8", text);
    const Text fast = Utf8ToGbk(text);
    ASSERT_EQ(fast.size(), reference.size());
    EXPECT_TRUE(fast == reference);  // no dump of two texts of some 100 KB each
  }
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

namespace kwq {
namespace {

// Where a strict reading in a charset stops: the first byte that starts no character.
struct InvalidByteCase {
  const char* name;
  std::string bytes;
  const char* charset;
  std::optional<std::size_t> offset;
  const char* utf8;  // the text read up to there
};

class FirstInvalidByteTest : public ::testing::TestWithParam<InvalidByteCase> {};

TEST_P(FirstInvalidByteTest, StopsAtTheFirstBadByte) {
  const InvalidByteCase& c = GetParam();
  Utf8Text utf8;
  EXPECT_EQ(FirstInvalidByte(c.bytes, c.charset, &utf8), c.offset);
  EXPECT_EQ(utf8, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, FirstInvalidByteTest,
    ::testing::Values(
        InvalidByteCase{"GbkWhole", "a\xC1\xAC\x80", kGbkConverterName, std::nullopt, "a连€"},
        InvalidByteCase{"GbkCutCharacter", "ab\xC1,", kGbkConverterName, 2, "ab"},
        InvalidByteCase{"GbkBadTrail", "\xC1\xAC\x81\x30x", kGbkConverterName, 2, "连"},
        InvalidByteCase{"Utf16Le", std::string("a\0\xDE\x8F", 4), "UTF-16LE", std::nullopt, "a连"},
        InvalidByteCase{"Utf16LeLoneSurrogate", std::string("a\0\x00\xDC", 4), "UTF-16LE", 2, "a"},
        InvalidByteCase{"Utf16BeOddLength", std::string("\0a\0", 3), "UTF-16BE", 2, "a"},
        InvalidByteCase{"Utf8Overlong", "ok\xC0\xAF", "UTF-8", 2, "ok"},
        InvalidByteCase{"UnknownCharset", "a", "no-such-charset", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kwq
