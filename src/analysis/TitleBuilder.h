#pragma once
// Composes an item title of at most 60 GBK bytes (30 Chinese characters) from the roots of
// the chosen keywords, covering as much popularity as fits.
//
// A keyword is covered when every one of its roots occurs in the title (ASCII letters
// compared without case); a root shared by several keywords is written once.

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "analysis/ListAnalysis.h"
#include "banned/BannedWords.h"

namespace kwq {

inline constexpr std::size_t kTitleMaxBytes = 60;

struct TitleCoverage {
  // Indexes into the keywords given, most popular first (ties: input order).
  std::vector<int> covered;
  std::vector<int> uncovered;
  double coveredPopularity = 0;
};

struct TitleProposal {
  Text title;
  TitleCoverage coverage;
};

// Which keywords a title covers; a keyword without roots is never covered.
TitleCoverage EvaluateTitle(std::string_view title, const std::vector<AnalysedKeyword>& keywords);

// The proposed title: roots added greedily by the popularity they newly cover per byte,
// the better of that and the same greedy started from the most popular keyword.
TitleProposal ProposeTitle(const std::vector<AnalysedKeyword>& keywords,
                           std::size_t maxBytes = kTitleMaxBytes);

// One product per title. The core word is the product noun the title is about; a title
// built around it uses only keywords that contain it and bring in no other product noun.

// Product nouns folded for lookup (AppendLookupKey).
class ProductNouns {
 public:
  explicit ProductNouns(const std::vector<Text>& nouns);
  bool Contains(std::string_view word) const;

 private:
  std::unordered_set<std::string, TextHash, std::equal_to<>> folded_;
};

// The built-in lexicon's product nouns.
const ProductNouns& BuiltInNouns();

// Among the keywords' roots that are product nouns, the one with the most summed popularity
// (ties: more keywords, then first seen); empty when no root is one.
Text DefaultCoreWord(const std::vector<AnalysedKeyword>& keywords, const ProductNouns& nouns);

// The keywords that contain `core` (letters compared without case, on character
// boundaries) and none of whose roots is a product noun other than `core`.
std::vector<AnalysedKeyword> KeywordsAbout(const std::vector<AnalysedKeyword>& keywords,
                                           std::string_view core, const ProductNouns& nouns);

struct UsableKeywords {
  std::vector<AnalysedKeyword> keywords;  // in the order given
  int skipped = 0;                        // left out for a banned word
};

// The keywords a proposed title may use: those whose text and roots hold no banned word, so
// that no proposal ever brings one in.
UsableKeywords WithoutBannedWords(std::vector<AnalysedKeyword> keywords,
                                  const BannedWordMatcher& matcher);

}  // namespace kwq
