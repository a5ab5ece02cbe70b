/*
 * Answers the list tools' requests for the clipboard, a starting folder and file questions by way
 * of Qt. Questions go through dialogs_ with dialogParent_ as their parent, and a cancelled file
 * dialog comes back as nullopt. Clipboard text is converted from GBK by ToQString, while paths and
 * file types cross as UTF-8.
 */
#include "gui/DesktopServices.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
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
  // The desktop may be unknown to the platform or not exist on disk; the home folder then serves
  // as the starting place.
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return folder.toStdString();
}

namespace {

// Keeps the order, because the index in the save answer counts by it.
QStringList ToQStringList(const std::vector<std::string>& utf8Texts) {
  QStringList list;
  for (const std::string& text : utf8Texts) list.append(QString::fromStdString(text));
  return list;
}

}  // namespace

std::optional<DesktopServices::SaveChoice> QtDesktopServices::AskSaveFileName(
    const std::string& initialFolder, const std::vector<std::string>& fileTypes) {
  const std::optional<Dialogs::SaveAnswer> chosen = dialogs_.AskSaveFileName(
      dialogParent_, QString::fromStdString(initialFolder), ToQStringList(fileTypes));
  if (!chosen) return std::nullopt;
  return SaveChoice{chosen->path.toStdString(), chosen->filter};
}

bool QtDesktopServices::AskToReplace(const std::string& path) {
  const QString name = QFileInfo(QString::fromStdString(path)).fileName();
  // yesIsDefault is left false, so Enter or closing the box keeps the existing file.
  return dialogs_.AskYesNo(dialogParent_, QStringLiteral("“%1”已存在。\n要替换它吗？").arg(name),
                           QStringLiteral("替换"), QStringLiteral("取消"));
}

std::optional<std::string> QtDesktopServices::AskOpenFileName(
    const std::string& initialFolder, const std::vector<std::string>& fileTypes) {
  const std::optional<QString> chosen = dialogs_.AskOpenFileName(
      dialogParent_, QString::fromStdString(initialFolder), ToQStringList(fileTypes));
  if (!chosen) return std::nullopt;
  return chosen->toStdString();
}

}  // namespace kwq::gui
