#include "gui/banned/MarkedLineEdit.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QToolTip>

namespace kwq::gui {

void MarkedLineEdit::SetMarks(std::vector<Mark> marks) {
  marks_ = std::move(marks);
  // QLineEdit draws character formats only for an input method's text; an input method
  // event without text carries them for the whole line. Its positions count from the cursor.
  QList<QInputMethodEvent::Attribute> formats;
  QTextCharFormat red;
  red.setForeground(QColor(Qt::red));
  red.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  red.setUnderlineColor(QColor(Qt::red));
  for (const Mark& mark : marks_) {
    formats.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                mark.start - cursorPosition(), mark.length, red));
  }
  QInputMethodEvent event(QString(), formats);
  QCoreApplication::sendEvent(this, &event);
}

QString MarkedLineEdit::TipAt(int position) const {
  for (const Mark& mark : marks_) {
    if (position >= mark.start && position < mark.start + mark.length) return mark.tip;
  }
  return {};
}

bool MarkedLineEdit::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = TipAt(cursorPositionAt(help->pos()));
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  return QLineEdit::event(event);
}

}  // namespace kwq::gui
