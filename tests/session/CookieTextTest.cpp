/*
 * Checks the text handling behind cookie strings: merging an old and a new list, taking the name
 * out of an item, and joining pieces without repeats. In a merge the new items come first in their
 * own order, followed by old items whose names are not taken yet. Names decide what is replaced,
 * whereas only items equal in full count as duplicates.
 */
#include "session/CookieText.h"

#include <gtest/gtest.h>

#include "CaseName.h"

namespace kwq {
namespace {

// The old text comes before the new one, in the order of MergeCookies' arguments; swapping them
// would turn round which value wins.
struct MergeCase {
  const char* name;
  Text oldCookies;
  Text newCookies;
  Text expected;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeCookiesTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeCookiesTest, LaysNewItemsOverOldOnes) {
  const MergeCase& c = GetParam();
  EXPECT_EQ(MergeCookies(c.oldCookies, c.newCookies), c.expected);
}

// Repeated names are treated differently on the two sides. New "a=1;a=2" keeps both, but from old
// "a=1; a=2; c=3" only a=1 and c=3 survive, because a=1 has already taken the name. An item with
// the value deleted removes the old one and does not appear itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCookiesTest,
    testing::Values(MergeCase{"new value wins", "a=1; b=2", "b=3", "b=3; a=1"},
                    MergeCase{"deleted goes with its old value", "a=1", "a=deleted", ""},
                    MergeCase{"spaces removed", "x = 1 ; y=2", "", "x=1; y=2"},
                    MergeCase{"full-width spaces removed", "x=1;\xA1\xA1y=2", "", "x=1; y=2"},
                    MergeCase{"exact duplicates go", "", "a=1;a=1", "a=1"},
                    MergeCase{"same name different value stays", "", "a=1;a=2", "a=1; a=2"},
                    MergeCase{"empty piece survives", "", "a=1;;b=2", "a=1; ; b=2"},
                    MergeCase{"second old item of a taken name skipped", "a=1; a=2; c=3", "b=0",
                              "b=0; a=1; c=3"},
                    MergeCase{"name without value", "flag; a=1", "a=2", "a=2; flag"},
                    MergeCase{"trailing separator", "a=1;", "b=2; ", "b=2; a=1"},
                    MergeCase{"both empty", "", "", ""},
                    MergeCase{"names compare with case", "A=1", "a=2", "a=2; A=1"},
                    // A browser hands a value over as its bytes; raw UTF-8 (小店中) ends here
                    // in a byte that GBK would read as the first of two.
                    MergeCase{"raw utf-8 value before a separator",
                              "nick=\xE5\xB0\x8F\xE5\xBA\x97\xE4\xB8\xAD; other=1", "other=2",
                              "other=2; nick=\xE5\xB0\x8F\xE5\xBA\x97\xE4\xB8\xAD"},
                    MergeCase{"high byte before the equals sign", "a\xB0=1; b=2", "a\xB0=3",
                              "a\xB0=3; b=2"}),
    test::CaseName());

// Later equals signs belong to the value. An item without one is all name, and one that starts
// with it has an empty name.
TEST(CookieNameOf, IsThePartBeforeTheFirstEqualsSignTrimmed) {
  EXPECT_EQ(CookieNameOf(" sid =a=b"), "sid");
  EXPECT_EQ(CookieNameOf("flag"), "flag");
  EXPECT_EQ(CookieNameOf("=x"), "");
}

// The first of equal pieces stays in its place. Empty pieces count like others, so "a; ; ; b"
// keeps one of its two. Comparison is case-sensitive.
TEST(JoinDistinct, RemovesExactDuplicatePieces) {
  EXPECT_EQ(JoinDistinct("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(JoinDistinct("a;A;a", ";"), "a;A");
  EXPECT_EQ(JoinDistinct("a; ; ; b", "; "), "a; ; b");
  EXPECT_EQ(JoinDistinct("", "; "), "");
}

}  // namespace
}  // namespace kwq
