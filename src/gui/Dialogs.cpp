#include "gui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace kwq::gui {

namespace {

QMessageBox* MakeMessageBox(QWidget* parent, const QString& text) {
  auto* box =
      new QMessageBox(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("messageBox"));
  return box;
}

}  // namespace

void QtDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox* box = MakeMessageBox(parent, text);
  box->exec();
  delete box;
}

void QtDialogs::OpenMessage(QWidget* parent, const QString& text, std::function<void()> closed) {
  QMessageBox* box = MakeMessageBox(parent, text);
  // Not window-modal: a worker's box blocks the worker, never the main window.
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] { closed(); });
  box->show();
}

bool QtDialogs::Ask(QWidget* parent, const QString& question) {
  return QMessageBox::question(parent, QStringLiteral("信息："), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::AskSaveFileName(QWidget* parent, const QString& folder,
                                                  const QString& defaultSuffix) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(folder);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace kwq::gui
