#pragma once
// Test doubles for the list tools: a window whose edit boxes hold set texts and whose
// message boxes are recorded, a desktop whose clipboard and save dialog are scripted, and
// helpers that fill an in-memory table.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "app/MemoryResultList.h"
#include "app/WindowControls.h"
#include "text/Codepage.h"

namespace kwq::testing {

// The program's texts are GBK; the tests write them in UTF-8.
inline Text G(std::string_view utf8) { return Gbk(utf8); }

class FakeWindow : public WindowControls {
 public:
  void SetEditText(std::string_view control, const Text& text) {
    std::lock_guard lock(mutex_);
    edits_[std::string(control)] = text;
  }
  std::vector<Text> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  int GetComboIndex(std::string_view) override { return -1; }
  bool IsTicked(std::string_view) override { return false; }
  Text GetEditText(std::string_view control) override {
    std::lock_guard lock(mutex_);
    auto it = edits_.find(std::string(control));
    return it == edits_.end() ? Text() : it->second;
  }
  Text GetCaption(std::string_view) override { return {}; }
  void SetCaption(std::string_view, const Text&) override {}
  void SetStatusText(const Text&) override {}
  void ShowMessage(const Text& message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Text> edits_;
  std::vector<Text> messages_;
};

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

// Appends a row given as UTF-8 cells.
inline int AddRow(MemoryResultList& list, const KeywordRow& utf8Cells) {
  KeywordRow cells;
  for (int column = 0; column < kColumnCount; ++column) cells[column] = G(utf8Cells[column]);
  return list.AppendFullRow(cells);
}

// Rows numbered 1..n, keyword "R<i>", the given texts in `column`.
inline void FillColumn(MemoryResultList& list, int column, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    KeywordRow cells;
    cells[kColNumber] = std::to_string(i + 1);
    cells[kColKeyword] = "R" + std::to_string(i + 1);
    cells[column] = texts[i];
    AddRow(list, cells);
  }
}

inline std::vector<std::string> KeywordsUtf8(MemoryResultList& list) {
  std::vector<std::string> out;
  for (const Text& keyword : list.ReadColumn(kColKeyword)) out.push_back(GbkToUtf8(keyword));
  return out;
}

}  // namespace kwq::testing
