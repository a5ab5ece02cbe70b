#include "app/KeywordTable.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "text/Numbers.h"

namespace kwq {

namespace {

// Visits the first `count` rows in order, each row's texts asked for a few rows ahead: the
// texts of a row are an allocation of their own, and a walk over many rows would otherwise
// wait for memory at every row.
template <class Rows, class Visit>
void ForEachRowAhead(Rows& rows, std::size_t count, const Visit& visit) {
  constexpr std::size_t kAhead = 8;
  auto ahead = rows.begin();
  for (std::size_t i = 0; i < std::min(kAhead, count); ++i, ++ahead) ahead->cells.Prefetch();
  auto row = rows.begin();
  for (std::size_t i = 0; i < count; ++i, ++row) {
    if (i + kAhead < count) (ahead++)->cells.Prefetch();
    visit(i, *row);
  }
}

}  // namespace

// titlesChanged_ starts out true, so the first TakeChanges hands these titles over along with the
// rows.
KeywordTable::KeywordTable() {
  for (int column = 0; column < kColumnCount; ++column) {
    titles_[column] = Gbk(kColumnTitlesUtf8[column]);
  }
}

// The callers' lambdas refer to their local variables, so a carrier must finish the work before it
// returns. Callers ignore the result: they preset their answer to empty, 0 or -1, and that is what
// a declined operation gives back. The lock is taken inside the work, not before this call;
// otherwise the calling thread would hold it while another thread waits for it to do the work.
bool KeywordTable::Carry(const std::function<void()>& work) {
  if (!carrier_) {
    work();
    return true;
  }
  return carrier_(work);
}

// Call with the lock held and the rows in place. When nothing was appended, `first` equals the row
// count, say 5, and `last` is 4, so no notice goes out.
void KeywordTable::NoteAppendedFrom(int first) {
  const int last = static_cast<int>(rows_.size()) - 1;
  if (listener_ && first <= last) listener_->RowsAppended(first, last);
}

int KeywordTable::RowCount() {
  int count = 0;
  Carry([&] {
    std::lock_guard lock(mutex_);
    count = static_cast<int>(rows_.size());
  });
  return count;
}

// The single-cell reads are called row by row in loops: their lambdas capture one pointer
// besides the table, so that std::function keeps them without allocating.
Text KeywordTable::GetCellText(int row, int column) {
  struct {
    int row;
    int column;
    Text text;
  } cell{row, column, {}};
  Carry([this, &cell] {
    std::lock_guard lock(mutex_);
    if (Exists(cell.row) && cell.column >= 0 && cell.column < kColumnCount) {
      cell.text = rows_[cell.row].cells[cell.column];
    }
  });
  return cell.text;
}

int KeywordTable::GetCheckState(int row) {
  struct {
    int row;
    int state;
  } check{row, -1};
  // The preset -1 survives both a row that does not exist and a declined operation.
  Carry([this, &check] {
    std::lock_guard lock(mutex_);
    if (Exists(check.row)) check.state = rows_[check.row].checkState;
  });
  return check.state;
}

std::vector<int> KeywordTable::ReadCheckStates() {
  std::vector<int> states;
  Carry([&] {
    std::lock_guard lock(mutex_);
    states.reserve(rows_.size());
    for (const Row& row : rows_) states.push_back(row.checkState);
  });
  return states;
}

void KeywordTable::SetCheckState(int row, int state) {
  Carry([&] {
    std::lock_guard lock(mutex_);
    if (!Exists(row)) return;
    rows_[row].checkState = state ? 1 : 0;
    // Marks this row and, in effect, the rows below it: the next TakeChanges copies from here to
    // the end.
    ChangedFrom(row);
    if (listener_) listener_->ChecksChanged(row, row);
  });
}

void KeywordTable::SetCheckStates(const std::vector<int>& states) {
  Carry([&] {
    std::lock_guard lock(mutex_);
    // A list of another length is no error: 3 states for 5 rows set the first three, and 7 states
    // for 5 rows leave the last two unused.
    const std::size_t n = std::min(states.size(), rows_.size());
    for (std::size_t row = 0; row < n; ++row) rows_[row].checkState = states[row] ? 1 : 0;
    if (n == 0) return;
    ChangedFrom(0);
    if (listener_) listener_->ChecksChanged(0, static_cast<int>(n) - 1);
  });
}

Text KeywordTable::GetColumnTitle(int column) {
  Text title;
  Carry([&] {
    std::lock_guard lock(mutex_);
    if (column >= 0 && column < kColumnCount) title = titles_[column];
  });
  return title;
}

void KeywordTable::SetColumnTitle(int column, const Text& title) {
  Carry([&] {
    std::lock_guard lock(mutex_);
    if (column < 0 || column >= kColumnCount) return;
    titles_[column] = title;
    // Titles have their own flag, because going through ChangedFrom would make the next
    // TakeChanges copy rows that did not change.
    titlesChanged_ = true;
    ++revision_;
    if (listener_) listener_->TitleChanged(column);
  });
}

// Takes the row as it is, number cell included, even when its keyword is already in the table; the
// keyword's count then rises above 1.
int KeywordTable::AppendFullRow(const KeywordRow& cells) {
  int row = -1;
  Carry([&] {
    std::lock_guard lock(mutex_);
    row = AppendLocked(cells);
    NoteAppendedFrom(row);
  });
  return row;
}

std::vector<int> KeywordTable::AppendRowsIfNewKeyword(const std::vector<KeywordRow>& rows,
                                                      int firstNumber) {
  std::vector<PackedCells> packed;
  packed.reserve(rows.size());
  // Packing happens before the lock is taken, so other threads wait only for the append itself.
  for (const KeywordRow& cells : rows) packed.emplace_back(cells);
  return AppendPackedRowsIfNewKeyword(std::move(packed), firstNumber);
}

std::vector<int> KeywordTable::AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                            int firstNumber) {
  std::vector<int> added;
  Carry([&] {
    std::lock_guard lock(mutex_);
    // The old row count is where the new rows begin. If every keyword is known already, it stays
    // past the last row and the listener hears nothing.
    const int first = static_cast<int>(rows_.size());
    added = AppendPackedLocked(rows, firstNumber);
    NoteAppendedFrom(first);
  });
  return added;
}

std::vector<int> KeywordTable::AppendPackedLocked(std::vector<PackedCells>& rows, int firstNumber) {
  std::vector<int> added;
  added.reserve(rows.size());
  // Nearly every look-up waits for memory: each keyword is hashed and its slot asked for a
  // few rows ahead, so that the waits overlap.
  constexpr std::size_t kAhead = 8;
  std::array<HashedKeyword, kAhead> ahead;
  const auto readAhead = [&](std::size_t i) {
    if (i >= rows.size()) return;
    ahead[i % kAhead] = Hashed(rows[i][kColKeyword]);
    index_.ShardOf(ahead[i % kAhead].hash).prefetch(ahead[i % kAhead]);
  };
  for (std::size_t i = 0; i < kAhead; ++i) readAhead(i);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const HashedKeyword keyword = ahead[i % kAhead];
    readAhead(i + kAhead);
    PackedCells& cells = rows[i];
    if (!IndexAddIfNew(keyword)) {
      added.push_back(-1);
      continue;
    }
    char number[kMaxNumberChars];
    cells.Set(kColNumber, {number, WriteIntegerText(firstNumber++, number)});
    added.push_back(PushLocked(std::move(cells)));
  }
  return added;
}

int KeywordTable::FindKeyword(std::string_view trimmedKeyword) {
  int found = -1;
  Carry([&] {
    std::lock_guard lock(mutex_);
    const HashedKeyword keyword{trimmedKeyword, KeywordHash{}(trimmedKeyword)};
    const IndexMap& shard = index_.ShardOf(keyword.hash);
    const auto entry = shard.find(keyword);
    if (entry == shard.end() || entry->second == 0) return;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      if (TrimSpaces(rows_[row].cells[kColKeyword]) == trimmedKeyword) {
        found = static_cast<int>(row);
        return;
      }
    }
  });
  return found;
}

std::vector<Text> KeywordTable::ReadColumn(int column) {
  std::vector<Text> texts;
  Carry([&] {
    std::lock_guard lock(mutex_);
    if (column < 0 || column >= kColumnCount) return;
    texts.reserve(rows_.size());
    for (const Row& row : rows_) texts.emplace_back(row.cells[column]);
  });
  return texts;
}

PackedColumn KeywordTable::ReadPackedColumn(int column) {
  PackedColumn texts;
  Carry([&] {
    std::lock_guard lock(mutex_);
    if (column < 0 || column >= kColumnCount) return;
    std::size_t bytes = 0;
    for (const Row& row : rows_) bytes += row.cells[column].size();
    texts.Reserve(rows_.size(), bytes);
    for (const Row& row : rows_) texts.Append(row.cells[column]);
  });
  return texts;
}

std::vector<PackedColumn> KeywordTable::ReadPackedColumns() { return PackColumns(ReadCells()); }

std::vector<PackedCells> KeywordTable::ReadCells() {
  std::vector<PackedCells> cells;
  Carry([&] {
    std::lock_guard lock(mutex_);
    cells.reserve(rows_.size());
    ForEachRowAhead(rows_, rows_.size(),
                    [&](std::size_t, const Row& row) { cells.push_back(row.cells); });
  });
  return cells;
}

std::vector<PackedColumn> PackColumns(const std::vector<PackedCells>& rows) {
  // Two passes over the rows (sizes, then texts) for all columns at once: a pass per
  // column would walk the whole table eleven times.
  std::array<std::size_t, kColumnCount> bytes{};
  for (const PackedCells& cells : rows) {
    for (int column = 0; column < kColumnCount; ++column) bytes[column] += cells[column].size();
  }
  std::vector<PackedColumn> columns(kColumnCount);
  for (int column = 0; column < kColumnCount; ++column) {
    columns[column].Reserve(rows.size(), bytes[column]);
  }
  for (const PackedCells& cells : rows) {
    for (int column = 0; column < kColumnCount; ++column) columns[column].Append(cells[column]);
  }
  return columns;
}

void KeywordTable::WriteColumn(int column, const std::vector<Text>& texts) {
  WriteColumnFrom(column, texts);
}

void KeywordTable::WriteColumn(int column, const PackedColumn& texts) {
  WriteColumnFrom(column, texts);
}

template <class Texts>
void KeywordTable::WriteColumnFrom(int column, const Texts& texts) {
  Carry([&] {
    std::lock_guard lock(mutex_);
    if (column < 0 || column >= kColumnCount) return;
    const std::size_t n = std::min(texts.size(), rows_.size());
    if (n == 0) return;
    ChangedFrom(0);
    ForEachRowAhead(rows_, n, [&](std::size_t row, Row& written) {
      PackedCells& cells = written.cells;
      if (column == kColKeyword) {
        IndexRemove(cells[column]);
        IndexAdd(texts[row]);
      }
      cells.Set(column, texts[row]);
    });
    if (listener_) listener_->CellsChanged(0, static_cast<int>(n) - 1, column, column);
  });
}

std::vector<ListRow> KeywordTable::ReadRows() {
  std::vector<ListRow> out;
  Carry([&] {
    std::lock_guard lock(mutex_);
    out.reserve(rows_.size());
    for (const Row& row : rows_) out.push_back(row.Unpack());
  });
  return out;
}

void KeywordTable::RenumberRows() {
  Carry([&] {
    std::lock_guard lock(mutex_);
    if (rows_.empty()) return;
    // Enough for the 20 digits of the largest 64-bit number. to_chars writes no terminating zero,
    // so the view below takes its length from the end pointer.
    char number[24];
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      const auto end = std::to_chars(number, number + sizeof number, row + 1).ptr;
      rows_[row].cells.Set(kColNumber, std::string_view(number, end - number));
    }
    ChangedFrom(0);
    if (listener_) {
      listener_->CellsChanged(0, static_cast<int>(rows_.size()) - 1, kColNumber, kColNumber);
    }
  });
}

void KeywordTable::DeleteAllRows() {
  Carry([&] {
    std::lock_guard lock(mutex_);
    if (listener_) listener_->AllRowsAboutToBeRemoved();
    rows_.clear();
    index_.Clear();
    ChangedFrom(0);
    if (listener_) listener_->AllRowsRemoved();
  });
}

void KeywordTable::DeleteRows(std::vector<int> rows) { TakeRows(std::move(rows)); }

std::vector<PlacedRow> KeywordTable::TakeRows(std::vector<int> rows) {
  std::vector<PlacedRow> taken;
  Carry([&] {
    std::lock_guard lock(mutex_);
    // One flag per row makes the order and repetition of the input irrelevant: 4, 1, 4, 99 on a
    // table of five rows flags rows 1 and 4.
    std::vector<char> doomed(rows_.size(), 0);
    for (int row : rows) {
      if (Exists(row)) doomed[row] = 1;
    }
    taken = TakeLocked(doomed);
  });
  return taken;
}

void KeywordTable::KeywordIndex::Clear() {
  for (IndexMap& shard : shards) shard.clear();
  size = 0;
  unused = 0;
}

void KeywordTable::KeywordIndex::Swap(KeywordIndex& other) noexcept {
  shards.swap(other.shards);
  std::swap(size, other.size);
  std::swap(unused, other.unused);
}

struct KeywordTable::KeptIndex::Held {
  KeywordIndex index;
};
KeywordTable::KeptIndex::KeptIndex() = default;
KeywordTable::KeptIndex::KeptIndex(KeptIndex&& other) noexcept = default;
KeywordTable::KeptIndex& KeywordTable::KeptIndex::operator=(KeptIndex&& other) noexcept = default;
KeywordTable::KeptIndex::~KeptIndex() = default;

KeywordTable::TakenRows KeywordTable::TakeAllRows() {
  TakenRows taken;
  Carry([&] {
    std::lock_guard lock(mutex_);
    taken.rows = TakeLocked(std::vector<char>(rows_.size(), 1), &taken.index);
  });
  return taken;
}

std::vector<PlacedRow> KeywordTable::DeleteRowsWhere(const RowTest& doomed) {
  std::vector<PlacedRow> taken;
  Carry([&] {
    std::lock_guard lock(mutex_);
    std::vector<char> flags(rows_.size(), 0);
    // Reused for each row to save allocations, so `doomed` must not keep a reference to it after
    // it returns.
    KeywordRow cells;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      rows_[row].cells.UnpackInto(cells);
      flags[row] = doomed(cells);
    }
    // Rows go only after all have been judged, so the indexes stay valid throughout the loop.
    taken = TakeLocked(flags);
  });
  return taken;
}

std::vector<PlacedRow> KeywordTable::DeleteJudgedRows(const std::vector<PackedCells>& judged,
                                                      const std::vector<char>& flags,
                                                      const CellsTest& doomed) {
  std::vector<PlacedRow> taken;
  Carry([&] {
    std::lock_guard lock(mutex_);
    const std::size_t known = std::min(judged.size(), flags.size());
    std::vector<char> picked(rows_.size(), 0);
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      const PackedCells& cells = rows_[row].cells;
      picked[row] =
          row < known && cells.SharesTextsWith(judged[row]) ? flags[row] != 0 : doomed(cells);
    }
    taken = TakeLocked(picked);
  });
  return taken;
}

std::vector<PlacedRow> KeywordTable::TakeLocked(const std::vector<char>& doomed, KeptIndex* kept) {
  std::vector<PlacedRow> taken;
  const auto firstDoomed = std::find(doomed.begin(), doomed.end(), 1);
  if (firstDoomed == doomed.end()) return taken;
  const auto first = static_cast<std::size_t>(firstDoomed - doomed.begin());
  const auto doomedCount = static_cast<std::size_t>(std::count(firstDoomed, doomed.end(), 1));
  std::vector<int> indexes;
  if (listener_) {
    indexes.reserve(doomedCount);
    for (std::size_t row = first; row < doomed.size(); ++row) {
      if (doomed[row]) indexes.push_back(static_cast<int>(row));
    }
    listener_->RowsAboutToBeRemoved(indexes);
  }
  ChangedFrom(static_cast<int>(first));
  taken.reserve(doomedCount);
  auto out = rows_.begin() + static_cast<std::ptrdiff_t>(first);
  std::size_t row = first;
  for (auto in = out; in != rows_.end(); ++in, ++row) {
    if (doomed[row]) {
      taken.push_back({static_cast<int>(row), std::move(*in)});
      continue;
    }
    if (out != in) *out = std::move(*in);
    ++out;
  }
  rows_.erase(out, rows_.end());
  if (rows_.empty() && kept) {
    kept->held_ = std::make_unique<KeptIndex::Held>();
    kept->held_->index.Swap(index_);
  } else if (rows_.empty()) {
    index_.Clear();  // every row went: nothing to look up keyword by keyword
  } else {
    IndexRemoveAll(taken);
  }
  if (listener_) listener_->RowsRemoved(indexes);
  return taken;
}

void KeywordTable::IndexRemoveAll(const std::vector<PlacedRow>& rows) {
  // In a large index nearly every look-up waits for memory. In batches: the slots of a
  // whole batch are asked for in one tight loop first, so that their waits overlap, and the
  // look-ups then find them at hand.
  constexpr std::size_t kBatch = 32;
  std::array<HashedKeyword, kBatch> keys;
  for (std::size_t i = 0; i < std::min(kBatch, rows.size()); ++i) rows[i].row.cells.Prefetch();
  for (std::size_t start = 0; start < rows.size(); start += kBatch) {
    const std::size_t count = std::min(kBatch, rows.size() - start);
    for (std::size_t next = start + kBatch; next < std::min(start + 2 * kBatch, rows.size());
         ++next) {
      rows[next].row.cells.Prefetch();  // the keywords of the next batch
    }
    for (std::size_t i = 0; i < count; ++i) {
      keys[i] = Hashed(rows[start + i].row.cells[kColKeyword]);
      index_.ShardOf(keys[i].hash).prefetch(keys[i]);
    }
    for (std::size_t i = 0; i < count; ++i) IndexRemoveHashed(keys[i]);
  }
  PurgeUnusedKeywords();
}

void KeywordTable::IndexAddAll(const std::vector<PlacedRow>& rows) {
  // As IndexRemoveAll: the slots of a batch are asked for before they are counted. Room
  // for the keywords is made first, so that the index does not grow several times over;
  // rows put back mostly find their keywords kept unused, which need no room. The hash
  // spreads new keywords evenly, so each shard makes room for its share; the few keywords
  // past a share grow their shard, which costs little.
  const std::size_t share = (rows.size() - std::min(rows.size(), index_.unused)) / kShardCount;
  if (share > 0) {
    for (IndexMap& shard : index_.shards) shard.reserve(shard.size() + share);
  }
  constexpr std::size_t kBatch = 32;
  std::array<HashedKeyword, kBatch> keys;
  for (std::size_t i = 0; i < std::min(kBatch, rows.size()); ++i) rows[i].row.cells.Prefetch();
  for (std::size_t start = 0; start < rows.size(); start += kBatch) {
    const std::size_t count = std::min(kBatch, rows.size() - start);
    for (std::size_t next = start + kBatch; next < std::min(start + 2 * kBatch, rows.size());
         ++next) {
      rows[next].row.cells.Prefetch();
    }
    for (std::size_t i = 0; i < count; ++i) {
      keys[i] = Hashed(rows[start + i].row.cells[kColKeyword]);
      index_.ShardOf(keys[i].hash).prefetch(keys[i]);
    }
    for (std::size_t i = 0; i < count; ++i) ++CountOf(keys[i]);
  }
}

void KeywordTable::InsertRows(std::vector<PlacedRow> rows) { InsertRows(std::move(rows), {}); }

void KeywordTable::InsertRows(std::vector<PlacedRow> rows, KeptIndex index) {
  Carry([&] {
    std::lock_guard lock(mutex_);
    // Only the rows in ascending order of index go back, each to its index or after the last
    // row: `at` is where each will stand.
    std::vector<PlacedRow> accepted;
    std::vector<int> at;
    accepted.reserve(rows.size());
    at.reserve(rows.size());
    int lastIndex = -1;
    for (PlacedRow& placed : rows) {
      if (placed.index <= lastIndex) continue;
      lastIndex = placed.index;
      at.push_back(std::min(placed.index, static_cast<int>(rows_.size() + at.size())));
      accepted.push_back(std::move(placed));
    }
    if (accepted.empty()) return;
    if (listener_) listener_->RowsAboutToBeInserted(at);
    ChangedFrom(at.front());
    if (rows_.empty() && index_.size == 0 && index.held_ && accepted.size() == rows.size()) {
      index_.Swap(index.held_->index);
    } else {
      IndexAddAll(accepted);
    }
    // One merge of the old rows and the returning ones, in place from the end: inserting one
    // by one into the middle would move the rows below once per returning row, and the rows
    // above the first returning one stay where they are. Rows that all go after the last
    // one (as after 清空) are appended.
    const std::size_t oldCount = rows_.size();
    rows_.resize(oldCount + accepted.size());
    std::size_t old = oldCount;
    std::size_t target = rows_.size();
    for (std::size_t k = accepted.size(); k-- > 0;) {
      const auto place = static_cast<std::size_t>(at[k]);
      while (target > place + 1) rows_[--target] = std::move(rows_[--old]);
      rows_[--target] = std::move(accepted[k].row);
    }
    if (listener_) listener_->RowsInserted(at);
  });
}

void KeywordTable::PermuteRows(const std::vector<int>& order) {
  Carry([&] {
    std::lock_guard lock(mutex_);
    const std::size_t n = order.size();
    if (n > rows_.size()) return;
    std::vector<char> seen(n, 0);
    for (int source : order) {
      // The whole order is checked before anything moves: an index out of range or used twice
      // leaves the table as it was.
      if (source < 0 || static_cast<std::size_t>(source) >= n || seen[source]) return;
      seen[source] = 1;
    }
    ChangedFrom(0);
    // In place, one cycle of the permutation at a time: no second copy of the table.
    std::vector<char> placed(n, 0);
    for (std::size_t start = 0; start < n; ++start) {
      if (placed[start]) continue;
      // Lifting out the first row of a cycle frees a slot that the others move through. For A B C
      // and order 2, 0, 1: A is held, C goes to 0, B to 2, and A to 1, giving C A B. Check states
      // travel with the rows.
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
    if (listener_) listener_->RowsMoved(order);
  });
}

bool KeywordTable::PermuteRowsIfColumnHolds(int column, const PackedColumn& keys,
                                            std::uint64_t keysRevision,
                                            const std::vector<int>& order) {
  bool holds = false;
  Carry([&] {
    // Recursive: PermuteRows takes the lock again within the same step.
    std::lock_guard lock(mutex_);
    if (column < 0 || column >= kColumnCount || keys.size() > rows_.size()) return;
    if (revision_ != keysRevision) {
      std::size_t row = 0;
      for (auto at = rows_.begin(); row < keys.size(); ++at, ++row) {
        if (at->cells[column] != keys[row]) return;
      }
    }
    holds = true;
    PermuteRows(order);
  });
  return holds;
}

int KeywordTable::AppendLocked(const KeywordRow& cells) {
  IndexAdd(cells[kColKeyword]);
  return PushLocked(PackedCells(cells));
}

// The caller must hold the lock and have counted the keyword already; otherwise a later deletion
// of this row would lower a count that never included it.
int KeywordTable::PushLocked(PackedCells cells) {
  rows_.emplace_back().cells = std::move(cells);
  const int index = static_cast<int>(rows_.size()) - 1;
  ChangedFrom(index);
  return index;
}

// The returned view points into `keyword`, whose characters must outlive it. Since the index goes
// through here for both adding and removing, texts that differ only in outer spaces share one
// entry.
KeywordTable::HashedKeyword KeywordTable::Hashed(std::string_view keyword) {
  const std::string_view trimmed = TrimSpacesView(keyword);
  return {trimmed, KeywordHash{}(trimmed)};
}

int& KeywordTable::CountOf(const HashedKeyword& keyword) {
  // One look-up; the keyword is copied only when it is new.
  bool fresh = false;
  int& count = index_.ShardOf(keyword.hash)
                   .lazy_emplace(keyword,
                                 [&](const auto& construct) {
                                   construct(IndexedKeyword{Text(keyword.text), keyword.hash}, 0);
                                   fresh = true;
                                 })
                   ->second;
  if (fresh) {
    ++index_.size;
  } else if (count == 0) {
    --index_.unused;  // the caller counts it in again
  }
  return count;
}

void KeywordTable::IndexAdd(std::string_view keyword) { ++CountOf(Hashed(keyword)); }

bool KeywordTable::IndexAddIfNew(const HashedKeyword& keyword) {
  // A new keyword and one kept unused both count 0 here.
  int& count = CountOf(keyword);
  if (count != 0) return false;
  count = 1;
  return true;
}

void KeywordTable::IndexRemove(std::string_view keyword) {
  IndexRemoveHashed(Hashed(keyword));
  PurgeUnusedKeywords();
}

void KeywordTable::IndexRemoveHashed(const HashedKeyword& keyword) {
  IndexMap& shard = index_.ShardOf(keyword.hash);
  auto it = shard.find(keyword);
  if (it != shard.end() && it->second > 0 && --it->second == 0) ++index_.unused;
}

void KeywordTable::PurgeUnusedKeywords() {
  // Rarely: only once the unused keywords outnumber twice the rest and a floor besides, so
  // that a removal and its undo never pay for it, and the index stays within a few times
  // what the list needs.
  constexpr std::size_t kFloor = 1 << 16;
  const std::size_t used = index_.size - index_.unused;
  if (index_.unused <= 2 * used + kFloor) return;
  for (IndexMap& shard : index_.shards) {
    absl::erase_if(shard, [](const auto& entry) { return entry.second == 0; });
  }
  index_.size = used;
  index_.unused = 0;
}

}  // namespace kwq

namespace kwq {

// Needs the lock held. The mark only ever moves up the table here: changes at rows 7, 3 and 9
// leave it at 3.
void KeywordTable::ChangedFrom(int row) {
  firstChangedRow_ = std::min(firstChangedRow_, row);
  ++revision_;
}

ListChanges KeywordTable::TakeChanges() {
  std::lock_guard lock(mutex_);
  ListChanges changes;
  changes.revision = revision_;
  changes.rowCount = static_cast<int>(rows_.size());
  // With no row changed, the mark is kNoChange and is cut down to the row count, so no rows are
  // copied. Deleting the last 2 of 10 rows also copies none: the mark and the row count are both
  // 8, and the count alone tells the receiver to shorten its copy.
  changes.firstChangedRow = std::min(firstChangedRow_, changes.rowCount);
  changes.rows.reserve(rows_.size() - changes.firstChangedRow);
  for (auto row = rows_.begin() + changes.firstChangedRow; row != rows_.end(); ++row) {
    changes.rows.push_back({row->cells.Unpack(), row->checkState});
  }
  if (titlesChanged_) changes.titles = titles_;
  // Reset under the same lock as the copying, so a change made by another thread falls wholly into
  // this batch or the next.
  firstChangedRow_ = kNoChange;
  titlesChanged_ = false;
  return changes;
}

// Makes the next TakeChanges hand over the full table. The revision stays, as the content is the
// same.
void KeywordTable::MarkAllChanged() {
  std::lock_guard lock(mutex_);
  firstChangedRow_ = 0;
  titlesChanged_ = true;
}

// Clears only the marks; the revision keeps its value and goes on rising from there.
void KeywordTable::ForgetChanges() {
  std::lock_guard lock(mutex_);
  firstChangedRow_ = kNoChange;
  titlesChanged_ = false;
}

std::uint64_t KeywordTable::Revision() {
  std::lock_guard lock(mutex_);
  return revision_;
}

}  // namespace kwq
