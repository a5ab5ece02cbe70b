#pragma once
// The main window's controls as the engine sees them: combo boxes, tick boxes, edit boxes and
// captions hold what the test sets; status texts, messages and captions are recorded in order.
// Thread-safe, as workers read and write the window.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/WindowControls.h"

namespace kwq::test {

class FakeWindowControls : public WindowControls {
 public:
  // Run on the caller's thread after the call is recorded.
  std::function<void(const Text&)> onStatus;
  std::function<void(const Text&)> onMessage;
  std::function<void(std::string_view control, const Text&)> onCaption;

  void SetComboIndex(std::string_view control, int index) {
    std::lock_guard lock(mutex_);
    combos_[std::string(control)] = index;
  }
  void Tick(std::string_view control) {
    std::lock_guard lock(mutex_);
    ticked_.emplace(control);
  }
  void SetEditText(std::string_view control, Text text) {
    std::lock_guard lock(mutex_);
    edits_[std::string(control)] = std::move(text);
  }

  int GetComboIndex(std::string_view control) override {
    std::lock_guard lock(mutex_);
    auto it = combos_.find(control);
    return it == combos_.end() ? -1 : it->second;
  }
  bool IsTicked(std::string_view control) override {
    std::lock_guard lock(mutex_);
    return ticked_.contains(control);
  }
  Text GetEditText(std::string_view control) override {
    std::lock_guard lock(mutex_);
    auto it = edits_.find(control);
    return it == edits_.end() ? Text() : it->second;
  }
  Text GetCaption(std::string_view control) override {
    std::lock_guard lock(mutex_);
    auto it = captions_.find(control);
    return it == captions_.end() ? Text() : it->second;
  }
  void SetCaption(std::string_view control, const Text& caption) override {
    {
      std::lock_guard lock(mutex_);
      captions_[std::string(control)] = caption;
      calls_.push_back("caption " + std::string(control) + " " + caption);
    }
    if (onCaption) onCaption(control, caption);
  }
  void SetStatusText(const Text& text) override {
    {
      std::lock_guard lock(mutex_);
      statuses_.push_back(text);
    }
    changed_.notify_all();
    if (onStatus) onStatus(text);
  }
  void ShowMessage(const Text& message) override {
    {
      std::lock_guard lock(mutex_);
      messages_.push_back(message);
      calls_.push_back("message " + message);
    }
    if (onMessage) onMessage(message);
  }

  std::vector<Text> Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  std::vector<Text> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // Messages ("message <text>") and captions set ("caption <control> <text>"), in order.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Waits until the last status text is `text`; false after `limit`.
  bool WaitForStatus(const Text& text, std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit,
                             [&] { return !statuses_.empty() && statuses_.back() == text; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int, std::less<>> combos_;
  std::set<std::string, std::less<>> ticked_;
  std::map<std::string, Text, std::less<>> edits_;
  std::map<std::string, Text, std::less<>> captions_;
  std::vector<Text> statuses_;
  std::vector<Text> messages_;
  std::vector<std::string> calls_;
};

}  // namespace kwq::test
