#pragma once
// The one crossing between the engine's GBK texts and Qt's strings.

#include <QString>
#include <string_view>

#include "text/Text.h"

namespace kwq::gui {

QString ToQString(std::string_view gbk);
Text ToText(const QString& string);
// A name or literal of our own source (UTF-8), such as a control's layout name.
inline QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace kwq::gui
