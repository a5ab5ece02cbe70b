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
  bool askAnswer = false;             // the answer to every question

  void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
  void OpenMessage(QWidget*, const QString& text, std::function<void()> closed) override {
    messages.append(text);
    if (closeWorkerBoxesAtOnce) {
      closed();
    } else {
      openBoxes.push_back(std::move(closed));
    }
  }
  bool Ask(QWidget*, const QString& question) override {
    questions.append(question);
    return askAnswer;
  }
  std::optional<QString> AskSaveFileName(QWidget*, const QString& folder,
                                         const QString& defaultSuffix) override {
    askedFolder = folder;
    askedSuffix = defaultSuffix;
    ++saveDialogs;
    return saveAnswer;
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
  QStringList questions;
  std::deque<std::function<void()>> openBoxes;
  QString askedFolder;
  QString askedSuffix;
  int saveDialogs = 0;
};

}  // namespace kwq::gui
