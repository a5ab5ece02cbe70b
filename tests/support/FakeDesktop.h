#pragma once
// The desktop with its clipboard and file dialogs in the test's hand.

#include <optional>
#include <string>
#include <vector>

#include "app/DesktopServices.h"

namespace kwq::test {

class FakeDesktop : public DesktopServices {
 public:
  std::optional<Text> clipboard;  // nullopt until something is copied
  std::string desktopFolder = "/home/seller/Desktop";
  std::optional<std::string> saveAnswer;  // what the save dialog returns; nullopt = cancel
  int saveFileType = 0;                   // the file type chosen in it
  std::optional<std::string> openAnswer;  // what the open dialog returns; nullopt = cancel
  bool replaceAnswer = false;             // the answer to "replace it?"
  int dialogsShown = 0;
  std::string dialogFolder;
  std::vector<std::string> dialogFileTypes;
  std::vector<std::string> replaceQuestions;  // the paths asked about

  void SetClipboardText(const Text& text) override { clipboard = text; }
  std::string DesktopFolder() override { return desktopFolder; }
  std::optional<SaveChoice> AskSaveFileName(const std::string& initialFolder,
                                            const std::vector<std::string>& fileTypes) override {
    ++dialogsShown;
    dialogFolder = initialFolder;
    dialogFileTypes = fileTypes;
    if (!saveAnswer) return std::nullopt;
    return SaveChoice{*saveAnswer, saveFileType};
  }
  bool AskToReplace(const std::string& path) override {
    replaceQuestions.push_back(path);
    return replaceAnswer;
  }
  std::optional<std::string> AskOpenFileName(const std::string& initialFolder,
                                             const std::vector<std::string>& fileTypes) override {
    ++dialogsShown;
    dialogFolder = initialFolder;
    dialogFileTypes = fileTypes;
    return openAnswer;
  }
};

}  // namespace kwq::test
