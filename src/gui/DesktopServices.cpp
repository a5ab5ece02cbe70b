#include "gui/DesktopServices.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include "gui/Dialogs.h"
#include "gui/GuiText.h"

namespace kwq::gui {

QtDesktopServices::QtDesktopServices(QWidget* dialogParent, Dialogs& dialogs)
    : dialogParent_(dialogParent), dialogs_(dialogs) {}

void QtDesktopServices::SetClipboardText(const Text& text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

std::string QtDesktopServices::DesktopFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return folder.toStdString();
}

std::optional<std::string> QtDesktopServices::AskSaveFileName(const std::string& initialFolder,
                                                              std::string_view defaultSuffix) {
  const std::optional<QString> chosen = dialogs_.AskSaveFileName(
      dialogParent_, QString::fromStdString(initialFolder), FromUtf8(defaultSuffix));
  if (!chosen) return std::nullopt;
  return chosen->toStdString();
}

}  // namespace kwq::gui
