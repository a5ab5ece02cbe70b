#pragma once
// The clipboard, the desktop folder and the save dialog for the list tools.

#include "app/DesktopServices.h"

class QWidget;

namespace kwq::gui {

class Dialogs;

class QtDesktopServices : public DesktopServices {
 public:
  QtDesktopServices(QWidget* dialogParent, Dialogs& dialogs);

  void SetClipboardText(const Text& text) override;
  std::string DesktopFolder() override;
  std::optional<std::string> AskSaveFileName(const std::string& initialFolder,
                                             std::string_view defaultSuffix) override;

 private:
  QWidget* dialogParent_;  // the main window
  Dialogs& dialogs_;
};

}  // namespace kwq::gui
