#include "listtools/ColumnSort.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/KeywordRow.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

// The binary search of the insertion over keys k[1..count]; `differenceAt(i)` is x - k[i]
// for the key x being inserted. NumericInsertPosition and the sort below share it, so both
// take the same branches for the same numbers, near-ties and the non-transitive tolerance
// included.
template <class DifferenceAt>
int InsertPosition(int count, const DifferenceAt& differenceAt) {
  if (count == 0) return 1;
  if (differenceAt(count) >= -kTolerance) return count + 1;
  if (differenceAt(1) <= kTolerance) return 1;
  int lo = 1;
  int hi = count;
  while (lo < hi - 1) {
    const int mid = (lo + hi) / 2;
    const double d = differenceAt(mid);
    if (std::fabs(d) <= kTolerance) {
      lo = mid;
      break;
    }
    if (d < -kTolerance) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo + 1;
}

// A sequence with cheap access by position and cheap insertion anywhere: blocks of at
// most 2 * kBlock entries and the running end index of each block. An insertion moves at
// most one block's entries and bumps the ends of the blocks after it; an access finds its
// block by a binary search over the ends, or at once when it falls in the block of the
// previous access, as the late steps of a search do. For 100,000 rows that is a few
// hundred blocks.
class InsertionSequence {
 public:
  int Size() const { return size_; }

  double KeyAt(int position) {  // 0-based
    if (position < cachedStart_ || position >= ends_[cachedBlock_]) Locate(position);
    return blocks_[cachedBlock_].keys[position - cachedStart_];
  }

  void Insert(int position, double key, int row) {  // 0-based, 0..Size()
    if (blocks_.empty()) {
      blocks_.emplace_back();
      ends_.push_back(0);
    }
    std::size_t block = std::lower_bound(ends_.begin(), ends_.end(), position) - ends_.begin();
    if (block == ends_.size()) --block;
    const int offset = position - (block == 0 ? 0 : ends_[block - 1]);
    Block& entries = blocks_[block];
    entries.keys.insert(entries.keys.begin() + offset, key);
    entries.rows.insert(entries.rows.begin() + offset, row);
    for (std::size_t b = block; b < ends_.size(); ++b) ++ends_[b];
    ++size_;
    if (entries.keys.size() > 2 * kBlock) Split(block);
    Locate(position);
  }

  std::vector<int> Rows() const {
    std::vector<int> rows;
    rows.reserve(size_);
    for (const Block& block : blocks_)
      rows.insert(rows.end(), block.rows.begin(), block.rows.end());
    return rows;
  }

 private:
  static constexpr std::size_t kBlock = 256;
  struct Block {
    std::vector<double> keys;
    std::vector<int> rows;
  };

  void Locate(int position) {
    cachedBlock_ = std::upper_bound(ends_.begin(), ends_.end(), position) - ends_.begin();
    if (cachedBlock_ == ends_.size()) --cachedBlock_;
    cachedStart_ = cachedBlock_ == 0 ? 0 : ends_[cachedBlock_ - 1];
  }

  void Split(std::size_t block) {
    Block& lower = blocks_[block];
    Block upper{{lower.keys.begin() + kBlock, lower.keys.end()},
                {lower.rows.begin() + kBlock, lower.rows.end()}};
    lower.keys.resize(kBlock);
    lower.rows.resize(kBlock);
    const int end = ends_[block];
    ends_[block] = end - static_cast<int>(upper.keys.size());
    blocks_.insert(blocks_.begin() + block + 1, std::move(upper));
    ends_.insert(ends_.begin() + block + 1, end);
  }

  std::vector<Block> blocks_;
  std::vector<int> ends_;
  int size_ = 0;
  std::size_t cachedBlock_ = 0;  // the block of the last access and where it starts
  int cachedStart_ = 0;
};

// Counts per slot, with sums over the slots below one and the slot of the n-th unit, each
// in O(log size): a Fenwick tree.
class CountTree {
 public:
  // Every slot starts at 0, or at 1 when `full`.
  CountTree(int size, bool full) : tree_(size + 1, 0) {
    if (full) {
      for (int i = 1; i <= size; ++i) tree_[i] = i & -i;
    }
  }

  void Add(int slot, int delta) {
    for (int i = slot + 1; i < static_cast<int>(tree_.size()); i += i & -i) tree_[i] += delta;
  }

  int SumBelow(int slot) const {
    int sum = 0;
    for (int i = slot; i > 0; i -= i & -i) sum += tree_[i];
    return sum;
  }

  // The slot holding the n-th unit (0-based), counting units from slot 0.
  int SlotOfUnit(int n) const {
    int slot = 0;
    int step = 1;
    while (step * 2 < static_cast<int>(tree_.size())) step *= 2;
    for (; step > 0; step /= 2) {
      if (slot + step < static_cast<int>(tree_.size()) && tree_[slot + step] <= n) {
        slot += step;
        n -= tree_[slot];
      }
    }
    return slot;
  }

 private:
  std::vector<int> tree_;
};

// The keys cut into bands: sorted, a new band starts wherever two neighbouring keys lie
// more than kTolerance apart. Keys of different bands never count as equal, and every
// comparison between them comes out the same way, so the insertion keeps each band's rows
// together, in band order. `flat` bands span at most kTolerance: all their keys are equal
// to each other.
struct Bands {
  std::vector<int> bandOfRow;
  std::vector<int> start;  // where each band begins in the sorted order; one past the end last
  std::vector<char> flat;
};

Bands CutIntoBands(const std::vector<double>& keys) {
  const int rowCount = static_cast<int>(keys.size());
  std::vector<std::pair<double, int>> sorted(rowCount);
  for (int row = 0; row < rowCount; ++row) sorted[row] = {keys[row], row};
  std::sort(sorted.begin(), sorted.end());

  Bands bands;
  bands.bandOfRow.resize(rowCount);
  double low = 0;  // the band's smallest key
  for (int i = 0; i < rowCount; ++i) {
    const double key = sorted[i].first;
    // Differences of sorted keys: any two keys of different bands lie further apart than
    // the neighbours where the band ends, and rounding keeps that order.
    if (i == 0 || key - sorted[i - 1].first > kTolerance) {
      if (i > 0) bands.flat.push_back(sorted[i - 1].first - low <= kTolerance);
      bands.start.push_back(i);
      low = key;
    }
    bands.bandOfRow[sorted[i].second] = static_cast<int>(bands.start.size()) - 1;
  }
  if (rowCount > 0) bands.flat.push_back(sorted[rowCount - 1].first - low <= kTolerance);
  bands.start.push_back(rowCount);
  return bands;
}

// The order of rows inserted one by one at the given 0-based places (place[j] <= j): the
// last inserted takes its place, each earlier one the place-th slot the later ones left.
void PlaceInserted(const int* rows, const int* places, int count, int* out) {
  if (count <= 64) {  // few rows: insert them as they came
    for (int j = 0; j < count; ++j) {
      std::copy_backward(out + places[j], out + j, out + j + 1);
      out[places[j]] = rows[j];
    }
    return;
  }
  CountTree free(count, true);
  for (int j = count - 1; j >= 0; --j) {
    const int slot = free.SlotOfUnit(places[j]);
    out[slot] = rows[j];
    free.Add(slot, -1);
  }
}

// The insertion's order (ascending) for these keys. The search runs over the whole sequence
// as the insertion sees it, but only where it meets the key's own band does it need a key:
// below the band every key is smaller, above it every key is larger, and in a flat band
// every key is equal. Only bands whose keys are not all equal keep their keys, in an
// InsertionSequence each; for the others the places found are enough, put together at the
// end.
std::vector<int> InsertionOrder(const std::vector<double>& keys) {
  const int rowCount = static_cast<int>(keys.size());
  const Bands bands = CutIntoBands(keys);
  const int bandCount = static_cast<int>(bands.flat.size());

  std::vector<int> uneven(bandCount, -1);  // index into `sequences` for uneven bands
  std::vector<InsertionSequence> sequences;
  for (int band = 0; band < bandCount; ++band) {
    if (!bands.flat[band]) {
      uneven[band] = static_cast<int>(sequences.size());
      sequences.emplace_back();
    }
  }

  CountTree inserted(bandCount, false);
  std::vector<int> insertedInBand(bandCount, 0);
  std::vector<int> place(rowCount);  // 0-based place in its band when inserted
  for (int row = 0; row < rowCount; ++row) {
    const int band = bands.bandOfRow[row];
    const int below = inserted.SumBelow(band);  // the band takes positions below+1..last
    const int last = below + insertedInBand[band];
    InsertionSequence* sequence = uneven[band] >= 0 ? &sequences[uneven[band]] : nullptr;
    const double key = keys[row];
    const auto differenceAt = [&](int i) {
      if (i <= below) return std::numeric_limits<double>::infinity();
      if (i > last) return -std::numeric_limits<double>::infinity();
      return sequence ? key - sequence->KeyAt(i - below - 1) : 0.0;
    };
    place[row] = InsertPosition(row, differenceAt) - 1 - below;
    if (sequence) sequence->Insert(place[row], key, row);
    inserted.Add(band, 1);
    ++insertedInBand[band];
  }

  // Each band's rows in the order they came, then placed within the band's share.
  std::vector<int> rowsByBand(rowCount);
  std::vector<int> placesByBand(rowCount);
  std::vector<int> next(bands.start.begin(), bands.start.end() - 1);
  for (int row = 0; row < rowCount; ++row) {
    const int at = next[bands.bandOfRow[row]]++;
    rowsByBand[at] = row;
    placesByBand[at] = place[row];
  }
  std::vector<int> order(rowCount);
  for (int band = 0; band < bandCount; ++band) {
    const int begin = bands.start[band];
    if (uneven[band] >= 0) {
      const std::vector<int> rows = sequences[uneven[band]].Rows();
      std::copy(rows.begin(), rows.end(), order.begin() + begin);
    } else {
      PlaceInserted(&rowsByBand[begin], &placesByBand[begin], bands.start[band + 1] - begin,
                    &order[begin]);
    }
  }
  return order;
}

}  // namespace

// TextToNumber skips leading white space itself, and the trailing spaces TrimSpaces would
// take off never belong to a number, so the cell is read as it stands.
double SortKeyValue(std::string_view cellText) { return TextToNumber(cellText); }

int NumericInsertPosition(const std::vector<Text>& keyTexts, std::string_view keyText) {
  const double x = TextToNumber(keyText);
  return InsertPosition(static_cast<int>(keyTexts.size()),
                        [&](int i) { return x - TextToNumber(keyTexts[i - 1]); });
}

std::vector<int> SortedRowOrder(const std::vector<Text>& cellTexts, bool ascending) {
  std::vector<double> keys(cellTexts.size());
  std::transform(cellTexts.begin(), cellTexts.end(), keys.begin(), SortKeyValue);
  std::vector<int> order = InsertionOrder(keys);
  if (!ascending) std::reverse(order.begin(), order.end());
  return order;
}

void SortRowsByColumn(KeywordTable& list, int column, bool ascending) {
  std::vector<Text> keys = list.ReadColumn(column);
  // A column that does not exist reads empty in every row: all keys are 0.
  if (column < 0 || column >= kColumnCount) keys.assign(list.RowCount(), Text());
  // The window keeps its selection on the row it was on and shows it (RowsMoved).
  list.PermuteRows(SortedRowOrder(keys, ascending));
}

void SortByColumn(KeywordTable& list, int column) {
  std::optional<PendingSort> sort = PrepareSort(list, column);
  // Prepared and applied with nothing in between, so the keys cannot have changed.
  if (sort) ApplySort(list, *sort, SortedRowOrder(*sort));
}

std::optional<PendingSort> PrepareSort(KeywordTable& list, int column) {
  if (column < kColPopularity || column > kColCost) return std::nullopt;
  PendingSort sort;
  sort.column = column;
  sort.ascending = ContainsText(list.GetColumnTitle(column), Gbk("↓"));
  // Read before the keys: a change between the two makes the keys be compared.
  sort.revision = list.Revision();
  sort.keys = list.ReadPackedColumn(column);
  return sort;
}

std::vector<int> SortedRowOrder(const PendingSort& sort) {
  std::vector<double> keys(sort.keys.size());
  for (std::size_t row = 0; row < keys.size(); ++row) keys[row] = SortKeyValue(sort.keys[row]);
  std::vector<int> order = InsertionOrder(keys);
  if (!sort.ascending) std::reverse(order.begin(), order.end());
  return order;
}

bool ApplySort(KeywordTable& list, const PendingSort& sort, const std::vector<int>& order) {
  // The order depends on the keys alone: where the first cells hold the same keys, it is
  // the order a sort now would give those rows.
  if (!list.PermuteRowsIfColumnHolds(sort.column, sort.keys, sort.revision, order)) return false;
  const std::string title =
      std::string(kColumnTitlesUtf8[sort.column]) + (sort.ascending ? "↑" : "↓");
  list.SetColumnTitle(sort.column, Gbk(title));
  return true;
}

}  // namespace kwq
