#pragma once
// The keyword table, with a hash index of the trimmed keywords.

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>
#include <absl/strings/string_view.h>

#include <array>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "app/LargePages.h"
#include "app/ListChanges.h"
#include "app/ListRows.h"
#include "app/PackedCells.h"
#include "app/RowSink.h"

namespace kwq {

// Hears of the table's changes, each on the thread that carries the change out and while the
// table is held: it may read the table (from that thread) but must not change it. The
// window's list model turns these into its own signals. Each notice does nothing unless
// overridden.
class TableListener {
 public:
  virtual ~TableListener() = default;
  // Rows first..last were appended.
  virtual void RowsAppended(int /*first*/, int /*last*/) {}
  // `rows` (ascending, each existing) are about to go, then are gone.
  virtual void RowsAboutToBeRemoved(const std::vector<int>& /*rows*/) {}
  virtual void RowsRemoved(const std::vector<int>& /*rows*/) {}
  // Every row is about to go, then is gone (the titles stay).
  virtual void AllRowsAboutToBeRemoved() {}
  virtual void AllRowsRemoved() {}
  // Rows are about to go back to the indexes `at` (ascending, as they will stand), then are
  // there.
  virtual void RowsAboutToBeInserted(const std::vector<int>& /*at*/) {}
  virtual void RowsInserted(const std::vector<int>& /*at*/) {}
  // Row t is now the former row order[t], for the first order.size() rows.
  virtual void RowsMoved(const std::vector<int>& /*order*/) {}
  // Cells of rows first..last in columns firstColumn..lastColumn changed.
  virtual void CellsChanged(int /*first*/, int /*last*/, int /*firstColumn*/, int /*lastColumn*/) {}
  // Check states of rows first..last changed.
  virtual void ChecksChanged(int /*first*/, int /*last*/) {}
  virtual void TitleChanged(int /*column*/) {}
};

// The keyword table: the program's only copy of the results, with a hash index of the
// trimmed keywords.
//
// Rows and columns count from 0. Every operation is atomic with respect to every other; a
// sequence of operations is not. Operations on rows or columns that do not exist read empty
// text, 0 or -1 and write nothing. By default an operation runs on the calling thread under
// the table's lock. With a carrier set, every operation but the change reads (TakeChanges,
// Revision, MarkAllChanged) is carried out through it: the window carries them to its UI
// thread, so that the list model and its view see each change as one step; an operation
// the carrier declines (the program closing) reads empty and writes nothing.
class KeywordTable : public RowSink, public ListChangeSource {
 public:
  KeywordTable();

  // Runs `work` where the table's operations belong; false when it did not run it.
  using Carrier = std::function<bool(const std::function<void()>& work)>;
  // Set both before the table is shared with other threads.
  void SetCarrier(Carrier carrier) { carrier_ = std::move(carrier); }
  void SetListener(TableListener* listener) { listener_ = listener; }

  int RowCount();
  Text GetCellText(int row, int column);
  int GetCheckState(int row);  // 1, 0, or -1 for a row that does not exist
  // Every row's check state, read at one moment.
  std::vector<int> ReadCheckStates();
  void SetCheckState(int row, int state);
  // Sets the check state of the first states.size() rows.
  void SetCheckStates(const std::vector<int>& states);
  Text GetColumnTitle(int column);
  void SetColumnTitle(int column, const Text& title);

  // RowSink. The rows appended by one call come in one notice.
  int AppendFullRow(const KeywordRow& cells) override;
  std::vector<int> AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                int firstNumber) override;
  // The same for rows as texts.
  std::vector<int> AppendRowsIfNewKeyword(const std::vector<KeywordRow>& rows, int firstNumber);
  // Index of the first row whose trimmed keyword equals `trimmedKeyword`, or -1.
  int FindKeyword(std::string_view trimmedKeyword);

  std::vector<Text> ReadColumn(int column);
  // One column as ReadColumn gives it, packed into one block: no allocation per cell.
  PackedColumn ReadPackedColumn(int column);
  // Every column as ReadColumn gives it, each packed into one block, read at one moment:
  // for reading large lists. The table is held only while its rows are copied (ReadCells);
  // the columns are laid out on the calling thread.
  std::vector<PackedColumn> ReadPackedColumns();
  // The cells of every row at one moment. The copies share the rows' texts, so the read
  // costs a pointer per row; later changes to the table leave them as they were.
  std::vector<PackedCells> ReadCells();
  // Writes texts[j] into `column` of row j, for the first texts.size() rows.
  void WriteColumn(int column, const std::vector<Text>& texts);
  void WriteColumn(int column, const PackedColumn& texts);
  std::vector<ListRow> ReadRows();
  // Writes j + 1 into column 0 of every row j.
  void RenumberRows();

  void DeleteAllRows();  // titles stay
  // Deletes the given rows (indexes into the table as it stands; duplicates and rows that
  // do not exist are ignored); the others keep their order.
  void DeleteRows(std::vector<int> rows);
  // DeleteRows that hands back the rows it deleted, with their former indexes, ascending.
  std::vector<PlacedRow> TakeRows(std::vector<int> rows);
  // Puts rows back: in ascending order of index, each goes to its index, or after the last
  // row when the table is shorter by then. After TakeRows and any appends, the same rows
  // given back make the table as it was with the appended rows at the end. Rows out of
  // ascending order are ignored.
  void InsertRows(std::vector<PlacedRow> rows);

  // The keyword index of every row, taken out with the rows by TakeAllRows. Given back with
  // the same rows to an empty table, it is taken back whole rather than built again keyword
  // by keyword; otherwise it is of no use.
  class KeptIndex {
   public:
    KeptIndex();
    KeptIndex(KeptIndex&& other) noexcept;
    KeptIndex& operator=(KeptIndex&& other) noexcept;
    ~KeptIndex();

   private:
    friend class KeywordTable;
    struct Held;
    std::unique_ptr<Held> held_;
  };
  struct TakenRows {
    std::vector<PlacedRow> rows;
    KeptIndex index;
  };
  // TakeRows of every row, with the index of their keywords.
  TakenRows TakeAllRows();
  // InsertRows; `index` is taken back when the table is empty and every row is accepted.
  void InsertRows(std::vector<PlacedRow> rows, KeptIndex index);
  // Deletes every row that `doomed` picks, judged on the rows as they stand and deleted in
  // the same step, so no other operation (a sort, a deletion) can come between the judgement
  // and the deletion. `doomed` must not call the table. Returns the rows deleted, as TakeRows.
  using RowTest = std::function<bool(const KeywordRow& cells)>;
  std::vector<PlacedRow> DeleteRowsWhere(const RowTest& doomed);
  // DeleteRowsWhere with the judgement made beforehand, off the table: `flags[i]` is
  // whether `doomed` picks judged[i], rows that ReadCells gave. A row that still holds the
  // texts of judged[i] at index i is deleted by its flag; any other row (changed, moved or
  // appended since) is judged by `doomed` as it stands, so the rows deleted are those
  // DeleteRowsWhere would delete. `doomed` must not call the table.
  using CellsTest = std::function<bool(const PackedCells& cells)>;
  std::vector<PlacedRow> DeleteJudgedRows(const std::vector<PackedCells>& judged,
                                          const std::vector<char>& flags, const CellsTest& doomed);
  // Reorders the first order.size() rows: row t becomes the former row order[t], with its
  // cells and check state. `order` must be a permutation of 0..order.size()-1; otherwise
  // nothing changes. Rows past order.size() stay in place.
  void PermuteRows(const std::vector<int>& order);
  // PermuteRows only while the first keys.size() cells of `column` hold `keys`, judged and
  // reordered in one step; false, changing nothing, when they do not. `keysRevision` is the
  // table's Revision() when the keys were read: while it stands, the cells are not compared.
  bool PermuteRowsIfColumnHolds(int column, const PackedColumn& keys, std::uint64_t keysRevision,
                                const std::vector<int>& order);

  // Cells, check states, row order and titles count as changes. Straight on the rows, from
  // any thread, never through the carrier: the store's writes never wait for the UI thread.
  ListChanges TakeChanges() override;
  std::uint64_t Revision() override;
  void MarkAllChanged() override;
  // Forgets the changes so far: the table is as its copy holds it (just restored from it).
  void ForgetChanges();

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
  // The rows whose keywords are new, numbered and appended; each one's index or -1.
  std::vector<int> AppendPackedLocked(std::vector<PackedCells>& rows, int firstNumber);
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
  void PurgeUnusedKeywords();
  void IndexAddAll(const std::vector<PlacedRow>& rows);  // IndexAdd for each row's keyword
  // Deletes the rows flagged in `doomed` (one flag per row) in one stable pass; returns
  // them, as TakeRows, moved out rather than copied.
  // When every row goes and `kept` is given, the index goes there whole.
  std::vector<PlacedRow> TakeLocked(const std::vector<char>& doomed, KeptIndex* kept = nullptr);
  void ChangedFrom(int row);
  template <class Texts>
  void WriteColumnFrom(int column, const Texts& texts);
  // Runs `work` through the carrier, or here; false when the carrier declined it.
  bool Carry(const std::function<void()>& work);
  // Tells the listener of the rows appended from `first` on.
  void NoteAppendedFrom(int first);

  static constexpr int kNoChange = 1 << 30;

  // Recursive: a listener reads the table while hearing of a change that holds it.
  std::recursive_mutex mutex_;
  Carrier carrier_;
  TableListener* listener_ = nullptr;
  // A deque: appending never moves the rows already there, so no append pays for
  // copying the whole table (a vector stalls ~100 ms at 65k rows when it regrows).
  std::deque<Row> rows_;
  std::array<Text, kColumnCount> titles_;
  // The index's memory, in large pages where the system allows them: each shard of the
  // index is one block that grows by doubling, and a fresh block of small pages costs a
  // fault per page.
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
  using IndexMap = absl::flat_hash_map<IndexedKeyword, int, KeywordHash, KeywordEqual,
                                       IndexAllocator<std::pair<const IndexedKeyword, int>>>;
  // The index, split by the high bits of the keyword's hash into shards that each grow on
  // their own: a growth moves 1/64 of the keywords into a block 1/64 the size, a few
  // milliseconds at a million keywords, where one table stalled ~200 ms for its 100 MB. The
  // table within a shard places keywords by the low bits, which the shard leaves free.
  static constexpr int kShardBits = 6;
  static constexpr std::size_t kShardCount = std::size_t{1} << kShardBits;
  struct KeywordIndex {
    std::array<IndexMap, kShardCount> shards;
    std::size_t size = 0;  // keywords in all shards
    // Keywords the index keeps with a count of 0: a removed row's keyword stays, so that
    // putting the row back (undo) finds it rather than copying it in again. Dropped all at
    // once when they outnumber the rest well (PurgeUnusedKeywords).
    std::size_t unused = 0;
    IndexMap& ShardOf(std::size_t hash) {
      return shards[hash >> (std::numeric_limits<std::size_t>::digits - kShardBits)];
    }
    void Clear();
    void Swap(KeywordIndex& other) noexcept;
  };
  KeywordIndex index_;
  std::uint64_t revision_ = 0;
  int firstChangedRow_ = 0;
  bool titlesChanged_ = true;
};

// The rows' cells column by column, each column packed into one block (any thread).
std::vector<PackedColumn> PackColumns(const std::vector<PackedCells>& rows);

}  // namespace kwq
