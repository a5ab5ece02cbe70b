#include "gui/opportunity/MapView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <algorithm>
#include <limits>

namespace kwq::gui {

MapView::MapView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent), band_(new QRubberBand(QRubberBand::Rectangle, viewport())) {
  setRubberBand(QChartView::NoRubberBand);
  setRenderHint(QPainter::Antialiasing);
  viewport()->setMouseTracking(true);
}

QPointF MapView::ViewportPosition(double popularity, double competition) const {
  const QPointF inChart = chart()->mapToPosition(QPointF(popularity, competition));
  return mapFromScene(chart()->mapToScene(inChart));
}

MapArea MapView::AreaOf(const QRect& viewportRect) const {
  const auto value = [this](const QPoint& at) {
    return chart()->mapToValue(chart()->mapFromScene(mapToScene(at)));
  };
  const QPointF a = value(viewportRect.topLeft());
  const QPointF b = value(viewportRect.bottomRight());
  return {std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()),
          std::max(a.y(), b.y())};
}

int MapView::PointAt(const QPoint& viewportPos) const {
  if (!points_ || !chart()->plotArea().contains(chart()->mapFromScene(mapToScene(viewportPos)))) {
    return -1;
  }
  const QRect reach(viewportPos - QPoint(kReach, kReach), QSize(2 * kReach + 1, 2 * kReach + 1));
  int nearest = -1;
  double nearestDistance = std::numeric_limits<double>::max();
  for (const int i : PointsInside(*points_, AreaOf(reach))) {
    const OpportunityPoint& point = (*points_)[i];
    const QPointF offset = ViewportPosition(point.popularity, point.competition) - viewportPos;
    const double distance = QPointF::dotProduct(offset, offset);
    if (distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  return nearest;
}

void MapView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QChartView::mousePressEvent(event);
  pressed_ = true;
  pressedAt_ = event->position().toPoint();
  event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!pressed_) {
    emit pointHovered(PointAt(at), event->globalPosition().toPoint());
    return QChartView::mouseMoveEvent(event);
  }
  if (band_->isVisible() ||
      (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    band_->setGeometry(QRect(pressedAt_, at).normalized());
    band_->show();
  }
  event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QChartView::mouseReleaseEvent(event);
  pressed_ = false;
  if (band_->isVisible()) {
    band_->hide();
    emit areaDragged(AreaOf(QRect(pressedAt_, event->position().toPoint()).normalized()));
  } else if (const int index = PointAt(pressedAt_); index >= 0) {
    emit pointClicked(index);
  }
  event->accept();
}

}  // namespace kwq::gui
