/*
 * Follows keyword rows from the list to the opportunity map and back. ReadOpportunityPoints turns
 * table rows into points that carry the row's values and its index at that time, and counts the
 * rows it cannot place. ReadPrice and ReadMargin parse typed figures, which IsProfitable and
 * Assess weigh against those points. The tests of map bounds, conversion bands and drawing work on
 * hand-made values without a table. Since the table may change after the points are read,
 * CurrentRow and CurrentRows find where a point's row is now.
 */
#include "opportunity/Opportunity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "CaseName.h"
#include "app/KeywordTable.h"

namespace kwq {
namespace {

using test::CaseName;

// A list row with the cells the map reads; the others empty.
KeywordRow Row(const char* keyword, const char* popularity, const char* competition,
               const char* conversion, const char* clickPrice) {
  // The braces leave the remaining cells empty. The keyword alone goes through Gbk, as the numeric
  // cells in these tests are plain ASCII, which GBK encodes the same way.
  KeywordRow cells{};
  cells[kColKeyword] = Gbk(keyword);
  cells[kColPopularity] = popularity;
  cells[kColCompetition] = competition;
  cells[kColConversion] = conversion;
  cells[kColClickPrice] = clickPrice;
  return cells;
}

struct CellCase {
  const char* name;
  KeywordRow row;
  bool onMap;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellTest : public ::testing::TestWithParam<CellCase> {};

// A row ends up in exactly one of the two results, so a row that is dropped without being counted
// fails here as well.
TEST_P(CellTest, RowIsOnTheMapOrCountedAsLeftOut) {
  KeywordTable list;
  list.AppendFullRow(GetParam().row);
  const OpportunityPoints read = ReadOpportunityPoints(list);
  EXPECT_EQ(read.points.size(), GetParam().onMap ? 1u : 0u);
  EXPECT_EQ(read.leftOut, GetParam().onMap ? 0 : 1);
}

// The four numbers must be finite and above zero; the percent sign is optional. "1e400" is beyond
// the range of a double and is left out like "inf". The map's axes are logarithmic, so a zero or
// negative popularity or competition would have no place on it.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellTest,
    ::testing::Values(CellCase{"AllFilled", Row("a", "1200", "35", "3.25%", "0.8"), true},
                      CellCase{"PercentlessRate", Row("a", "1200", "35", "3.25", "0.8"), true},
                      CellCase{"EmptyPopularity", Row("a", "", "35", "3.25%", "0.8"), false},
                      CellCase{"ZeroCompetition", Row("a", "1200", "0", "3.25%", "0.8"), false},
                      CellCase{"ZeroPercentRate", Row("a", "1200", "35", "0%", "0.8"), false},
                      CellCase{"InfCompetition", Row("a", "1200", "inf", "3.25%", "0.8"), false},
                      CellCase{"NanCompetition", Row("a", "1200", "nan", "3.25%", "0.8"), false},
                      CellCase{"HugeCompetition", Row("a", "1200", "1e400", "3.25%", "0.8"), false},
                      CellCase{"NegativePopularity", Row("a", "-5", "35", "3.25%", "0.8"), false},
                      CellCase{"EmptyClickPrice", Row("a", "1200", "35", "3.25%", ""), false},
                      CellCase{"ZeroClickPrice", Row("a", "1200", "35", "3.25%", "0"), false}),
    CaseName());

TEST(ReadOpportunityPoints, KeepsRowIndexKeywordAndValues) {
  KeywordTable list;
  list.AppendFullRow(Row("空行", "", "", "", ""));
  list.AppendFullRow(Row("连衣裙", "1200", "35.5", "3.25%", "0.8"));
  const OpportunityPoints read = ReadOpportunityPoints(list);
  ASSERT_EQ(read.points.size(), 1u);
  const OpportunityPoint& point = read.points[0];
  // The index is the row's place in the list, not among the points: the empty row 0 is left out
  // but still counts.
  EXPECT_EQ(point.row, 1);
  EXPECT_EQ(point.keyword, Gbk("连衣裙"));
  EXPECT_DOUBLE_EQ(point.popularity, 1200);
  EXPECT_DOUBLE_EQ(point.competition, 35.5);
  // Conversion is kept in percent, 3.25 and not 0.0325, which the break-even formula has to allow
  // for.
  EXPECT_DOUBLE_EQ(point.conversion, 3.25);
  EXPECT_DOUBLE_EQ(point.clickPrice, 0.8);
  EXPECT_EQ(read.leftOut, 1);
}

// margin selects the reader, ReadMargin or ReadPrice. A case has either a value or a hint, and the
// test checks both, so a good number must come with an empty hint.
struct FigureCase {
  const char* name;
  bool margin;
  std::string typed;  // UTF-8
  std::optional<double> value;
  const char* hint;  // UTF-8; empty with a value
};

void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class FigureTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(FigureTest, ReadsTheNumberOrSaysWhatIsWrong) {
  const FigureCase& c = GetParam();
  const Text typed = Gbk(c.typed);
  const FigureInput input = c.margin ? ReadMargin(typed) : ReadPrice(typed);
  EXPECT_EQ(input.value, c.value);
  EXPECT_EQ(input.hint, Gbk(c.hint));
}

// Input is stricter than a general number parser: "1e3" and "inf" are refused as not being digits.
// A percent sign is accepted for a margin but not for a price, and "%" alone counts as an empty
// margin. 400 nines exceed the largest double, about 1.8e308, and get a hint of their own. Limits
// are inclusive: price 0 and margin 100 pass, 100.5 does not.
INSTANTIATE_TEST_SUITE_P(
    Figures, FigureTest,
    ::testing::Values(
        FigureCase{"Price", false, "59.9", 59.9, ""},
        FigureCase{"PriceWithBlanks", false, "  120 ", 120, ""},
        FigureCase{"PriceZero", false, "0", 0, ""},
        FigureCase{"PriceFullWidth", false, "１２９．５", 129.5, ""},
        FigureCase{"PriceFullWidthSpace", false, "　８８　", 88, ""},
        FigureCase{"PriceEmpty", false, "", std::nullopt, "请填写客单价"},
        FigureCase{"PriceBlank", false, "   ", std::nullopt, "请填写客单价"},
        FigureCase{"PriceLetters", false, "abc", std::nullopt, "只能填数字，如 59.9"},
        FigureCase{"PriceDigitsAndLetters", false, "12a", std::nullopt, "只能填数字，如 59.9"},
        FigureCase{"PriceWithUnit", false, "12元", std::nullopt, "只能填数字，如 59.9"},
        FigureCase{"PriceExponent", false, "1e3", std::nullopt, "只能填数字，如 59.9"},
        FigureCase{"PriceInf", false, "inf", std::nullopt, "只能填数字，如 59.9"},
        FigureCase{"PriceTwoPoints", false, "1.2.3", std::nullopt, "只能填数字，如 59.9"},
        FigureCase{"PricePercent", false, "35%", std::nullopt, "只能填数字，如 59.9"},
        FigureCase{"PriceNegative", false, "-5", std::nullopt, "不能为负数"},
        FigureCase{"PriceFullWidthNegative", false, "－５", std::nullopt, "不能为负数"},
        FigureCase{"PriceHuge", false, std::string(400, '9'), std::nullopt, "数字太大"},
        FigureCase{"Margin", true, "35", 35, ""},
        FigureCase{"MarginWithPercent", true, "35.5 %", 35.5, ""},
        FigureCase{"MarginFullWidth", true, "３５％", 35, ""},
        FigureCase{"MarginWhole", true, "100", 100, ""},
        FigureCase{"MarginAboveWhole", true, "100.5", std::nullopt, "毛利率不能超过 100%"},
        FigureCase{"MarginOnlyPercent", true, "%", std::nullopt, "请填写毛利率"},
        FigureCase{"MarginLetters", true, "三十", std::nullopt, "只能填数字，如 35 即 35%"},
        FigureCase{"MarginNegative", true, "-10%", std::nullopt, "不能为负数"}),
    CaseName());

// The price and margin must be texts the readers accept, because the test dereferences their
// values without checking.
struct ProfitCase {
  const char* name;
  const char* price;  // typed, UTF-8
  const char* margin;
  const char* conversion;  // cells
  const char* clickPrice;
  double breakEven;
  bool profitable;
};

void PrintTo(const ProfitCase& c, std::ostream* os) { *os << c.name; }

class ProfitTest : public ::testing::TestWithParam<ProfitCase> {};

TEST_P(ProfitTest, ClickPaysOffAtOrBelowTheBreakEvenPrice) {
  const ProfitCase& c = GetParam();
  KeywordTable list;
  list.AppendFullRow(Row("a", "100", "10", c.conversion, c.clickPrice));
  const OpportunityPoints read = ReadOpportunityPoints(list);
  // An assertion rather than an expectation, since the lines below index the first point.
  ASSERT_EQ(read.points.size(), 1u);
  const SaleFigures figures{*ReadPrice(Gbk(c.price)).value, *ReadMargin(Gbk(c.margin)).value};
  // Break-even is price × margin × conversion, the last two in percent: 59.9 × 0.35 × 0.0325 =
  // 0.6813625. EXPECT_DOUBLE_EQ allows for the last bits lost in the products.
  EXPECT_DOUBLE_EQ(BreakEvenClickPrice(figures, read.points[0].conversion), c.breakEven);
  EXPECT_EQ(IsProfitable(read.points[0], figures), c.profitable);
}

// A click price equal to the break-even counts as profitable, one cent more does not. With a
// margin of 0 the break-even is 0, and as rows with a click price of 0 never become points, no
// point can pay off.
INSTANTIATE_TEST_SUITE_P(
    Prices, ProfitTest,
    ::testing::Values(
        ProfitCase{"EqualIsProfitable", "100", "50", "2%", "1", 1, true},
        ProfitCase{"CentAbove", "100", "50", "2%", "1.01", 1, false},
        ProfitCase{"Below", "100", "50", "2%", "0.99", 1, true},
        ProfitCase{"EqualWithFractions", "59.9", "35", "3.25%", "0.6813625", 0.6813625, true},
        ProfitCase{"RoundedPriceAbove", "59.9", "35", "3.25%", "0.69", 0.6813625, false},
        ProfitCase{"EqualFromFullWidthInputs", "１００", "５０％", "2%", "1", 1, true},
        ProfitCase{"ZeroMarginNeverPays", "100", "0", "2%", "0.01", 0, false}),
    CaseName());

TEST(Assess, CountsProfitableRowsSumsTheirPopularityAndChecksExactlyThem) {
  KeywordTable list;
  list.AppendFullRow(Row("a", "1000", "10", "2%", "1"));     // break-even 1: profitable
  list.AppendFullRow(Row("b", "500", "10", "2%", "1.5"));    // not
  list.AppendFullRow(Row("c", "", "10", "2%", "0.1"));       // left out: no popularity
  list.AppendFullRow(Row("d", "250", "10", "10%", "4.99"));  // break-even 5: profitable
  const OpportunityPoints read = ReadOpportunityPoints(list);
  const OpportunityAssessment assessment = Assess(read.points, {100, 50});
  // Indexed by point, so it has three entries for a, b and d; c never became a point.
  EXPECT_EQ(assessment.profitable, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(assessment.profitableCount, 2);
  // 1000 from a plus 250 from d; b's 500 is not counted.
  EXPECT_DOUBLE_EQ(assessment.profitablePopularity, 1250);
  // Indexed by list row, so it has four entries again: d is point 2 but its mark goes to row 3,
  // and the left-out c gets 0.
  EXPECT_EQ(ProfitableCheckStates(list.RowCount(), read.points, assessment),
            (std::vector<int>{1, 0, 0, 1}));
}

// A value on a limit starts the next band: 2.99 is in band 1 and 3 in band 2, 9.99 is in band 3
// and 10 in band 4. Band 4 has no upper limit short of 100.
TEST(ConversionBand, LimitsBelongToTheBandAbove) {
  const struct {
    double percent;
    int band;
  } cases[] = {{0.01, 0}, {0.99, 0}, {1, 1},  {2.99, 1}, {3, 2},
               {5, 3},    {9.99, 3}, {10, 4}, {100, 4}};
  for (const auto& c : cases) EXPECT_EQ(ConversionBand(c.percent), c.band) << c.percent;
}

TEST(PointsInside, BoundsAreIncluded) {
  std::vector<OpportunityPoint> points(4);
  points[0].popularity = 10, points[0].competition = 5;    // on the lower corner
  points[1].popularity = 100, points[1].competition = 50;  // on the upper corner
  points[2].popularity = 50, points[2].competition = 51;   // above
  points[3].popularity = 9.9, points[3].competition = 20;  // left of it
  // The area is given as minimum and maximum popularity, then minimum and maximum competition. The
  // result holds indices into points, not list rows.
  EXPECT_EQ(PointsInside(points, {10, 100, 5, 50}), (std::vector<int>{0, 1}));
}

TEST(MapBounds, WholeDecadesAroundThePoints) {
  std::vector<OpportunityPoint> points(2);
  points[0].popularity = 35, points[0].competition = 0.5;
  points[1].popularity = 1000, points[1].competition = 99;
  const MapArea bounds = MapBounds(points);
  EXPECT_DOUBLE_EQ(bounds.minPopularity, 10);
  // The highest popularity, 1000, is itself a power of ten, yet the bound is the next one, 10000,
  // so the point does not sit on the map's edge. The lowest, 35, goes down to 10.
  EXPECT_DOUBLE_EQ(bounds.maxPopularity, 10000);
  EXPECT_DOUBLE_EQ(bounds.minCompetition, 0.1);
  EXPECT_DOUBLE_EQ(bounds.maxCompetition, 100);
}

TEST(PointsToDraw, KeepsTheHighestConversionPerCellAmongTheCandidates) {
  // A 100 × 100 pixel map over 1..100 on both axes, cells of 10 pixels: one cell spans a
  // fifth of a decade.
  std::vector<OpportunityPoint> points(5);
  // Two decades over 100 pixels make 50 pixels a decade: 2 lies at about 15 and 2.1 at about 16,
  // both in the cell from 10 to 20.
  points[0] = {0, "a", 2, 2, 1.0, 1};
  points[1] = {1, "b", 2.1, 2.1, 5.0, 1};   // same cell as a, higher conversion
  points[2] = {2, "c", 2.05, 2, 9.0, 1};    // same cell again, but no candidate
  points[3] = {3, "d", 50, 50, 0.5, 1};     // a cell of its own
  points[4] = {4, "e", 500, 0.01, 2.0, 1};  // off the map: drawn at its edge
  // c has the highest conversion of its cell, 9.0, but index 2 is not among the candidates, so the
  // cell goes to b with 5.0. The order of the result is left open.
  EXPECT_THAT(PointsToDraw(points, {0, 1, 3, 4}, {1, 100, 1, 100}, 100, 100, 10),
              ::testing::UnorderedElementsAre(1, 3, 4));
}

TEST(CurrentRow, FollowsTheKeywordWhenRowsMoved) {
  KeywordTable list;
  for (const char* keyword : {"a", "b", "c"}) list.AppendFullRow(Row(keyword, "1", "1", "1%", "1"));
  const OpportunityPoints read = ReadOpportunityPoints(list);
  // The same point is used throughout and keeps its old index 2. Deleting row 0 moves c to row 1,
  // and deleting that row leaves nothing to find, which is reported as -1.
  EXPECT_EQ(CurrentRow(list, read.points[2]), 2);
  list.DeleteRows({0});
  EXPECT_EQ(CurrentRow(list, read.points[2]), 1);
  list.DeleteRows({1});
  EXPECT_EQ(CurrentRow(list, read.points[2]), -1);
}

// The many-point form against the one-point form, whatever became of the rows.
TEST(CurrentRow, ManyPointsAtOnceAgreeWithOneAtATime) {
  const struct {
    const char* name;
    // Changes the table between reading the points and looking them up, which is when the stored
    // indices go stale.
    std::function<void(KeywordTable&)> meanwhile;
  } cases[] = {
      {"nothing", [](KeywordTable&) {}},
      {"rows reordered",
       [](KeywordTable& l) {
         l.PermuteRows({3, 2, 1, 0, 4});
       }},
      {"rows deleted",
       [](KeywordTable& l) {
         l.DeleteRows({0, 2});
       }},
      {"a keyword rewritten",
       [](KeywordTable& l) {
         // Rewrites the first two keywords; " d " now resembles the d further down, so the lookup
         // has a near-duplicate to deal with.
         l.WriteColumn(kColKeyword, {"x", " d "});
       }},
      {"a copy appended", [](KeywordTable& l) { l.AppendFullRow(Row(" b", "1", "1", "1%", "1")); }},
      {"every row gone", [](KeywordTable& l) { l.DeleteAllRows(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table per case, as meanwhile alters it.
    KeywordTable list;
    // "b " differs from "b" by a trailing blank alone, so two points have nearly the same keyword
    // and the stored index may matter.
    for (const char* keyword : {"a", "b", "c", "d", "b "}) {
      list.AppendFullRow(Row(keyword, "1", "1", "1%", "1"));
    }
    const OpportunityPoints read = ReadOpportunityPoints(list);
    ASSERT_EQ(read.points.size(), 5u);
    c.meanwhile(list);
    // Deliberately not in list order: the results must line up with this list, not with the
    // points.
    const std::vector<int> which = {4, 0, 1, 2, 3};
    std::vector<int> expected;
    // The expected rows come from CurrentRow itself, so the test demands agreement between the two
    // forms and fixes no row numbers of its own.
    for (const int i : which) expected.push_back(CurrentRow(list, read.points[i]));
    EXPECT_EQ(CurrentRows(list, read.points, which), expected);
  }
}

}  // namespace
}  // namespace kwq
