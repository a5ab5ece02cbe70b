/*
 * Converts many texts between GBK and UTF-8 in one call by joining them with LF and cutting the
 * result at the LFs again. The cut relies on each joined piece adding exactly one LF, so texts
 * that could upset that count are converted alone. Indexing a column fills a cache of one block
 * held in mutable members, so even const reads of one object must not run in two threads at once.
 */
#include "fileformats/Utf8Column.h"

#include <algorithm>

#include "text/Codepage.h"

namespace kwq {
namespace {

// Whether converting the cell inside a longer text gives what converting it alone gives:
// it holds whole GBK characters (an ASCII byte, the euro sign 0x80, or a lead byte 0x81-0xFE
// with a trail byte 0x40-0xFE but 0x7F), and no LF or zero byte.
bool ConvertsInLine(std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte == '\n' || byte == '\0' || byte == 0xFF) return false;
    if (byte <= 0x80) continue;
    // A lead byte at the very end would otherwise pair with the LF that joins the cells.
    if (++i == gbk.size()) return false;
    const auto trail = static_cast<unsigned char>(gbk[i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

Text CellToUtf8(std::string_view gbk) { return IsAscii(gbk) ? Text(gbk) : GbkToUtf8(gbk); }

void Utf8TextsToGbk(const std::vector<Text*>& texts) {
  std::string joined;
  std::vector<Text*> inLine;
  for (Text* text : texts) {
    // The explicit length 2 keeps the zero byte in the search set.
    if (text->find_first_of(std::string_view("\n\0", 2)) != Text::npos) {
      *text = Utf8ToGbk(*text);
    } else {
      joined += *text;
      joined += '\n';
      inLine.push_back(text);
    }
  }
  const Text converted = Utf8ToGbk(joined);
  std::size_t start = 0;
  for (Text* text : inLine) {
    const std::size_t end = converted.find('\n', start);
    text->assign(converted, start, end - start);
    start = end + 1;
  }
}

void Utf8Column::ConvertBlock(std::size_t first) const {
  first_ = first;
  end_ = std::min(first + kBlockCells, gbk_.size());
  ascii_ = true;
  for (std::size_t cell = first_; cell < end_ && ascii_; ++cell) ascii_ = IsAscii(gbk_[cell]);
  if (ascii_) return;

  joined_.clear();
  alone_.clear();
  for (std::size_t cell = first_; cell < end_; ++cell) {
    if (ConvertsInLine(gbk_[cell])) {
      joined_ += gbk_[cell];
    } else {
      alone_.emplace(cell, CellToUtf8(gbk_[cell]));
    }
    // Cells converted alone still add an empty piece, so starts_ stays indexed by cell - first_.
    joined_ += '\n';
  }
  bytes_ = GbkToUtf8(joined_);
  starts_.clear();
  starts_.push_back(0);
  for (std::size_t end = bytes_.find('\n'); end != std::string::npos;
       end = bytes_.find('\n', end + 1)) {
    // Cells "ab" and "c" give "ab\nc\n" and starts 0, 3, 5; cell 1 then has length 5 - 1 - 3 = 1.
    starts_.push_back(end + 1);
  }
}

std::string_view Utf8Column::operator[](std::size_t cell) const {
  if (cell < first_ || cell >= end_) ConvertBlock(cell - cell % kBlockCells);
  // Checked first, because an ASCII block leaves alone_, bytes_ and starts_ from an earlier block.
  if (ascii_) return gbk_[cell];
  if (!alone_.empty()) {
    if (const auto found = alone_.find(cell); found != alone_.end()) return found->second;
  }
  const std::size_t start = starts_[cell - first_];
  return std::string_view(bytes_).substr(start, starts_[cell - first_ + 1] - 1 - start);
}

}  // namespace kwq
