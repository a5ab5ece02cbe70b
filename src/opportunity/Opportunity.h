#pragma once
// The opportunity map: every listed keyword as a point of popularity against competition,
// coloured by its conversion rate, and whether buying its clicks pays off.
//
// A click pays off when the reference click price is at most what a click earns:
// item price × margin × conversion rate (the break-even click price).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/KeywordTable.h"
#include "text/Text.h"

namespace kwq {

// One row of the list as the map shows it.
struct OpportunityPoint {
  int row = 0;             // index in the list when it was read
  Text keyword;            // 关键词 as it stood then
  double popularity = 0;   // 搜索人气
  double competition = 0;  // 竞争度
  double conversion = 0;   // 支付转化率 in percent: 3.25 for "3.25%"
  double clickPrice = 0;   // 直通车参考价 in yuan
};

struct OpportunityPoints {
  std::vector<OpportunityPoint> points;
  // Rows left off the map: one of the four cells is empty, zero, negative, infinite or
  // undefined, so the point has no place on logarithmic axes or no price to judge.
  int leftOut = 0;
};

// The keyword and the four cells of every row of the list's columns (ReadPackedColumns):
// the points of the rows every column has.
OpportunityPoints OpportunityPointsFrom(const std::vector<PackedColumn>& columns);
// The same read from the list as it is now, all columns at one moment.
OpportunityPoints ReadOpportunityPoints(KeywordTable& list);

// The seller's figures: item price in yuan and margin in percent.
struct SaleFigures {
  double price = 0;
  double marginPercent = 0;
  bool operator==(const SaleFigures&) const = default;
};

// A figure typed by the seller: the value, or a hint (GBK) saying what is wrong with it.
struct FigureInput {
  std::optional<double> value;
  Text hint;
};

// Plain decimal numbers only: digits with at most one decimal point. Full-width digits,
// point and spaces are read as their ASCII forms, as everywhere else in the program; a
// margin may end in "%". Letters, signs, negative values and empty fields get a hint.
FigureInput ReadPrice(std::string_view text);
FigureInput ReadMargin(std::string_view text);  // at most 100

double BreakEvenClickPrice(const SaleFigures& figures, double conversionPercent);
// At or below the break-even price; equal counts as profitable.
bool IsProfitable(const OpportunityPoint& point, const SaleFigures& figures);

struct OpportunityAssessment {
  std::vector<bool> profitable;  // one per point
  int profitableCount = 0;
  double profitablePopularity = 0;  // summed 搜索人气 of the profitable points
};

OpportunityAssessment Assess(const std::vector<OpportunityPoint>& points,
                             const SaleFigures& figures);

// Check states for the first `rowCount` rows: 1 exactly for the rows of profitable points.
std::vector<int> ProfitableCheckStates(int rowCount, const std::vector<OpportunityPoint>& points,
                                       const OpportunityAssessment& assessment);

// Conversion bands that colour the map: below 1 %, 1–3 %, 3–5 %, 5–10 %, 10 % and above.
inline constexpr std::array<double, 4> kConversionBandLimits = {1, 3, 5, 10};
inline constexpr int kConversionBandCount = static_cast<int>(kConversionBandLimits.size()) + 1;
int ConversionBand(double conversionPercent);

// A rectangle on the map, bounds included.
struct MapArea {
  double minPopularity = 0;
  double maxPopularity = 0;
  double minCompetition = 0;
  double maxCompetition = 0;
  bool operator==(const MapArea&) const = default;
};

// Indexes into `points` of the points inside the area.
std::vector<int> PointsInside(const std::vector<OpportunityPoint>& points, const MapArea& area);

// The map's extent: from the power of ten at or below the smallest value to the one above
// the largest, so that logarithmic axes show whole decades. 1 to 10 with no points.
MapArea MapBounds(const std::vector<OpportunityPoint>& points);

// The points worth drawing on a map of `width` × `height` pixels over `bounds` (logarithmic
// axes): of the `candidates` (indexes into `points`) that fall into one square cell of
// `cellPixels`, only the one of highest conversion, the rest lying under its marker.
// Drawing a hundred thousand markers one by one would take seconds; the cells bound the
// count by the map's size.
std::vector<int> PointsToDraw(const std::vector<OpportunityPoint>& points,
                              const std::vector<int>& candidates, const MapArea& bounds,
                              double width, double height, double cellPixels);

// Where the point's row is now: its former index while the keyword there is unchanged,
// else the first row with its keyword (rows may have moved since the map was read); -1
// when the keyword is gone.
int CurrentRow(KeywordTable& list, const OpportunityPoint& point);
// CurrentRow of points[i] for each i of `which`, the list read once: for a drag over many
// points.
std::vector<int> CurrentRows(KeywordTable& list, const std::vector<OpportunityPoint>& points,
                             const std::vector<int>& which);

}  // namespace kwq
