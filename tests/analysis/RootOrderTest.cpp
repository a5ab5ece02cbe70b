#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/RootOrder.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

// Five roots with ties in every column and a missing figure in each optional one. In GBK's
// byte order 连 < 女 < 夏; by their characters, as the table shows them, 夏 < 女 < 连.
RootRows Fixture() {
  const auto root = [](const char* text, int keywords, double popularity, double share,
                       std::optional<double> conversion, std::optional<double> price,
                       std::optional<double> change) {
    return RootStats{Utf8ToGbk(text), keywords, popularity, share, conversion, price, change};
  };
  return MakeRootRows(
      {
          root("连衣裙", 2, 400, 0.4, 3.5, 2, 10),
          root("女", 3, 400, 0.4, std::nullopt, 1, std::nullopt),
          root("夏季", 1, 100, 0.1, 2, std::nullopt, -5),
          root("T恤", 1, 0, 0, 0, 3, 0),
          root("a", 2, 100, 0.1, 2, 1, std::nullopt),
      },
      {"", Utf8ToGbk("违禁"), "", Utf8ToGbk("极限词")});  // the fifth padded with ""
}

TEST(RootOrderTest, SortsByEachColumnStablyWithMissingFiguresLowest) {
  const struct Case {
    int column;
    bool descending;
    std::vector<std::size_t> order;
  } cases[] = {
      {kRootText, false, {3, 4, 2, 1, 0}},
      {kRootText, true, {0, 1, 2, 4, 3}},
      {kRootKeywords, false, {2, 3, 0, 4, 1}},
      {kRootKeywords, true, {1, 0, 4, 2, 3}},
      {kRootPopularity, true, {0, 1, 2, 4, 3}},
      {kRootPopularity, false, {3, 2, 4, 0, 1}},
      {kRootShare, true, {0, 1, 2, 4, 3}},
      {kRootConversion, false, {1, 3, 2, 4, 0}},  // none as -1, below 0
      {kRootClickPrice, true, {3, 0, 1, 4, 2}},
      {kRootChange, true, {0, 3, 2, 1, 4}},  // none below -5
      {kRootChange, false, {1, 4, 2, 3, 0}},
      {kRootBanned, false, {0, 2, 4, 3, 1}},  // "" first, then 极 < 违
      {kRootBanned, true, {1, 3, 0, 2, 4}},
      {-1, false, {0, 1, 2, 3, 4}},  // no column: the rows' own order
      {-1, true, {4, 3, 2, 1, 0}},
      {kRootColumnCount, false, {0, 1, 2, 3, 4}},
  };
  const RootRows rows = Fixture();
  ASSERT_EQ(rows.categories.size(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << (c.descending ? " down" : " up"));
    EXPECT_EQ(RootOrder(rows, c.column, c.descending), c.order);
  }
}

// A header click sorts the order shown: ties keep the order of the column sorted before.
TEST(RootOrderTest, SortingAgainKeepsThePreviousOrderWithinTies) {
  const RootRows rows = Fixture();
  std::vector<std::size_t> order = RootOrder(rows, kRootText, false);  // 3 4 2 1 0
  SortRootOrder(order, rows, kRootKeywords, true);
  EXPECT_EQ(order, (std::vector<std::size_t>{1, 4, 0, 3, 2}));
  SortRootOrder(order, rows, kRootPopularity, false);
  EXPECT_EQ(order, (std::vector<std::size_t>{3, 4, 2, 1, 0}));
}

// Against a plain stable sort of many roots whose figures repeat, so that most are tied.
TEST(RootOrderTest, AgreesWithAPlainStableSortOnManyTies) {
  std::vector<RootStats> roots;
  for (int i = 0; i < 300; ++i) {
    RootStats root;
    root.root = Utf8ToGbk(std::string(i % 3 == 0 ? "女" : "夏") + std::to_string(i % 7));
    root.keywordCount = i % 5;
    root.popularity = (i * 37) % 11;
    if (i % 4 != 0) root.conversion = (i % 6) * 0.5;
    roots.push_back(root);
  }
  const RootRows rows = MakeRootRows(roots, {});
  std::vector<std::size_t> plain(roots.size());
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = i;
  std::stable_sort(plain.begin(), plain.end(), [&](std::size_t a, std::size_t b) {
    return roots[b].conversion.value_or(-1) < roots[a].conversion.value_or(-1);
  });
  std::vector<std::size_t> order = RootOrder(rows, kRootConversion, true);
  EXPECT_EQ(order, plain);

  std::stable_sort(plain.begin(), plain.end(), [&](std::size_t a, std::size_t b) {
    return GbkToUtf8(roots[a].root) < GbkToUtf8(roots[b].root);
  });
  SortRootOrder(order, rows, kRootText, false);
  EXPECT_EQ(order, plain);
}

}  // namespace
}  // namespace kwq
