#include "gui/analysis/AnalysisIcons.h"

#include <QPainter>
#include <QPixmap>

namespace kwq::gui {
namespace {

constexpr int kSize = 48;

void Tile(QPainter& painter, const QRectF& rect, const QColor& fill) {
  painter.setPen(QPen(fill.darker(150), 1.5));
  painter.setBrush(fill);
  painter.drawRoundedRect(rect, 3, 3);
}

}  // namespace

QIcon RootsIcon() {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // A keyword bar above, its roots as tiles below, joined by branches.
  Tile(painter, QRectF(6, 5, 36, 11), QColor(79, 160, 230));
  painter.setPen(QPen(QColor(90, 90, 90), 1.5));
  for (const qreal x : {11.0, 24.0, 37.0}) painter.drawLine(QPointF(24, 16), QPointF(x, 28));
  Tile(painter, QRectF(4, 28, 13, 13), QColor(240, 150, 40));
  Tile(painter, QRectF(18, 28, 12, 13), QColor(90, 180, 100));
  Tile(painter, QRectF(31, 28, 13, 13), QColor(220, 80, 90));
  return QIcon(pixmap);
}

QIcon TitleIcon() {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  Tile(painter, QRectF(4, 10, 13, 13), QColor(240, 150, 40));
  Tile(painter, QRectF(17, 10, 12, 13), QColor(90, 180, 100));
  Tile(painter, QRectF(29, 10, 15, 13), QColor(220, 80, 90));
  // The ruler: the title's byte limit.
  painter.setPen(QPen(QColor(22, 94, 168), 2));
  painter.drawLine(QPointF(4, 33), QPointF(44, 33));
  painter.setPen(QPen(QColor(22, 94, 168), 1.5));
  for (int x = 4; x <= 44; x += 5)
    painter.drawLine(QPointF(x, 33), QPointF(x, x % 10 == 4 ? 40 : 37));
  return QIcon(pixmap);
}

}  // namespace kwq::gui
