#pragma once
// A list column's texts in UTF-8, for the writers of .csv and .xlsx.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/KeywordTable.h"

namespace kwq {

// One cell's text in UTF-8; ASCII is kept whole, zero bytes included.
Text CellToUtf8(std::string_view gbk);

// Utf8ToGbk on each text, in place, as one conversion of the texts joined by LF (a text
// holding an LF or a zero byte is converted alone). The texts must be valid UTF-8.
void Utf8TextsToGbk(const std::vector<Text*>& texts);

// A column's cells in UTF-8, converted a block of cells at a time: a block of ASCII texts
// is used as it is, any other is converted as one text, the cells joined by LF, rather than
// cell by cell (one converter call for thousands of cells); a cell whose own conversion
// could differ (an LF, a zero byte or a broken GBK character in it) is converted alone.
// Only one block is held, so asking for the cells in order is cheapest; a view stays valid
// until the next call.
class Utf8Column {
 public:
  explicit Utf8Column(const PackedColumn& gbk) : gbk_(gbk) {}
  std::string_view operator[](std::size_t cell) const;

 private:
  static constexpr std::size_t kBlockCells = 4096;
  void ConvertBlock(std::size_t first) const;

  const PackedColumn& gbk_;
  // The block held: its cells are [first_, end_).
  mutable std::size_t first_ = 0;
  mutable std::size_t end_ = 0;
  mutable bool ascii_ = true;
  mutable std::string joined_;               // the block's GBK cells joined by LF
  mutable std::string bytes_;                // the converted cells, each followed by LF
  mutable std::vector<std::size_t> starts_;  // where each cell starts in bytes_, then the end
  mutable std::unordered_map<std::size_t, std::string> alone_;  // cells converted alone
};

}  // namespace kwq
