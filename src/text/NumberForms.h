#pragma once
// The forms of the list's number cells: how the decimal text of an answer's field becomes
// the text a cell shows, and which cell texts a file may store as numbers and read back
// unchanged. Each form has its general recipe (read with TextToNumber, compute, print with
// NumberToText) and quicker paths for the plain decimals answers are made of, which give the
// same text (fuzz/fuzz_numbers.cpp holds them to it).

#include <cstddef>
#include <string_view>

#include "text/Numbers.h"
#include "text/Text.h"

namespace kwq {

enum class NumberForm {
  kRounded,       // rounded to a whole number
  kPercent,       // times 100, followed by "%"
  kWholeNumber,   // rounded, written as an integer
  kHundredths,    // whole number of hundredths, shown in units
  kPercentValue,  // times 100, without "%"
};

// Room for a text in any form: a number text and a "%" after it.
inline constexpr std::size_t kMaxFormChars = kMaxNumberChars + 1;

// The text of `value` in `form`, written to `out` (kMaxFormChars bytes of room); returns its
// length.
std::size_t WriteNumberForm(NumberForm form, std::string_view value, char* out);
Text NumberFormText(NumberForm form, std::string_view value);

// WriteNumberForm for a value that starts with a plain decimal ("-"? digits ("." digits)?,
// at most 19 digits) ending the text or followed by an ASCII character that cannot belong to
// a number, with `number` set to what the written text reads as, so that nobody reads it
// again. Returns 0, leaving the value to WriteNumberForm, when it does not take it. `out` has
// room for 32 bytes, any of which it may write.
std::size_t WritePlainNumberForm(NumberForm form, std::string_view value, char* out,
                                 double& number);

// WriteNumberText of a value already rounded to a whole number (or not a number), with the
// usual whole numbers written straight away. `out` has room for 32 bytes.
std::size_t WriteRoundedText(double rounded, char* out);

// Whether `text` is a number in the form NumberToText prints, so that reading it and
// printing the value again (also from the 16 significant digits a spreadsheet keeps) gives
// it back unchanged: an optional "-", digits without a leading zero (or "0"), and optionally
// a point and digits not ending in 0; at most 13 significant digits and
// 0.0001 <= |text| < 10^13 when it has a fraction. A whole number may have up to
// `wholeDigits` digits (at most 15), for cells that print whole numbers in full.
bool PrintsAsItself(std::string_view text, std::size_t wholeDigits);

}  // namespace kwq
