/*
 * A left press emits pressed() and is accepted, so the parent never sees it; other buttons get
 * QLabel's handling.
 */
#include "gui/ClickLabel.h"

#include <QMouseEvent>

namespace kwq::gui {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    emit pressed();
    event->accept();
    return;
  }
  QLabel::mousePressEvent(event);
}

}  // namespace kwq::gui
