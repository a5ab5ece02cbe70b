#pragma once
// The plain forms of the answer's reading, which the quick ones in query/ are held to by the
// tests, the fuzz targets and the parse benchmark: one regular expression per field run over
// the whole answer, and a row made one text per cell.

#include <array>
#include <string_view>

#include "app/KeywordRow.h"
#include "query/ResponseParser.h"
#include "regex/RegexObject.h"
#include "text/Text.h"

namespace kwq::reference {

using FieldRegexes = std::array<RegexObject, kFieldRuleCount>;

// The answer (GBK) read by running each field pattern once; what the field scanner gives.
ParsedAnswer ParseByRegexes(Text responseText, FieldRegexes& regexes);
// The same from the answer body as the service sends it (UTF-8).
ParsedAnswer ParseBodyByRegexes(std::string_view utf8Body, FieldRegexes& regexes);

// Runs the rule's pattern over the whole response text and returns the remaining text of
// match k (1-based); empty when there is no match k.
Text ExtractMatchValue(RegexObject& regex, const FieldRule& rule, std::string_view responseText,
                       int k);

// What RelatedWordCells packs, one text per cell.
KeywordRow RelatedWordRow(const ParsedAnswer& answer, int k, Text numberText);

}  // namespace kwq::reference
