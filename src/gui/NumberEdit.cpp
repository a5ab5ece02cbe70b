#include "gui/NumberEdit.h"

#include <QFocusEvent>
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
  // The box's own context menu takes the focus for a moment (PopupFocusReason): the seller
  // has not left the box, and a rewrite then would change the text the menu acts on.
  if (event->reason() != Qt::PopupFocusReason) {
    const QString normalized = Normalized(text());
    if (normalized != text()) setText(normalized);
  }
  QLineEdit::focusOutEvent(event);
}

}  // namespace kwq::gui
