#pragma once
// The settings a search run reads from the main window, and the related-word request URL.

#include <cstdint>
#include <vector>

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/Clock.h"
#include "app/RunEvents.h"
#include "app/WindowControls.h"
#include "text/Text.h"

namespace kwq {

struct QuerySettings {
  std::int32_t delayMs = 0;        // pause after each seed keyword; 0 with no delay selected
  bool seedOnly = false;           // look up the seed keywords themselves only
  std::vector<Text> seedKeywords;  // the lines of the seed box, in order, untrimmed
  int deviceIndex = -1;            // the device and period lists' selections; -1 none
  int periodIndex = -1;

  RunChoices Choices() const { return {delayMs, seedOnly, deviceIndex, periodIndex}; }
};

// Reads delay, device, period, the seed-only switch and the seed keywords, in that order,
// and keeps device, period and its dates in `state` (a selector with nothing selected
// leaves its fields as the previous run left them). The slowest delay is one random draw
// from 50000..120000 ms per call.
QuerySettings ReadQuerySettings(WindowControls& window, const Clock& clock, AppState& state);

// The settings for the seeds an earlier run left: its choices, with device and period kept
// in `state` as ReadQuerySettings would (the period's dates counted from today).
QuerySettings SettingsForUnfinished(const UnfinishedRun& run, const Clock& clock, AppState& state);

// 2024-03-05 -> "2024-3-5": no leading zeros.
Text FormatRequestDate(const CalendarDate& date);

// The date `days` calendar days after `date` (negative: before).
CalendarDate AddDays(const CalendarDate& date, int days);

// The seed box's text split at CR LF: empty pieces between separators count, a last piece
// counts only when not empty, and a lone CR or LF stays inside its piece.
std::vector<Text> SplitSeedKeywords(std::string_view text);

// The related-word request for one encoded seed keyword, stamped with `timestamp`.
Text BuildRelatedWordUrl(const AppState& state, const Hosts& hosts, std::string_view encodedKeyword,
                         std::string_view timestamp);

}  // namespace kwq
