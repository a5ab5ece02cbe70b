#pragma once
// The result table: the program's only copy of the results.
//
// Rows and columns count from 0. Every operation is atomic with respect to every other;
// a sequence of operations is not. Operations on rows or columns that do not exist read
// empty text, 0 or -1 and write nothing. The window's list implements this by carrying
// each call out on the UI thread; KeywordTable implements it for tests and benchmarks.

#include <cstdint>
#include <functional>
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
  int itemValue = 0;
  std::array<int, kColumnCount> pictures{};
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

// A row as the list keeps it: the cells packed, the pictures only once one is set. Rows
// taken out of the list travel in this form, so that taking many rows out and putting them
// back moves them rather than copying their texts. A ListRow or a KeywordRow converts to one.
struct PackedRow {
  PackedRow() = default;
  PackedRow(const KeywordRow& cells) : cells(cells) {}
  PackedRow(const ListRow& row)
      : cells(row.cells), checkState(row.checkState), itemValue(row.itemValue) {
    if (row.pictures != std::array<int, kColumnCount>{}) {
      pictures = std::make_unique<std::array<int, kColumnCount>>(row.pictures);
    }
  }
  PackedRow(const PackedRow& other)
      : cells(other.cells), checkState(other.checkState), itemValue(other.itemValue) {
    if (other.pictures) pictures = std::make_unique<std::array<int, kColumnCount>>(*other.pictures);
  }
  PackedRow(PackedRow&&) noexcept = default;
  PackedRow& operator=(const PackedRow& other) {
    if (this != &other) *this = PackedRow(other);
    return *this;
  }
  PackedRow& operator=(PackedRow&&) noexcept = default;
  ~PackedRow() = default;

  std::array<int, kColumnCount> Pictures() const {
    return pictures ? *pictures : std::array<int, kColumnCount>{};
  }
  ListRow Unpack() const { return {cells.Unpack(), checkState, itemValue, Pictures()}; }

  PackedCells cells;
  std::unique_ptr<std::array<int, kColumnCount>> pictures;  // null while every picture is 0
  int checkState = 0;
  int itemValue = 0;
};
inline bool operator==(const PackedRow& packed, const ListRow& row) {
  return packed.Unpack() == row;
}

// A row and the index it has (or had) in the list.
struct PlacedRow {
  int index = 0;
  PackedRow row;
};

class ResultList {
 public:
  virtual ~ResultList() = default;

  virtual int RowCount() = 0;
  virtual int ColumnCount() = 0;
  // Adds a row after the last; the other cells empty, unchecked, itemValue 0. Returns its index.
  virtual int AppendRow(const Text& numberText) = 0;
  virtual Text GetCellText(int row, int column) = 0;
  virtual void SetCellText(int row, int column, const Text& text) = 0;
  virtual int GetCheckState(int row) = 0;  // 1, 0, or -1 for a row that does not exist
  virtual void SetCheckState(int row, int state) = 0;
  virtual int GetItemValue(int row) = 0;
  virtual void SetItemValue(int row, int value) = 0;
  virtual int GetCellPicture(int row, int column) = 0;
  virtual void SetCellPicture(int row, int column, int picture) = 0;
  virtual void DeleteRow(int row) = 0;
  virtual void DeleteAllRows() = 0;  // titles stay
  virtual void ScrollIntoView(int row) = 0;
  virtual Text GetColumnTitle(int column) = 0;
  virtual void SetColumnTitle(int column, const Text& title) = 0;
  virtual int GetCurrentSelection() = 0;          // -1 when none
  virtual void SetCurrentSelection(int row) = 0;  // below 0 clears

  // Bulk operations: one call where a cell-by-cell loop would need thousands, with the
  // same result as that loop.

  // Appends a row with all its cells; returns its index.
  virtual int AppendFullRow(const KeywordRow& cells) = 0;
  // Appends the row unless some row's keyword (column 1), trimmed of spaces, equals the
  // new row's trimmed keyword byte for byte; returns the new index, or -1 for a duplicate.
  virtual int AppendRowIfNewKeyword(const KeywordRow& cells) = 0;
  // AppendRowIfNewKeyword for each row in turn, as one call: each row's test sees the rows
  // added before it. The rows added are numbered (column 0) firstNumber, firstNumber + 1, ...
  // in order. Returns each row's new index, or -1 for a duplicate.
  virtual std::vector<int> AppendRowsIfNewKeyword(std::vector<KeywordRow> rows, int firstNumber);
  // The same for packed rows, which the list keeps as they are (their number cell rewritten).
  virtual std::vector<int> AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                        int firstNumber);
  // Index of the first row whose trimmed keyword equals `trimmedKeyword`, or -1.
  virtual int FindKeyword(std::string_view trimmedKeyword) = 0;
  virtual std::vector<Text> ReadColumn(int column) = 0;
  // Every column as ReadColumn gives it, each packed into one block, read at one moment:
  // for reading large lists.
  virtual std::vector<PackedColumn> ReadPackedColumns();
  // Writes texts[j] into `column` of row j, for the first texts.size() rows.
  virtual void WriteColumn(int column, const std::vector<Text>& texts) = 0;
  virtual std::vector<ListRow> ReadRows() = 0;
  // Deletes the given rows (indexes into the list as it stands; duplicates and rows that
  // do not exist are ignored); the others keep their order.
  virtual void DeleteRows(std::vector<int> rows) = 0;
  // DeleteRows that hands back the rows it deleted, with their former indexes, ascending.
  virtual std::vector<PlacedRow> TakeRows(std::vector<int> rows) = 0;
  // Puts rows back: in ascending order of index, each goes to its index, or after the last
  // row when the list is shorter by then. After TakeRows and any appends, the same rows
  // given back make the list as it was with the appended rows at the end. Rows out of
  // ascending order are ignored.
  virtual void InsertRows(std::vector<PlacedRow> rows) = 0;
  // Deletes every row that `doomed` picks, judged on the rows as they stand and deleted in the
  // same step, so no other operation (a sort, a deletion) can come between the judgement and
  // the deletion. `doomed` must not call the list. Returns the rows deleted, as TakeRows.
  using RowTest = std::function<bool(const KeywordRow& cells)>;
  virtual std::vector<PlacedRow> DeleteRowsWhere(const RowTest& doomed) = 0;
  // Reorders the first order.size() rows: row t becomes the former row order[t], with its
  // cells, pictures, check state and itemValue. `order` must be a permutation of
  // 0..order.size()-1; otherwise nothing changes. Rows past order.size() stay in place.
  virtual void PermuteRows(const std::vector<int>& order) = 0;
  // Sets the check state of the first states.size() rows.
  virtual void SetCheckStates(const std::vector<int>& states) = 0;
  // Writes j + 1 into column 0 of every row j.
  virtual void RenumberRows() = 0;
};

inline std::vector<int> ResultList::AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                                 int firstNumber) {
  std::vector<int> added;
  added.reserve(rows.size());
  for (PackedCells& row : rows) {
    row.Set(kColNumber, std::to_string(firstNumber));
    added.push_back(AppendRowIfNewKeyword(row.Unpack()));
    if (added.back() >= 0) ++firstNumber;
  }
  return added;
}

inline std::vector<int> ResultList::AppendRowsIfNewKeyword(std::vector<KeywordRow> rows,
                                                           int firstNumber) {
  std::vector<int> added;
  added.reserve(rows.size());
  for (KeywordRow& row : rows) {
    row[kColNumber] = std::to_string(firstNumber);
    added.push_back(AppendRowIfNewKeyword(row));
    if (added.back() >= 0) ++firstNumber;
  }
  return added;
}

inline std::vector<PackedColumn> ResultList::ReadPackedColumns() {
  std::vector<PackedColumn> columns(ColumnCount());
  for (std::size_t column = 0; column < columns.size(); ++column) {
    for (const Text& text : ReadColumn(static_cast<int>(column))) columns[column].Append(text);
  }
  return columns;
}

}  // namespace kwq
