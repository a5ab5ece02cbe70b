// A related-word answer (the UTF-8 body as the service sends it) read into rows.
#include <cstdint>
#include <cstdlib>

#include "query/ResponseParser.h"
#include "reference/AnswerReference.h"
#include "text/Codepage.h"
#include "text/TextFinder.h"

using namespace kwq;

namespace {

bool EndsWithPercent(const Text& text) { return !text.empty() && text.back() == '%'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  reference::FieldRegexes regexes;
  const ParsedAnswer answer = reference::ParseBodyByRegexes(body, regexes);
  const Text& response = answer.ResponseText();
  if (response.find('\0') != Text::npos) std::abort();
  if (answer.WordCount() != CountOccurrences(response, kWordCountKey)) std::abort();

  const int n = answer.WordCount();
  for (int k = 1; k <= n; ++k) {
    const KeywordRow row = answer.ParseRelatedWord(k);
    if (!EndsWithPercent(row[kColClickRate]) || !EndsWithPercent(row[kColMallClickShare])) {
      std::abort();
    }
    if (row[kColConversion].empty() || row[kColCost].empty()) std::abort();
    if (answer.NoBuy() && !row[kColKeyword].empty()) std::abort();  // no word is read
  }
  // Words outside 1..n read empty.
  for (int k : {-1, 0, n + 1}) {
    if (!answer.MatchValue(kColKeyword, k).empty()) std::abort();
  }

  // The kept matches equal a fresh search per field and word, for a few words.
  if (n > 0 && !answer.NoBuy()) {
    RegexObject regex;
    for (int k : {1, 1 + static_cast<int>(size % static_cast<std::size_t>(n)), n}) {
      for (const FieldRule& rule : kFieldRules) {
        if (reference::ExtractMatchValue(regex, rule, response, k) !=
            answer.MatchValue(rule.column, k)) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
