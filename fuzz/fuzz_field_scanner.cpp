// The field scanner against the field patterns it stands in for: every field of every word,
// and the rows made from them, must be the same on any answer.
//
// Byte 0 says how the rest is read: bit 0 set, as GBK text (else as the UTF-8 body the service
// sends); bit 1 set, with bytes 01..08 standing for the keys of the eight fields and 11..18
// for the same keys in upper case, since random bytes rarely spell a key.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "query/FieldScanner.h"
#include "query/ResponseParser.h"
#include "reference/AnswerReference.h"
#include "text/Codepage.h"

using namespace kwq;

namespace {

std::string Expanded(std::string_view input) {
  std::string out;
  for (const char c : input) {
    if (c >= 0x01 && c <= 0x08) {
      out += kFieldRules[c - 0x01].keyText;
    } else if (c >= 0x11 && c <= 0x18) {
      for (const char k : kFieldRules[c - 0x11].keyText) {
        out += (k >= 'a' && k <= 'z') ? static_cast<char>(k - 32) : k;
      }
    } else {
      out += c;
    }
  }
  return out;
}

// A pattern search that the engine gives up at its match limit reads no match at all; the
// scanner has no such limit, so such a field is not compared.
bool PatternSearchRuns(const FieldRule& rule, std::string_view text) {
  RegexObject regex;
  return regex.SearchText(rule.pattern, text);
}

[[noreturn]] void Differ(const char* what, int column, int k, std::string_view scanned,
                         std::string_view byPatterns) {
  std::fprintf(stderr, "%s differ: column %d word %d\n scanner: [%s]\n patterns: [%s]\n", what,
               column, k, GbkToUtf8(scanned).c_str(), GbkToUtf8(byPatterns).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string input = (mode & 2) ? Expanded(rest) : std::string(rest);
  const Text text = (mode & 1) ? input : Utf8ToGbk(input);

  const ParsedAnswer scanned(text);
  reference::FieldRegexes regexes;
  const ParsedAnswer byPatterns = reference::ParseByRegexes(text, regexes);
  if (scanned.WordCount() != byPatterns.WordCount() || scanned.NoBuy() != byPatterns.NoBuy()) {
    std::abort();
  }

  bool allRan = true;
  for (const FieldRule& rule : kFieldRules) {
    if (!PatternSearchRuns(rule, text)) {
      allRan = false;
      continue;
    }
    for (int k = 0; k <= scanned.WordCount() + 1; ++k) {
      const std::string_view a = scanned.MatchValue(rule.column, k);
      const std::string_view b = byPatterns.MatchValue(rule.column, k);
      if (a != b) Differ("field", rule.column, k, a, b);
    }
  }
  if (!allRan) return 0;
  for (int k = 1; k <= scanned.WordCount(); ++k) {
    const KeywordRow a = reference::RelatedWordRow(scanned, k, "1");
    const KeywordRow b = reference::RelatedWordRow(byPatterns, k, "1");
    // The packed row the search appends, made without a text per cell.
    const KeywordRow packed = RelatedWordCells(scanned, k, "1").Unpack();
    for (int column = 0; column < kColumnCount; ++column) {
      if (a[column] != b[column]) Differ("row", column, k, a[column], b[column]);
      if (packed[column] != b[column]) Differ("packed row", column, k, packed[column], b[column]);
    }
  }
  return 0;
}
