#pragma once
// The program's number rules: how texts become numbers and numbers become texts. The forms
// of the list's number cells built on them are in NumberForms.h.

#include <cstdint>
#include <string_view>

#include "text/Text.h"

namespace kwq {

// The decimal number a text starts with: leading white space skipped, full-width forms
// (＋１２．５) read as ASCII, optional sign, digits, fraction, exponent. 0 otherwise.
// "3.25%" reads 3.25.
double TextToNumber(std::string_view text);

// The whole number a text starts with (optional sign, digits; "12.9" gives 12), 0 otherwise.
// Saturates at the int64 range.
std::int64_t TextToInteger(std::string_view text);

// Half away from zero after adding 1e-12 to the magnitude: 2.5 -> 3, -2.5 -> -3.
// Not-a-number and infinities come back unchanged.
double RoundNumber(double value);

// printf "%.13g"; infinities read "inf" / "-inf" and undefined values "nan".
Text NumberToText(double value);

Text IntegerToText(std::int64_t value);

// Room for any text NumberToText or IntegerToText gives.
inline constexpr std::size_t kMaxNumberChars = 32;
// NumberToText and IntegerToText written to `out` (kMaxNumberChars bytes of room, any of
// which they may write) without an allocation, for texts made by the thousand; each returns
// the text's length.
std::size_t WriteNumberText(double value, char* out);
std::size_t WriteIntegerText(std::int64_t value, char* out);

// The text with GBK full-width forms (０-９, ．, ％, －, the full-width space, ...) as their
// ASCII counterparts, as TextToNumber reads them; every other character unchanged.
Text FullWidthToAscii(std::string_view text);

// Real numbers compare equal when they differ by at most this much.
inline constexpr double kTolerance = 1e-7;

}  // namespace kwq
