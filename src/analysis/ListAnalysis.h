#pragma once
// The list broken into roots, and one row of statistics per root.

#include <optional>
#include <vector>

#include "analysis/WordDictionary.h"
#include "app/KeywordTable.h"
#include "text/Text.h"

namespace kwq {

struct AnalysedKeyword {
  int row = 0;  // index in the list it was read from
  Text keyword;
  std::vector<Text> roots;           // distinct, in keyword order
  double popularity = 0;             // 搜索人气; 0 when the cell is empty
  std::optional<double> conversion;  // 支付转化率 in percent
  std::optional<double> clickPrice;  // 直通车参考价
  bool checked = false;
};

// Learns the list's roots from all its rows, then splits every keyword. `seeds` are the
// seed keywords that built the list: each of 2-6 characters is kept whole as a root.
std::vector<AnalysedKeyword> AnalyseRows(const std::vector<ListRow>& rows,
                                         const WordDictionary* dictionary,
                                         const std::vector<Text>& seeds = {});

struct RootStats {
  Text root;
  int keywordCount = 0;   // keywords whose roots include it
  double popularity = 0;  // their summed 搜索人气
  double share = 0;       // of the whole list's popularity, 0..1 (0 when the list has none)
  std::optional<double> conversion;  // their mean 支付转化率, weighted by popularity
  std::optional<double> medianClickPrice;
  // 人气变化: the change in percent of the summed popularity between the latest two run
  // dates the keyword history holds for these keywords; filled in by whoever has a history.
  std::optional<double> popularityChange;
};

// Roots by summed popularity, most popular first (ties: more keywords, then first seen).
std::vector<RootStats> BuildRootTable(const std::vector<AnalysedKeyword>& keywords);

// The deletion word list (words separated by CR LF) with the roots not yet in it appended,
// one per line, each ending in CR LF.
Text AddDeletionWords(std::string_view wordsText, const std::vector<Text>& roots);

// Indexes of the keywords that contain any of the roots (letters compared without case).
std::vector<int> KeywordsContainingAny(const std::vector<Text>& keywords,
                                       const std::vector<Text>& roots);

}  // namespace kwq
