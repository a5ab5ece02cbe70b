#pragma once
// A one-line box for a number: typing takes only digits, "-" and "."; on leaving the box
// its text becomes the number it starts with, written as "%.13g" writes it, and the box
// is left empty when that number is 0. So 2.50 becomes 2.5 and a lone "-" nothing.

#include <QLineEdit>

namespace kwq::gui {

class NumberEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit NumberEdit(QWidget* parent = nullptr);

  // The rewrite made on leaving the box.
  static QString Normalized(const QString& text);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace kwq::gui
