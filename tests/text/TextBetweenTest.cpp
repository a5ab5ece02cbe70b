/*
 * Checks TextBetween, which returns the piece of a GBK text between a left marker and the next
 * right marker. The table covers the start position, ASCII case folding and markers containing
 * #引号, which stands for a double quote. An empty result has two meanings: a marker was not found,
 * or nothing stood between the two.
 */
#include "text/TextBetween.h"

#include <gtest/gtest.h>

#include "CaseName.h"

namespace kwq {
namespace {

struct BetweenCase {
  const char* name;
  Text text;
  Text left;
  Text right;
  // Counted from 1, with 0 taken as 1. In "a=1;a=2;" a start of 2 passes over the first "a", so
  // the next "a=" is the second one and the result is "2".
  int start;
  bool ignoreCase;
  Text expected;
};

void PrintTo(const BetweenCase& c, std::ostream* os) { *os << c.name; }

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, CutsBetweenMarkers) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected);
}

// In the last case AB takes the first "a" as its second byte, so that "a=" is no match and the
// result comes from the second one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenTest,
    testing::Values(
        BetweenCase{"login user", "loginUserId=42;x", "loginUserId=", ";", 1, false, "42"},
        BetweenCase{"token keeps equals sign", "a;Token=abc;b", "Token", ";", 1, false, "=abc"},
        BetweenCase{"quote marker", Gbk("say \"hi\" now"), Gbk("#引号"), Gbk("#引号"), 1, false,
                    "hi"},
        BetweenCase{"quote marker inside marker", Gbk("{\"t\":\"v\"}"), Gbk("t#引号:#引号"),
                    Gbk("#引号"), 1, false, "v"},
        BetweenCase{"left missing", "abc", "x", "c", 1, false, ""},
        BetweenCase{"right missing", "ab;", "b", ";", 1, false, ""},
        BetweenCase{"case kept", "ABc;", "b", ";", 1, false, ""},
        BetweenCase{"case ignored", "ABc;", "b", ";", 1, true, "c"},
        BetweenCase{"start skips first", "a=1;a=2;", "a=", ";", 2, false, "2"},
        BetweenCase{"start zero counts as one", "a=1;", "a=", ";", 0, false, "1"},
        BetweenCase{"start beyond text", "a=1;", "a=", ";", 99, false, ""},
        BetweenCase{"right marker at once", "a=;", "a=", ";", 1, false, ""},
        BetweenCase{"no match inside a character",
                    "\xAB"
                    "a=1;a=2;",
                    "a=", ";", 1, false, "2"}),
    test::CaseName());

}  // namespace
}  // namespace kwq
