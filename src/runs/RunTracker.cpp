/*
 * Turns a run's events into a progress snapshot, a time estimate and the list of seeds still to be
 * asked. RunStarted resets the counters, then RequestStarted, SeedAnswered and PauseStarted move
 * the run through waiting, answered and pausing, which Progress reads to choose its formula. One
 * mutex guards this state, and callbacks run after it is released.
 */
#include "runs/RunTracker.h"

#include <algorithm>
#include <utility>

namespace kwq {

using std::chrono::milliseconds;

RunProgress RunTracker::Progress() const {
  std::lock_guard lock(mutex_);
  RunProgress progress = progress_;
  if (!progress.active) return progress;
  milliseconds pauseLeft{0};
  if (progress.pausing) {
    pauseLeft =
        std::max(milliseconds{0}, std::chrono::ceil<milliseconds>(pauseEnd_ - clock_.Now()));
    progress.pauseSecondsLeft =
        static_cast<int>(std::chrono::ceil<std::chrono::seconds>(pauseLeft).count());
  }
  if (requestsTimed_ > 0) {
    // With a 2000 ms pause and three requests timed at 1500 ms in total, a seed costs 2500 ms. On
    // seed 4 of 10, six come later: 17.5 s while waiting, 17 s once answered, and 15.8 s with 800
    // ms of pause left, each rounded up to whole seconds.
    const milliseconds perSeed = pause_ + requestTimeTotal_ / requestsTimed_;
    const int seed = std::max(progress.seed, 1);
    const int later = progress.seedCount - seed;  // seeds after the current one
    milliseconds left;
    if (progress.pausing) {
      left = pauseLeft + perSeed * later;
    } else if (answered_) {
      left = pause_ + perSeed * later;
    } else {
      left = perSeed * (later + 1);
    }
    progress.timeLeft = std::chrono::ceil<std::chrono::seconds>(left);
  }
  return progress;
}

UnfinishedRun RunTracker::Unfinished() const {
  std::lock_guard lock(mutex_);
  return unfinished_;
}

UnfinishedRun RunTracker::TakeUnfinished() {
  std::lock_guard lock(mutex_);
  return std::exchange(unfinished_, UnfinishedRun{});
}

void RunTracker::RestoreUnfinished(UnfinishedRun run) {
  std::lock_guard lock(mutex_);
  unfinished_ = std::move(run);
}

void RunTracker::RunStarted(const std::vector<Text>& seeds, const RunChoices& choices) {
  std::lock_guard lock(mutex_);
  progress_ = RunProgress{};
  progress_.active = true;
  progress_.seedCount = static_cast<int>(seeds.size());
  pause_ = milliseconds(choices.delayMs);
  requestTimeTotal_ = milliseconds{0};
  requestsTimed_ = 0;
  answered_ = false;
  seeds_ = seeds;
  unfinished_ = UnfinishedRun{seeds, choices};
}

void RunTracker::RequestStarted(int seed) {
  std::lock_guard lock(mutex_);
  progress_.seed = seed + 1;
  progress_.word = 0;
  progress_.wordCount = 0;
  progress_.pausing = false;
  answered_ = false;
  requestStart_ = clock_.Now();
}

void RunTracker::SeedAnswered(int seed, int words) {
  std::lock_guard lock(mutex_);
  progress_.wordCount = words;
  requestTimeTotal_ += std::max(
      milliseconds{0}, std::chrono::duration_cast<milliseconds>(clock_.Now() - requestStart_));
  ++requestsTimed_;
  answered_ = true;
  // A seed leaves the unfinished list only when answered, so one whose request was cut short stays
  // in it. The index is 0-based: after seed 1 of five, indexes 2 to 4 remain. The clamp makes the
  // list empty for an index past the end.
  const auto next = std::min(seeds_.size(), static_cast<std::size_t>(seed) + 1);
  unfinished_.seeds.assign(seeds_.begin() + static_cast<std::ptrdiff_t>(next), seeds_.end());
}

void RunTracker::WordStarted(int k) {
  std::lock_guard lock(mutex_);
  progress_.word = k;
}

void RunTracker::RowAdded() {
  std::lock_guard lock(mutex_);
  ++progress_.rowsAdded;
}

void RunTracker::PauseStarted(milliseconds pause) {
  {
    std::lock_guard lock(mutex_);
    progress_.pausing = true;
    progress_.seedsDone = progress_.seed;
    pauseEnd_ = clock_.Now() + pause;
  }
  // Called outside the lock because a callback that reads Progress() or Unfinished() would lock
  // the same non-recursive mutex again.
  if (onSeedDone) onSeedDone();
}

void RunTracker::RunEnded(RunEnd how) {
  int rows = 0;
  {
    std::lock_guard lock(mutex_);
    // Read before the reset below wipes it; unfinished_ is left alone so the remaining seeds can
    // still be taken.
    rows = progress_.rowsAdded;
    progress_ = RunProgress{};
  }
  if (onRunEnded) onRunEnded(how, rows);
}

}  // namespace kwq
