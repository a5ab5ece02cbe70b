#pragma once
// The program's modal dialogs behind one interface, so tests answer them.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace kwq::gui {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box (title "信息：", the text, one OK button, no icon) modal on the UI
  // thread: returns when it is closed.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The same box for a worker: opened without blocking the window; `closed` runs when
  // the seller closes it.
  virtual void OpenMessage(QWidget* parent, const QString& text, std::function<void()> closed) = 0;
  // What the save dialog returns: the path exactly as the seller confirmed it, and the
  // index of the chosen file type.
  struct SaveAnswer {
    QString path;
    int filter = 0;
  };
  // The save dialog: starts in `folder` offering `filters` (the first chosen), asks before
  // replacing the file it returns and adds no extension. nullopt when cancelled.
  virtual std::optional<SaveAnswer> AskSaveFileName(QWidget* parent, const QString& folder,
                                                    const QStringList& filters) = 0;
  // The open dialog for an existing file: starts in `folder` offering `filters`.
  virtual std::optional<QString> AskOpenFileName(QWidget* parent, const QString& folder,
                                                 const QStringList& filters) = 0;
  // A question with the buttons `yes` and `no`; true for `yes`. Closing the box says no.
  // Enter presses `no` unless `yesIsDefault`.
  virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& yes, const QString& no,
                        bool yesIsDefault = false) = 0;
};

// The real boxes and file dialog.
class QtDialogs : public Dialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void OpenMessage(QWidget* parent, const QString& text, std::function<void()> closed) override;
  std::optional<SaveAnswer> AskSaveFileName(QWidget* parent, const QString& folder,
                                            const QStringList& filters) override;
  std::optional<QString> AskOpenFileName(QWidget* parent, const QString& folder,
                                         const QStringList& filters) override;
  bool AskYesNo(QWidget* parent, const QString& text, const QString& yes, const QString& no,
                bool yesIsDefault = false) override;
};

}  // namespace kwq::gui
