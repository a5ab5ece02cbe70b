#include "analysis/Segmenter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kwq {
namespace {

// Scale of the scores: a lexicon word counts as a very common word, an unknown character
// as the rarest; the dictionary's own counts fall in between.
constexpr double kDefaultTotal = 6e7;  // about the general dictionary's total count
constexpr double kLexiconFrequency = 1e6;
constexpr double kLatinFrequency = 1e6;
constexpr double kUnknownFrequency = 1;
constexpr double kMaxNeighbourShare = 0.7;
constexpr int kMaxWordUnits = 16;
constexpr int kMinLearnedUnits = 2;
constexpr int kMaxLearnedUnits = 4;

enum class UnitKind : std::uint8_t { kChar, kLatin, kSeparator };

struct Unit {
  std::uint32_t begin;
  std::uint32_t end;
  UnitKind kind;
};

bool IsLatin(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters, runs of ASCII letters and digits, and separators: other ASCII, the euro
// byte, GBK punctuation and symbols (lead byte A1, the full-width space among them).
std::vector<Unit> SplitUnits(std::string_view text) {
  std::vector<Unit> units;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto begin = static_cast<std::uint32_t>(i);
    if (IsLeadByteAt(text, i)) {
      const bool punctuation = static_cast<unsigned char>(text[i]) == 0xA1;
      i += 2;
      units.push_back({begin, static_cast<std::uint32_t>(i),
                       punctuation ? UnitKind::kSeparator : UnitKind::kChar});
    } else if (IsLatin(text[i])) {
      while (i < text.size() && IsLatin(text[i])) ++i;
      units.push_back({begin, static_cast<std::uint32_t>(i), UnitKind::kLatin});
    } else {
      ++i;
      units.push_back({begin, static_cast<std::uint32_t>(i), UnitKind::kSeparator});
    }
  }
  return units;
}

std::string_view UnitText(std::string_view text, const Unit& unit) {
  return text.substr(unit.begin, unit.end - unit.begin);
}

// Calls `segment(first, last)` for every run of non-separator units [first, last).
template <class Segment>
void ForEachSegment(const std::vector<Unit>& units, Segment segment) {
  std::size_t first = 0;
  for (std::size_t i = 0; i <= units.size(); ++i) {
    if (i == units.size() || units[i].kind == UnitKind::kSeparator) {
      if (i > first) segment(first, i);
      first = i + 1;
    }
  }
}

// ---- Learning -------------------------------------------------------------------------

// Up to four unit ids packed into two words; a character's id is its GBK code (below
// 0x10000), a Latin run's is 0x10000 plus its place among the list's distinct runs.
struct GramKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const GramKey&) const = default;
};

struct GramKeyHash {
  std::size_t operator()(const GramKey& key) const noexcept {
    std::uint64_t h = key.high * 0x9E3779B97F4A7C15ull ^ (key.low + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

constexpr std::uint32_t kBoundary = 0xFFFFFFFF;

// The most frequent neighbour by the majority vote (one pass), then its exact count.
struct Neighbours {
  std::uint32_t candidate = kBoundary;
  std::uint32_t votes = 0;
  std::uint32_t candidateCount = 0;

  void Vote(std::uint32_t neighbour) {
    // A keyword's start or end is a different neighbour every time: it never wins.
    if (neighbour != kBoundary && neighbour == candidate) {
      ++votes;
    } else if (votes > 0) {
      --votes;
    } else {
      candidate = neighbour;
      votes = 1;
    }
  }
};

struct GramStats {
  std::uint32_t keywords = 0;
  std::uint32_t lastKeyword = 0;  // 1 + index of the last keyword counted
  std::uint32_t occurrences = 0;
  std::uint32_t firstKeyword = 0;
  std::uint32_t firstBegin = 0;
  std::uint32_t firstEnd = 0;
  std::uint8_t units = 0;
  double weight = 0;
  Neighbours left;
  Neighbours right;
};

struct UnitIds {
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> latin;
  std::string key;

  std::uint32_t Id(std::string_view text, const Unit& unit) {
    const std::string_view piece = UnitText(text, unit);
    if (unit.kind == UnitKind::kChar) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(piece[0]) << 8 |
                                        static_cast<unsigned char>(piece[1]));
    }
    key.clear();
    AppendLookupKey(key, piece);
    const auto [it, added] =
        latin.try_emplace(key, 0x10000u + static_cast<std::uint32_t>(latin.size()));
    return it->second;
  }
};

GramKey MakeKey(const std::uint32_t* ids, int count) {
  std::uint32_t part[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) part[i] = ids[i] + 1;
  return {std::uint64_t{part[0]} << 32 | part[1], std::uint64_t{part[2]} << 32 | part[3]};
}

// The runs of 2-4 units that hold a character in a list's keywords: in how many keywords
// and how often each occurs, its weight by popularity, and its neighbours.
class GramTable {
 public:
  explicit GramTable(const std::vector<Text>& keywords) : keywords_(keywords) {
    grams_.reserve(keywords.size() * 8);
  }

  // Every run counted once per keyword, weighted by 1 + the keyword's popularity, with a
  // majority vote on its neighbours.
  void Count(const std::vector<double>& popularity) {
    for (std::uint32_t k = 0; k < keywords_.size(); ++k) {
      const double weight = 1 + (k < popularity.size() ? std::max(0.0, popularity[k]) : 0.0);
      totalWeight_ += weight;
      ForEachGram(k, [&](const GramKey& key, std::uint32_t left, std::uint32_t right,
                         std::uint32_t begin, std::uint32_t end, int count) {
        GramStats& stats = grams_[key];
        if (stats.lastKeyword != k + 1) {
          if (stats.keywords == 0) {
            stats.firstKeyword = k;
            stats.firstBegin = begin;
            stats.firstEnd = end;
            stats.units = static_cast<std::uint8_t>(count);
          }
          stats.lastKeyword = k + 1;
          ++stats.keywords;
          stats.weight += weight;
        }
        ++stats.occurrences;
        stats.left.Vote(left);
        stats.right.Vote(right);
      });
    }
  }

  // A second pass: the exact count of each frequent run's majority neighbour.
  void CountMajorityNeighbours() {
    for (std::uint32_t k = 0; k < keywords_.size(); ++k) {
      ForEachGram(k, [&](const GramKey& key, std::uint32_t left, std::uint32_t right, std::uint32_t,
                         std::uint32_t, int) {
        GramStats& stats = grams_.find(key)->second;
        if (stats.keywords < Segmenter::kMinLearnedKeywords) return;
        if (left != kBoundary && left == stats.left.candidate) ++stats.left.candidateCount;
        if (right != kBoundary && right == stats.right.candidate) ++stats.right.candidateCount;
      });
    }
  }

  // The runs in enough keywords whose neighbours vary (no word they are part of), shorter
  // runs first, so that a longer one made of learned roots is seen as covered; then the more
  // popular first.
  std::vector<const GramStats*> Candidates() const {
    std::vector<const GramStats*> candidates;
    for (const auto& [key, stats] : grams_) {
      if (stats.keywords < Segmenter::kMinLearnedKeywords) continue;
      const double limit = kMaxNeighbourShare * stats.occurrences;
      if (stats.left.candidateCount > limit || stats.right.candidateCount > limit) continue;
      candidates.push_back(&stats);
    }
    std::sort(candidates.begin(), candidates.end(), [](const GramStats* a, const GramStats* b) {
      if (a->units != b->units) return a->units < b->units;
      if (a->weight != b->weight) return a->weight > b->weight;
      return a->firstKeyword < b->firstKeyword;
    });
    return candidates;
  }

  double TotalWeight() const { return totalWeight_; }

 private:
  // Visits every run of keyword k with its neighbours' ids (kBoundary at a keyword's or a
  // segment's end).
  template <class Visit>
  void ForEachGram(std::uint32_t k, Visit visit) {
    const std::string_view keyword = keywords_[k];
    const std::vector<Unit> units = SplitUnits(keyword);
    unitIds_.resize(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
      unitIds_[i] = units[i].kind == UnitKind::kSeparator ? kBoundary : ids_.Id(keyword, units[i]);
    }
    ForEachSegment(units, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        bool hasChar = false;
        for (std::size_t j = i; j < last && j < i + kMaxLearnedUnits; ++j) {
          hasChar = hasChar || units[j].kind == UnitKind::kChar;
          const int count = static_cast<int>(j - i + 1);
          if (count < kMinLearnedUnits || !hasChar) continue;
          const std::uint32_t left = i > first ? unitIds_[i - 1] : kBoundary;
          const std::uint32_t right = j + 1 < last ? unitIds_[j + 1] : kBoundary;
          visit(MakeKey(&unitIds_[i], count), left, right, units[i].begin, units[j].end, count);
        }
      }
    });
  }

  const std::vector<Text>& keywords_;
  std::unordered_map<GramKey, GramStats, GramKeyHash> grams_;
  UnitIds ids_;  // kept across both passes, so that a Latin run keeps its id
  std::vector<std::uint32_t> unitIds_;
  double totalWeight_ = 0;
};

}  // namespace

Segmenter::Segmenter(const WordDictionary* dictionary, const std::vector<Text>& lexicon)
    : dictionary_(dictionary),
      logTotal_(std::log(dictionary && dictionary->TotalFrequency() > 0
                             ? dictionary->TotalFrequency()
                             : kDefaultTotal)) {
  std::string key;
  for (const Text& word : lexicon) {
    key.clear();
    AppendLookupKey(key, word);
    AddWord(lexicon_, key, kLexiconFrequency);
  }
}

void Segmenter::AddWord(WordMap& map, std::string_view key, double frequency) {
  auto& word = map[std::string(key)];
  word.frequency = std::max(word.frequency, frequency);
  for (std::size_t i = 0; i + 1 < key.size();) {
    i += IsLeadByteAt(key, i) ? 2 : 1;
    if (i < key.size()) map.try_emplace(std::string(key.substr(0, i)));
  }
}

double Segmenter::KnownFrequency(std::string_view key, bool* extendable) const {
  double frequency = 0;
  bool found = false;
  for (const WordMap* map : {&learnedMap_, &lexicon_}) {
    if (const auto it = map->find(key); it != map->end()) {
      found = true;
      frequency = std::max(frequency, it->second.frequency);
    }
  }
  if (dictionary_) {
    if (const std::uint32_t* count = dictionary_->Find(key)) {
      found = true;
      frequency = std::max(frequency, static_cast<double>(*count));
    }
  }
  *extendable = found;
  return frequency;
}

std::vector<Text> Segmenter::Split(std::string_view keyword) const {
  std::vector<Text> roots;
  const std::vector<Unit> units = SplitUnits(keyword);
  std::vector<double> best;
  std::vector<std::size_t> next;
  std::string key;
  ForEachSegment(units, [&](std::size_t first, std::size_t last) {
    const std::size_t n = last - first;
    // best[i]: the highest log-probability of units i..n-1; next[i]: where its first word ends.
    best.assign(n + 1, 0.0);
    next.assign(n + 1, n);
    for (std::size_t i = n; i-- > 0;) {
      best[i] = -HUGE_VAL;
      key.clear();
      for (std::size_t j = i; j < n && j < i + kMaxWordUnits; ++j) {
        const Unit& unit = units[first + j];
        AppendLookupKey(key, UnitText(keyword, unit));
        bool extendable = false;
        double frequency = KnownFrequency(key, &extendable);
        if (j == i && frequency == 0) {
          frequency = unit.kind == UnitKind::kLatin ? kLatinFrequency : kUnknownFrequency;
        }
        if (frequency > 0) {
          const double score = std::log(frequency) - logTotal_ + best[j + 1];
          // Ties go to the longer word.
          if (score >= best[i]) {
            best[i] = score;
            next[i] = j + 1;
          }
        }
        if (!extendable) break;
      }
    }
    for (std::size_t i = 0; i < n; i = next[i]) {
      const std::uint32_t begin = units[first + i].begin;
      const std::uint32_t end = units[first + next[i] - 1].end;
      roots.emplace_back(keyword.substr(begin, end - begin));
    }
  });
  return roots;
}

bool Segmenter::CoveredByKnownWords(std::string_view keyword, std::size_t begin, std::size_t end,
                                    const WordMap& learnedSoFar) const {
  const std::vector<Unit> units = SplitUnits(keyword.substr(begin, end - begin));
  const std::string_view span = keyword.substr(begin, end - begin);
  const std::size_t n = units.size();
  // reachable[i]: units 0..i-1 split into known pieces, each shorter than the whole span.
  std::vector<bool> reachable(n + 1, false);
  reachable[0] = true;
  std::string key;
  for (std::size_t i = 0; i < n; ++i) {
    if (!reachable[i]) continue;
    key.clear();
    for (std::size_t j = i; j < n && j - i + 1 < n; ++j) {
      AppendLookupKey(key, UnitText(span, units[j]));
      const std::size_t length = j - i + 1;
      bool known = length == 1 && units[j].kind == UnitKind::kLatin;
      if (const auto it = lexicon_.find(key); it != lexicon_.end() && it->second.frequency > 0) {
        known = true;
      }
      if (const auto it = learnedSoFar.find(key);
          it != learnedSoFar.end() && it->second.frequency > 0) {
        known = true;
      }
      if (length >= 2 && dictionary_) {
        if (const std::uint32_t* count = dictionary_->Find(key); count && *count > 0) {
          known = true;
        }
      }
      if (known) reachable[j + 1] = true;
    }
  }
  return reachable[n];
}

void Segmenter::LearnFrom(const std::vector<Text>& keywords,
                          const std::vector<double>& popularity) {
  learnedMap_.clear();
  learned_.clear();
  GramTable grams(keywords);
  grams.Count(popularity);
  grams.CountMajorityNeighbours();
  WordMap learned;
  std::string key;
  for (const GramStats* stats : grams.Candidates()) {
    const std::string_view keyword = keywords[stats->firstKeyword];
    if (CoveredByKnownWords(keyword, stats->firstBegin, stats->firstEnd, learned)) continue;
    const std::string_view root =
        keyword.substr(stats->firstBegin, stats->firstEnd - stats->firstBegin);
    key.clear();
    AppendLookupKey(key, root);
    AddWord(learned, key, kLexiconFrequency * (1 + stats->weight / grams.TotalWeight()));
    learned_.emplace_back(root);
  }
  learnedMap_ = std::move(learned);
}

}  // namespace kwq
