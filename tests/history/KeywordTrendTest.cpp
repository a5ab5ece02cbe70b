#include "history/KeywordTrend.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kwq {
namespace {

constexpr double kNone = kMissingMetric;

// Splits (day, popularity) pairs into the two parallel vectors of a series; the tests pass the
// days in ascending order.
PopularitySeries Series(std::vector<std::pair<int, double>> points) {
  PopularitySeries series;
  for (auto [day, popularity] : points) {
    series.days.push_back(day);
    series.popularity.push_back(popularity);
  }
  return series;
}

TEST(TrendKeywords, TheCheckedRowsWhenAnyElseEveryRowTrimmed) {
  const std::vector<Text> keywords = {" a ", "b", "c  "};
  const struct {
    std::vector<int> checks;
    std::vector<Text> expected;
  } cases[] = {
      {{0, 0, 0}, {"a", "b", "c"}},
      {{1, 0, 1}, {"a", "c"}},
      {{0, 1, 0}, {"b"}},
      {{0, 0}, {"a", "b", "c"}},  // a row without a state counts as unchecked
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrendKeywords(keywords, c.checks), c.expected) << ::testing::PrintToString(c.checks);
  }
}

TEST(FormatChange, SignedWithOneDecimal) {
  struct Case {
    double percent;
    const char* text;
  };
  // -0.04 rounds to zero and must then lose its minus sign, while 0.06 rounds up to 0.1 and keeps
  // its plus.
  for (const Case& c : {Case{75, "+75.0%"}, Case{-12.5, "-12.5%"}, Case{0, "0.0%"},
                        Case{-0.04, "0.0%"}, Case{0.06, "+0.1%"}, Case{1234.56, "+1234.6%"}}) {
    EXPECT_EQ(FormatChange(c.percent), c.text) << c.percent;
  }
}

// Hand-made histories of a list's keywords and the rows they give.
struct TrendCase {
  const char* name;
  std::vector<PopularitySeries> series;  // one per keyword k0, k1, ...
  // An empty optional means the row has no such figure, which is different from a figure of zero.
  struct Want {
    std::optional<int> firstDay;
    int count;
    std::optional<double> latest;
    std::optional<double> previous;
    // Kept as the printed text, so the comparison does not depend on the last bits of a division.
    std::optional<std::string> change;
    bool isNew;
  };
  std::vector<Want> rows;
};

class TrendRowsTest : public ::testing::TestWithParam<TrendCase> {};

// Names the keywords k0, k1 and so on by position and compares each row with the one expected at
// the same place.
TEST_P(TrendRowsTest, ChangeAndNewWords) {
  const TrendCase& c = GetParam();
  std::vector<Text> keywords;
  for (std::size_t i = 0; i < c.series.size(); ++i) keywords.push_back("k" + std::to_string(i));
  const std::vector<TrendRow> rows = BuildTrendRows(keywords, c.series);
  ASSERT_EQ(rows.size(), c.rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("keyword " + std::to_string(i));
    const TrendCase::Want& want = c.rows[i];
    EXPECT_EQ(rows[i].keyword, keywords[i]);
    EXPECT_EQ(rows[i].firstDay, want.firstDay);
    EXPECT_EQ(rows[i].recordCount, want.count);
    EXPECT_EQ(rows[i].latest, want.latest);
    EXPECT_EQ(rows[i].previous, want.previous);
    std::optional<std::string> change;
    if (rows[i].change) change = FormatChange(*rows[i].change);
    EXPECT_EQ(change, want.change);
    EXPECT_EQ(rows[i].isNew, want.isNew);
  }
}

// 100 to 175 is (175 - 100) / 100 = +75.0%, and 80 to 70 is -12.5%. A keyword is new when its
// first day is the latest day of the list and the list has an earlier day: k1, first seen on 20
// after a run on 10, is new, whereas a single run makes nothing new. A zero or missing previous
// figure gives no change, but its record still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrendRowsTest,
    ::testing::Values(TrendCase{"RiseFallSteady",
                                {Series({{10, 100}, {20, 175}}), Series({{10, 80}, {20, 70}}),
                                 Series({{5, 3}, {10, 50}, {20, 50}})},
                                {{10, 2, 175, 100, "+75.0%", false},
                                 {10, 2, 70, 80, "-12.5%", false},
                                 {5, 3, 50, 50, "0.0%", false}}},
                      TrendCase{"OneRecordHasNoPreviousNorChange",
                                {Series({{10, 100}})},
                                // Only one run at all: nothing is new against anything.
                                {{10, 1, 100, std::nullopt, std::nullopt, false}}},
                      TrendCase{
                          "NewInLatestRun",
                          {Series({{10, 100}, {20, 110}}), Series({{20, 40}}), Series({{10, 5}}),
                           Series({})},
                          {{10, 2, 110, 100, "+10.0%", false},
                           {20, 1, 40, std::nullopt, std::nullopt, true},
                           {10, 1, 5, std::nullopt, std::nullopt, false},
                           {std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, false}}},
                      TrendCase{"MissingOrZeroPreviousGivesNoChange",
                                {Series({{10, 0}, {20, 5}}), Series({{10, kNone}, {20, 5}}),
                                 Series({{10, 5}, {20, kNone}})},
                                {{10, 2, 5, 0, std::nullopt, false},
                                 {10, 2, 5, std::nullopt, std::nullopt, false},
                                 {10, 2, std::nullopt, 5, std::nullopt, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Roots of a small list with sums worked out by hand.
struct RootCase {
  const char* name;
  // The roots of each keyword, in step with series: the entry at i belongs to the keyword of
  // series i.
  std::vector<std::vector<Text>> roots;
  std::vector<PopularitySeries> series;
  std::vector<std::pair<Text, double>> changes;  // every root with a change
};

class RootChangeTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootChangeTest, SummedPopularityBetweenTheLatestTwoDates) {
  const RootCase& c = GetParam();
  const auto changes = RootChanges(c.roots, c.series);
  // Equal sizes together with the lookups below mean that no root beyond the expected ones has a
  // change.
  ASSERT_EQ(changes.size(), c.changes.size());
  for (const auto& [root, change] : c.changes) {
    ASSERT_TRUE(changes.count(root)) << root;
    EXPECT_NEAR(changes.at(root), change, 1e-9) << root;
  }
}

// In LatestTwoOfSeveral root b belongs to k1 alone, which has nothing on day 20, so its sum rises
// from 0 and it gets no change, while a goes from 200 + 0 to 100 + 100. With one date or none
// there is nothing to compare.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootChangeTest,
    ::testing::Values(
        // 连衣裙: (100 + 50) -> (150 + 90) = +60%; 夏: 100 -> 150 = +50%; 长款: 50 -> 90 = +80%;
        // 雪纺: only recorded on the latest date: 0 -> 30 has no finite change.
        RootCase{"TwoDates",
                 {{"lyq", "xia"}, {"lyq", "chang"}, {"xuefang"}},
                 {Series({{10, 100}, {20, 150}}), Series({{10, 50}, {20, 90}}), Series({{20, 30}})},
                 {{"lyq", 60}, {"xia", 50}, {"chang", 80}}},
        // The latest two dates over the list are 20 and 30; day 10 is older and not used.
        // a: (k0 at 20 = 200, k1 at 20 = 0 (none)) -> (k0 at 30 = 100, k1 at 30 = 100): 0%.
        RootCase{"LatestTwoOfSeveral",
                 {{"a"}, {"a", "b"}},
                 {Series({{10, 1}, {20, 200}, {30, 100}}), Series({{10, 9}, {30, 100}})},
                 {{"a", 0}}},
        RootCase{"OneDateOnly", {{"a"}, {"b"}}, {Series({{10, 1}}), Series({{10, 2}})}, {}},
        RootCase{"NoHistory", {{"a"}}, {Series({})}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The 关键词趋势 table's order by each column, both ways: missing figures lowest, ties in
// the order they had.
TEST(TrendOrder, ByEachColumnBothWays) {
  const std::vector<Text> keywords = {"b", "a", "d", "c", "e"};
  // The rows are deliberately unsorted and cover the special cases: d has one record, on the
  // latest day, so it is new and has no previous figure; e has no records at all; b and a share
  // the first day 100.
  const std::vector<TrendRow> rows = BuildTrendRows(
      keywords, {Series({{100, 80}, {107, 70}}), Series({{100, 100}, {107, 175}}),
                 Series({{107, 40}}), Series({{93, 5}, {100, 50}, {107, 60}}), Series({})});
  // TrendOrder returns positions in rows, not rows; this joins their keywords into one word that
  // is easy to compare.
  const auto names = [&](const std::vector<std::size_t>& order) {
    std::string text;
    for (const std::size_t i : order) text += rows[i].keyword;
    return text;
  };
  struct Case {
    int column;
    const char* ascending;
    const char* descending;
  };
  // Descending is not ascending reversed, because ties keep their order both ways: by first day b
  // stands before a in "ecbad" and in "dbace", and by previous figure d stands before e in "decba"
  // and in "abcde".
  for (const Case& c : {Case{kTrendKeyword, "abcde", "edcba"},
                        Case{kTrendFirst, "ecbad", "dbace"},  // b and a tie on 100
                        Case{kTrendCount, "edbac", "cbade"}, Case{kTrendLatest, "edcba", "abcde"},
                        Case{kTrendPrevious, "decba", "abcde"},  // d and e have none
                        Case{kTrendChange, "debca", "acbde"}, Case{kTrendNew, "baced", "dbace"}}) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(names(TrendOrder(rows, c.column, false)), c.ascending);
    EXPECT_EQ(names(TrendOrder(rows, c.column, true)), c.descending);
  }
}

}  // namespace
}  // namespace kwq
