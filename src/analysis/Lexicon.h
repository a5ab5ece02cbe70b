#pragma once
// The lexicon of product nouns and modifiers built into the program (lexicon.txt).

#include <vector>

#include "text/Text.h"

namespace kwq {

// Its words as GBK, in file order.
const std::vector<Text>& BuiltInLexicon();

// The lexicon's product nouns (the words under "# Product nouns"), as GBK, in file order.
const std::vector<Text>& BuiltInProductNouns();

}  // namespace kwq
