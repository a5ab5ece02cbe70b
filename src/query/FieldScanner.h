#pragma once
// The eight field patterns' matches, read in one pass over an answer instead of eight
// pattern searches.
//
// ScanFieldValues gives, field by field, exactly the texts the pattern search of ParsedAnswer
// gives (that search stays as the reference; fuzz/fuzz_field_scanner.cpp compares the two):
// - a key matches in any letter case, and only where a character starts (a key letter can be
//   the second byte of a Chinese character). Only ASCII letters fold: no other character
//   GBK holds is a case form of one;
// - its value runs to the first terminator; a line feed before it means no match at that
//   key, and the search goes on at the next one;
// - after a match the field's search goes on behind it, so a key inside the match is not
//   read: a record that lacks a field shifts that column for every later word;
// - the text is read up to its first zero byte, and a lead byte without its second byte reads
//   "?", as the round trip through UTF-8 that the patterns run over makes it;
// - the key text (in its own letter case) and the terminator are removed as StripMatch does.
// The scanner has no match limit: were the pattern engine ever to give a search up at its
// limit (no match at all for that field), the scanner would still read the field. Lines of
// 200,000 keys without a terminator stay far inside that limit.

#include <string_view>

#include "query/ResponseParser.h"
#include "text/Text.h"

namespace kwq {

// Per field rule (in kFieldRules order), the remaining text of each match, in order, at most
// `wordLimit` of them; read them with `responseText`.
FieldValues ScanFieldValues(std::string_view responseText, int wordLimit);

// CountOccurrences(text, kWordCountKey) and ContainsText(text, kNoBuyMarker), each found by a
// byte search for one of its rarer letters instead of a walk over every character.
int CountWordKeys(std::string_view responseText);
bool HasNoBuyMarker(std::string_view responseText);

}  // namespace kwq
