#include "listtools/ColumnSort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "ListRows.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

using test::FillColumn;
using test::G;
using test::KeywordsUtf8;

struct SortCase {
  std::string name;
  std::vector<std::string> cells;  // column 2, rows R1.. from the top
  bool ascending;
  std::vector<std::string> expected;
  friend void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }
};

class SortOrderTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrderTest, RowsComeOutInTheInsertionOrder) {
  const SortCase& c = GetParam();
  KeywordTable list;
  FillColumn(list, kColPopularity, c.cells);
  SortRowsByColumn(list, kColPopularity, c.ascending);
  EXPECT_EQ(KeywordsUtf8(list), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SortOrderTest,
    ::testing::Values(
        SortCase{"WholeNumbersDescending", {"10", "30", "20"}, false, {"R2", "R3", "R1"}},
        SortCase{"WholeNumbersAscending", {"10", "30", "20"}, true, {"R1", "R3", "R2"}},
        SortCase{"PercentagesDescending", {"2.5%", "10%", "9.75%"}, false, {"R2", "R3", "R1"}},
        // A key equal to the first goes before it.
        SortCase{"TieWithFirst", {"5", "9", "5"}, true, {"R3", "R1", "R2"}},
        SortCase{"TieWithFirstDescending", {"5", "9", "5"}, false, {"R2", "R1", "R3"}},
        // A key equal to a middle key goes after the one the search meets.
        SortCase{"TieInMiddle", {"1", "5", "9", "5"}, true, {"R1", "R2", "R4", "R3"}},
        SortCase{"TieInMiddleDescending", {"1", "5", "9", "5"}, false, {"R3", "R4", "R2", "R1"}},
        // A key equal to the last goes after it.
        SortCase{"AllEqual", {"5", "5", "5"}, true, {"R1", "R2", "R3"}},
        SortCase{"AllEqualDescending", {"5", "5", "5"}, false, {"R3", "R2", "R1"}},
        // Empty cells and cells without a leading number are 0.
        SortCase{"NonNumbersAreZero", {"", "3", "abc", "-1"}, true, {"R4", "R3", "R1", "R2"}},
        SortCase{
            "NonNumbersAreZeroDescending", {"", "3", "abc", "-1"}, false, {"R2", "R1", "R3", "R4"}},
        // Keys within 1e-7 are equal: 1.00000005 meets 1 as the first key and goes before it.
        SortCase{"NearTie", {"1", "2", "1.00000005"}, true, {"R3", "R1", "R2"}},
        SortCase{"BeyondTolerance", {"1", "2", "1.0000002"}, true, {"R1", "R3", "R2"}},
        SortCase{"BlanksAndFullWidth", {"　７ ", " 10", "８"}, false, {"R2", "R3", "R1"}}),
    [](const auto& info) { return info.param.name; });

TEST(NumericInsertPositionTest, FindsThePlaceInTheAscendingKeys) {
  const std::vector<Text> keys = {"1", "5", "9"};
  EXPECT_EQ(NumericInsertPosition({}, "3"), 1);
  EXPECT_EQ(NumericInsertPosition(keys, "9"), 4);  // equal to the last: after it
  EXPECT_EQ(NumericInsertPosition(keys, "1"), 1);  // equal to the first: before it
  EXPECT_EQ(NumericInsertPosition(keys, "5"), 3);  // equal to a middle key: after it
  EXPECT_EQ(NumericInsertPosition(keys, "4.5%"), 2);
  EXPECT_EQ(NumericInsertPosition(keys, "0.99999995"), 1);
  EXPECT_EQ(NumericInsertPosition(keys, "8.99999995"), 4);
}

// The insertion sort exactly as the seller's table has always done it: a binary search
// over the texts, re-reading each compared key, and an insertion that shifts the rest.
std::vector<int> QuadraticOrder(const std::vector<Text>& cells, bool ascending) {
  std::vector<Text> keyTexts;
  std::vector<int> sourceRows;
  for (std::size_t row = 0; row < cells.size(); ++row) {
    const Text key = TrimSpaces(cells[row]);
    const int p = NumericInsertPosition(keyTexts, key);
    keyTexts.insert(keyTexts.begin() + (p - 1), key);
    sourceRows.insert(sourceRows.begin() + (p - 1), static_cast<int>(row));
  }
  if (!ascending) std::reverse(sourceRows.begin(), sourceRows.end());
  return sourceRows;
}

TEST(SortedRowOrderTest, MatchesTheQuadraticInsertionOnRandomTables) {
  std::mt19937 random(20240613);
  // Near-equal keys: steps of 4e-8 make chains whose neighbours are equal but whose ends
  // are not, where the tolerance is not transitive.
  const auto nearKey = [&](int spread) {
    const double base = static_cast<int>(random() % 5);
    const double step = static_cast<int>(random() % spread) * 4e-8;
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", base + step);
    return Text(text);
  };
  const auto tieKey = [&] {
    static const char* const kTexts[] = {"0", "1", "1.0", " 1 ", "2%", "", "abc", "-3", "1e1"};
    return Text(kTexts[random() % std::size(kTexts)]);
  };
  const auto wideKey = [&] { return std::to_string(static_cast<int>(random() % 100000)); };

  for (const int size : {0, 1, 2, 3, 7, 40, 600, 3000}) {
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<Text> cells;
      for (int i = 0; i < size; ++i) {
        switch (kind) {
          case 0:
            cells.push_back(nearKey(6));
            break;
          case 1:
            cells.push_back(tieKey());
            break;
          case 2:
            cells.push_back(wideKey());
            break;
          default:
            cells.push_back(random() % 2 ? nearKey(40) : tieKey());
            break;
        }
      }
      for (const bool ascending : {true, false}) {
        ASSERT_EQ(SortedRowOrder(cells, ascending), QuadraticOrder(cells, ascending))
            << "size " << size << " kind " << kind << " ascending " << ascending;
      }
    }
  }
}

TEST(SortedRowOrderTest, SortedAndReversedInputsKeepTheirOrderRules) {
  // Long runs that insert at the front and the end, across many block splits.
  std::vector<Text> rising, falling;
  for (int i = 0; i < 5000; ++i) {
    rising.push_back(std::to_string(i / 3));
    falling.push_back(std::to_string((5000 - i) / 3));
  }
  EXPECT_EQ(SortedRowOrder(rising, true), QuadraticOrder(rising, true));
  EXPECT_EQ(SortedRowOrder(falling, true), QuadraticOrder(falling, true));
}

// The insertion on numbers with plain vectors, each key read once (so that large tables
// stay quick) and the search written out as the rules say.
std::vector<int> ReferenceOrder(const std::vector<Text>& cells, bool ascending) {
  std::vector<double> keys;
  std::vector<int> rows;
  for (std::size_t row = 0; row < cells.size(); ++row) {
    const double x = TextToNumber(TrimSpaces(cells[row]));
    const int count = static_cast<int>(keys.size());
    int position = 1;  // 1-based
    if (count == 0 || x - keys[count - 1] >= -kTolerance) {
      position = count + 1;
    } else if (!(x - keys[0] <= kTolerance)) {  // also when the difference is undefined
      int lo = 1;
      int hi = count;
      while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        const double d = x - keys[mid - 1];
        if (std::fabs(d) <= kTolerance) {
          lo = mid;
          break;
        }
        (d < -kTolerance ? hi : lo) = mid;
      }
      position = lo + 1;
    }
    keys.insert(keys.begin() + (position - 1), x);
    rows.insert(rows.begin() + (position - 1), static_cast<int>(row));
  }
  if (!ascending) std::reverse(rows.begin(), rows.end());
  return rows;
}

// Large tables of every shape the sort treats apart: big bands of equal keys, long chains of
// near-equal keys whose ends are not equal, infinities, texts with spaces and full-width
// forms, and inputs already in order or reversed.
TEST(SortedRowOrderTest, MatchesTheReferenceInsertionOnLargeRandomTables) {
  std::mt19937 random(7031);
  const auto pick = [&](int n) { return static_cast<int>(random() % n); };
  const auto decimal = [](double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", value);
    return Text(text);
  };
  const std::vector<std::function<Text(int i, int size)>> kinds = {
      [&](int, int) { return std::to_string(pick(7)); },                // few keys
      [&](int, int) { return decimal(pick(3) + pick(60) * 3e-8); },     // long chains
      [&](int, int) { return decimal(pick(2000) * 5e-8); },             // one chain
      [&](int i, int) { return decimal(i / 7 * 6e-8); },                // rising chain
      [&](int i, int size) { return std::to_string((size - i) / 5); },  // falling
      [&](int, int) {
        static const char* const kTexts[] = {"1e999", "-1e999", " 2 ", "　２ ", "2.00000001",
                                             "",      "x",      "2%",  "-0",    "1.99999995"};
        return G(kTexts[random() % std::size(kTexts)]);
      },
      [&](int, int) {
        return pick(2) ? decimal(pick(5) + pick(8) * 4e-8) : std::to_string(pick(9));
      },
  };
  for (const int size : {5, 65, 300, 2000, 9000}) {
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
      std::vector<Text> cells;
      for (int i = 0; i < size; ++i) cells.push_back(kinds[kind](i, size));
      for (const bool ascending : {true, false}) {
        ASSERT_EQ(SortedRowOrder(cells, ascending), ReferenceOrder(cells, ascending))
            << "size " << size << " kind " << kind << " ascending " << ascending;
      }
    }
  }
}

class SortByColumnTest : public ::testing::Test {
 protected:
  void SetUp() override { FillColumn(list, kColPopularity, {"10", "30", "20"}); }
  std::vector<std::string> Popularity() {
    std::vector<std::string> out;
    for (const Text& cell : list.ReadColumn(kColPopularity)) out.push_back(cell);
    return out;
  }
  KeywordTable list;
};

TEST_F(SortByColumnTest, ClicksAlternateDescendingAndAscending) {
  SortByColumn(list, kColPopularity);
  EXPECT_EQ(Popularity(), (std::vector<std::string>{"30", "20", "10"}));
  EXPECT_EQ(list.GetColumnTitle(kColPopularity), G("搜索人气↓"));
  SortByColumn(list, kColPopularity);
  EXPECT_EQ(Popularity(), (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(list.GetColumnTitle(kColPopularity), G("搜索人气↑"));
  SortByColumn(list, kColPopularity);
  EXPECT_EQ(Popularity(), (std::vector<std::string>{"30", "20", "10"}));
  EXPECT_EQ(list.GetColumnTitle(kColPopularity), G("搜索人气↓"));
}

TEST_F(SortByColumnTest, OnlyTheClickedTitleChanges) {
  SortByColumn(list, kColPopularity);
  SortByColumn(list, kColCost);
  EXPECT_EQ(list.GetColumnTitle(kColCost), G("成交花费↓"));
  EXPECT_EQ(list.GetColumnTitle(kColPopularity), G("搜索人气↓"));  // the earlier arrow stays
  for (int column : {0, 1, 3, 4, 5, 6, 7, 8, 9}) {
    EXPECT_EQ(list.GetColumnTitle(column), G(kColumnTitlesUtf8[column])) << column;
  }
}

TEST_F(SortByColumnTest, NumberAndKeywordColumnsDoNotSort) {
  for (int column : {-1, 0, 1, 11}) {
    SortByColumn(list, column);
    EXPECT_EQ(Popularity(), (std::vector<std::string>{"10", "30", "20"})) << column;
  }
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_EQ(list.GetColumnTitle(column), G(kColumnTitlesUtf8[column]));
  }
}

TEST_F(SortByColumnTest, EmptyListStillChangesTheTitle) {
  list.DeleteAllRows();
  SortByColumn(list, kColHeat);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.GetColumnTitle(kColHeat), G("搜索热度↓"));
}

TEST_F(SortByColumnTest, CheckStatesTravelWithTheirRows) {
  list.SetCheckState(1, 1);  // R2, 30
  SortRowsByColumn(list, kColPopularity, false);
  const std::vector<ListRow> rows = list.ReadRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].cells[kColNumber], "2");  // column 0 is not renumbered
  EXPECT_EQ(rows[0].cells[kColKeyword], "R2");
  EXPECT_EQ(rows[0].checkState, 1);
  EXPECT_EQ(rows[1].checkState, 0);
  EXPECT_EQ(rows[2].cells[kColNumber], "1");
}

// The selection and the item values are the window's: tests/gui/ResultListModelTest.cpp.

}  // namespace
}  // namespace kwq

namespace kwq {
namespace {

// A sort whose order is worked out while the list goes on changing: applied only where the
// keys it was worked out from still stand at the top of the column.
TEST(PreparedSortTest, AppliesOnlyWhileTheColumnHoldsItsKeys) {
  const struct {
    const char* name;
    std::function<void(KeywordTable&)> meanwhile;
    bool applied;
    std::vector<std::string> keywords;  // after ApplySort
    const char* title;
  } cases[] = {
      {"nothing", [](KeywordTable&) {}, true, {"R2", "R3", "R1"}, "搜索人气↓"},
      {"a check changed",
       [](KeywordTable& list) { list.SetCheckState(0, 1); },
       true,
       {"R2", "R3", "R1"},
       "搜索人气↓"},
      {"a row appended stays last",
       [](KeywordTable& list) { test::FillColumn(list, kColPopularity, {"99"}); },
       true,
       {"R2", "R3", "R1", "R1"},
       "搜索人气↓"},
      {"another column rewritten",
       [](KeywordTable& list) {
         list.WriteColumn(kColCost, {"5", "6", "7"});
       },
       true,
       {"R2", "R3", "R1"},
       "搜索人气↓"},
      {"a row deleted",
       [](KeywordTable& list) { list.DeleteRows({1}); },
       false,
       {"R1", "R3"},
       "搜索人气"},
      {"a key rewritten",
       [](KeywordTable& list) { list.WriteColumn(kColPopularity, {"40"}); },
       false,
       {"R1", "R2", "R3"},
       "搜索人气"},
      {"rows reordered",
       [](KeywordTable& list) {
         list.PermuteRows({1, 0, 2});
       },
       false,
       {"R2", "R1", "R3"},
       "搜索人气"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeywordTable list;
    test::FillColumn(list, kColPopularity, {"10", "30", "20"});
    std::optional<PendingSort> sort = PrepareSort(list, kColPopularity);
    ASSERT_TRUE(sort);
    const std::vector<int> order = SortedRowOrder(*sort);
    c.meanwhile(list);
    EXPECT_EQ(ApplySort(list, *sort, order), c.applied);
    EXPECT_EQ(test::KeywordsUtf8(list), c.keywords);
    EXPECT_EQ(list.GetColumnTitle(kColPopularity), test::G(c.title));
  }
  KeywordTable list;
  EXPECT_FALSE(PrepareSort(list, kColKeyword)) << "the keyword column does not sort";
}

}  // namespace
}  // namespace kwq
