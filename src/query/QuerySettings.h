#pragma once
// The settings a search run starts with, and the related-word request URL.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/Clock.h"
#include "app/Hosts.h"
#include "app/RunEvents.h"
#include "query/SearchControl.h"
#include "text/Text.h"

namespace kwq {

// The search's choices as the window holds them when a run starts: the selections of the
// delay, device and period lists (0-based, -1 none), the seed-only switch and the seed box.
struct SearchOrder {
  int delayIndex = -1;
  int deviceIndex = -1;
  int periodIndex = -1;
  bool seedOnly = false;
  Text seedText;  // the seed box's lines with CR LF between them
};

// Gives the window's choices at the moment a run starts (on the run's thread).
using SearchOrderSource = std::function<SearchOrder()>;

struct QuerySettings {
  std::int32_t delayMs = 0;        // pause after each seed keyword; 0 with no delay selected
  bool seedOnly = false;           // look up the seed keywords themselves only
  std::vector<Text> seedKeywords;  // the lines of the seed box, in order, untrimmed
  int deviceIndex = -1;            // the device and period lists' selections; -1 none
  int periodIndex = -1;

  RunChoices Choices() const { return {delayMs, seedOnly, deviceIndex, periodIndex}; }
};

// Takes delay, device, period, the seed-only switch and the seed keywords, in that order,
// and keeps device, period and its dates in `last` (a selector with nothing selected
// leaves its values as the previous run left them). The slowest delay is one random draw
// from 50000..120000 ms per call.
QuerySettings ReadQuerySettings(const SearchOrder& order, const Clock& clock, RequestValues& last);

// The settings for the seeds an earlier run left: its choices, with device and period kept
// in `last` as ReadQuerySettings would (the period's dates counted from today).
QuerySettings SettingsForUnfinished(const UnfinishedRun& run, const Clock& clock,
                                    RequestValues& last);

// 2024-03-05 -> "2024-3-5": no leading zeros.
Text FormatRequestDate(const CalendarDate& date);

// The date `days` calendar days after `date` (negative: before).
CalendarDate AddDays(const CalendarDate& date, int days);

// The seed box's text split at CR LF: empty pieces between separators count, a last piece
// counts only when not empty, and a lone CR or LF stays inside its piece.
std::vector<Text> SplitSeedKeywords(std::string_view text);

// The related-word request for one encoded seed keyword with the run's values and the
// session's token, stamped with `timestamp`.
Text BuildRelatedWordUrl(const RequestValues& last, std::string_view token, const Hosts& hosts,
                         std::string_view encodedKeyword, std::string_view timestamp);

}  // namespace kwq
