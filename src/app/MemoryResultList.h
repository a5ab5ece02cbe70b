#pragma once
// ResultList in memory, with a hash index of the trimmed keywords. Thread-safe: every
// operation takes the list's mutex. The window's list model keeps its rows in one of these.

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>
#include <absl/strings/string_view.h>

#include <deque>
#include <mutex>

#include "app/LargePages.h"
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
  // Forgets the changes so far: the list is as its copy holds it (just restored from it).
  void ForgetChanges();

  int LastScrolledRow();  // what ScrollIntoView was last asked for; -1 before
  // Indexes of the rows that `test` picks, in order. `test` must not call the list.
  std::vector<int> RowsWhere(const RowTest& test);

 private:
  using Row = PackedRow;
  // A trimmed keyword with its hash, to look up what was hashed before (to read ahead).
  struct HashedKeyword {
    std::string_view text;
    std::size_t hash;
  };
  // A keyword held by the index, with its hash: when the index grows, its keywords move to
  // their new places without being hashed again, while the list is held.
  struct IndexedKeyword {
    Text text;
    std::size_t hash;
  };
  // The index's hash and equality, for keywords held there or looked up as views.
  struct KeywordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return absl::Hash<absl::string_view>{}(absl::string_view(text.data(), text.size()));
    }
    std::size_t operator()(const HashedKeyword& keyword) const { return keyword.hash; }
    std::size_t operator()(const IndexedKeyword& keyword) const { return keyword.hash; }
  };
  struct KeywordEqual {
    using is_transparent = void;
    static std::string_view View(std::string_view text) { return text; }
    static std::string_view View(const HashedKeyword& keyword) { return keyword.text; }
    static std::string_view View(const IndexedKeyword& keyword) { return keyword.text; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return View(a) == View(b);
    }
  };
  static HashedKeyword Hashed(std::string_view keyword);  // trimmed, then hashed
  bool Exists(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }
  int AppendLocked(const KeywordRow& cells);
  // Puts the row at the end, leaving the keyword index to the caller; returns its index.
  int PushLocked(PackedCells cells);
  // The count of a keyword, made 0 when it is not in the index yet.
  int& CountOf(const HashedKeyword& keyword);
  void IndexAdd(std::string_view keyword);
  // Adds the keyword unless it is there; false when it is.
  bool IndexAddIfNew(const HashedKeyword& keyword);
  void IndexRemove(std::string_view keyword);
  void IndexRemoveHashed(const HashedKeyword& keyword);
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
  // The index's memory, in large pages where the system allows them: the index is one
  // block that grows by doubling, and a fresh block of small pages costs a fault per page.
  template <class T>
  struct IndexAllocator {
    using value_type = T;
    IndexAllocator() = default;
    template <class U>
    explicit IndexAllocator(const IndexAllocator<U>& /*other*/) {}
    T* allocate(std::size_t n) {
      void* block = ::operator new(n * sizeof(T));
      AdviseLargePages(block, n * sizeof(T));
      return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t /*n*/) { ::operator delete(block); }
    bool operator==(const IndexAllocator& /*other*/) const { return true; }
  };
  // Trimmed keyword -> rows holding it. A flat table: a look-up probes one array, with no
  // node to allocate or chase, and takes a view of the keyword without copying it.
  absl::flat_hash_map<IndexedKeyword, int, KeywordHash, KeywordEqual,
                      IndexAllocator<std::pair<const IndexedKeyword, int>>>
      keywordCounts_;
  int selection_ = -1;
  int lastScrolled_ = -1;
  std::uint64_t revision_ = 0;
  int firstChangedRow_ = 0;
  bool titlesChanged_ = true;
};

}  // namespace kwq
