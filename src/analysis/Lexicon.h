#pragma once
// The lexicon of product nouns and modifiers built into the program (lexicon.txt).

#include <vector>

#include "text/Text.h"

namespace kwq {

// Its words as GBK, in file order.
const std::vector<Text>& BuiltInLexicon();

// The lexicon with the seeds added that are 2-6 characters long and hold no space: a seed
// is a product word the seller chose, so it is kept whole as a root.
std::vector<Text> LexiconWithSeeds(const std::vector<Text>& lexicon,
                                   const std::vector<Text>& seeds);

// The lexicon's product nouns (the words under "# Product nouns"), as GBK, in file order.
const std::vector<Text>& BuiltInProductNouns();

}  // namespace kwq
