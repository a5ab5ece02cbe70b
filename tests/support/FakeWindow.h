#pragma once
// The main window as the engine sees it: the search's choices and the filter panel hold what
// the test sets; status texts and messages are recorded in order, and so are the session's
// changes when the fake watches one (as the sign-in button shows them). Thread-safe, as
// workers report and read the choices.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/Reporter.h"
#include "listtools/KeywordFilter.h"
#include "query/QuerySettings.h"
#include "signin/Session.h"

namespace kwq::test {

class FakeWindow : public Reporter {
 public:
  // Run on the caller's thread after the call is recorded.
  std::function<void(const Text&)> onStatus;
  std::function<void(const Text&)> onMessage;
  std::function<void(const Text&)> onCaption;

  // The delay, device and period lists' selections (-1: none), the seed-only box, the seeds.
  void SetDelay(int index) { Edit(order_.delayIndex, index); }
  void SetDevice(int index) { Edit(order_.deviceIndex, index); }
  void SetPeriod(int index) { Edit(order_.periodIndex, index); }
  void SetSeedOnly(bool ticked = true) { Edit(order_.seedOnly, ticked); }
  void SetSeeds(Text seedBox) { Edit(order_.seedText, std::move(seedBox)); }
  // One box of the filter panel, e.g. SetPanelBox(&FilterPanel::minSearchPopularity, "10").
  void SetPanelBox(Text FilterPanel::*box, Text text) { Edit(panel_.*box, std::move(text)); }

  SearchOrder Order() {
    std::lock_guard lock(mutex_);
    return order_;
  }
  FilterPanel Panel() {
    std::lock_guard lock(mutex_);
    return panel_;
  }
  SearchOrderSource OrderSource() {
    return [this] { return Order(); };
  }
  FilterPanelSource PanelSource() {
    return [this] { return Panel(); };
  }

  // From now on every change of the session's signed-in state is recorded as the caption the
  // sign-in button then shows ("caption <text>").
  void Watch(Session& session) {
    session.SetOnChange([this, &session] {
      const Text caption = session.Caption();
      {
        std::lock_guard lock(mutex_);
        calls_.push_back("caption " + caption);
      }
      if (onCaption) onCaption(caption);
    });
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
  // Messages ("message <text>") and the watched session's captions ("caption <text>"), in
  // order.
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
  template <class T, class V>
  void Edit(T& field, V value) {
    std::lock_guard lock(mutex_);
    field = std::move(value);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  SearchOrder order_;
  FilterPanel panel_;
  std::vector<Text> statuses_;
  std::vector<Text> messages_;
  std::vector<std::string> calls_;
};

}  // namespace kwq::test
