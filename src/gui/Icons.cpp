#include "gui/Icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kwq::gui {

namespace {

constexpr int kSize = 48;

QPixmap Canvas(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QIcon FilterIcon() {
  QPixmap pixmap = Canvas(kSize, kSize);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath funnel;
  funnel.moveTo(6, 8);
  funnel.lineTo(42, 8);
  funnel.lineTo(28, 25);
  funnel.lineTo(28, 40);
  funnel.lineTo(20, 44);
  funnel.lineTo(20, 25);
  funnel.closeSubpath();
  painter.setPen(QPen(QColor(22, 94, 168), 2.5));
  painter.setBrush(QColor(79, 160, 230));
  painter.drawPath(funnel);
  return QIcon(pixmap);
}

QIcon ExportIcon() {
  QPixmap pixmap = Canvas(kSize, kSize);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF sheet(6, 6, 28, 36);
  painter.setPen(QPen(QColor(30, 110, 60), 2));
  painter.setBrush(QColor(235, 247, 238));
  painter.drawRect(sheet);
  painter.setPen(QPen(QColor(30, 110, 60), 1.2));
  for (int y = 15; y < 42; y += 7) painter.drawLine(QPointF(6, y), QPointF(34, y));
  painter.drawLine(QPointF(17, 6), QPointF(17, 42));
  QPainterPath arrow;
  arrow.moveTo(26, 28);
  arrow.lineTo(36, 28);
  arrow.lineTo(36, 22);
  arrow.lineTo(45, 32);
  arrow.lineTo(36, 42);
  arrow.lineTo(36, 36);
  arrow.lineTo(26, 36);
  arrow.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(230, 120, 20));
  painter.drawPath(arrow);
  return QIcon(pixmap);
}

QIcon OpenIcon() {
  QPixmap pixmap = Canvas(kSize, kSize);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // A sheet standing in an open folder.
  painter.setPen(QPen(QColor(30, 110, 60), 1.5));
  painter.setBrush(QColor(235, 247, 238));
  painter.drawRect(QRectF(14, 6, 24, 26));
  for (int y = 13; y < 32; y += 6) painter.drawLine(QPointF(14, y), QPointF(38, y));
  QPainterPath folder;
  folder.moveTo(4, 16);
  folder.lineTo(16, 16);
  folder.lineTo(19, 20);
  folder.lineTo(44, 20);
  folder.lineTo(40, 42);
  folder.lineTo(6, 42);
  folder.closeSubpath();
  painter.setPen(QPen(QColor(176, 120, 20), 2));
  painter.setBrush(QColor(247, 196, 80));
  painter.drawPath(folder);
  return QIcon(pixmap);
}

QPixmap HideArrow() {
  QPixmap pixmap = Canvas(24, 18);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.moveTo(3, 9);
  arrow.lineTo(14, 2);
  arrow.lineTo(14, 6);
  arrow.lineTo(21, 6);
  arrow.lineTo(21, 12);
  arrow.lineTo(14, 12);
  arrow.lineTo(14, 16);
  arrow.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(22, 94, 168));
  painter.drawPath(arrow);
  return pixmap;
}

QIcon WindowIcon() {
  QPixmap pixmap = Canvas(kSize, kSize);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(236, 63, 19));
  painter.drawRect(6, 28, 7, 14);
  painter.drawRect(16, 20, 7, 22);
  painter.drawRect(26, 12, 7, 30);
  painter.setPen(QPen(QColor(22, 94, 168), 4));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(30, 18), 10, 10);
  painter.drawLine(QPointF(37, 25), QPointF(45, 33));
  return QIcon(pixmap);
}

}  // namespace kwq::gui
