/*
 * Checks how CountOccurrences counts a substring in GBK text, where the second byte of a character
 * may look like an ASCII letter. The expected counts show matches taken left to right without
 * overlap, and an empty text or substring giving 0. Each table row is passed to one parameterized
 * test that calls the function once.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "text/Codepage.h"
#include "text/TextFinder.h"

namespace kwq {
namespace {

struct CountCase {
  const char* name;
  Text text;
  Text substring;
  bool caseSensitive;
  std::int32_t expected;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the
// struct's raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountOccurrencesTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountOccurrencesTest, CountsNonOverlappingOccurrencesOnBoundaries) {
  const CountCase& c = GetParam();
  EXPECT_EQ(CountOccurrences(c.text, c.substring, c.caseSensitive), c.expected);
}

// 猍 is AB 61 in GBK: its second byte is an "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, CountOccurrencesTest,
    testing::Values(CountCase{"case folded", "keyword Keyword KEYWORD", "keyword", false, 3},
                    CountCase{"case kept", "keyword Keyword KEYWORD", "keyword", true, 1},
                    CountCase{"no overlap", "aaaa", "aa", false, 2},
                    CountCase{"absent", "abc", "x", false, 0},
                    CountCase{"empty text", "", "a", false, 0},
                    CountCase{"empty substring", "abc", "", false, 0},
                    CountCase{"second bytes skipped",
                              "\xAB"
                              "a\xAB"
                              "aa",
                              "a", false, 1},
                    CountCase{"chinese", Gbk("女装女装女"), Gbk("女装"), true, 2},
                    CountCase{"non-ascii not folded", Gbk("ΣΣσ"), Gbk("σ"), false, 1}),
    test::CaseName());

}  // namespace
}  // namespace kwq
