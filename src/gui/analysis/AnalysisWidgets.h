#pragma once
// Naming and formatting shared by the analysis windows.

#include <QString>
#include <QWidget>
#include <optional>

namespace kwq::gui {

// Object name and accessible description say what the control is; the accessible name is
// what a screen reader says.
template <class Widget>
Widget* Named(Widget* widget, const char* what, const QString& spoken = {}) {
  const QString name = QString::fromUtf8(what);
  widget->setObjectName(name);
  widget->setAccessibleDescription(name);
  widget->setAccessibleName(spoken.isEmpty() ? name : spoken);
  return widget;
}

inline QString FormatNumber(std::optional<double> value, int decimals, const char* suffix = "") {
  if (!value) return {};
  return QString::number(*value, 'f', decimals) + QString::fromUtf8(suffix);
}

}  // namespace kwq::gui
