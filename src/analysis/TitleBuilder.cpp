/*
 * Picks roots from analysed keywords and joins them into a title within a byte limit, then
 * measures which keywords the result covers. Greedy numbers the distinct folded roots once in its
 * constructor, and Run adds one keyword's missing roots per round until nothing more fits or
 * gains. ProposeTitle runs it from an empty title and again from a popular keyword, and lets
 * EvaluateTitle decide between the two. Other functions narrow the keywords beforehand, by banned
 * words or by one product noun. Roots are compared in folded form, so ASCII case never separates
 * two of them.
 */
#include "analysis/TitleBuilder.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "analysis/Lexicon.h"

namespace kwq {
namespace {

// Candidates to add are taken from the most popular keywords only, so a whole large list
// stays quick; coverage is still counted over every keyword.
constexpr std::size_t kMaxCandidates = 2000;
// A keyword without popularity still counts a little, so such lists get a title too.
constexpr double kCountWeight = 1e-3;

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Texts compared here are folded (AppendLookupKey), so a plain byte search serves as long
// as the match starts on a character boundary.
bool ContainsFolded(std::string_view title, std::string_view root) {
  // A GBK trail byte can look like a lead byte or a letter, so a hit may begin inside a character.
  // Such a hit is passed over and the search resumes one byte later, because a real match may
  // overlap it. An empty root is found at position 0 of any title.
  for (std::size_t pos = title.find(root); pos != std::string_view::npos;
       pos = title.find(root, pos + 1)) {
    // Boundaries show only when walking from the start. The walk lands on pos exactly if a
    // character begins there and steps past it if pos is a trail byte.
    std::size_t i = 0;
    while (i < pos) i += IsLeadByteAt(title, i) ? 2 : 1;
    if (i == pos) return true;
  }
  return false;
}

Text Folded(std::string_view text) {
  Text folded;
  AppendLookupKey(folded, text);
  return folded;
}

// A title as written and folded for the searches.
struct Title {
  Text text;
  // Append extends both strings together, so this stays the folded form of text.
  Text folded;
};

std::vector<int> ByPopularity(std::vector<int> indexes,
                              const std::vector<AnalysedKeyword>& keywords) {
  std::stable_sort(indexes.begin(), indexes.end(),
                   [&](int a, int b) { return keywords[a].popularity > keywords[b].popularity; });
  return indexes;
}

// Keeps a reference to the keywords, which must outlive it. Nothing changes after construction, so
// Run can be called again with another start.
class Greedy {
 public:
  Greedy(const std::vector<AnalysedKeyword>& keywords, std::size_t maxBytes)
      : keywords_(keywords), maxBytes_(maxBytes) {
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> ids;
    rootsOf_.resize(keywords.size());
    for (std::size_t k = 0; k < keywords.size(); ++k) {
      for (const Text& root : keywords[k].roots) {
        std::string key;
        AppendLookupKey(key, root);
        // The next free id is the current size of roots_, so ids index roots_ and rootKeys_ alike.
        // T恤 and t恤 share one id, and the title uses the spelling seen first.
        const auto [it, added] = ids.try_emplace(key, static_cast<std::uint32_t>(roots_.size()));
        if (added) {
          roots_.push_back(root);
          rootKeys_.push_back(key);
        }
        rootsOf_[k].push_back(it->second);
      }
    }
    std::vector<int> all(keywords.size());
    std::iota(all.begin(), all.end(), 0);
    candidates_ = ByPopularity(all, keywords);
    // Keywords without roots go before the cut to kMaxCandidates, so they take no places from
    // usable ones.
    candidates_.erase(std::remove_if(candidates_.begin(), candidates_.end(),
                                     [&](int k) { return rootsOf_[k].empty(); }),
                      candidates_.end());
    if (candidates_.size() > kMaxCandidates) candidates_.resize(kMaxCandidates);
  }

  int MostPopularFitting() const {
    for (int k : candidates_) {
      if (CostOf(Title(), Missing(Title(), k)) <= maxBytes_) return k;
    }
    return -1;
  }

  // Starts from the roots of keyword `first`, or from nothing when it is negative. The starting
  // roots are added without a length check, so `first` must come from MostPopularFitting.
  Text Run(int first) const {
    Title title;
    if (first >= 0) Append(title, Missing(title, first));
    for (;;) {
      // Popularity of the keywords still uncovered, by their missing roots.
      std::unordered_map<std::string, double> gainByMissing;
      for (std::size_t k = 0; k < keywords_.size(); ++k) {
        if (rootsOf_[k].empty()) continue;
        std::vector<std::uint32_t> missing = Missing(title, static_cast<int>(k));
        if (missing.empty()) continue;
        std::sort(missing.begin(), missing.end());
        // Keywords lacking the same set of roots share one entry. Sorting first makes the key
        // independent of the order of roots in the keyword.
        gainByMissing[KeyOf(missing)] += keywords_[k].popularity + kCountWeight;
      }
      int best = -1;
      double bestRatio = 0;
      std::vector<std::uint32_t> bestMissing;
      for (int k : candidates_) {
        std::vector<std::uint32_t> missing = Missing(title, k);
        if (missing.empty()) continue;
        const std::size_t cost = CostOf(title, missing);
        if (title.text.size() + cost > maxBytes_) continue;
        // Gain per byte lets short additions compete with long ones: 900 for 6 bytes gives 150 and
        // loses to 400 for 2 bytes, which gives 200.
        const double ratio = GainOf(missing, gainByMissing) / static_cast<double>(cost);
        // The strict comparison keeps the earlier candidate on a tie, which is the more popular
        // one.
        if (ratio > bestRatio) {
          bestRatio = ratio;
          best = k;
          bestMissing = std::move(missing);
        }
      }
      // Each round adds at least one root to a title of bounded length, so the loop ends here once
      // no candidate fits with a positive gain.
      if (best < 0) return title.text;
      Append(title, bestMissing);
    }
  }

 private:
  // The keyword's roots not yet in the title, in keyword order.
  std::vector<std::uint32_t> Missing(const Title& title, int k) const {
    std::vector<std::uint32_t> missing;
    for (std::uint32_t id : rootsOf_[k]) {
      if (!ContainsFolded(title.folded, rootKeys_[id])) missing.push_back(id);
    }
    return missing;
  }

  // Bytes the roots add, with a space wherever two ASCII words would otherwise run together.
  std::size_t CostOf(const Title& title, const std::vector<std::uint32_t>& missing) const {
    // A trial append on a copy gives the exact cost, since skipped roots and added spaces follow
    // the same rules as the real append.
    Title probe = title;
    Append(probe, missing);
    return probe.text.size() - title.text.size();
  }

  void Append(Title& title, const std::vector<std::uint32_t>& ids) const {
    for (std::uint32_t id : ids) {
      // An earlier root of the same keyword may hold this one.
      if (ContainsFolded(title.folded, rootKeys_[id])) continue;
      const Text& root = roots_[id];
      // Adding 15 after iphone gives "iphone 15", a cost of 3 bytes. The root is not empty here,
      // because ContainsFolded finds an empty one everywhere, so front() is valid.
      if (!title.text.empty() && IsAsciiAlnum(title.text.back()) && IsAsciiAlnum(root.front())) {
        title.text += ' ';
        title.folded += ' ';
      }
      title.text += root;
      title.folded += rootKeys_[id];
    }
  }

  // Packs the raw bytes of the ids into a string that serves as a map key. Equal sets give equal
  // keys only if the ids are sorted.
  static std::string KeyOf(const std::vector<std::uint32_t>& sortedIds) {
    return std::string(reinterpret_cast<const char*>(sortedIds.data()),
                       sortedIds.size() * sizeof(std::uint32_t));
  }

  // Summed popularity of the keywords whose missing roots are all among `missing`.
  static double GainOf(std::vector<std::uint32_t> missing,
                       const std::unordered_map<std::string, double>& gainByMissing) {
    std::sort(missing.begin(), missing.end());
    // The work doubles with each id, so at most 12 are combined, which means 4095 lookups at most.
    const std::size_t n = std::min<std::size_t>(missing.size(), 12);
    double gain = 0;
    std::vector<std::uint32_t> subset;
    // Each mask picks one non-empty subset. For ids 3 and 7 the lookups are {3}, {7} and {3, 7},
    // so keywords lacking only one of them count towards the gain too.
    for (std::uint32_t mask = 1; mask < (1u << n); ++mask) {
      subset.clear();
      for (std::size_t i = 0; i < n; ++i) {
        // Taking ids in ascending order keeps the subset sorted, as KeyOf needs.
        if (mask & (1u << i)) subset.push_back(missing[i]);
      }
      if (const auto it = gainByMissing.find(KeyOf(subset)); it != gainByMissing.end()) {
        gain += it->second;
      }
    }
    return gain;
  }

  const std::vector<AnalysedKeyword>& keywords_;
  std::size_t maxBytes_;
  std::vector<Text> roots_;
  std::vector<Text> rootKeys_;  // folded
  std::vector<std::vector<std::uint32_t>> rootsOf_;
  std::vector<int> candidates_;
};

}  // namespace

TitleCoverage EvaluateTitle(std::string_view title, const std::vector<AnalysedKeyword>& keywords) {
  TitleCoverage coverage;
  const Text folded = Folded(title);
  Text key;
  std::vector<int> covered;
  std::vector<int> uncovered;
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    const auto& roots = keywords[k].roots;
    const bool isCovered =
        !roots.empty() && std::all_of(roots.begin(), roots.end(), [&](const Text& root) {
          key.clear();
          AppendLookupKey(key, root);
          return ContainsFolded(folded, key);
        });
    (isCovered ? covered : uncovered).push_back(static_cast<int>(k));
    if (isCovered) coverage.coveredPopularity += keywords[k].popularity;
  }
  coverage.covered = ByPopularity(std::move(covered), keywords);
  coverage.uncovered = ByPopularity(std::move(uncovered), keywords);
  return coverage;
}

TitleProposal ProposeTitle(const std::vector<AnalysedKeyword>& keywords, std::size_t maxBytes) {
  const Greedy greedy(keywords, maxBytes);
  TitleProposal best;
  best.title = greedy.Run(-1);
  best.coverage = EvaluateTitle(best.title, keywords);
  const int first = greedy.MostPopularFitting();
  // A negative index means that no candidate's roots fit in maxBytes by themselves, and the
  // unseeded title stands.
  if (first >= 0) {
    Text seeded = greedy.Run(first);
    TitleCoverage coverage = EvaluateTitle(seeded, keywords);
    // On a tie the title that starts with the most popular keyword reads better.
    if (coverage.coveredPopularity >= best.coverage.coveredPopularity) {
      best = {std::move(seeded), std::move(coverage)};
    }
  }
  return best;
}

UsableKeywords WithoutBannedWords(std::vector<AnalysedKeyword> keywords,
                                  const BannedWordMatcher& matcher) {
  UsableKeywords usable;
  for (AnalysedKeyword& keyword : keywords) {
    // The roots are tested on their own as well, since a title is put together from roots and not
    // from whole keywords.
    const bool banned = matcher.ContainsAny(keyword.keyword) ||
                        std::any_of(keyword.roots.begin(), keyword.roots.end(),
                                    [&](const Text& root) { return matcher.ContainsAny(root); });
    if (banned) {
      ++usable.skipped;
    } else {
      usable.keywords.push_back(std::move(keyword));
    }
  }
  return usable;
}

ProductNouns::ProductNouns(const std::vector<Text>& nouns) {
  for (const Text& noun : nouns) folded_.insert(Folded(noun));
}

bool ProductNouns::Contains(std::string_view word) const {
  return folded_.find(Folded(word)) != folded_.end();
}

const ProductNouns& BuiltInNouns() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const ProductNouns nouns(BuiltInProductNouns());
  return nouns;
}

Text DefaultCoreWord(const std::vector<AnalysedKeyword>& keywords, const ProductNouns& nouns) {
  struct Tally {
    Text noun;
    double popularity = 0;
    int keywords = 0;
  };
  std::vector<Tally> tallies;  // in order first seen
  std::unordered_map<std::string, std::size_t> indexOf;
  for (const AnalysedKeyword& keyword : keywords) {
    for (const Text& root : keyword.roots) {
      if (!nouns.Contains(root)) continue;
      // Spellings that differ only in case share a tally, which shows the noun as first seen.
      const auto [it, added] = indexOf.try_emplace(Folded(root), tallies.size());
      if (added) tallies.push_back({root});
      tallies[it->second].popularity += keyword.popularity;
      ++tallies[it->second].keywords;
    }
  }
  const Tally* best = nullptr;
  for (const Tally& tally : tallies) {
    // Two keywords of 500 and 300 give their noun 800, which beats a single one of 700. On a full
    // tie the earlier tally stays.
    if (!best || tally.popularity > best->popularity ||
        (tally.popularity == best->popularity && tally.keywords > best->keywords)) {
      best = &tally;
    }
  }
  return best ? best->noun : Text();
}

std::vector<AnalysedKeyword> KeywordsAbout(const std::vector<AnalysedKeyword>& keywords,
                                           std::string_view core, const ProductNouns& nouns) {
  const Text foldedCore = Folded(core);
  std::vector<AnalysedKeyword> about;
  // An empty core would be found in every keyword.
  if (foldedCore.empty()) return about;
  for (const AnalysedKeyword& keyword : keywords) {
    if (!ContainsFolded(Folded(keyword.keyword), foldedCore)) continue;
    // The core itself is exempt by its folded form. A longer noun that merely contains the core
    // still counts as another product.
    const bool otherProduct = std::any_of(
        keyword.roots.begin(), keyword.roots.end(),
        [&](const Text& root) { return nouns.Contains(root) && Folded(root) != foldedCore; });
    if (!otherProduct) about.push_back(keyword);
  }
  return about;
}

}  // namespace kwq
