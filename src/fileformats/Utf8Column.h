#pragma once
// A list column's texts in UTF-8, for the writers of .csv and .xlsx.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/ResultList.h"

namespace kwq {

// One cell's text in UTF-8; ASCII is kept whole, zero bytes included.
Text CellToUtf8(std::string_view gbk);

// Utf8ToGbk on each text, in place, as one conversion of the texts joined by LF (a text
// holding an LF or a zero byte is converted alone). The texts must be valid UTF-8.
void Utf8TextsToGbk(const std::vector<Text*>& texts);

// A column of ASCII texts is used as it is. Any other is converted as one text, the cells
// joined by LF, rather than cell by cell (one converter call instead of ~100,000); a cell
// whose own conversion could differ (an LF, a zero byte or a broken GBK character in it) is
// converted alone.
class Utf8Column {
 public:
  explicit Utf8Column(const PackedColumn& gbk);
  std::string_view operator[](std::size_t cell) const;

 private:
  const PackedColumn& gbk_;
  bool ascii_ = true;
  std::string bytes_;  // the converted cells, each followed by LF
  // Where each cell starts in bytes_, and where the LF after the last one ends.
  std::vector<std::size_t> starts_;
  std::unordered_map<std::size_t, std::string> alone_;  // cells converted alone
};

}  // namespace kwq
