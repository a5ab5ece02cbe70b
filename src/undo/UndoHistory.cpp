#include "undo/UndoHistory.h"

#include <charconv>

namespace kwq {
namespace {

// A row number as the list writes them: digits without a leading zero, "0" alone.
std::optional<std::int64_t> PlainNumber(const Text& text) {
  // At most 18 digits always fit an int64. A leading zero is refused because Unpack would write
  // "007" back as "7".
  if (text.empty() || text.size() > 18 || (text[0] == '0' && text.size() > 1)) return {};
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return {};
  return value;
}

std::size_t DigitCount(std::int64_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace

PackedNumbers::PackedNumbers(const std::vector<Text>& texts) : size_(texts.size()) {
  for (const Text& text : texts) {
    const std::optional<std::int64_t> number = PlainNumber(text);
    if (!number) {
      runs_.push_back({0, 1, static_cast<std::int32_t>(literals_.size())});
      literals_.push_back(text);
      continue;
    }
    if (!runs_.empty()) {
      Run& last = runs_.back();
      // "1", "2", "4", "5" become two runs of length 2, from 1 and from 4. A literal ends a run,
      // so the number after it starts a new one.
      if (last.literal < 0 && last.first + last.length == *number) {
        ++last.length;
        continue;
      }
    }
    runs_.push_back({*number, 1, -1});
  }
}

std::vector<Text> PackedNumbers::Unpack() const {
  std::vector<Text> texts;
  texts.reserve(size_);
  for (const Run& run : runs_) {
    if (run.literal >= 0) {
      texts.push_back(literals_[run.literal]);
      continue;
    }
    for (std::int32_t k = 0; k < run.length; ++k) texts.push_back(std::to_string(run.first + k));
  }
  return texts;
}

PackedColumn PackedNumbers::UnpackPacked() const {
  PackedColumn texts;
  std::size_t bytes = 0;
  for (const Run& run : runs_) {
    if (run.literal >= 0) {
      bytes += literals_[run.literal].size();
      continue;
    }
    for (std::int32_t k = 0; k < run.length; ++k) bytes += DigitCount(run.first + k);
  }
  texts.Reserve(size_, bytes);
  for (const Run& run : runs_) {
    if (run.literal >= 0) {
      texts.Append(literals_[run.literal]);
      continue;
    }
    char digits[24];
    for (std::int32_t k = 0; k < run.length; ++k) {
      const auto end = std::to_chars(digits, digits + sizeof digits, run.first + k).ptr;
      texts.Append(std::string_view(digits, end - digits));
    }
  }
  return texts;
}

void UndoHistory::Record(Removal removal) {
  if (removal.rows.empty()) return;
  // The kind and the count are read here because the removal is moved into the history before the
  // listener needs them.
  const RemovalKind kind = removal.kind;
  const std::size_t rowCount = removal.rows.size();
  std::function<void(RemovalKind, std::size_t)> onRecorded;
  {
    std::lock_guard lock(mutex_);
    removals_.push_back(std::move(removal));
    while (removals_.size() > depth_) removals_.pop_front();
    onRecorded = onRecorded_;
  }
  // Called without the lock: the listener may wait for the UI thread, which may be undoing.
  if (onRecorded) onRecorded(kind, rowCount);
}

bool UndoHistory::UndoLast(KeywordTable& list) {
  Removal removal;
  {
    std::lock_guard lock(mutex_);
    if (removals_.empty()) return false;
    removal = std::move(removals_.back());
    removals_.pop_back();
  }
  Restore(list, std::move(removal));
  return true;
}

std::size_t UndoHistory::Size() const {
  std::lock_guard lock(mutex_);
  return removals_.size();
}

void UndoHistory::SetOnRecorded(std::function<void(RemovalKind, std::size_t)> onRecorded) {
  // A Record that has already copied the former listener still calls it.
  std::lock_guard lock(mutex_);
  onRecorded_ = std::move(onRecorded);
}

void Restore(KeywordTable& list, Removal removal) {
  if (removal.kind == RemovalKind::kFilter && removal.keptNumbers.size() > 0) {
    // The filter renumbered the rows it kept: they take back their former numbers, and
    // the returning rows bring their own, in one write over the rows as they were.
    // Packed into blocks: a text apiece would cost an allocation per row.
    const PackedColumn kept = removal.keptNumbers.UnpackPacked();
    std::size_t bytes = kept.ByteCount();
    for (const PlacedRow& placed : removal.rows) bytes += placed.row.cells[kColNumber].size();
    PackedColumn numbers;
    numbers.Reserve(kept.size() + removal.rows.size(), bytes);
    std::size_t nextKept = 0;
    for (const PlacedRow& placed : removal.rows) {
      while (static_cast<int>(numbers.size()) < placed.index && nextKept < kept.size()) {
        numbers.Append(kept[nextKept++]);
      }
      numbers.Append(placed.row.cells[kColNumber]);
    }
    while (nextKept < kept.size()) numbers.Append(kept[nextKept++]);
    list.InsertRows(std::move(removal.rows));
    list.WriteColumn(kColNumber, numbers);
  } else {
    list.InsertRows(std::move(removal.rows), std::move(removal.index));
  }
  if (removal.titles) {
    for (int column = 0; column < kColumnCount; ++column) {
      list.SetColumnTitle(column, (*removal.titles)[column]);
    }
  }
}

Text UndoNote(RemovalKind kind, std::size_t count) {
  // A filter that removed 100 rows gives no note, one that removed 101 does; deleting checked rows
  // never does.
  const bool due =
      kind == RemovalKind::kClear || (kind == RemovalKind::kFilter && count > kNoteAfterFilterRows);
  if (!due || count == 0) return {};
  return Gbk("已删除 " + std::to_string(count) + " 行，按 Ctrl+Z 撤销");
}

}  // namespace kwq
