#pragma once
// List commands over banned words.

#include "app/KeywordTable.h"
#include "banned/BannedWords.h"

namespace kwq {

// Indexes of the keywords that hold a banned word.
std::vector<int> KeywordsWithBannedWords(const std::vector<Text>& keywords,
                                         const BannedWordMatcher& matcher);

// Checks the rows whose keyword holds a banned word and leaves every other row's check as
// it was. Returns how many rows hold one (already checked ones included).
int CheckRowsWithBannedWords(KeywordTable& list, const BannedWordMatcher& matcher);

// The category of the first banned word in `text`; empty when it holds none.
Text BannedCategoryOf(const BannedWordMatcher& matcher, std::string_view text);

}  // namespace kwq
