/*
 * Converts between keyword values and pixels on logarithmic axes, and picks the points that get a
 * marker or a ring. The constructor keeps each axis as the log10 of its low end plus a span;
 * ToPixel and ToValue apply the same linear step in opposite directions, so a change to one needs
 * its mirror in the other. MarkersToDraw leaves the thinning to PointsToDraw, then sorts the
 * surviving indexes into colour bands.
 */
#include "opportunity/MapGeometry.h"

#include <cmath>
#include <cstdio>
#include <numeric>

namespace kwq {

MapScale::MapScale(const MapArea& bounds, const PlotRect& plot) : bounds_(bounds), plot_(plot) {
  logMinX_ = std::log10(bounds.minPopularity);
  logSpanX_ = std::log10(bounds.maxPopularity) - logMinX_;
  logMinY_ = std::log10(bounds.minCompetition);
  logSpanY_ = std::log10(bounds.maxCompetition) - logMinY_;
  // A degenerate axis maps every value to its start rather than dividing by zero.
  if (!(logSpanX_ > 0)) logSpanX_ = 1;
  if (!(logSpanY_ > 0)) logSpanY_ = 1;
}

// With bounds 10 to 1000 and a plot 200 pixels wide at left 0, popularity 100 lands at (2 - 1) / 2
// * 200 = 100. Nothing is clamped: a value outside the bounds gives a pixel outside the plot.
MapPixel MapScale::ToPixel(double popularity, double competition) const {
  return {
      plot_.left + (std::log10(popularity) - logMinX_) / logSpanX_ * plot_.width,
      plot_.top + plot_.height - (std::log10(competition) - logMinY_) / logSpanY_ * plot_.height};
}

MapPixel MapScale::ToValue(double x, double y) const {
  const double atX = plot_.width > 0 ? (x - plot_.left) / plot_.width : 0;
  const double atY = plot_.height > 0 ? (plot_.top + plot_.height - y) / plot_.height : 0;
  return {std::pow(10.0, logMinX_ + atX * logSpanX_), std::pow(10.0, logMinY_ + atY * logSpanY_)};
}

// Competition falls as pixel y grows, so the corners are put in order only after conversion.
MapArea MapScale::AreaOf(double x0, double y0, double x1, double y1) const {
  const MapPixel a = ToValue(x0, y0);
  const MapPixel b = ToValue(x1, y1);
  return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

bool MapScale::Contains(double x, double y) const {
  return x >= plot_.left && x <= plot_.left + plot_.width && y >= plot_.top &&
         y <= plot_.top + plot_.height;
}

std::vector<double> DecadeTicks(double low, double high) {
  std::vector<double> ticks;
  // Negated comparisons, so that NaN is refused as well.
  if (!(low > 0) || !(high >= low) || !std::isfinite(high)) return ticks;
  // Whole exponents, so that 0.001 is not missed for a log10 just above -3.
  const int first = static_cast<int>(std::lround(std::ceil(std::log10(low) - 1e-9)));
  const int last = static_cast<int>(std::lround(std::floor(std::log10(high) + 1e-9)));
  for (int exponent = first; exponent <= last; ++exponent) {
    ticks.push_back(std::pow(10.0, exponent));
  }
  return ticks;
}

std::string DecadeLabel(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

MapMarkers MarkersToDraw(const std::vector<OpportunityPoint>& points,
                         const std::vector<bool>& profitable, const MapScale& scale,
                         double cellPixels, double ringCellPixels) {
  MapMarkers markers;
  const PlotRect& plot = scale.Plot();
  std::vector<int> all(points.size());
  std::iota(all.begin(), all.end(), 0);
  for (const int i :
       PointsToDraw(points, all, scale.Bounds(), plot.width, plot.height, cellPixels)) {
    markers.points[ConversionBand(points[i].conversion)].push_back(i);
  }
  // Rings are thinned apart from the markers, so a ringed point may have no marker of its own.
  std::vector<int> ringed;
  for (std::size_t i = 0; i < profitable.size() && i < points.size(); ++i) {
    if (profitable[i]) ringed.push_back(static_cast<int>(i));
  }
  markers.rings =
      PointsToDraw(points, ringed, scale.Bounds(), plot.width, plot.height, ringCellPixels);
  return markers;
}

}  // namespace kwq
