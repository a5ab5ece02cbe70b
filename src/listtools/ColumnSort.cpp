#include "listtools/ColumnSort.h"

#include <algorithm>
#include <cmath>

#include "app/KeywordRow.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

// The binary search of the insertion, over keys k[1..count] read through `keyAt`.
// NumericInsertPosition and the sorted sequence below share it, so both take the same
// branches for the same numbers, including near-ties and the non-transitive tolerance.
template <class KeyAt>
int InsertPosition(int count, double x, const KeyAt& keyAt) {
  if (count == 0) return 1;
  if (x - keyAt(count) >= -kTolerance) return count + 1;
  if (x - keyAt(1) <= kTolerance) return 1;
  int lo = 1;
  int hi = count;
  while (lo < hi - 1) {
    const int mid = (lo + hi) / 2;
    const double d = x - keyAt(mid);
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

}  // namespace

double SortKeyValue(std::string_view cellText) { return TextToNumber(TrimSpaces(cellText)); }

int NumericInsertPosition(const std::vector<Text>& keyTexts, std::string_view keyText) {
  return InsertPosition(static_cast<int>(keyTexts.size()), TextToNumber(keyText),
                        [&](int i) { return TextToNumber(keyTexts[i - 1]); });
}

std::vector<int> SortedRowOrder(const std::vector<Text>& cellTexts, bool ascending) {
  InsertionSequence sequence;
  const auto keyAt = [&](int i) { return sequence.KeyAt(i - 1); };
  for (std::size_t row = 0; row < cellTexts.size(); ++row) {
    const double key = SortKeyValue(cellTexts[row]);
    const int position = InsertPosition(sequence.Size(), key, keyAt);
    sequence.Insert(position - 1, key, static_cast<int>(row));
  }
  std::vector<int> order = sequence.Rows();
  if (!ascending) std::reverse(order.begin(), order.end());
  return order;
}

void SortRowsByColumn(ResultList& list, int column, bool ascending) {
  std::vector<Text> keys = list.ReadColumn(column);
  // A column that does not exist reads empty in every row: all keys are 0.
  if (column < 0 || column >= list.ColumnCount()) keys.assign(list.RowCount(), Text());
  const int rowCount = static_cast<int>(keys.size());

  // The selected row is marked with item value 1, as it always was, but it is found
  // again by where it moves rather than by that mark: a mark left by an earlier sort on
  // another row must not take the selection.
  const int selected = list.GetCurrentSelection();
  const bool hasSelection = selected >= 0 && selected < rowCount;
  if (hasSelection && list.GetItemValue(selected) == 0) list.SetItemValue(selected, 1);

  const std::vector<int> order = SortedRowOrder(keys, ascending);
  list.PermuteRows(order);

  if (hasSelection) {
    const int target =
        static_cast<int>(std::find(order.begin(), order.end(), selected) - order.begin());
    list.SetCurrentSelection(target);
    list.ScrollIntoView(target);
  }
}

void SortByColumn(ResultList& list, int column) {
  if (column < kColPopularity || column > kColCost) return;
  const bool ascending = ContainsText(list.GetColumnTitle(column), Gbk("↓"));
  SortRowsByColumn(list, column, ascending);
  const std::string title = std::string(kColumnTitlesUtf8[column]) + (ascending ? "↑" : "↓");
  list.SetColumnTitle(column, Gbk(title));
}

}  // namespace kwq
