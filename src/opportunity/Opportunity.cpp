/*
 * Turns the table's text columns into points with numeric values, reads the typed price and
 * margin, and marks a point profitable when its click price does not exceed the break-even price.
 * Selection and drawing pass around indexes into the points vector, not list rows, and the
 * profitable flags run parallel to that vector. A point remembers the row and keyword it was read
 * from; since the list can change afterwards, CurrentRows and CurrentRow turn points back into
 * rows that hold the same keyword now.
 */
#include "opportunity/Opportunity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "text/Numbers.h"

namespace kwq {
namespace {

// A cell's value when it can stand on a logarithmic axis: finite and above zero.
std::optional<double> PositiveCell(std::string_view cell) {
  const double value = TextToNumber(cell);
  // Zero is refused as well as negatives, because the map takes log10 of these values and log10(0)
  // is minus infinity.
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

// Needs at least one digit and at most one point: "59.9", ".5" and "5." pass; "", ".", "+5",
// "1,000" and "1e3" do not. It runs before from_chars, which by itself would accept "inf" or an
// exponent and stop quietly at trailing text.
bool IsPlainDecimal(std::string_view text) {
  int digits = 0;
  int points = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1;
}

// The result is a view into the caller's characters, so the text it was cut from must outlive it;
// ReadFigure keeps `ascii` for that reason.
std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// What differs between the figures ReadFigure can read. The hints go through Gbk when returned,
// `percent` allows one trailing "%", and `max` is itself an accepted value.
struct FigureRules {
  const char* emptyHint;
  const char* notNumberHint;
  bool percent;
  double max;
  const char* tooLargeHint;
};

// Returns either a value with no hint or a hint with no value. The checks run from general to
// specific: " 35 % " gives 35, a lone "%" counts as empty, "-5" gets the negative hint, and "-abc"
// falls through to the not-a-number hint.
FigureInput ReadFigure(std::string_view typed, const FigureRules& rules) {
  const Text ascii = FullWidthToAscii(typed);
  std::string_view text = TrimBlanks(ascii);
  if (rules.percent && !text.empty() && text.back() == '%') {
    text = TrimBlanks(text.substr(0, text.size() - 1));
  }
  if (text.empty()) return {std::nullopt, Gbk(rules.emptyHint)};
  if (text.front() == '-' && IsPlainDecimal(text.substr(1))) {
    return {std::nullopt, Gbk("不能为负数")};
  }
  if (!IsPlainDecimal(text)) return {std::nullopt, Gbk(rules.notNumberHint)};
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A string of 400 digits passes IsPlainDecimal but does not fit a double; from_chars reports
  // that as an error, which here becomes the too-large hint.
  if (error != std::errc() || !std::isfinite(value) || value > rules.max) {
    return {std::nullopt, Gbk(rules.tooLargeHint)};
  }
  return {value, {}};
}

}  // namespace

OpportunityPoints OpportunityPointsFrom(const std::vector<PackedColumn>& columns) {
  OpportunityPoints result;
  // The fixed column indexes below need a full set of columns; with fewer, the result stays empty.
  if (columns.size() < static_cast<std::size_t>(kColumnCount)) return result;
  const PackedColumn& keywords = columns[kColKeyword];
  const PackedColumn& popularity = columns[kColPopularity];
  const PackedColumn& competition = columns[kColCompetition];
  const PackedColumn& conversion = columns[kColConversion];
  const PackedColumn& clickPrice = columns[kColClickPrice];
  const std::size_t rows = std::min({keywords.size(), popularity.size(), competition.size(),
                                     conversion.size(), clickPrice.size()});
  result.points.reserve(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    const auto x = PositiveCell(popularity[row]);
    const auto y = PositiveCell(competition[row]);
    const auto rate = PositiveCell(conversion[row]);
    const auto price = PositiveCell(clickPrice[row]);
    // One unusable value drops the whole row, so points and leftOut together add up to `rows`.
    // Point indexes then differ from row numbers: with row 1 left out, points[1] has row 2.
    if (!x || !y || !rate || !price) {
      ++result.leftOut;
      continue;
    }
    result.points.push_back({static_cast<int>(row), Text(keywords[row]), *x, *y, *rate, *price});
  }
  return result;
}

OpportunityPoints ReadOpportunityPoints(KeywordTable& list) {
  return OpportunityPointsFrom(list.ReadPackedColumns());
}

FigureInput ReadPrice(std::string_view text) {
  // HUGE_VAL sets no ceiling of its own; a price is too large only when it does not fit a double.
  static constexpr FigureRules kRules{"请填写客单价", "只能填数字，如 59.9", false, HUGE_VAL,
                                      "数字太大"};
  return ReadFigure(text, kRules);
}

FigureInput ReadMargin(std::string_view text) {
  static constexpr FigureRules kRules{"请填写毛利率", "只能填数字，如 35 即 35%", true, 100,
                                      "毛利率不能超过 100%"};
  return ReadFigure(text, kRules);
}

// Margin earned per click: price times margin share times the share of clicks that buy, with both
// percentages undone by the 10000. Price 59.9, margin 35 and conversion 2 give 0.4193.
double BreakEvenClickPrice(const SaleFigures& figures, double conversionPercent) {
  // One division at the end: 100 × 50 % × 2 % gives exactly 1.
  return figures.price * figures.marginPercent * conversionPercent / 10000;
}

// The tolerance keeps a click price equal to the break-even price profitable despite rounding.
bool IsProfitable(const OpportunityPoint& point, const SaleFigures& figures) {
  return point.clickPrice <= BreakEvenClickPrice(figures, point.conversion) + kTolerance;
}

OpportunityAssessment Assess(const std::vector<OpportunityPoint>& points,
                             const SaleFigures& figures) {
  OpportunityAssessment assessment;
  assessment.profitable.reserve(points.size());
  for (const OpportunityPoint& point : points) {
    const bool profitable = IsProfitable(point, figures);
    assessment.profitable.push_back(profitable);
    if (profitable) {
      ++assessment.profitableCount;
      assessment.profitablePopularity += point.popularity;
    }
  }
  return assessment;
}

// Builds one state per list row, so rows without a point come out unchecked. Points are placed by
// the row stored when they were read, and those beyond `rowCount` are skipped: 4 rows and one
// profitable point at row 2 give 0, 0, 1, 0.
std::vector<int> ProfitableCheckStates(int rowCount, const std::vector<OpportunityPoint>& points,
                                       const OpportunityAssessment& assessment) {
  std::vector<int> states(static_cast<std::size_t>(std::max(rowCount, 0)), 0);
  for (std::size_t i = 0; i < points.size() && i < assessment.profitable.size(); ++i) {
    const int row = points[i].row;
    if (assessment.profitable[i] && row >= 0 && row < rowCount) states[row] = 1;
  }
  return states;
}

// Counts the limits not above the value, so a rate equal to a limit belongs to the band above it.
// Were the limits 1 and 3, 0.9 would give band 0, 1 band 1 and 3 band 2. The limits must be
// ascending for the binary search.
int ConversionBand(double conversionPercent) {
  const auto above = std::upper_bound(kConversionBandLimits.begin(), kConversionBandLimits.end(),
                                      conversionPercent);
  return static_cast<int>(above - kConversionBandLimits.begin());
}

std::vector<int> PointsInside(const std::vector<OpportunityPoint>& points, const MapArea& area) {
  std::vector<int> inside;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const OpportunityPoint& point = points[i];
    if (point.popularity >= area.minPopularity && point.popularity <= area.maxPopularity &&
        point.competition >= area.minCompetition && point.competition <= area.maxCompetition) {
      inside.push_back(static_cast<int>(i));
    }
  }
  return inside;
}

MapArea MapBounds(const std::vector<OpportunityPoint>& points) {
  if (points.empty()) return {1, 10, 1, 10};
  // Starting values that the first point replaces on both sides, given that point values are above
  // zero.
  MapArea bounds{HUGE_VAL, 0, HUGE_VAL, 0};
  for (const OpportunityPoint& point : points) {
    bounds.minPopularity = std::min(bounds.minPopularity, point.popularity);
    bounds.maxPopularity = std::max(bounds.maxPopularity, point.popularity);
    bounds.minCompetition = std::min(bounds.minCompetition, point.competition);
    bounds.maxCompetition = std::max(bounds.maxCompetition, point.competition);
  }
  const auto decadeBelow = [](double v) { return std::pow(10.0, std::floor(std::log10(v))); };
  // Adding 1 after the floor, rather than rounding up, moves an exact power of ten up too: 100
  // gives 1000. A single point at 100 therefore spans 100 to 1000 and the axis never has zero
  // width.
  const auto decadeAbove = [](double v) { return std::pow(10.0, std::floor(std::log10(v)) + 1); };
  return {decadeBelow(bounds.minPopularity), decadeAbove(bounds.maxPopularity),
          decadeBelow(bounds.minCompetition), decadeAbove(bounds.maxCompetition)};
}

std::vector<int> PointsToDraw(const std::vector<OpportunityPoint>& points,
                              const std::vector<int>& candidates, const MapArea& bounds,
                              double width, double height, double cellPixels) {
  // At least one column and one row, so a plot of no size still has a cell to index.
  const double columns = std::max(1.0, std::ceil(width / cellPixels));
  const double rows = std::max(1.0, std::ceil(height / cellPixels));
  // Cell of a value along one logarithmic axis, clamped to the map; the bounds' logarithms
  // once per drawing, not once per point.
  struct Axis {
    double logLow;
    double span;
    double cells;
  };
  const auto axis = [](double low, double high, double cells) {
    return Axis{std::log10(low), std::log10(high) - std::log10(low), cells};
  };
  const Axis x = axis(bounds.minPopularity, bounds.maxPopularity, columns);
  const Axis y = axis(bounds.minCompetition, bounds.maxCompetition, rows);
  const auto cellOf = [](double value, const Axis& along) {
    const double at = along.span > 0 ? (std::log10(value) - along.logLow) / along.span : 0;
    // A value on the upper bound would land one cell past the end. With bounds 10 to 1000 and 50
    // cells, 100 falls in cell 25, while 1000 computes 50 and is clamped to 49.
    return static_cast<std::int64_t>(
        std::clamp(std::floor(at * along.cells), 0.0, along.cells - 1));
  };
  std::vector<int> best(static_cast<std::size_t>(columns * rows), -1);
  for (const int i : candidates) {
    const OpportunityPoint& point = points[i];
    const std::int64_t cell = cellOf(point.competition, y) * static_cast<std::int64_t>(columns) +
                              cellOf(point.popularity, x);
    int& kept = best[cell];
    // The strict comparison leaves the earlier candidate in place when conversions are equal.
    if (kept < 0 || point.conversion > points[kept].conversion) kept = i;
  }
  std::vector<int> drawn;
  // The result follows cell order, lowest competition first, not the order of the candidates.
  for (const int i : best) {
    if (i >= 0) drawn.push_back(i);
  }
  return drawn;
}

// Gives one row per entry of `which`, in the same order, with -1 for a keyword no longer in the
// list. A point's stored row is trusted only while it still holds exactly the same keyword.
std::vector<int> CurrentRows(KeywordTable& list, const std::vector<OpportunityPoint>& points,
                             const std::vector<int>& which) {
  const PackedColumn keywords = list.ReadPackedColumn(kColKeyword);
  // The first row of each trimmed keyword, made only when some point's row has moved.
  std::unordered_map<std::string_view, int> firstRow;
  const auto moved = [&](std::string_view keyword) {
    if (firstRow.empty()) {
      firstRow.reserve(keywords.size());
      for (std::size_t row = 0; row < keywords.size(); ++row) {
        // emplace ignores a key already present, so duplicates resolve to the topmost row. The
        // keys are views into `keywords`, which has to stay alive and unchanged as long as the
        // map.
        firstRow.emplace(TrimSpacesView(keywords[row]), static_cast<int>(row));
      }
    }
    const auto found = firstRow.find(TrimSpacesView(keyword));
    return found == firstRow.end() ? -1 : found->second;
  };
  std::vector<int> rows;
  rows.reserve(which.size());
  for (const int i : which) {
    const OpportunityPoint& point = points[static_cast<std::size_t>(i)];
    // A negative row becomes a huge unsigned number, fails the bounds test and goes to the keyword
    // lookup.
    const auto at = static_cast<std::size_t>(point.row);
    rows.push_back(at < keywords.size() && keywords[at] == point.keyword ? point.row
                                                                         : moved(point.keyword));
  }
  return rows;
}

// The one-point counterpart of CurrentRows: it reads a single cell instead of the column and
// searches the list only if that cell no longer matches.
int CurrentRow(KeywordTable& list, const OpportunityPoint& point) {
  if (point.row < list.RowCount() && list.GetCellText(point.row, kColKeyword) == point.keyword) {
    return point.row;
  }
  return list.FindKeyword(TrimSpaces(point.keyword));
}

}  // namespace kwq
