#pragma once
// The opportunity map as one widget that draws itself: logarithmic axes with a grid line
// per decade, the points binned into one marker per cell and coloured by conversion band,
// the rings of the profitable points and the legend under the plot. Where things go comes
// from the engine (MapScale, MarkersToDraw); this widget only paints it, into an image
// kept until the points, the marks or its size change, so a repaint under the mouse or a
// rubber band is one copy of that image.
//
// The seller's gestures: hovering a point, clicking it, and dragging a rectangle over
// points. Points are found among all the map's points, not only the markers drawn, so a
// point under another's marker can still be reached.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "opportunity/MapGeometry.h"
#include "opportunity/Opportunity.h"

class QRubberBand;

namespace kwq::gui {

class MapView : public QWidget {
  Q_OBJECT

 public:
  // How far from a point, in pixels, the mouse still touches it.
  static constexpr int kReach = 6;
  // Cell sizes in pixels within which one point marker, one ring, is drawn.
  static constexpr double kCellPixels = 6;
  static constexpr double kRingCellPixels = 10;

  struct Band {
    QString name;
    QColor colour;
  };

  MapView(const std::array<Band, kConversionBandCount>& bands, const QString& ringName,
          const QColor& ringColour, QWidget* parent = nullptr);

  // Where the white card and the plot go in a widget of `size` with `font`, for axes over
  // `bounds`. Reentrant: a run on the thread pool lays out the map whose markers it bins.
  struct Frame {
    QRectF background;
    MapScale scale;
  };
  static Frame FrameFor(const QSize& size, const QFont& font, const MapArea& bounds);
  // The markers binned for a scale, as the view bins them (reentrant as well).
  struct Binned {
    MapScale scale;
    MapMarkers markers;
  };
  static Binned Bin(const std::vector<OpportunityPoint>& points,
                    const std::vector<bool>& profitable, const MapScale& scale);

  // The points drawn and looked among, over the axes' whole decades `bounds`, with one
  // profitable flag per point (empty: no rings). All owned by the caller, who keeps them
  // alive and calls this again after changing them. `binned`: markers already binned for
  // them, used when the view's scale is theirs.
  void SetMap(const std::vector<OpportunityPoint>* points, const MapArea& bounds,
              const std::vector<bool>* profitable, std::optional<Binned> binned = std::nullopt);
  // The points the gestures look among (same as SetMap's).
  void SetPoints(const std::vector<OpportunityPoint>* points) { points_ = points; }

  // The widget the gestures arrive on: the map itself.
  QWidget* viewport() { return this; }
  // The plot's rectangle inside the widget (empty before the first layout).
  QRectF PlotArea() const;
  // Where a value lies in widget coordinates.
  QPointF ViewportPosition(double popularity, double competition) const;
  // The point (index into the points) nearest to a widget position within reach, or -1.
  int PointAt(const QPoint& viewportPos) const;

  // What the last drawing holds: markers per band, rings, the legend's entries in order.
  int MarkerCount() const;
  int RingCount() const { return static_cast<int>(markers_.rings.size()); }
  QStringList LegendNames() const;

 signals:
  void pointHovered(int index, const QPoint& globalPos);  // -1: none
  void pointClicked(int index);
  void areaDragged(const MapArea& area);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The plot rectangle for the widget's size and font, and the markers for it.
  void LayOut(std::optional<Binned> binned = std::nullopt);
  void Render();  // draws everything into image_
  void DrawAxes(class QPainter& painter) const;
  void DrawMarkers(QPainter& painter) const;
  void DrawLegend(QPainter& painter) const;

  std::array<Band, kConversionBandCount> bands_;
  QString ringName_;
  QColor ringColour_;
  const std::vector<OpportunityPoint>* points_ = nullptr;
  const std::vector<bool>* profitable_ = nullptr;
  MapArea bounds_{1, 10, 1, 10};
  MapScale scale_;
  MapMarkers markers_;
  QRectF background_;  // the white card the plot and legend sit on
  QImage image_;       // the last drawing, device pixels
  bool dirty_ = true;  // image_ no longer shows the points, marks or size

  QRubberBand* band_ = nullptr;
  QPoint pressedAt_;
  bool pressed_ = false;
};

}  // namespace kwq::gui
