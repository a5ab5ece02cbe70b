/*
 * Converts both ways between GBK and QString by way of UTF-8; empty input returns early as an
 * empty string.
 */
#include "gui/GuiText.h"

#include "text/Codepage.h"

namespace kwq::gui {

QString ToQString(std::string_view gbk) {
  if (gbk.empty()) return {};
  return FromUtf8(GbkToUtf8(gbk));
}

Text ToText(const QString& string) {
  if (string.isEmpty()) return {};
  const QByteArray utf8 = string.toUtf8();
  return Utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace kwq::gui
