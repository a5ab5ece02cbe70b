#pragma once
// The program's modal dialogs behind one interface, so tests answer them.

#include <QString>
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
  // A question with the buttons Yes and No, modal on the UI thread: true for Yes.
  virtual bool Ask(QWidget* parent, const QString& question) = 0;
  // The save dialog: starts in `folder`, adds `defaultSuffix` to a name without one,
  // asks before replacing a file. The chosen path, or nullopt when cancelled.
  virtual std::optional<QString> AskSaveFileName(QWidget* parent, const QString& folder,
                                                 const QString& defaultSuffix) = 0;
};

// The real boxes and file dialog.
class QtDialogs : public Dialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void OpenMessage(QWidget* parent, const QString& text, std::function<void()> closed) override;
  bool Ask(QWidget* parent, const QString& question) override;
  std::optional<QString> AskSaveFileName(QWidget* parent, const QString& folder,
                                         const QString& defaultSuffix) override;
};

}  // namespace kwq::gui
