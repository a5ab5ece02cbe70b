#pragma once
// What a search run reports as it goes, for the run's progress and for picking up the seeds
// it did not get to. The worker calls these on its own thread, in run order.

#include <chrono>
#include <cstdint>
#include <vector>

#include "text/Text.h"

namespace kwq {

// The choices a run was started with: enough to start the rest of it again alike.
struct RunChoices {
  std::int32_t delayMs = 0;  // the pause after each seed, drawn once per run
  bool seedOnly = false;
  int deviceIndex = -1;  // selections of the device and period lists; -1 none
  int periodIndex = -1;
  friend bool operator==(const RunChoices&, const RunChoices&) = default;
};

// Seeds a run has not asked about yet, with the run's choices.
struct UnfinishedRun {
  std::vector<Text> seeds;
  RunChoices choices;
  bool Empty() const { return seeds.empty(); }
  friend bool operator==(const UnfinishedRun&, const UnfinishedRun&) = default;
};

enum class RunEnd {
  kFinished,        // every seed asked
  kStopped,         // a stop command
  kNoSubscription,  // the service answered "No Buy"
  kClosing,         // the program closed under the run
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Settings read; `seeds` are all the run will ask about, in order.
  virtual void RunStarted(const std::vector<Text>& seeds, const RunChoices& choices) = 0;
  // The request for seed `seed` (0-based) goes out now.
  virtual void RequestStarted(int seed) = 0;
  // Its answer came back usable or not and holds `words` related words; the seed counts as
  // asked from here on.
  virtual void SeedAnswered(int seed, int words) = 0;
  // Word k (1-based) of the current seed is being handled.
  virtual void WordStarted(int k) = 0;
  virtual void RowAdded() = 0;
  // The seed's words are done; the pause after it begins.
  virtual void PauseStarted(std::chrono::milliseconds pause) = 0;
  virtual void RunEnded(RunEnd how) = 0;
};

}  // namespace kwq
