#pragma once
// The clipboard, the desktop folder and the file dialogs for the list tools.

#include "app/DesktopServices.h"

class QWidget;

namespace kwq::gui {

class Dialogs;

class QtDesktopServices : public DesktopServices {
 public:
  QtDesktopServices(QWidget* dialogParent, Dialogs& dialogs);

  void SetClipboardText(const Text& text) override;
  std::string DesktopFolder() override;
  std::optional<SaveChoice> AskSaveFileName(const std::string& initialFolder,
                                            const std::vector<std::string>& fileTypes) override;
  bool AskToReplace(const std::string& path) override;
  std::optional<std::string> AskOpenFileName(const std::string& initialFolder,
                                             const std::vector<std::string>& fileTypes) override;

 private:
  QWidget* dialogParent_;  // the main window
  Dialogs& dialogs_;
};

}  // namespace kwq::gui
