/*
 * Follows list rows to the root table: MakeRows turns UTF-8 literals into rows, AnalyseRows splits
 * each keyword into roots and reads its figures, and BuildRootTable merges them into one entry per
 * root. The last two tests cover what is done with roots afterwards, adding them to the deletion
 * words and finding the keywords that contain them. Texts are GBK inside the engine, so results
 * are converted back before comparison with the literals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AnalysisFixtures.h"
#include "analysis/ListAnalysis.h"
#include "text/Text.h"

namespace kwq {
namespace {

using test::JoinUtf8;
using test::MakeRows;
using test::SystemDictionary;

struct Expected {
  const char* root;
  int keywordCount;
  double popularity;
  // Part of the whole list's popularity, 400 / 500 = 0.8; a keyword counts under each of its
  // roots, so shares can add up to more than 1.
  double share;
  std::optional<double> conversion;
  std::optional<double> medianClickPrice;
};

// A seed that built the list is a product word the seller chose: kept whole as a root even
// where neither the dictionary nor the list would keep it together.
TEST(RootTableTest, TheListsSeedsAreKeptWholeAsRoots) {
  const auto rows = MakeRows({{"蓝莓派女款", "10", "", ""}, {"男士蓝莓派", "20", "", ""}});
  const auto without = AnalyseRows(rows, SystemDictionary());
  ASSERT_EQ(without.size(), 2u);
  // Proves the seed matters: if the dictionary alone gave this split, the seeded half would show
  // nothing.
  EXPECT_NE(JoinUtf8(without[0].roots), "蓝莓派 女款");

  const auto with =
      AnalyseRows(rows, SystemDictionary(), {Gbk("蓝莓派"), Gbk("一个太长的种子关键词")});
  ASSERT_EQ(with.size(), 2u);
  // The seed opens one keyword and ends the other, so it must be cut off on either side.
  EXPECT_EQ(with[0].roots.front(), Gbk("蓝莓派"));
  EXPECT_EQ(with[1].roots.back(), Gbk("蓝莓派"));
}

TEST(RootTableTest, CountsSumsWeightedConversionAndMedianPrice) {
  // keyword, 搜索人气, 直通车参考价, 支付转化率
  const auto rows = MakeRows({
      {"连衣裙女夏季", "100", "1.0", "2%"},
      {"连衣裙女", "300", "3.0", "4%"},
      {"T恤女", "", "", "10%"},  // no popularity, no price
      {"拖鞋男", "100", "2.0", ""},
  });
  const auto analysed = AnalyseRows(rows, SystemDictionary());
  ASSERT_EQ(analysed.size(), 4u);
  EXPECT_EQ(JoinUtf8(analysed[0].roots), "连衣裙 女 夏季");

  // Total popularity 500. 女: (100*2 + 300*4 + 0*10) / 400 = 3.5, prices {1, 3}.
  // T恤 has only a row without popularity: its plain mean.
  const Expected expected[] = {
      {"女", 3, 400, 0.8, 3.5, 2.0},          {"连衣裙", 2, 400, 0.8, 3.5, 2.0},
      {"夏季", 1, 100, 0.2, 2.0, 1.0},        {"拖鞋", 1, 100, 0.2, std::nullopt, 2.0},
      {"男", 1, 100, 0.2, std::nullopt, 2.0}, {"T恤", 1, 0, 0.0, 10.0, std::nullopt},
  };
  const auto table = BuildRootTable(analysed);
  ASSERT_EQ(table.size(), std::size(expected));
  // Rows are compared by position, so order is checked too: at equal popularity 400, 女 with three
  // keywords precedes 连衣裙 with two.
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(expected[i].root);
    EXPECT_EQ(GbkToUtf8(table[i].root), expected[i].root);
    EXPECT_EQ(table[i].keywordCount, expected[i].keywordCount);
    EXPECT_DOUBLE_EQ(table[i].popularity, expected[i].popularity);
    EXPECT_DOUBLE_EQ(table[i].share, expected[i].share);
    EXPECT_EQ(table[i].conversion.has_value(), expected[i].conversion.has_value());
    if (expected[i].conversion) {
      EXPECT_DOUBLE_EQ(*table[i].conversion, *expected[i].conversion);
    }
    // Compares the optionals themselves, so two empty ones match.
    EXPECT_EQ(table[i].medianClickPrice, expected[i].medianClickPrice);
  }
}

TEST(RootTableTest, MedianOfAnOddCountAndARootTwiceInOneKeyword) {
  const auto rows = MakeRows({
      {"女女", "10", "5", "1"},
      {"女", "10", "1", "1"},
      {"女", "10", "3", "1"},
  });
  const auto table = BuildRootTable(AnalyseRows(rows, SystemDictionary()));
  ASSERT_EQ(table.size(), 1u);
  // 女女 counts once: counted twice it would give 4 keywords and prices {1, 3, 5, 5} with median 4,
  // not 3.
  EXPECT_EQ(table[0].keywordCount, 3);
  EXPECT_EQ(table[0].medianClickPrice, 3.0);
}

TEST(RootTableTest, EmptyListAndListWithoutPopularity) {
  EXPECT_TRUE(BuildRootTable(AnalyseRows({}, SystemDictionary())).empty());
  const auto table =
      BuildRootTable(AnalyseRows(MakeRows({{"女", "", "", ""}, {"", "", "", ""}}), nullptr));
  ASSERT_EQ(table.size(), 1u);
  // The total popularity is 0 here, so the share must be 0 and not the NaN of 0 / 0.
  EXPECT_EQ(table[0].share, 0);
  EXPECT_FALSE(table[0].conversion.has_value());
}

TEST(RootTableTest, AddsRootsToTheDeletionWordsOnce) {
  const struct Case {
    const char* name;
    // One word per line; a last line without \r\n gets one first, or 女 and 夏季 would run together.
    std::string words;
    std::vector<std::string> roots;
    std::string expected;
  } cases[] = {
      {"empty_box", "", {"女", "男"}, "女\r\n男\r\n"},
      {"last_line_without_break", "女", {"女", "夏季"}, "女\r\n夏季\r\n"},
      {"already_there", "男\r\n女\r\n", {"女"}, "男\r\n女\r\n"},
      {"same_root_twice", "男\r\n", {"女", "女"}, "男\r\n女\r\n"},
      {"word_inside_another_is_not_there", "连衣裙\r\n", {"连衣"}, "连衣裙\r\n连衣\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> roots;
    for (const auto& root : c.roots) roots.push_back(Utf8ToGbk(root));
    EXPECT_EQ(GbkToUtf8(AddDeletionWords(Utf8ToGbk(c.words), roots)), c.expected);
  }
}

TEST(RootTableTest, FindsKeywordsContainingAnyRoot) {
  const std::vector<Text> keywords = {Utf8ToGbk("连衣裙女"), Utf8ToGbk("T恤男"), Utf8ToGbk("拖鞋"),
                                      Utf8ToGbk("夏季女装")};
  // 女 matches anywhere in a keyword and t恤 finds T恤男 despite its case; only 拖鞋, index 2, holds
  // neither.
  EXPECT_EQ(KeywordsContainingAny(keywords, {Utf8ToGbk("女"), Utf8ToGbk("t恤")}),
            (std::vector<int>{0, 1, 3}));
  EXPECT_TRUE(KeywordsContainingAny(keywords, {}).empty());
}

}  // namespace
}  // namespace kwq
