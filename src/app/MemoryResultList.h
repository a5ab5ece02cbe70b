#pragma once
// ResultList in memory, with a hash index of the trimmed keywords. Thread-safe: every
// operation takes the list's mutex. The window's list model keeps its rows in one of these.

#include <deque>
#include <mutex>
#include <unordered_map>

#include "app/ListChanges.h"
#include "app/PackedCells.h"
#include "app/ResultList.h"

namespace kwq {

class MemoryResultList : public ResultList, public ListChangeSource {
 public:
  MemoryResultList();

  int RowCount() override;
  int ColumnCount() override;
  int AppendRow(const Text& numberText) override;
  Text GetCellText(int row, int column) override;
  void SetCellText(int row, int column, const Text& text) override;
  int GetCheckState(int row) override;
  void SetCheckState(int row, int state) override;
  int GetItemValue(int row) override;
  void SetItemValue(int row, int value) override;
  int GetCellPicture(int row, int column) override;
  void SetCellPicture(int row, int column, int picture) override;
  void DeleteRow(int row) override;
  void DeleteAllRows() override;
  void ScrollIntoView(int row) override;
  Text GetColumnTitle(int column) override;
  void SetColumnTitle(int column, const Text& title) override;
  int GetCurrentSelection() override;
  void SetCurrentSelection(int row) override;

  int AppendFullRow(const KeywordRow& cells) override;
  int AppendRowIfNewKeyword(const KeywordRow& cells) override;
  std::vector<int> AppendRowsIfNewKeyword(std::vector<KeywordRow> rows, int firstNumber) override;
  std::vector<int> AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                int firstNumber) override;
  int FindKeyword(std::string_view trimmedKeyword) override;
  std::vector<Text> ReadColumn(int column) override;
  std::vector<PackedColumn> ReadPackedColumns() override;
  void WriteColumn(int column, const std::vector<Text>& texts) override;
  std::vector<ListRow> ReadRows() override;
  void DeleteRows(std::vector<int> rows) override;
  std::vector<PlacedRow> TakeRows(std::vector<int> rows) override;
  void InsertRows(std::vector<PlacedRow> rows) override;
  std::vector<PlacedRow> DeleteRowsWhere(const RowTest& doomed) override;
  void PermuteRows(const std::vector<int>& order) override;
  void SetCheckStates(const std::vector<int>& states) override;
  void RenumberRows() override;

  // Cells, check states, row order and titles count as changes; pictures, item values,
  // selection and scrolling do not.
  ListChanges TakeChanges() override;
  std::uint64_t Revision() override;
  void MarkAllChanged() override;

  int LastScrolledRow();  // what ScrollIntoView was last asked for; -1 before
  // Indexes of the rows that `test` picks, in order. `test` must not call the list.
  std::vector<int> RowsWhere(const RowTest& test);

 private:
  using Row = PackedRow;
  bool Exists(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }
  int AppendLocked(const KeywordRow& cells);
  // Puts the row at the end, leaving the keyword index to the caller; returns its index.
  int PushLocked(PackedCells cells);
  void IndexAdd(std::string_view keyword);
  // Adds the keyword unless it is there; false when it is.
  bool IndexAddIfNew(std::string_view keyword);
  void IndexRemove(std::string_view keyword);
  void IndexRemoveAll(const std::vector<PlacedRow>& rows);  // IndexRemove for each row's keyword
  // Deletes the rows flagged in `doomed` (one flag per row) in one stable pass; returns
  // them, as TakeRows, moved out rather than copied.
  std::vector<PlacedRow> TakeLocked(const std::vector<char>& doomed);
  void ChangedFrom(int row);

  static constexpr int kNoChange = 1 << 30;

  std::mutex mutex_;
  // A deque: appending never moves the rows already there, so no append pays for
  // copying the whole table (a vector stalls ~100 ms at 65k rows when it regrows).
  std::deque<Row> rows_;
  std::array<Text, kColumnCount> titles_;
  static constexpr std::size_t kIndexBuckets = 1 << 18;
  std::unordered_map<Text, int> keywordCounts_;  // trimmed keyword -> rows holding it
  int selection_ = -1;
  int lastScrolled_ = -1;
  std::uint64_t revision_ = 0;
  int firstChangedRow_ = 0;
  bool titlesChanged_ = true;
};

}  // namespace kwq
