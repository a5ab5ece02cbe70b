/*
 * Passes each answer to the store and reports only the first failure, whether the store is absent
 * or a write fails.
 */
#include "history/HistoryRecorder.h"

#include <utility>

namespace kwq {

HistoryRecorder::HistoryRecorder(HistoryStore* store, std::string unavailable,
                                 std::function<void(const std::string&)> tell)
    : store_(store), unavailable_(std::move(unavailable)), tell_(std::move(tell)) {}

void HistoryRecorder::TellOnce(const std::string& message) {
  // exchange() sets the flag and returns its old value in one step, so concurrent failures still
  // give one message.
  if (!told_.exchange(true) && tell_) tell_(message);
}

void HistoryRecorder::RecordAnswer(const AnsweredRequest& request,
                                   std::vector<AnsweredWord> words) {
  if (store_ == nullptr) {
    if (!unavailable_.empty()) TellOnce(unavailable_);
    return;
  }
  const std::string failure = store_->Record(request, words);
  if (!failure.empty()) TellOnce("历史记录无法保存：" + failure);
}

}  // namespace kwq
