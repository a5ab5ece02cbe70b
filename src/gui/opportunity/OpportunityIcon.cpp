#include "gui/opportunity/OpportunityIcon.h"

#include <QPainter>
#include <QPixmap>

namespace kwq::gui {

QIcon OpportunityIcon() {
  QPixmap pixmap(48, 48);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(60, 60, 60), 2.5));
  painter.drawLine(QPointF(7, 5), QPointF(7, 41));
  painter.drawLine(QPointF(7, 41), QPointF(44, 41));
  const struct {
    QPointF at;
    QColor colour;
  } dots[] = {{{15, 33}, QColor(91, 141, 239)}, {{21, 24}, QColor(43, 182, 115)},
              {{28, 31}, QColor(91, 141, 239)}, {{33, 17}, QColor(245, 166, 35)},
              {{38, 28}, QColor(43, 182, 115)}, {{24, 12}, QColor(232, 69, 60)}};
  painter.setPen(Qt::NoPen);
  for (const auto& dot : dots) {
    painter.setBrush(dot.colour);
    painter.drawEllipse(dot.at, 3.5, 3.5);
  }
  painter.setPen(QPen(QColor(20, 120, 60), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(24, 12), 7, 7);
  return QIcon(pixmap);
}

}  // namespace kwq::gui
