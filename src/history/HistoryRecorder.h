#pragma once
// Hands a search's answers to the history store on the search's own thread (one transaction
// per answer, never on the window's thread). When the history cannot be kept it says so once
// and the search goes on.

#include <atomic>
#include <functional>
#include <string>

#include "app/AnswerRecorder.h"
#include "history/HistoryStore.h"

namespace kwq {

class HistoryRecorder : public AnswerRecorder {
 public:
  // `store` null: nothing is recorded. `unavailable`, when not empty, is what is told at the
  // first answer (the store could not be opened); empty says nothing (another copy of the
  // program holds the history). `tell` gets "历史记录无法保存：<reason>" (UTF-8) once.
  HistoryRecorder(HistoryStore* store, std::string unavailable,
                  std::function<void(const std::string&)> tell);

  void RecordAnswer(const AnsweredRequest& request, std::vector<AnsweredWord> words) override;

 private:
  void TellOnce(const std::string& message);

  HistoryStore* store_;
  std::string unavailable_;
  std::function<void(const std::string&)> tell_;
  std::atomic<bool> told_{false};
};

}  // namespace kwq
