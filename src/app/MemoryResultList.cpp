/*
 * Holds the result table as a deque of packed rows, beside a hash index that counts how many rows
 * hold each trimmed keyword, so a duplicate is refused by one look-up instead of a scan. Code that
 * adds, removes or rewrites a keyword has to update rows and index under the same lock, or later
 * duplicate checks go wrong. Changes to cells, check states and row order go through ChangedFrom,
 * which lowers a first-changed-row mark and raises the revision; TakeChanges copies out the rows
 * from that mark on and resets it. The private helpers expect the mutex to be held already: it is
 * not recursive, so they must not call a public method that locks.
 */
#include "app/MemoryResultList.h"

#include <algorithm>
#include <charconv>

#include "text/Numbers.h"

namespace kwq {

MemoryResultList::MemoryResultList() {
  for (int column = 0; column < kColumnCount; ++column) {
    titles_[column] = Gbk(kColumnTitlesUtf8[column]);
  }
}

int MemoryResultList::RowCount() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

int MemoryResultList::ColumnCount() { return kColumnCount; }

// The new row's keyword is empty, and the empty keyword is counted in the index like another.
// While such a row exists, the IfNewKeyword appends refuse rows with a blank keyword.
int MemoryResultList::AppendRow(const Text& numberText) {
  KeywordRow cells;
  cells[kColNumber] = numberText;
  std::lock_guard lock(mutex_);
  return AppendLocked(cells);
}

Text MemoryResultList::GetCellText(int row, int column) {
  std::lock_guard lock(mutex_);
  if (!Exists(row) || column < 0 || column >= kColumnCount) return {};
  return Text(rows_[row].cells[column]);
}

void MemoryResultList::SetCellText(int row, int column, const Text& text) {
  std::lock_guard lock(mutex_);
  if (!Exists(row) || column < 0 || column >= kColumnCount) return;
  PackedCells& cells = rows_[row].cells;
  if (column == kColKeyword) {
    // The old keyword must leave the index before Set, because cells[column] is a view into the
    // buffer that Set overwrites or replaces.
    IndexRemove(cells[column]);
    IndexAdd(text);
  }
  cells.Set(column, text);
  ChangedFrom(row);
}

int MemoryResultList::GetCheckState(int row) {
  std::lock_guard lock(mutex_);
  // -1 tells a missing row from an unchecked one, which gives 0.
  return Exists(row) ? rows_[row].checkState : -1;
}

void MemoryResultList::SetCheckState(int row, int state) {
  std::lock_guard lock(mutex_);
  if (!Exists(row)) return;
  rows_[row].checkState = state ? 1 : 0;
  ChangedFrom(row);
}

int MemoryResultList::GetItemValue(int row) {
  std::lock_guard lock(mutex_);
  return Exists(row) ? rows_[row].itemValue : 0;
}

void MemoryResultList::SetItemValue(int row, int value) {
  std::lock_guard lock(mutex_);
  if (Exists(row)) rows_[row].itemValue = value;
}

int MemoryResultList::GetCellPicture(int row, int column) {
  std::lock_guard lock(mutex_);
  if (!Exists(row) || column < 0 || column >= kColumnCount) return 0;
  const auto& pictures = rows_[row].pictures;
  return pictures ? (*pictures)[column] : 0;
}

void MemoryResultList::SetCellPicture(int row, int column, int picture) {
  std::lock_guard lock(mutex_);
  if (!Exists(row) || column < 0 || column >= kColumnCount) return;
  auto& pictures = rows_[row].pictures;
  if (!pictures) {
    if (picture == 0) return;
    pictures = std::make_unique<std::array<int, kColumnCount>>();
  }
  (*pictures)[column] = picture;
}

void MemoryResultList::DeleteRow(int row) {
  std::lock_guard lock(mutex_);
  if (!Exists(row)) return;
  // Done before the erase, while the row still owns the text that the keyword view points to.
  IndexRemove(rows_[row].cells[kColKeyword]);
  rows_.erase(rows_.begin() + row);
  ChangedFrom(row);
  // The selection follows its row, as in a list view.
  if (selection_ == row) {
    selection_ = -1;
  } else if (selection_ > row) {
    --selection_;
  }
}

void MemoryResultList::DeleteAllRows() {
  std::lock_guard lock(mutex_);
  rows_.clear();
  keywordCounts_.clear();
  ChangedFrom(0);
  selection_ = -1;
}

void MemoryResultList::ScrollIntoView(int row) {
  std::lock_guard lock(mutex_);
  lastScrolled_ = row;
}

int MemoryResultList::LastScrolledRow() {
  std::lock_guard lock(mutex_);
  return lastScrolled_;
}

Text MemoryResultList::GetColumnTitle(int column) {
  std::lock_guard lock(mutex_);
  if (column < 0 || column >= kColumnCount) return {};
  return titles_[column];
}

void MemoryResultList::SetColumnTitle(int column, const Text& title) {
  std::lock_guard lock(mutex_);
  if (column < 0 || column >= kColumnCount) return;
  titles_[column] = title;
  // Titles have a flag of their own, so a new title raises the revision without making TakeChanges
  // hand out rows again.
  titlesChanged_ = true;
  ++revision_;
}

int MemoryResultList::GetCurrentSelection() {
  std::lock_guard lock(mutex_);
  return selection_;
}

void MemoryResultList::SetCurrentSelection(int row) {
  std::lock_guard lock(mutex_);
  // A negative row clears the selection; an index past the end is ignored and the old selection
  // stays.
  if (row < 0) {
    selection_ = -1;
  } else if (Exists(row)) {
    selection_ = row;
  }
}

int MemoryResultList::AppendFullRow(const KeywordRow& cells) {
  std::lock_guard lock(mutex_);
  return AppendLocked(cells);
}

// The look-up and the append happen under one lock, so two threads adding the same keyword cannot
// both succeed. Returns the new row's index, or -1 when the keyword is already held.
int MemoryResultList::AppendRowIfNewKeyword(const KeywordRow& cells) {
  std::lock_guard lock(mutex_);
  return IndexAddIfNew(Hashed(cells[kColKeyword])) ? PushLocked(PackedCells(cells)) : -1;
}

// The result has one entry per input row: its new index, or -1 when refused. Accepted rows enter
// the index at once, so repeats within the batch are refused too. Refused rows use up no number:
// with firstNumber 10 and keywords a, b, a, where the list already holds b, only the first a is
// added, numbered 10, and the result is its index, -1, -1.
std::vector<int> MemoryResultList::AppendRowsIfNewKeyword(std::vector<KeywordRow> rows,
                                                          int firstNumber) {
  std::vector<int> added;
  added.reserve(rows.size());
  std::lock_guard lock(mutex_);
  for (KeywordRow& cells : rows) {
    if (!IndexAddIfNew(Hashed(cells[kColKeyword]))) {
      added.push_back(-1);
      continue;
    }
    cells[kColNumber] = std::to_string(firstNumber++);
    added.push_back(PushLocked(PackedCells(cells)));
  }
  return added;
}

std::vector<int> MemoryResultList::AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                                int firstNumber) {
  std::vector<int> added;
  added.reserve(rows.size());
  std::lock_guard lock(mutex_);
  // Nearly every look-up waits for memory: each keyword is hashed and its slot asked for a
  // few rows ahead, so that the waits overlap.
  constexpr std::size_t kAhead = 8;
  std::array<HashedKeyword, kAhead> ahead;
  const auto readAhead = [&](std::size_t i) {
    // Past the end nothing is read. The slot then keeps an old entry, which the main loop never
    // reaches because it stops at rows.size().
    if (i >= rows.size()) return;
    ahead[i % kAhead] = Hashed(rows[i][kColKeyword]);
    keywordCounts_.prefetch(ahead[i % kAhead]);
  };
  for (std::size_t i = 0; i < kAhead; ++i) readAhead(i);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Copied out first, because readAhead(i + kAhead) writes to this same slot: for i = 3 it fills
    // slot 11 % 8 = 3.
    const HashedKeyword keyword = ahead[i % kAhead];
    readAhead(i + kAhead);
    PackedCells& cells = rows[i];
    if (!IndexAddIfNew(keyword)) {
      added.push_back(-1);
      continue;
    }
    char number[kMaxNumberChars];
    // Only after IndexAddIfNew: keyword.text points into this row's buffer, and Set may replace
    // that buffer when the number's length differs from the old text's.
    cells.Set(kColNumber, {number, WriteIntegerText(firstNumber++, number)});
    added.push_back(PushLocked(std::move(cells)));
  }
  return added;
}

// The index answers for absent keywords without touching the rows; only a keyword known to be
// present costs a scan, which returns its first row. The argument is compared as given, so it must
// already be trimmed.
int MemoryResultList::FindKeyword(std::string_view trimmedKeyword) {
  std::lock_guard lock(mutex_);
  if (!keywordCounts_.contains(trimmedKeyword)) return -1;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (TrimSpaces(rows_[row].cells[kColKeyword]) == trimmedKeyword) return static_cast<int>(row);
  }
  return -1;
}

std::vector<Text> MemoryResultList::ReadColumn(int column) {
  std::lock_guard lock(mutex_);
  std::vector<Text> texts;
  if (column < 0 || column >= kColumnCount) return texts;
  texts.reserve(rows_.size());
  for (const Row& row : rows_) texts.emplace_back(row.cells[column]);
  return texts;
}

std::vector<PackedColumn> MemoryResultList::ReadPackedColumns() {
  std::lock_guard lock(mutex_);
  // Two passes over the rows (sizes, then texts) for all columns at once: a pass per column
  // would walk the whole table eleven times.
  std::array<std::size_t, kColumnCount> bytes{};
  for (const Row& row : rows_) {
    for (int column = 0; column < kColumnCount; ++column) bytes[column] += row.cells[column].size();
  }
  std::vector<PackedColumn> columns(kColumnCount);
  for (int column = 0; column < kColumnCount; ++column) {
    // The exact byte totals matter: Reserve may map all the pages it is told of, so a generous
    // guess would take real memory.
    columns[column].Reserve(rows_.size(), bytes[column]);
  }
  for (const Row& row : rows_) {
    for (int column = 0; column < kColumnCount; ++column) columns[column].Append(row.cells[column]);
  }
  return columns;
}

void MemoryResultList::WriteColumn(int column, const std::vector<Text>& texts) {
  std::lock_guard lock(mutex_);
  if (column < 0 || column >= kColumnCount) return;
  // Extra texts are ignored, and rows beyond the last text keep their cells.
  const std::size_t n = std::min(texts.size(), rows_.size());
  if (n > 0) ChangedFrom(0);
  for (std::size_t row = 0; row < n; ++row) {
    PackedCells& cells = rows_[row].cells;
    if (column == kColKeyword) {
      IndexRemove(cells[column]);
      IndexAdd(texts[row]);
    }
    cells.Set(column, texts[row]);
  }
}

std::vector<ListRow> MemoryResultList::ReadRows() {
  std::lock_guard lock(mutex_);
  std::vector<ListRow> out;
  out.reserve(rows_.size());
  for (const Row& row : rows_) out.push_back(row.Unpack());
  return out;
}

// Takes no lock itself, since TakeRows does and locking twice would deadlock. The rows handed back
// are simply dropped.
void MemoryResultList::DeleteRows(std::vector<int> rows) { TakeRows(std::move(rows)); }

std::vector<PlacedRow> MemoryResultList::TakeRows(std::vector<int> rows) {
  std::lock_guard lock(mutex_);
  // One flag per row makes the order of `rows` and any repeats in it harmless, and indexes out of
  // range are skipped. The result comes out in ascending order, as InsertRows needs it.
  std::vector<char> doomed(rows_.size(), 0);
  for (int row : rows) {
    if (Exists(row)) doomed[row] = 1;
  }
  return TakeLocked(doomed);
}

// All rows are tested before the first is moved, so a test that throws leaves the list as it was.
// The test runs with the mutex held and must not call the list.
std::vector<PlacedRow> MemoryResultList::DeleteRowsWhere(const RowTest& doomed) {
  std::lock_guard lock(mutex_);
  std::vector<char> flags(rows_.size(), 0);
  KeywordRow cells;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    rows_[row].cells.UnpackInto(cells);
    flags[row] = doomed(cells);
  }
  return TakeLocked(flags);
}

std::vector<int> MemoryResultList::RowsWhere(const RowTest& test) {
  std::lock_guard lock(mutex_);
  std::vector<int> picked;
  KeywordRow cells;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    rows_[row].cells.UnpackInto(cells);
    if (test(cells)) picked.push_back(static_cast<int>(row));
  }
  return picked;
}

// Compacts the deque in place: kept rows slide up to `out` while flagged ones move to `taken`.
// With five rows, 1 and 3 flagged and 4 selected, row 2 moves to 1 and row 4 to 2, so the
// selection becomes 2. Flags must be 0 or 1, as the search and the count look for 1.
std::vector<PlacedRow> MemoryResultList::TakeLocked(const std::vector<char>& doomed) {
  std::vector<PlacedRow> taken;
  const auto firstDoomed = std::find(doomed.begin(), doomed.end(), 1);
  if (firstDoomed == doomed.end()) return taken;
  const auto first = static_cast<std::size_t>(firstDoomed - doomed.begin());
  ChangedFrom(static_cast<int>(first));
  const auto doomedCount = static_cast<std::size_t>(std::count(firstDoomed, doomed.end(), 1));
  taken.reserve(doomedCount);
  // A selection above the first deleted row keeps its index. Otherwise it starts as -1 and is set
  // only if the loop meets the selected row among the kept ones.
  int newSelection = selection_ < static_cast<int>(first) ? selection_ : -1;
  auto out = rows_.begin() + static_cast<std::ptrdiff_t>(first);
  std::size_t kept = first;
  std::size_t row = first;
  for (auto in = out; in != rows_.end(); ++in, ++row) {
    if (doomed[row]) {
      taken.push_back({static_cast<int>(row), std::move(*in)});
      continue;
    }
    if (static_cast<int>(row) == selection_) newSelection = static_cast<int>(kept);
    // Until the first row is taken out, `out` equals `in`; the check avoids moving a row onto
    // itself.
    if (out != in) *out = std::move(*in);
    ++out;
    ++kept;
  }
  rows_.erase(out, rows_.end());
  selection_ = newSelection;
  // The rows have left the deque by now, but `taken` owns their texts, so the keywords are read
  // from there.
  IndexRemoveAll(taken);
  return taken;
}

void MemoryResultList::IndexRemoveAll(const std::vector<PlacedRow>& rows) {
  // In a large index nearly every look-up waits for memory. In batches: the slots of a
  // whole batch are asked for in one tight loop first, so that their waits overlap, and the
  // look-ups then find them at hand.
  constexpr std::size_t kBatch = 32;
  std::array<HashedKeyword, kBatch> keys;
  // Loads the first batch's keywords; the loop below loads each later batch while the one before
  // it is handled. For 70 rows the batches are 32, 32 and 6.
  for (std::size_t i = 0; i < std::min(kBatch, rows.size()); ++i) rows[i].row.cells.Prefetch();
  for (std::size_t start = 0; start < rows.size(); start += kBatch) {
    const std::size_t count = std::min(kBatch, rows.size() - start);
    for (std::size_t next = start + kBatch; next < std::min(start + 2 * kBatch, rows.size());
         ++next) {
      rows[next].row.cells.Prefetch();  // the keywords of the next batch
    }
    for (std::size_t i = 0; i < count; ++i) {
      keys[i] = Hashed(rows[start + i].row.cells[kColKeyword]);
      keywordCounts_.prefetch(keys[i]);
    }
    for (std::size_t i = 0; i < count; ++i) IndexRemoveHashed(keys[i]);
  }
}

// Each index is the row's place in the finished list, as TakeRows reported it, so the rows must
// come in ascending order. Putting B back at 1 and D at 3 into A, C, E gives A, B, C, D, E. An
// index beyond the end puts the row after the last old one.
void MemoryResultList::InsertRows(std::vector<PlacedRow> rows) {
  std::lock_guard lock(mutex_);
  if (rows.empty()) return;
  ChangedFrom(std::max(0, std::min(rows.front().index, static_cast<int>(rows_.size()))));
  // One merge of the old rows and the returning ones: inserting one by one into the
  // middle would move the rows below once per returning row.
  std::deque<Row> merged;
  std::size_t old = 0;
  int lastIndex = -1;
  int newSelection = selection_;
  for (PlacedRow& placed : rows) {
    // Skips negative indexes and those not above the previous one; such rows are dropped and not
    // indexed.
    if (placed.index <= lastIndex) continue;
    lastIndex = placed.index;
    while (static_cast<int>(merged.size()) < placed.index && old < rows_.size()) {
      merged.push_back(std::move(rows_[old++]));
    }
    // The selection follows its row down as rows go back above it.
    if (selection_ >= 0 && static_cast<std::size_t>(selection_) >= old) ++newSelection;
    IndexAdd(placed.row.cells[kColKeyword]);
    merged.push_back(std::move(placed.row));
  }
  while (old < rows_.size()) merged.push_back(std::move(rows_[old++]));
  rows_.swap(merged);
  selection_ = newSelection;
}

// order[i] names the old index of the row that goes to i; rows from order.size() on stay put. The
// keyword index needs no update, as the same rows remain.
void MemoryResultList::PermuteRows(const std::vector<int>& order) {
  std::lock_guard lock(mutex_);
  const std::size_t n = order.size();
  if (n > rows_.size()) return;
  std::vector<char> seen(n, 0);
  for (int source : order) {
    // The whole order is checked before a row moves: an index out of range or used twice would
    // lose a row, so the list is then left untouched.
    if (source < 0 || static_cast<std::size_t>(source) >= n || seen[source]) return;
    seen[source] = 1;
  }
  ChangedFrom(0);
  // In place, one cycle of the permutation at a time: no second copy of the table.
  std::vector<char> placed(n, 0);
  for (std::size_t start = 0; start < n; ++start) {
    if (placed[start]) continue;
    // Lifting out the first row frees a place, which is filled from its source, whose place is
    // then free in turn. With order 2, 0, 1 and rows A, B, C: A is held, C goes to 0, B to 2, and
    // A to 1, giving C, A, B.
    Row held = std::move(rows_[start]);
    std::size_t target = start;
    for (;;) {
      placed[target] = 1;
      const auto source = static_cast<std::size_t>(order[target]);
      if (source == start) {
        rows_[target] = std::move(held);
        break;
      }
      rows_[target] = std::move(rows_[source]);
      target = source;
    }
  }
  // The selection stays on its index: the sort decides where it goes afterwards.
}

void MemoryResultList::SetCheckStates(const std::vector<int>& states) {
  std::lock_guard lock(mutex_);
  const std::size_t n = std::min(states.size(), rows_.size());
  for (std::size_t row = 0; row < n; ++row) rows_[row].checkState = states[row] ? 1 : 0;
  if (n > 0) ChangedFrom(0);
}

void MemoryResultList::RenumberRows() {
  std::lock_guard lock(mutex_);
  char number[24];
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    // Numbers start at 1, and 24 characters hold the longest 64-bit number, which has 20 digits.
    const auto end = std::to_chars(number, number + sizeof number, row + 1).ptr;
    rows_[row].cells.Set(kColNumber, std::string_view(number, end - number));
  }
  if (!rows_.empty()) ChangedFrom(0);
}

int MemoryResultList::AppendLocked(const KeywordRow& cells) {
  IndexAdd(cells[kColKeyword]);
  return PushLocked(PackedCells(cells));
}

int MemoryResultList::PushLocked(PackedCells cells) {
  rows_.emplace_back().cells = std::move(cells);
  const int index = static_cast<int>(rows_.size()) - 1;
  ChangedFrom(index);
  return index;
}

// The result's text is a view into the argument, so the argument must outlive it. Trimming here is
// what lets keywords that differ only in outer spaces share one count.
MemoryResultList::HashedKeyword MemoryResultList::Hashed(std::string_view keyword) {
  const std::string_view trimmed = TrimSpacesView(keyword);
  return {trimmed, KeywordHash{}(trimmed)};
}

// The reference holds only until the index next changes, since a flat table moves its entries when
// it grows. A count made here must be raised at once, or a keyword without a row would look
// present.
int& MemoryResultList::CountOf(const HashedKeyword& keyword) {
  // One look-up; the keyword is copied only when it is new.
  return keywordCounts_
      .lazy_emplace(keyword,
                    [&](const auto& construct) {
                      construct(IndexedKeyword{Text(keyword.text), keyword.hash}, 0);
                    })
      ->second;
}

void MemoryResultList::IndexAdd(std::string_view keyword) { ++CountOf(Hashed(keyword)); }

bool MemoryResultList::IndexAddIfNew(const HashedKeyword& keyword) {
  bool added = false;
  keywordCounts_.lazy_emplace(keyword, [&](const auto& construct) {
    // The count starts at 1 for the row that the caller must now append. The lambda runs only when
    // the keyword is absent.
    construct(IndexedKeyword{Text(keyword.text), keyword.hash}, 1);
    added = true;
  });
  return added;
}

void MemoryResultList::IndexRemove(std::string_view keyword) { IndexRemoveHashed(Hashed(keyword)); }

void MemoryResultList::IndexRemoveHashed(const HashedKeyword& keyword) {
  auto it = keywordCounts_.find(keyword);
  // Entries at zero are erased because presence alone means that a row holds the keyword. With two
  // rows holding the same one, deleting the first leaves 1 and it is still refused; deleting the
  // second allows it again.
  if (it != keywordCounts_.end() && --it->second == 0) keywordCounts_.erase(it);
}

}  // namespace kwq

namespace kwq {

void MemoryResultList::ChangedFrom(int row) {
  firstChangedRow_ = std::min(firstChangedRow_, row);
  ++revision_;
}

ListChanges MemoryResultList::TakeChanges() {
  std::lock_guard lock(mutex_);
  ListChanges changes;
  changes.revision = revision_;
  changes.rowCount = static_cast<int>(rows_.size());
  // The mark can lie past the end, when nothing changed or the last rows were deleted. Deleting
  // row 4 of five gives mark 4 and row count 4: no rows are sent, and the count tells the copy to
  // shorten.
  changes.firstChangedRow = std::min(firstChangedRow_, changes.rowCount);
  changes.rows.reserve(rows_.size() - changes.firstChangedRow);
  for (auto row = rows_.begin() + changes.firstChangedRow; row != rows_.end(); ++row) {
    changes.rows.push_back({row->cells.Unpack(), row->checkState, row->itemValue});
  }
  if (titlesChanged_) changes.titles = titles_;
  // Resetting the marks under the same lock as the copy keeps a concurrent edit from being lost:
  // it lands either in this result or in the next.
  firstChangedRow_ = kNoChange;
  titlesChanged_ = false;
  return changes;
}

// The revision stays as it is, since the list's contents have not changed; only what the next
// TakeChanges returns does.
void MemoryResultList::MarkAllChanged() {
  std::lock_guard lock(mutex_);
  firstChangedRow_ = 0;
  titlesChanged_ = true;
}

void MemoryResultList::ForgetChanges() {
  std::lock_guard lock(mutex_);
  firstChangedRow_ = kNoChange;
  titlesChanged_ = false;
}

std::uint64_t MemoryResultList::Revision() {
  std::lock_guard lock(mutex_);
  return revision_;
}

}  // namespace kwq
