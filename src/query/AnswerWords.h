#pragma once
// An answer's words with their metrics as numbers, for the keyword history.

#include <vector>

#include "app/AnswerRecorder.h"
#include "query/ResponseParser.h"
#include "query/SearchControl.h"

namespace kwq {

// Every word of the answer: the keyword trimmed, each metric the number its list cell shows
// (kMissingMetric where the answer gives no number: empty, "-", null, inf, nan).
std::vector<AnsweredWord> AnsweredWords(const ParsedAnswer& answer);

// The request a run sent for `seed`, read from the values it keeps in `state`; false when
// they name no period or device the history knows (no run has chosen one yet).
bool AnsweredRequestOf(const RequestValues& state, const Text& seed, AnsweredRequest& request);

}  // namespace kwq
