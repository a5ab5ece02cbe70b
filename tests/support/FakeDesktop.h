#pragma once
// The desktop with its clipboard and save dialog in the test's hand.

#include <optional>
#include <string>
#include <string_view>

#include "app/DesktopServices.h"

namespace kwq::test {

class FakeDesktop : public DesktopServices {
 public:
  std::optional<Text> clipboard;  // nullopt until something is copied
  std::string desktopFolder = "/home/seller/Desktop";
  std::optional<std::string> saveAnswer;  // what the dialog returns; nullopt = cancel
  int dialogsShown = 0;
  std::string dialogFolder;
  std::string dialogSuffix;

  void SetClipboardText(const Text& text) override { clipboard = text; }
  std::string DesktopFolder() override { return desktopFolder; }
  std::optional<std::string> AskSaveFileName(const std::string& initialFolder,
                                             std::string_view defaultSuffix) override {
    ++dialogsShown;
    dialogFolder = initialFolder;
    dialogSuffix = std::string(defaultSuffix);
    return saveAnswer;
  }
};

}  // namespace kwq::test
