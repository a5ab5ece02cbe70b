#pragma once
// Small helpers for the analysis tests: UTF-8 literals in, GBK to the engine, UTF-8 out.

#include <sstream>
#include <string>
#include <vector>

#include "analysis/WordDictionary.h"
#include "app/KeywordTable.h"
#include "text/Codepage.h"

namespace kwq::test {

// The general dictionary, read once for the whole test program.
inline const WordDictionary* SystemDictionary() {
  static const DictionaryLoad load = LoadDictionary(DictionaryCandidates({}));
  return load.dictionary.get();
}

inline std::vector<Text> Gbks(const std::vector<std::string>& utf8) {
  std::vector<Text> texts;
  for (const auto& text : utf8) texts.push_back(Utf8ToGbk(text));
  return texts;
}

inline std::string JoinUtf8(const std::vector<Text>& gbk) {
  std::string joined;
  for (const Text& text : gbk) {
    if (!joined.empty()) joined += ' ';
    joined += GbkToUtf8(text);
  }
  return joined;
}

// A list row: keyword, 搜索人气, 直通车参考价, 支付转化率 (UTF-8; "" leaves a cell empty).
struct RowSpec {
  std::string keyword;
  std::string popularity;
  std::string clickPrice;
  std::string conversion;
  bool checked = false;
};

inline std::vector<ListRow> MakeRows(const std::vector<RowSpec>& specs) {
  std::vector<ListRow> rows;
  for (const RowSpec& spec : specs) {
    ListRow row;
    row.cells[kColNumber] = std::to_string(rows.size() + 1);
    row.cells[kColKeyword] = Utf8ToGbk(spec.keyword);
    row.cells[kColPopularity] = spec.popularity;
    row.cells[kColClickPrice] = spec.clickPrice;
    row.cells[kColConversion] = spec.conversion;
    row.checkState = spec.checked ? 1 : 0;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace kwq::test
