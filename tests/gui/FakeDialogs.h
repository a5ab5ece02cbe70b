#pragma once
// Answers the program's dialogs in tests: records every message, closes a worker's box
// when the test says so, and answers the save dialog with a prepared path.

#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>

#include "gui/Dialogs.h"

namespace kwq::gui {

class FakeDialogs : public Dialogs {
 public:
  // Worker boxes stay open until CloseWorkerBoxes() unless this is set.
  bool closeWorkerBoxesAtOnce = true;
  std::optional<QString> saveAnswer;  // nullopt: the seller cancels
  int saveFilter = 0;                 // the file type the seller picks
  std::optional<QString> openAnswer;  // nullopt: the seller cancels
  bool yesAnswer = false;             // the answer to every yes/no question

  void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
  void OpenMessage(QWidget*, const QString& text, std::function<void()> closed) override {
    messages.append(text);
    if (closeWorkerBoxesAtOnce) {
      closed();
    } else {
      openBoxes.push_back(std::move(closed));
    }
  }
  std::optional<SaveAnswer> AskSaveFileName(QWidget*, const QString& folder,
                                            const QStringList& filters) override {
    askedFolder = folder;
    askedFilters = filters;
    ++saveDialogs;
    if (!saveAnswer) return std::nullopt;
    return SaveAnswer{*saveAnswer, saveFilter};
  }
  std::optional<QString> AskOpenFileName(QWidget*, const QString& folder,
                                         const QStringList& filters) override {
    askedFolder = folder;
    askedFilters = filters;
    ++openDialogs;
    return openAnswer;
  }
  bool AskYesNo(QWidget*, const QString& text, const QString&, const QString&, bool) override {
    questions.append(text);
    return yesAnswer;
  }

  void CloseWorkerBoxes() {
    while (!openBoxes.empty()) {
      auto closed = std::move(openBoxes.front());
      openBoxes.pop_front();
      closed();
    }
  }

  // UI thread only, as the dialogs themselves.
  QStringList messages;
  std::deque<std::function<void()>> openBoxes;
  QString askedFolder;
  QStringList askedFilters;
  QStringList questions;
  int saveDialogs = 0;
  int openDialogs = 0;
};

}  // namespace kwq::gui
