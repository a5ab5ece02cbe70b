#pragma once
// Composes an item title of at most 60 GBK bytes (30 Chinese characters) from the roots of
// the chosen keywords, covering as much popularity as fits.
//
// A keyword is covered when every one of its roots occurs in the title (ASCII letters
// compared without case); a root shared by several keywords is written once.

#include <cstddef>
#include <string_view>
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

struct UsableKeywords {
  std::vector<AnalysedKeyword> keywords;  // in the order given
  int skipped = 0;                        // left out for a banned word
};

// The keywords a proposed title may use: those whose text and roots hold no banned word, so
// that no proposal ever brings one in.
UsableKeywords WithoutBannedWords(std::vector<AnalysedKeyword> keywords,
                                  const BannedWordMatcher& matcher);

}  // namespace kwq
