// A 50 MB answer through every search the engine has: each must finish (no quadratic
// rescans) and give the right count. Timing is left to the benchmarks.
#include <gtest/gtest.h>

#include "regex/RegexObject.h"
#include "text/Codepage.h"
#include "text/TextFinder.h"

namespace kwq {
namespace {

TEST(LargeText, FiftyMegabytesGoThroughEverySearch) {
  // Records whose text is full of characters with an "a" as second byte (猍 = AB 61).
  const Text record = Gbk(R"({"keyword":"女装)") +
                      "\xAB"
                      "a" +
                      Gbk(R"(","suv":12,"x":"猍猍猍"},)");
  const std::size_t records = 50'000'000 / record.size();
  Text text;
  text.reserve(records * record.size() + 1);
  for (std::size_t i = 0; i < records; ++i) text += record;
  text += "a";

  EXPECT_EQ(FindText(text, "a"), text.size() - 1);
  EXPECT_EQ(CountOccurrences(text, "keyword"), static_cast<std::int32_t>(records));
  EXPECT_EQ(CountOccurrences(text, "a", true), 1);

  const Text utf8 = GbkToUtf8(text);
  EXPECT_EQ(Utf8ToGbk(utf8), text);

  RegexObject regex;
  ASSERT_TRUE(regex.SearchText(R"(suv":.*?,)", text));
  EXPECT_EQ(regex.MatchCount(), static_cast<int>(records));
  const std::vector<Text> matches = regex.AllMatchTexts();
  ASSERT_EQ(matches.size(), records);
  EXPECT_EQ(matches.back(), "suv\":12,");
  int position = 0;
  regex.MatchText(regex.MatchCount(), &position);
  EXPECT_EQ(text.compare(position, 8, "suv\":12,"), 0);
}

}  // namespace
}  // namespace kwq
