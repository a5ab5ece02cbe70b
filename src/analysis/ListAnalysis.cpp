/*
 * Turns the rows of a keyword list into per-keyword roots and numbers, then sums those into one
 * row of statistics per root. AnalyseRows feeds BuildRootTable, which reads nothing but the
 * analysed keywords. The last two functions take chosen roots instead: one appends them to a
 * deletion word list, the other finds the keywords that contain them. No state is kept between
 * calls.
 */
#include "analysis/ListAnalysis.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/Lexicon.h"
#include "analysis/Segmenter.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

// A blank cell gives no value rather than 0, so that it does not pull down a mean or median.
std::optional<double> NumberIn(const Text& cell) {
  if (TrimSpaces(cell).empty()) return std::nullopt;
  return TextToNumber(cell);
}

// Reorders `values` instead of copying them. With an even count the lower middle is the largest
// value left of the upper one: {4, 1, 3, 2} gives upper 3, lower 2 and median 2.5.
std::optional<double> Median(std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + middle);
  return (lower + upper) / 2;
}

}  // namespace

std::vector<AnalysedKeyword> AnalyseRows(const std::vector<ListRow>& rows,
                                         const WordDictionary* dictionary,
                                         const std::vector<Text>& seeds) {
  std::vector<AnalysedKeyword> analysed(rows.size());
  std::vector<Text> keywords(rows.size());
  std::vector<double> popularity(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const KeywordRow& cells = rows[i].cells;
    AnalysedKeyword& keyword = analysed[i];
    keyword.row = static_cast<int>(i);
    keyword.keyword = cells[kColKeyword];
    keyword.popularity = NumberIn(cells[kColPopularity]).value_or(0);
    keyword.conversion = NumberIn(cells[kColConversion]);
    keyword.clickPrice = NumberIn(cells[kColClickPrice]);
    keyword.checked = rows[i].checkState == 1;
    keywords[i] = keyword.keyword;
    popularity[i] = keyword.popularity;
  }
  const std::vector<Text> withSeeds =
      seeds.empty() ? std::vector<Text>() : LexiconWithSeeds(BuiltInLexicon(), seeds);
  Segmenter segmenter(dictionary, seeds.empty() ? BuiltInLexicon() : withSeeds);
  // Learning needs the complete list and must come before the first Split, which uses the learned
  // roots. Both vectors are in row order, so popularity[i] weights keywords[i].
  segmenter.LearnFrom(keywords, popularity);
  for (AnalysedKeyword& keyword : analysed) {
    for (Text& root : segmenter.Split(keyword.keyword)) {
      if (std::find(keyword.roots.begin(), keyword.roots.end(), root) == keyword.roots.end()) {
        keyword.roots.push_back(std::move(root));
      }
    }
  }
  return analysed;
}

// A keyword's popularity counts in full for each of its roots, so shares can add up to more than
// 1. With keywords of 300 (roots A, B) and 100 (root A), A has share 1 and B 0.75.
std::vector<RootStats> BuildRootTable(const std::vector<AnalysedKeyword>& keywords) {
  struct Sums {
    RootStats stats;
    std::size_t firstSeen = 0;
    double weightedConversion = 0;
    double conversionWeight = 0;
    double plainConversion = 0;
    int conversionCount = 0;
    std::vector<double> prices;
  };
  // Maps a root's lookup key to its place in `sums`; a place stays valid when the vector grows, a
  // pointer would not.
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index;
  std::vector<Sums> sums;
  double total = 0;
  std::string key;
  for (const AnalysedKeyword& keyword : keywords) {
    total += keyword.popularity;
    for (const Text& root : keyword.roots) {
      key.clear();
      AppendLookupKey(key, root);
      const auto [it, added] = index.try_emplace(key, sums.size());
      if (added) {
        sums.emplace_back();
        sums.back().stats.root = root;
        sums.back().firstSeen = sums.size() - 1;
      }
      Sums& s = sums[it->second];
      ++s.stats.keywordCount;
      s.stats.popularity += keyword.popularity;
      // Keywords without a conversion add to neither sum nor weight. Popularity 300 at 2% and 100
      // at 6% give 1200 / 400 = 3%, where the plain mean would be 4%.
      if (keyword.conversion) {
        s.weightedConversion += keyword.popularity * *keyword.conversion;
        s.conversionWeight += keyword.popularity;
        s.plainConversion += *keyword.conversion;
        ++s.conversionCount;
      }
      if (keyword.clickPrice) s.prices.push_back(*keyword.clickPrice);
    }
  }
  std::vector<RootStats> table;
  table.reserve(sums.size());
  for (Sums& s : sums) {
    RootStats stats = std::move(s.stats);
    stats.share = total > 0 ? stats.popularity / total : 0;
    // Rows without popularity still say something about conversion: a plain mean then.
    if (s.conversionWeight > 0) {
      stats.conversion = s.weightedConversion / s.conversionWeight;
    } else if (s.conversionCount > 0) {
      stats.conversion = s.plainConversion / s.conversionCount;
    }
    stats.medianClickPrice = Median(s.prices);
    table.push_back(std::move(stats));
  }
  // `sums` is in first-seen order, and the stable sort keeps that order for full ties.
  std::stable_sort(table.begin(), table.end(), [](const RootStats& a, const RootStats& b) {
    if (a.popularity != b.popularity) return a.popularity > b.popularity;
    return a.keywordCount > b.keywordCount;
  });
  return table;
}

// Existing text is kept as it is, and words are compared exactly, including letter case. "a\r\nb"
// with roots b and c becomes "a\r\nb\r\nc\r\n".
Text AddDeletionWords(std::string_view wordsText, const std::vector<Text>& roots) {
  std::vector<Text> words = SplitText(wordsText, "\r\n");
  Text text(wordsText);
  const std::size_t lastBreak = text.rfind("\r\n");
  const std::size_t tailStart = lastBreak == Text::npos ? 0 : lastBreak + 2;
  if (tailStart < text.size()) words.push_back(text.substr(tailStart));  // the last line
  for (const Text& root : roots) {
    if (root.empty() || std::find(words.begin(), words.end(), root) != words.end()) continue;
    if (!text.empty() && !text.ends_with("\r\n")) text += "\r\n";
    text += root;
    text += "\r\n";
    // A root given twice is then appended only once.
    words.push_back(root);
  }
  return text;
}

std::vector<int> KeywordsContainingAny(const std::vector<Text>& keywords,
                                       const std::vector<Text>& roots) {
  std::vector<int> rows;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    for (const Text& root : roots) {
      if (!root.empty() && ContainsText(keywords[i], root, /*ignoreCase=*/true)) {
        rows.push_back(static_cast<int>(i));
        // One matching root is enough; stopping here lists each index once, in ascending order.
        break;
      }
    }
  }
  return rows;
}

}  // namespace kwq
