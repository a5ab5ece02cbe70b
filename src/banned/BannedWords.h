#pragma once
// Banned words in listing titles: entries with their category and reason, and a matcher that
// finds every one of them in GBK text in one pass.
//
// Matching compares normalised bytes: ASCII letters lower-cased, full-width letters, digits
// and the per-cent sign as their ASCII forms. A word matches only where it starts on a
// character boundary, so its bytes never straddle two characters. A word found only inside
// an allowed compound (category 例外, e.g. 最 inside 最近) is not reported, nor is one found
// only inside a longer banned word (最 inside 最强: 最强 is reported).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/Text.h"

namespace kwq {

inline constexpr std::string_view kAllowedCategoryUtf8 = "例外";
inline constexpr std::string_view kCustomCategoryUtf8 = "自定义";

struct BannedEntry {
  Text word;             // GBK, as listed
  Text category;         // GBK
  Text reason;           // GBK
  bool allowed = false;  // an allowed compound, never reported
};

struct BannedHit {
  std::size_t begin = 0;  // byte offsets in the text searched
  std::size_t end = 0;
  int entry = 0;  // index into the matcher's entries
};

// The built-in list (banned_words.txt), in file order.
const std::vector<BannedEntry>& BuiltInBannedWords();

// Entries of the built-in list's format: word, category, reason separated by tabs, UTF-8,
// one a line; lines starting with # and empty lines are skipped, as are lines without a
// word or category.
std::vector<BannedEntry> ParseBannedList(std::string_view utf8);

// `text` normalised for matching, as described above.
Text NormaliseForMatching(std::string_view gbk);

class BannedWordMatcher {
 public:
  // A word listed twice (after normalising) keeps its first entry.
  explicit BannedWordMatcher(std::vector<BannedEntry> entries);

  // Every reported occurrence, by position.
  std::vector<BannedHit> FindAll(std::string_view gbk) const;
  bool ContainsAny(std::string_view gbk) const { return !FindAll(gbk).empty(); }

  const BannedEntry& Entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  std::size_t EntryCount() const { return entries_.size(); }

 private:
  struct State {
    std::uint32_t firstEdge = 0;
    std::uint32_t edgeCount = 0;
    std::uint32_t fail = 0;
    std::uint32_t outputLink = 0;  // nearest state down the fail chain with a word, 0: none
    std::int32_t entry = -1;       // the word ending here
    std::uint32_t length = 0;      // its normalised length in bytes
  };
  struct Edge {
    unsigned char byte = 0;
    std::uint32_t next = 0;
  };

  std::uint32_t Next(std::uint32_t state, unsigned char byte) const;

  std::vector<BannedEntry> entries_;
  std::vector<State> states_;
  std::vector<Edge> edges_;
  std::uint32_t rootNext_[256] = {};
};

// The matcher over the built-in list and the seller's words (category 自定义).
BannedWordMatcher MakeBannedWordMatcher(const std::vector<Text>& customWords);

// The distinct words of `hits` as "最（广告法极限用语）、第一（…）", in the order found.
Text DescribeHits(const BannedWordMatcher& matcher, const std::vector<BannedHit>& hits);
// How many distinct words `hits` hold.
std::size_t DistinctWords(const std::vector<BannedHit>& hits);

}  // namespace kwq
