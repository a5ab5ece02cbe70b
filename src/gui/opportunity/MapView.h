#pragma once
// The chart of the opportunity map with the seller's gestures: hovering a point, clicking
// it, and dragging a rectangle over points. Points are found among all the map's points,
// not only the markers drawn, so a point under another's marker can still be reached.

#include <QChartView>
#include <QPoint>
#include <vector>

#include "opportunity/Opportunity.h"

class QRubberBand;

namespace kwq::gui {

class MapView : public QChartView {
  Q_OBJECT

 public:
  // How far from a point, in pixels, the mouse still touches it.
  static constexpr int kReach = 6;

  MapView(QChart* chart, QWidget* parent = nullptr);

  // The points the gestures look among; owned by the caller, who keeps them alive.
  void SetPoints(const std::vector<OpportunityPoint>* points) { points_ = points; }
  // Where a value lies in viewport coordinates.
  QPointF ViewportPosition(double popularity, double competition) const;
  // The point (index into the points) nearest to a viewport position within reach, or -1.
  int PointAt(const QPoint& viewportPos) const;

 signals:
  void pointHovered(int index, const QPoint& globalPos);  // -1: none
  void pointClicked(int index);
  void areaDragged(const MapArea& area);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  MapArea AreaOf(const QRect& viewportRect) const;

  const std::vector<OpportunityPoint>* points_ = nullptr;
  QRubberBand* band_ = nullptr;
  QPoint pressedAt_;
  bool pressed_ = false;
};

}  // namespace kwq::gui
