#include "gui/NumberEdit.h"

#include <QRegularExpressionValidator>

#include "gui/GuiText.h"
#include "text/Numbers.h"

namespace kwq::gui {

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), this));
}

QString NumberEdit::Normalized(const QString& text) {
  const double number = TextToNumber(ToText(text));
  if (number == 0) return {};
  return ToQString(NumberToText(number));
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
  const QString normalized = Normalized(text());
  if (normalized != text()) setText(normalized);
  QLineEdit::focusOutEvent(event);
}

}  // namespace kwq::gui
