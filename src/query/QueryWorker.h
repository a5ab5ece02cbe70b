#pragma once
// The search: one worker run per click on the search button, asking the related-word
// service about each seed keyword and listing the words it answers with.

#include <functional>

#include "query/SearchContext.h"

namespace kwq {

// Search button: refuses before sign-in; otherwise clears the pause and stop flags and
// starts a run on a worker thread, which takes the window's choices from ctx.order once it
// has the lock. Returns at once.
void StartSearch(SearchContext& ctx);

// 继续未完成的种子: starts a run over the seeds an earlier run left, with that run's choices,
// under every rule of a search (sign-in, flags, numbering, duplicates, pauses, commands).
// False when nothing was started (no seeds, or not signed in).
bool StartUnfinishedSearch(SearchContext& ctx, UnfinishedRun run);

// The places where a run looks at the pause and stop commands, named by what they guard.
enum class Checkpoint {
  kBeforeSeedRequest,     // the request for each seed keyword
  kBeforeWordProgress,    // the progress text of each word of an answer
  kBeforeWordRow,         // each word's row (seed-only: its comparison with the seed)
  kBeforeMatchedSeedRow,  // seed-only: the row of the word that matches the seed
  kBeforeMissingSeedRow,  // seed-only: the row of a seed keyword no word matched
};

// One search run, start to end, on the calling thread. Runs take ctx.control.lock in turn:
// a run started while another works waits for it. With `unfinished`, its seeds and choices
// take the place of the window's. `onLook`, when given, is called on the run's
// thread each time it is about to look at the commands at a checkpoint (again after each
// wake while paused), so that a test can give a command at exactly that place.
void QueryWorker(SearchContext& ctx, const UnfinishedRun* unfinished = nullptr,
                 std::function<void(Checkpoint)> onLook = {});

// Menu commands; each writes its flag and wakes a paused run.
void PauseQuery(SearchControl& control);
void StopQuery(SearchControl& control);
void ResumeQuery(SearchControl& control);

}  // namespace kwq
