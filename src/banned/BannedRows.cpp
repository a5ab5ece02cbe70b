/*
 * Finds the keywords that contain banned words, ticks their rows in the table and names the
 * category of a text's first hit.
 */
#include "banned/BannedRows.h"

namespace kwq {

std::vector<int> KeywordsWithBannedWords(const std::vector<Text>& keywords,
                                         const BannedWordMatcher& matcher) {
  std::vector<int> rows;
  for (std::size_t row = 0; row < keywords.size(); ++row) {
    if (matcher.ContainsAny(keywords[row])) rows.push_back(static_cast<int>(row));
  }
  return rows;
}

// Returns the number of matching rows, those already checked included; with no match it returns
// before writing anything.
int CheckRowsWithBannedWords(KeywordTable& list, const BannedWordMatcher& matcher) {
  const std::vector<int> rows = KeywordsWithBannedWords(list.ReadColumn(kColKeyword), matcher);
  if (rows.empty()) return 0;
  // One whole-column write: the other rows keep their checks.
  std::vector<int> states = list.ReadCheckStates();
  // SetCheckStates gets plain 0 or 1: any state other than 1 becomes 0.
  for (int& state : states) state = state == 1 ? 1 : 0;
  for (int row : rows) states[static_cast<std::size_t>(row)] = 1;
  list.SetCheckStates(states);
  return static_cast<int>(rows.size());
}

Text BannedCategoryOf(const BannedWordMatcher& matcher, std::string_view text) {
  const std::vector<BannedHit> hits = matcher.FindAll(text);
  // With several hits, the first in FindAll's order decides; without one the result is empty text.
  return hits.empty() ? Text() : matcher.Entry(hits.front().entry).category;
}

}  // namespace kwq
