#pragma once
// What the engine reads and writes on the main window, from any thread.

#include "app/WindowControls.h"

namespace kwq::gui {

class Dialogs;
class MainWindow;
class UiThread;

class MainWindowControls : public WindowControls {
 public:
  MainWindowControls(MainWindow& window, UiThread& ui, Dialogs& dialogs);

  int GetComboIndex(std::string_view control) override;
  bool IsTicked(std::string_view control) override;
  // A box of several lines reads with CR LF between its lines.
  Text GetEditText(std::string_view control) override;
  Text GetCaption(std::string_view control) override;
  void SetCaption(std::string_view control, const Text& caption) override;
  void SetStatusText(const Text& text) override;
  void ShowMessage(const Text& message) override;

 private:
  MainWindow& window_;
  UiThread& ui_;
  Dialogs& dialogs_;
};

}  // namespace kwq::gui
