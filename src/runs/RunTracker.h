#pragma once
// Follows search runs through their events: how far the current run is, how long it will
// still take, and which seeds the last run did not ask about. Thread-safe: the worker
// reports, the window and the list keeper read.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "app/Clock.h"
#include "app/RunEvents.h"

namespace kwq {

struct RunProgress {
  bool active = false;
  int seed = 0;       // 1-based seed being asked or handled, or whose pause runs
  int seedCount = 0;  // N
  int seedsDone = 0;  // seeds whose words are handled
  int word = 0;       // k of the current seed; 0 while its request is out
  int wordCount = 0;  // n of the current seed
  bool pausing = false;
  int pauseSecondsLeft = 0;  // rounded up
  // (the run's pause + the mean request time so far) × the seeds left, less the part of
  // the current seed already behind; unknown until a request has been timed.
  std::optional<std::chrono::seconds> timeLeft;
  int rowsAdded = 0;
  friend bool operator==(const RunProgress&, const RunProgress&) = default;
};

class RunTracker : public RunObserver {
 public:
  explicit RunTracker(const Clock& clock) : clock_(clock) {}

  // Called on the reporting worker's thread; set before runs start.
  std::function<void()> onSeedDone;  // a seed's words are handled
  std::function<void(RunEnd how, int rowsAdded)> onRunEnded;

  RunProgress Progress() const;
  // The seeds the current or last run has not asked about yet, with its choices.
  UnfinishedRun Unfinished() const;
  // Hands the unfinished seeds out once (to start them), leaving none.
  UnfinishedRun TakeUnfinished();
  // Seeds left by an earlier session of the program.
  void RestoreUnfinished(UnfinishedRun run);

  void RunStarted(const std::vector<Text>& seeds, const RunChoices& choices) override;
  void RequestStarted(int seed) override;
  void SeedAnswered(int seed, int words) override;
  void WordStarted(int k) override;
  void RowAdded() override;
  void PauseStarted(std::chrono::milliseconds pause) override;
  void RunEnded(RunEnd how) override;

 private:
  using TimePoint = std::chrono::system_clock::time_point;

  const Clock& clock_;
  mutable std::mutex mutex_;
  RunProgress progress_;
  std::chrono::milliseconds pause_{0};
  TimePoint requestStart_{};
  TimePoint pauseEnd_{};
  std::chrono::milliseconds requestTimeTotal_{0};
  int requestsTimed_ = 0;
  std::vector<Text> seeds_;
  bool answered_ = false;  // the current seed's answer is in
  UnfinishedRun unfinished_;
};

}  // namespace kwq
