#pragma once
// The marker cut that reads values out of pages and headers.

#include <string_view>

#include "text/Text.h"

namespace kwq {

// The text between the first `left` (searched from the 1-based `start`) and the next
// `right`; empty when either is missing. "#引号" in a marker stands for a double quote.
Text TextBetween(std::string_view text, std::string_view left, std::string_view right,
                 int start = 1, bool ignoreCase = false);

}  // namespace kwq
