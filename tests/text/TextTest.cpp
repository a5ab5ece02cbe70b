/*
 * Checks the basic operations on GBK byte strings: finding, replacing, trimming, removing spaces
 * and splitting. Their shared rule is that a match must begin where a character begins, so a byte
 * equal to "a" may be the second half of a character and must not count. SplitBytes is the
 * exception, as it matches at any byte. The Gbk helper, tested last, turns literals in the source
 * into the GBK bytes that such functions work on.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

#include "CaseName.h"

namespace kwq {
namespace {

struct FindCase {
  const char* name;
  Text text;
  Text needle;
  // A byte offset from 0, as is the result: "bc" in "abcabc" from 2 is found at 4. An offset equal
  // to the length is still valid for an empty needle, which matches right there.
  std::size_t from;
  bool ignoreCase;
  std::size_t expected;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindTextTest : public testing::TestWithParam<FindCase> {};

// Both search modes must step over second bytes, so the table holds that case with and without
// folding.
TEST_P(FindTextTest, FindsOnCharacterBoundaries) {
  const FindCase& c = GetParam();
  EXPECT_EQ(FindText(c.text, c.needle, c.from, c.ignoreCase), c.expected) << c.name;
}

// 女 is C5 AE and 装 is D7 B0 in GBK; 猍 is AB 61, a character whose second byte is "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextTest,
    testing::Values(FindCase{"plain", "abcabc", "bc", 0, false, 1},
                    FindCase{"from", "abcabc", "bc", 2, false, 4},
                    FindCase{"case kept", "ABC", "b", 0, false, kNotFound},
                    FindCase{"ascii folded", "ABC", "b", 0, true, 1},
                    FindCase{"empty needle", "abc", "", 1, false, 1},
                    FindCase{"empty needle at end", "abc", "", 3, false, 3},
                    FindCase{"from beyond text", "abc", "a", 4, false, kNotFound},
                    FindCase{"empty text", "", "a", 0, false, kNotFound},
                    FindCase{"second byte skipped",
                             "\xAB"
                             "a"
                             "a",
                             "a", 0, false, 2},
                    FindCase{"second byte skipped folding",
                             "\xAB"
                             "a"
                             "A",
                             "a", 0, true, 2},
                    FindCase{"pair across characters", "\xC5\xAE\xD7\xB0", "\xAE\xD7", 0, false,
                             kNotFound},
                    FindCase{"chinese", "x\xC5\xAE\xD7\xB0", "\xD7\xB0", 0, false, 3},
                    FindCase{"euro is one byte",
                             "\x80"
                             "a",
                             "a", 0, false, 1},
                    FindCase{"lone lead byte at end", "ab\xC5", "\xC5", 0, false, 2},
                    FindCase{"non-ascii not folded", "\xC5\xAE", "\xE5\xAE", 0, true, kNotFound}),
    test::CaseName());

TEST(FindText, NeverMatchesInsideADoubleByteCharacterOfALongText) {
  // Many characters whose second byte is "a", then one real "a".
  Text text;
  // Each round adds a false hit at an odd offset. A search that went back to the start of the text
  // to check each hit would take quadratic time here.
  for (int i = 0; i < 100000; ++i)
    text +=
        "\xAB"
        "a";
  text += "a";
  // The text is 200001 bytes long and the real "a" is its last byte, at offset 200000.
  EXPECT_EQ(FindText(text, "a"), text.size() - 1);
  EXPECT_EQ(FindText(text, "aa"), kNotFound);  // every "aa" starts on a second byte
}

TEST(ContainsText, FoldsAsciiOnRequest) {
  EXPECT_TRUE(ContainsText("No Buy here", "No Buy"));
  EXPECT_FALSE(ContainsText("no buy here", "No Buy"));
  EXPECT_TRUE(ContainsText("no buy here", "No Buy", true));
}

TEST(ReplaceAll, ReplacesNonOverlappingOccurrencesLeftToRight) {
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
  // The scan goes on after the replaced pair, so the third "a" has no partner and stays.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("a-A-a", "a", "x", true), "x-x-x");
  // An empty pattern leaves the text as it is, where inserting at each position would have no
  // natural end.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("\xAB"
                       "a"
                       "a",
                       "a", "x"),
            "\xAB"
            "ax");
  EXPECT_EQ(ReplaceAll(Gbk("say #引号hi#引号"), Gbk("#引号"), "\""), "say \"hi\"");
}

// Tabs and line ends are kept. The full-width space is the pair A1 A1, so trimming from the right
// must know where characters begin: A1 is also a valid second byte.
TEST(TrimSpaces, TrimsAsciiAndFullWidthSpacesOnly) {
  const Text full = "\xA1\xA1";
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces(full + " a" + full), "a");
  EXPECT_EQ(TrimSpaces("\ta\r\n"), "\ta\r\n");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces(""), "");
  // B0 A1 is one character; the A1 after it is a lone byte, not half of a full-width space.
  EXPECT_EQ(TrimSpaces("\xB0\xA1\xA1"), "\xB0\xA1\xA1");
}

// Bytes are paired from the left: B0 A1 A1 A1 is a character and a full-width space, though A1 A1
// also occurs one byte earlier.
TEST(RemoveSpaces, RemovesEverySpaceCharacter) {
  EXPECT_EQ(RemoveSpaces(" a = 1 ;\xA1\xA1"
                         "b=2"),
            "a=1;b=2");
  EXPECT_EQ(RemoveSpaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");  // a character, then a space
  EXPECT_EQ(RemoveSpaces("\xB0\xA1\xA1"), "\xB0\xA1\xA1");  // a character, then a lone byte
  EXPECT_EQ(RemoveSpaces("a\tb"), "a\tb");
}

// Shared by the SplitText and SplitBytes suites, whose results differ when the separator follows a
// lead byte.
struct SplitCase {
  Text text;
  Text separator;
  std::vector<Text> expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text) << " at " << testing::PrintToString(c.separator);
}

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

// A separator ends the piece before it, so "a;;" gives "a" and one empty piece, and "a;" just "a".
// An empty text gives no pieces at all, not one empty piece.
TEST_P(SplitTextTest, KeepsEmptyPiecesButNothingAfterTheLastSeparator) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << c.text;
}

// In the last case AB takes the ";" after it as its second byte, although 3B lies below the range
// of GBK second bytes, so the split comes at the second ";".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    testing::Values(SplitCase{"a;", ";", {"a"}}, SplitCase{"a;;b", ";", {"a", "", "b"}},
                    SplitCase{"a;b", ";", {"a", "b"}}, SplitCase{";a", ";", {"", "a"}},
                    SplitCase{"a;;", ";", {"a", ""}}, SplitCase{"", ";", {}},
                    SplitCase{"abc", ";", {"abc"}}, SplitCase{"a; b; c", "; ", {"a", "b", "c"}},
                    SplitCase{"\xAB;x;y", ";", {"\xAB;x", "y"}}));

class SplitBytesTest : public testing::TestWithParam<SplitCase> {};

// For bytes that may not be GBK: an 81 right before "\r\n" must not swallow the line end. The
// price is that a separator such as AE D7 matches across two characters and cuts both in half.
TEST_P(SplitBytesTest, FindsTheSeparatorAfterAnyByte) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitBytes(c.text, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitBytesTest,
    testing::Values(SplitCase{"a;;b;", ";", {"a", "", "b"}}, SplitCase{"", ";", {}},
                    SplitCase{"\xAB;x;y", ";", {"\xAB", "x", "y"}},
                    SplitCase{"a: \x81\r\nb: \xFE\r\n", "\r\n", {"a: \x81", "b: \xFE"}},
                    SplitCase{"\xC5\xAE\xD7\xB0", "\xAE\xD7", {"\xC5", "\xB0"}}));

TEST(Gbk, ConvertsProgramLiterals) {
  EXPECT_EQ(Gbk("女装"), "\xC5\xAE\xD7\xB0");
  EXPECT_EQ(Gbk("信息："), "\xD0\xC5\xCF\xA2\xA3\xBA");
  EXPECT_EQ(Gbk("plain"), "plain");
  // The euro sign is the single byte 80, as in code page 936.
  EXPECT_EQ(Gbk("€"), "\x80");
}

}  // namespace
}  // namespace kwq
