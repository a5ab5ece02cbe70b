#pragma once
// The keyword table's rows as they leave it and go back: whole rows, packed rows, placed rows
// and packed columns.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/KeywordRow.h"
#include "app/LargePages.h"
#include "app/PackedCells.h"

namespace kwq {

// One row as the bulk reads return it.
struct ListRow {
  KeywordRow cells;
  int checkState = 0;  // 1 checked, 0 unchecked
  bool operator==(const ListRow&) const = default;
};

// The texts of one column end to end in one block: a whole column read this way costs two
// allocations, where a vector of texts costs a string (often an allocation) per cell.
// Up to 4 GiB of text, far beyond what a list holds.
class PackedColumn {
 public:
  // Room for `cells` texts of `bytes` in all, on large pages where it is worth it.
  void Reserve(std::size_t cells, std::size_t bytes) {
    const bool fresh = ends_.empty();
    ends_.reserve(cells);
    bytes_.reserve(bytes);
    if (fresh) {
      AdviseLargePages(ends_.data(), ends_.capacity() * sizeof(std::uint32_t));
      AdviseLargePages(bytes_.data(), bytes_.capacity());
      MapPagesForWriting(ends_.data(), cells * sizeof(std::uint32_t));
      MapPagesForWriting(bytes_.data(), bytes);
    }
  }
  void Append(std::string_view text) {
    if (text.size() > UINT32_MAX - bytes_.size()) throw std::length_error("PackedColumn");
    bytes_ += text;
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }
  std::size_t size() const { return ends_.size(); }
  std::size_t ByteCount() const { return bytes_.size(); }  // of all texts together
  std::string_view operator[](std::size_t cell) const {
    const std::size_t start = cell == 0 ? 0 : ends_[cell - 1];
    return std::string_view(bytes_).substr(start, ends_[cell] - start);
  }

 private:
  std::string bytes_;
  std::vector<std::uint32_t> ends_;
};

// A row as the table keeps it: the cells packed. Rows taken out of the table travel in this
// form, so that taking many rows out and putting them back moves them rather than copying
// their texts. A ListRow or a KeywordRow converts to one.
struct PackedRow {
  PackedRow() = default;
  PackedRow(const KeywordRow& cells) : cells(cells) {}
  PackedRow(const ListRow& row) : cells(row.cells), checkState(row.checkState) {}

  ListRow Unpack() const { return {cells.Unpack(), checkState}; }

  PackedCells cells;
  int checkState = 0;
};
inline bool operator==(const PackedRow& packed, const ListRow& row) {
  return packed.Unpack() == row;
}

// A row and the index it has (or had) in the list.
struct PlacedRow {
  int index = 0;
  PackedRow row;
};

}  // namespace kwq
