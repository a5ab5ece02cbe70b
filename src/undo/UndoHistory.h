#pragma once
// The way back from the commands that remove rows: 清空, 删除勾选 and a filter run. Each
// removal keeps only what it removed (the rows with their indexes, cells and check
// states), so the history's memory follows what was removed, never the
// size of the list. Undo puts the rows back at their indexes; rows appended since stay at
// the end. The list comes back exactly as it was when nothing but appends and check
// changes happened since; after a sort the rows still come back, at their former indexes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "app/KeywordTable.h"

namespace kwq {

// A column of texts that are mostly runs of consecutive row numbers ("1", "2", "3", ...),
// kept as those runs: a filter's survivors were numbered 1..n before, so their numbers
// take one run per gap the filter made, whatever the length of the list.
class PackedNumbers {
 public:
  PackedNumbers() = default;
  explicit PackedNumbers(const std::vector<Text>& texts);

  std::size_t size() const { return size_; }
  std::vector<Text> Unpack() const;
  // The same texts, packed into one block.
  PackedColumn UnpackPacked() const;
  std::size_t RunCount() const { return runs_.size(); }

 private:
  struct Run {
    std::int64_t first = 0;  // the number of the run's first text
    std::int32_t length = 0;
    std::int32_t literal = -1;  // a text that is no plain number: its index in literals_
  };
  std::vector<Run> runs_;
  std::vector<Text> literals_;
  std::size_t size_ = 0;
};

enum class RemovalKind { kClear, kDeleteChecked, kFilter };

struct Removal {
  RemovalKind kind = RemovalKind::kDeleteChecked;
  std::vector<PlacedRow> rows;  // ascending index, as they stood
  // 清空: the column titles, which a sort of the empty list would change.
  std::optional<std::array<Text, kColumnCount>> titles;
  // A filter run: column 0 of the rows it kept, before it renumbered them.
  PackedNumbers keptNumbers;
  // 清空: the index of the rows' keywords, taken back when they return to an empty list.
  KeywordTable::KeptIndex index;
};

class UndoHistory {
 public:
  static constexpr std::size_t kDefaultDepth = 10;
  explicit UndoHistory(std::size_t depth = kDefaultDepth) : depth_(depth) {}

  // Keeps the removal, dropping the oldest beyond the depth; one that removed no row is
  // not kept. Any thread.
  void Record(Removal removal);
  // Puts the most recent removal back into the list; false when there is none.
  bool UndoLast(KeywordTable& list);
  std::size_t Size() const;

  // Called after a removal is kept, on the thread that recorded it, with its kind and the
  // number of rows it removed.
  void SetOnRecorded(std::function<void(RemovalKind, std::size_t)> onRecorded);

 private:
  mutable std::mutex mutex_;
  std::size_t depth_;
  std::deque<Removal> removals_;
  std::function<void(RemovalKind, std::size_t)> onRecorded_;
};

// Puts one removal back into the list (what UndoLast does with the most recent).
void Restore(KeywordTable& list, Removal removal);

// The short note shown after a removal the seller may not have meant: every 清空, and a
// filter run that removed more than kNoteAfterFilterRows rows. Empty when none is due.
inline constexpr std::size_t kNoteAfterFilterRows = 100;
Text UndoNote(RemovalKind kind, std::size_t rowCount);

}  // namespace kwq
