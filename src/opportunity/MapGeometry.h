#pragma once
// Where the opportunity map puts things: values on logarithmic axes to pixels and back,
// the decades its axes are marked at, and the markers it draws. The window only paints
// what these say.

#include <array>
#include <string>
#include <vector>

#include "opportunity/Opportunity.h"

namespace kwq {

// The plot's rectangle in pixels; y grows downwards, as on a screen.
struct PlotRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const PlotRect&) const = default;
};

struct MapPixel {
  double x = 0;
  double y = 0;
};

// Logarithmic axes over `bounds` drawn into `plot`: 搜索人气 to the right, 竞争度 upwards.
class MapScale {
 public:
  MapScale() = default;
  MapScale(const MapArea& bounds, const PlotRect& plot);

  MapPixel ToPixel(double popularity, double competition) const;
  // The values at a pixel: {popularity, competition}.
  MapPixel ToValue(double x, double y) const;
  // The values inside a rectangle of pixels given by two corners in any order.
  MapArea AreaOf(double x0, double y0, double x1, double y1) const;
  bool Contains(double x, double y) const;

  const MapArea& Bounds() const { return bounds_; }
  // Same bounds and plot: the same pixels for every value.
  bool operator==(const MapScale& other) const {
    return bounds_ == other.bounds_ && plot_ == other.plot_;
  }
  const PlotRect& Plot() const { return plot_; }

 private:
  MapArea bounds_{1, 10, 1, 10};
  PlotRect plot_;
  double logMinX_ = 0, logSpanX_ = 1, logMinY_ = 0, logSpanY_ = 1;
};

// The powers of ten from `low` to `high`, both included (the map's bounds are whole
// decades), each once.
std::vector<double> DecadeTicks(double low, double high);
// A decade's label as printf's "%g" writes it: "0.01", "100000", "1e+06".
std::string DecadeLabel(double value);

// The markers of one drawing: one per cell for all bands together (the best conversion
// on top, see PointsToDraw), and the rings of the profitable points on a coarser grid.
struct MapMarkers {
  std::array<std::vector<int>, kConversionBandCount> points;  // indexes, per band
  std::vector<int> rings;                                     // indexes of ringed points
};

// `profitable` is one flag per point, or empty when the seller's figures are not set.
MapMarkers MarkersToDraw(const std::vector<OpportunityPoint>& points,
                         const std::vector<bool>& profitable, const MapScale& scale,
                         double cellPixels, double ringCellPixels);

}  // namespace kwq
