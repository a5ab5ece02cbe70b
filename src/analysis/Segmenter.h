#pragma once
// Splits shop keywords into roots (词根) by maximum-probability segmentation.
//
// Three word sources, strongest first:
//  - roots learned from the list itself (LearnFrom): a run of 2-4 characters that recurs in
//    at least kMinLearnedKeywords keywords, with varied neighbours on both sides (so that
//    连衣 inside every 连衣裙 is not a root), and that the known words do not already cover;
//  - the built-in lexicon of product nouns and modifiers;
//  - the general word-frequency dictionary (optional).
// A run of ASCII letters and digits is one unit that no word splits (316, iphone15); it
// forms its own root unless a word joins it to its neighbours (T恤, or 胖mm learned from the
// list). Spaces and punctuation separate roots and are never part of one.

#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/WordDictionary.h"
#include "text/Text.h"

namespace kwq {

class Segmenter {
 public:
  static constexpr int kMinLearnedKeywords = 3;

  // `dictionary` may be null (no dictionary installed); it must outlive the segmenter.
  Segmenter(const WordDictionary* dictionary, const std::vector<Text>& lexicon);

  // Learns the list's roots from its keywords (GBK) and their popularity (one value per
  // keyword; an empty vector means none known). Replaces what an earlier call learned.
  void LearnFrom(const std::vector<Text>& keywords, const std::vector<double>& popularity);

  // The roots of one keyword (GBK), left to right, as they are spelled in it.
  std::vector<Text> Split(std::string_view keyword) const;

  const std::vector<Text>& LearnedRoots() const { return learned_; }

 private:
  struct Word {
    double frequency = 0;  // 0: only a prefix of some word
  };
  using WordMap = std::unordered_map<std::string, Word, TextHash, std::equal_to<>>;

  static void AddWord(WordMap& map, std::string_view key, double frequency);
  double KnownFrequency(std::string_view key, bool* extendable) const;
  bool CoveredByKnownWords(std::string_view keyword, std::size_t begin, std::size_t end,
                           const WordMap& learnedSoFar) const;

  const WordDictionary* dictionary_;
  double logTotal_;
  WordMap lexicon_;
  WordMap learnedMap_;
  std::vector<Text> learned_;
};

}  // namespace kwq
