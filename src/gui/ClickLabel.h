#pragma once
// A label that reacts to the left mouse button, shown with a hand pointer.

#include <QLabel>

namespace kwq::gui {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void pressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace kwq::gui
