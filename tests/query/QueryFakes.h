#pragma once
// Test doubles for the search: the window, the clock, the sleeper and the cookie store.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Clock.h"
#include "app/DesktopServices.h"
#include "app/WindowControls.h"
#include "session/CookieStore.h"

namespace kwq {

// The main window's controls as the search sees them; records every status text and message.
class FakeWindow : public WindowControls {
 public:
  std::map<std::string, int, std::less<>> comboIndexes;
  std::map<std::string, Text, std::less<>> editTexts;
  std::map<std::string, Text, std::less<>> captions;
  bool seedOnlyTicked = false;
  // Runs on the caller's thread after a status text or message is recorded.
  std::function<void(const Text&)> onStatus;
  std::function<void(const Text&)> onMessage;

  int GetComboIndex(std::string_view control) override {
    std::lock_guard lock(mutex_);
    auto it = comboIndexes.find(control);
    return it == comboIndexes.end() ? -1 : it->second;
  }
  bool IsTicked(std::string_view control) override {
    return control == control::kSeedOnly && seedOnlyTicked;
  }
  Text GetEditText(std::string_view control) override {
    std::lock_guard lock(mutex_);
    auto it = editTexts.find(control);
    return it == editTexts.end() ? Text() : it->second;
  }
  Text GetCaption(std::string_view control) override {
    std::lock_guard lock(mutex_);
    auto it = captions.find(control);
    return it == captions.end() ? Text() : it->second;
  }
  void SetCaption(std::string_view control, const Text& caption) override {
    std::lock_guard lock(mutex_);
    captions[std::string(control)] = caption;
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
    }
    if (onMessage) onMessage(message);
  }

  void SetEditText(std::string_view control, Text text) {
    std::lock_guard lock(mutex_);
    editTexts[std::string(control)] = std::move(text);
  }
  std::vector<Text> Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  std::vector<Text> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // Waits until the last status text is `text`; false after five seconds.
  bool WaitForStatus(const Text& text) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5),
                             [&] { return !statuses_.empty() && statuses_.back() == text; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Text> statuses_;
  std::vector<Text> messages_;
};

// A fixed moment; local dates are taken in UTC.
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point now) : now_(now) {}
  static FakeClock At(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    return FakeClock(sys_days{std::chrono::year{year} / month / day} + 10h + 123ms);
  }
  std::chrono::system_clock::time_point Now() const override { return now_; }
  CalendarDate LocalDate(std::chrono::system_clock::time_point moment) const override {
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(moment)};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
  }

 private:
  std::chrono::system_clock::time_point now_;
};

// Records the pauses asked for and sleeps a millisecond instead.
class FakeSleeper : public Sleeper {
 public:
  std::function<void()> onSleep;  // runs after the pause is recorded
  bool SleepFor(std::chrono::milliseconds duration) override {
    {
      std::lock_guard lock(mutex_);
      requested_.push_back(duration);
    }
    if (onSleep) onSleep();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  std::vector<std::chrono::milliseconds> Requested() {
    std::lock_guard lock(mutex_);
    return requested_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::chrono::milliseconds> requested_;
};

// Hands out "sid=N" with a new N on every read, so each request shows whether it read anew.
class CountingCookieStore : public CookieStore {
 public:
  Text ScriptCookies(std::string_view address) override {
    std::lock_guard lock(mutex_);
    addresses_.emplace_back(address);
    return Text();
  }
  Text AllCookies(std::string_view address) override {
    std::lock_guard lock(mutex_);
    addresses_.emplace_back(address);
    return "sid=" + std::to_string(++reads_);
  }
  std::vector<Text> Addresses() {
    std::lock_guard lock(mutex_);
    return addresses_;
  }

 private:
  std::mutex mutex_;
  int reads_ = 0;
  std::vector<Text> addresses_;
};

class NoDesktop : public DesktopServices {
 public:
  void SetClipboardText(const Text&) override {}
  std::string DesktopFolder() override { return {}; }
  std::optional<std::string> AskSaveFileName(const std::string&, std::string_view) override {
    return std::nullopt;
  }
};

}  // namespace kwq
