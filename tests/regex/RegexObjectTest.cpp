/*
 * Drives one regex object through searches over GBK text and checks what it hands back. SearchText
 * returns whether the search ran and stores its result; MatchCount, MatchText, SubMatchText and
 * AllMatchTexts then read that stored result, so a search has to come before a useful read.
 * Matches and groups are numbered from 1, and positions are byte offsets into the GBK subject. The
 * table of OptionCase rows covers the flags and pattern syntax, while the single tests cover
 * failed searches, damaged input, double-byte characters and use from several threads.
 */
#include "regex/RegexObject.h"

#include <gtest/gtest.h>

#include <thread>

#include "CaseName.h"

namespace kwq {
namespace {

TEST(RegexObject, ReadsEveryMatchAndGroup) {
  RegexObject regex;
  const Text subject = Gbk(R"({"keyword":"女装","suv":12},{"keyword":"连衣裙","suv":7})");
  // The raw string needs its own delimiter p, because the pattern contains )" and a plain R"(
  // literal would end there.
  ASSERT_TRUE(regex.SearchText(R"p(keyword":"(.*?)")p", subject));
  EXPECT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.MatchText(1), Gbk(R"(keyword":"女装")"));
  EXPECT_EQ(regex.MatchText(2), Gbk(R"(keyword":"连衣裙")"));
  EXPECT_EQ(regex.SubMatchText(2, 1), Gbk("连衣裙"));
  EXPECT_EQ(regex.AllMatchTexts(),
            (std::vector<Text>{Gbk(R"(keyword":"女装")"), Gbk(R"(keyword":"连衣裙")")}));
}

// A read outside the result gives an empty text and sets the position to -1, so a caller can tell
// it from an empty match at offset 0.
TEST(RegexObject, OutOfRangeReadsAreEmpty) {
  RegexObject regex;
  ASSERT_TRUE(regex.SearchText("(a)|(b)", "a"));
  int position = 0;
  for (const int n : {0, 2, -1}) {
    EXPECT_EQ(regex.MatchText(n, &position), "") << n;
    EXPECT_EQ(position, -1) << n;
  }
  // Only the first alternative matches "a", so group 2 exists in the pattern but captured nothing.
  EXPECT_EQ(regex.SubMatchText(1, 2), "");  // group that took no part
  EXPECT_EQ(regex.SubMatchText(1, 3), "");  // beyond the pattern's groups
  // Group 0 is not a way to ask for the whole match here; MatchText does that.
  EXPECT_EQ(regex.SubMatchText(1, 0), "");
}

// The return value tells whether the search ran, not whether it found something; a caller has to
// look at MatchCount for that.
TEST(RegexObject, NoMatchStillRan) {
  RegexObject regex;
  EXPECT_TRUE(regex.SearchText("xyz", "abc"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
}

TEST(RegexObject, InvalidPatternLeavesEveryReadEmpty) {
  RegexObject regex;
  ASSERT_TRUE(regex.SearchText("(a)", "a"));  // a good search first: nothing of it may remain
  for (const char* pattern : {"(unclosed", "[z-a]", "a{2,1}", "\\", "*"}) {
    // The subject holds the text "(unclosed", so falling back to a literal reading of the first
    // pattern would produce a match and show up here.
    EXPECT_FALSE(regex.SearchText(pattern, "(unclosed a")) << pattern;
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.MatchText(1), "");
    EXPECT_EQ(regex.SubMatchText(1, 1), "");
    EXPECT_TRUE(regex.AllMatchTexts().empty());
  }
}

// An object that has not searched yet can be read and moved from, and the object it was moved into
// can run searches of its own.
TEST(RegexObject, BeforeAnySearchEverythingIsEmpty) {
  RegexObject regex;
  EXPECT_EQ(regex.MatchCount(), 0);
  RegexObject moved = std::move(regex);
  EXPECT_TRUE(moved.SearchText("a", "a"));
  EXPECT_EQ(moved.MatchCount(), 1);
}

// One row of the option table. Rows are filled by position, so the three flags must stay in the
// order in which SearchText takes them: case, multi-line, global.
struct OptionCase {
  const char* name;
  const char* pattern;  // UTF-8, converted with Gbk()
  const char* subject;  // UTF-8, converted with Gbk()
  bool caseSensitive;
  bool multiLine;
  bool globalMatch;
  std::vector<const char*> matches;  // UTF-8
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionCase. It prints the name in place of the whole struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class RegexOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(RegexOptionsTest, MatchesAsTheOptionsSay) {
  const OptionCase& c = GetParam();
  RegexObject regex;
  ASSERT_TRUE(regex.SearchText(Gbk(c.pattern), Gbk(c.subject), c.caseSensitive, c.multiLine,
                               c.globalMatch));
  // Results come back in GBK, so the expected texts are converted before the comparison, which
  // also checks their order and number.
  std::vector<Text> expected;
  for (const char* match : c.matches) expected.push_back(Gbk(match));
  EXPECT_EQ(regex.AllMatchTexts(), expected);
}

// After an empty match the search moves on by one character, not one byte. "x*" on "axb" gives an
// empty match at 0, "x" at 1, then empty ones at 2 and at the end, 3. The empty pattern on two
// Chinese characters gives three matches: before, between and after them. Matches do not overlap,
// so "aa" is found in "aaaa" at 0 and 2 only.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegexOptionsTest,
    testing::Values(
        OptionCase{"ascii case folded",
                   "keyword",
                   "Keyword KEYWORD",
                   false,
                   true,
                   true,
                   {"Keyword", "KEYWORD"}},
        OptionCase{"ascii case kept", "keyword", "Keyword keyword", true, true, true, {"keyword"}},
        // Letter case folds beyond ASCII as well (Greek, full-width Latin).
        OptionCase{"greek folded", "σ", "Σσ", false, true, true, {"Σ", "σ"}},
        OptionCase{"full-width folded", "ａ", "Ａａ", false, true, true, {"Ａ", "ａ"}},
        OptionCase{"greek kept", "σ", "Σσ", true, true, true, {"σ"}},
        OptionCase{"dot stops at line feed", "a.b", "a\nb a\rb", false, true, true, {"a\rb"}},
        OptionCase{"dot takes one chinese character", "女.", "女装女", false, true, true, {"女装"}},
        OptionCase{"word class stays ascii", "\\w+", "ab女c", false, true, true, {"ab", "c"}},
        OptionCase{"anchors per line", "^\\w", "ab\ncd", false, true, true, {"a", "c"}},
        OptionCase{"anchors on whole text", "^\\w", "ab\ncd", false, false, true, {"a"}},
        OptionCase{"first match only", "\\d", "1 2 3", false, true, false, {"1"}},
        OptionCase{"no overlap", "aa", "aaaa", false, true, true, {"aa", "aa"}},
        OptionCase{"empty matches advance", "x*", "axb", false, true, true, {"", "x", "", ""}},
        OptionCase{"empty match at chinese", "", "女装", false, true, true, {"", "", ""}},
        OptionCase{"charset meta",
                   "<meta.+?charset=[^\\w]?([-\\w]+)",
                   "<META http-equiv=x content=\"text/html; charset=utf-8\">",
                   false,
                   true,
                   true,
                   {"<META http-equiv=x content=\"text/html; charset=utf-8"}},
        OptionCase{"unicode escape", "\\u5973", "女装", false, true, true, {"女"}}),
    test::CaseName());

// With the sixth argument true the pattern acts as "(.*?)" in real quotes and captures hi. Without
// it the same pattern finds the marker's own characters further on in the subject and captures x.
TEST(RegexObject, QuoteMarkerStandsForADoubleQuote) {
  RegexObject regex;
  const Text subject = Gbk("say \"hi\" #引号x#引号");
  ASSERT_TRUE(regex.SearchText(Gbk("#引号(.*?)#引号"), subject, false, true, true, true));
  EXPECT_EQ(regex.SubMatchText(1, 1), "hi");
  ASSERT_TRUE(regex.SearchText(Gbk("#引号(.*?)#引号"), subject));  // marker taken literally
  EXPECT_EQ(regex.SubMatchText(1, 1), "x");
}

TEST(RegexObject, NeverMatchesInsideADoubleByteCharacter) {
  // 猍 is AB 61: its second byte is an "a", which must not count as one.
  RegexObject regex;
  // The literal is split because a hex escape takes in every hex digit after it, and "a" is one.
  // The bytes are AB 61 61, so the only real "a" is at offset 2.
  ASSERT_TRUE(regex.SearchText("a",
                               "\xAB"
                               "a"
                               "a"));
  EXPECT_EQ(regex.MatchCount(), 1);
  int position = 0;
  EXPECT_EQ(regex.MatchText(1, &position), "a");
  EXPECT_EQ(position, 2);
}

// In GBK the first b follows 2 + 1 + 2 bytes and so is at 5; counted in UTF-8 it would be at 7.
// The invalid byte at 6 and the space at 7 put the second b at 8, and the byte 80 at 9 puts the
// third at 10.
TEST(RegexObject, PositionsAreByteOffsetsInTheGbkSubject) {
  RegexObject regex;
  // 女 and 装 are two bytes each in GBK and three in UTF-8; \x81 followed by a space is an
  // invalid character that the converter reads as one replacement character and a space.
  ASSERT_TRUE(regex.SearchText("(b)", Gbk("女a装b") + "\x81 b\x80"
                                                      "b"));
  std::vector<int> positions;
  std::vector<int> groupPositions;
  for (int n = 1; n <= regex.MatchCount(); ++n) {
    int position = 0;
    int groupPosition = 0;
    regex.MatchText(n, &position);
    regex.SubMatchText(n, 1, &groupPosition);
    positions.push_back(position);
    groupPositions.push_back(groupPosition);
  }
  EXPECT_EQ(positions, (std::vector<int>{5, 8, 10}));
  // Group 1 spans the whole pattern, so its offsets must equal those of the matches.
  EXPECT_EQ(groupPositions, positions);
  // The loop ended on the last match; going back to the first shows that position reads need not
  // run forwards.
  int position = 0;
  regex.MatchText(1, &position);  // asked again, out of order
  EXPECT_EQ(position, 5);
}

TEST(RegexObject, BadInputDoesNotBreakTheSearch) {
  RegexObject regex;
  // Invalid GBK (lone lead bytes, an unused byte) becomes replacement characters.
  ASSERT_TRUE(regex.SearchText(".", "\x81\xFF"));
  // Two matches of "." mean that the two bad bytes became two characters, neither dropped nor
  // joined into one.
  EXPECT_EQ(regex.MatchCount(), 2);
  ASSERT_TRUE(regex.SearchText("a", ""));
  EXPECT_EQ(regex.MatchCount(), 0);
  // An empty pattern still matches once in an empty subject, at offset 0.
  ASSERT_TRUE(regex.SearchText("", ""));
  EXPECT_EQ(regex.MatchCount(), 1);
  // Catastrophic backtracking stops at the engine's match limit instead of hanging; such a
  // search did not run.
  EXPECT_FALSE(regex.SearchText("(a+)+$", Text(5000, 'a') + "!"));
  // The search before this one left one match, so a count of 0 shows that the failed search
  // cleared it.
  EXPECT_EQ(regex.MatchCount(), 0);
}

// The threads share the subject, which they only read; each has its own RegexObject and its own
// element of counts. That vector gets its full size before the threads start, so it never
// reallocates under them. Each thread adds 500 searches of 2 matches, which makes 1000.
TEST(RegexObject, ObjectsOnSeveralThreadsAtOnce) {
  const Text subject = Gbk(R"({"keyword":"女装"},{"keyword":"裙"})");
  std::vector<int> counts(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads are already running.
    threads.emplace_back([&, t] {
      RegexObject regex;
      for (int i = 0; i < 500; ++i) {
        regex.SearchText(R"(keyword":".*?")", subject);
        counts[t] += regex.MatchCount();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counts, std::vector<int>(4, 1000));
}

}  // namespace
}  // namespace kwq
