/*
 * Builds Qt message boxes and file dialogs and turns their outcome into plain answers. ShowMessage
 * and the Ask functions run a nested event loop in exec() and return once the seller has answered;
 * OpenMessage returns at once and reports through its callback. Cancelled file dialogs give
 * nullopt.
 */
#include "gui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace kwq::gui {

namespace {

// The caller must delete the box or set it to delete itself; otherwise it stays in memory as long
// as its parent.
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
  // finished() comes for OK, Escape and the title bar's close alike, so `closed` runs whichever
  // way the box goes. It must hold a function: calling an empty one throws.
  QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] { closed(); });
  box->show();
}

std::optional<Dialogs::SaveAnswer> QtDialogs::AskSaveFileName(QWidget* parent,
                                                              const QString& folder,
                                                              const QStringList& filters) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(folder);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.constFirst());
  // No default suffix: a platform dialog would add it after its own question about
  // replacing, to a name it never asked about. The caller adds it and asks itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  // The second test keeps constFirst() away from an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // indexOf gives -1 for a filter that is not in the list, which becomes 0, the first type; with
  // the second of three filters chosen, the answer is 1.
  return SaveAnswer{dialog.selectedFiles().constFirst(),
                    std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())))};
}

std::optional<QString> QtDialogs::AskOpenFileName(QWidget* parent, const QString& folder,
                                                  const QStringList& filters) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDirectory(folder);
  dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

bool QtDialogs::AskYesNo(QWidget* parent, const QString& text, const QString& yes,
                         const QString& no, bool yesIsDefault) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("信息："), text, QMessageBox::NoButton,
                  parent);
  box.setObjectName(QStringLiteral("questionBox"));
  QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
  QPushButton* noButton = box.addButton(no, QMessageBox::NoRole);
  box.setDefaultButton(yesIsDefault ? yesButton : noButton);
  box.exec();
  // Compared by button, since exec() returns an opaque value for a box with custom buttons.
  return box.clickedButton() == yesButton;
}

}  // namespace kwq::gui
