#pragma once
// Helpers that fill an in-memory table with rows written in UTF-8 and read it back.

#include <string>
#include <vector>

#include "app/KeywordTable.h"
#include "text/Codepage.h"

namespace kwq::test {

// The program's texts are GBK; the tests write them in UTF-8.
inline Text G(std::string_view utf8) { return Gbk(utf8); }

// Appends a row given as UTF-8 cells.
inline int AddRow(KeywordTable& list, const KeywordRow& utf8Cells) {
  KeywordRow cells;
  for (int column = 0; column < kColumnCount; ++column) cells[column] = G(utf8Cells[column]);
  return list.AppendFullRow(cells);
}

// Rows numbered 1..n, keyword "R<i>", the given texts in `column`.
inline void FillColumn(KeywordTable& list, int column, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    KeywordRow cells;
    cells[kColNumber] = std::to_string(i + 1);
    cells[kColKeyword] = "R" + std::to_string(i + 1);
    cells[column] = texts[i];
    AddRow(list, cells);
  }
}

inline std::vector<std::string> KeywordsUtf8(KeywordTable& list) {
  std::vector<std::string> out;
  for (const Text& keyword : list.ReadColumn(kColKeyword)) out.push_back(GbkToUtf8(keyword));
  return out;
}

}  // namespace kwq::test
