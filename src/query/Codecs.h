#pragma once
// Keyword text codecs and the request timestamp.

#include <chrono>

#include "text/Text.h"

namespace kwq {

// Percent-encoding with upper-case hex. keepUnreserved keeps "-", ".", digits and ASCII
// letters; everything else (space included, as %20) is encoded. convertToUtf8 encodes
// the UTF-8 form of the GBK text. 女装 -> %E5%A5%B3%E8%A3%85.
Text UrlEncode(std::string_view text, bool keepUnreserved = false, bool convertToUtf8 = false);
// "%hh" (either case) becomes its byte; a decoded zero byte is dropped; "+" stays "+".
// A "%" not followed by two hex digits is kept as it stands.
Text UrlDecode(std::string_view text, bool convertToGbk = false);

// Unix time in milliseconds ("1709604000123"), from one reading of the clock; secondsOnly
// gives the first 10 digits of the seconds without the milliseconds' three.
Text TimestampMs(std::chrono::system_clock::time_point now, bool secondsOnly = false);

}  // namespace kwq
