#pragma once
// The eleven cell texts of a row in one allocation: where each text ends, then the texts
// back to back. A row of short numbers takes about a quarter of what eleven strings take,
// and moving or copying a row moves one pointer.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "app/KeywordRow.h"

namespace kwq {

class PackedCells {
 public:
  PackedCells() = default;  // every cell empty
  // A copy shares the texts: copying a row copies a pointer, and a whole table's rows can
  // be copied at one moment in a few milliseconds and read on another thread. The texts
  // are copied only when a row that shares them is changed.
  PackedCells(const PackedCells& other) noexcept : data_(other.data_) {
    if (data_) Refs().fetch_add(1, std::memory_order_relaxed);
  }
  PackedCells(PackedCells&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  PackedCells& operator=(const PackedCells& other) noexcept {
    PackedCells copy(other);
    std::swap(data_, copy.data_);
    return *this;
  }
  PackedCells& operator=(PackedCells&& other) noexcept {
    PackedCells taken(std::move(other));
    std::swap(data_, taken.data_);
    return *this;
  }
  ~PackedCells() { Release(); }
  explicit PackedCells(const KeywordRow& cells) {
    std::array<std::string_view, kColumnCount> views;
    for (int column = 0; column < kColumnCount; ++column) views[column] = cells[column];
    Pack(views);
  }
  explicit PackedCells(const std::array<std::string_view, kColumnCount>& cells) { Pack(cells); }
  // Where each text ends, and the texts back to back in a few pieces: a row made by the
  // thousand is copied in as few pieces as it was written in. The pieces' sizes add up to
  // the last end.
  PackedCells(const std::array<std::uint32_t, kColumnCount>& ends,
              std::initializer_list<std::string_view> pieces) {
    char* data = Allocate(ends[kColumnCount - 1]);
    std::memcpy(data + kRefs, ends.data(), kEnds);
    char* at = data + kHeader;
    for (const std::string_view piece : pieces) {
      CopyPiece(piece, at);
      at += piece.size();
    }
    data_ = data;
  }

  std::string_view operator[](int column) const {
    if (!data_) return {};
    const std::uint32_t begin = column == 0 ? 0 : EndOf(column - 1);
    return {data_ + kHeader + begin, EndOf(column) - begin};
  }

  // Asks the processor to start loading the texts: for loops that will read many rows.
  void Prefetch() const {
#if defined(__GNUC__)
    __builtin_prefetch(data_);
#endif
  }

  // Whether the two hold the very same texts, not merely equal ones: a copy that has not
  // been changed since it was made.
  bool SharesTextsWith(const PackedCells& other) const { return data_ == other.data_; }

  // The bytes of all eleven texts together.
  std::size_t ByteCount() const { return data_ ? EndOf(kColumnCount - 1) : 0; }

  void Set(int column, std::string_view text) {
    const std::string_view old = (*this)[column];
    // As when rows are renumbered: in place, unless a copy shares the texts.
    if (data_ && old.size() == text.size() && Refs().load(std::memory_order_acquire) == 1) {
      if (!text.empty()) std::memcpy(const_cast<char*>(old.data()), text.data(), text.size());
      return;
    }
    std::array<std::string_view, kColumnCount> views;
    for (int c = 0; c < kColumnCount; ++c) views[c] = c == column ? text : (*this)[c];
    Pack(views);
  }

  // Into existing strings, so that a loop over many rows reuses their storage.
  void UnpackInto(KeywordRow& cells) const {
    for (int column = 0; column < kColumnCount; ++column) cells[column].assign((*this)[column]);
  }
  KeywordRow Unpack() const {
    KeywordRow cells;
    UnpackInto(cells);
    return cells;
  }

 private:
  // The block: the count of the copies sharing it, where each text ends, the texts.
  using RefCount = std::atomic<std::uint32_t>;
  static constexpr std::size_t kRefs = sizeof(RefCount);
  static constexpr std::size_t kEnds = kColumnCount * sizeof(std::uint32_t);
  static constexpr std::size_t kHeader = kRefs + kEnds;

  // A block for texts of `bytes` in all, held by one copy.
  static char* Allocate(std::size_t bytes) {
    char* data = static_cast<char*>(::operator new(kHeader + bytes));
    new (data) RefCount(1);
    return data;
  }
  RefCount& Refs() const { return *std::launder(reinterpret_cast<RefCount*>(data_)); }
  void Release() noexcept {
    if (!data_) return;
    // The last copy's release sees every other copy's reads of the texts done.
    if (Refs().fetch_sub(1, std::memory_order_acq_rel) == 1) {
      Refs().~RefCount();
      ::operator delete(data_);
    }
    data_ = nullptr;
  }

  std::uint32_t EndOf(int column) const {
    std::uint32_t end;
    std::memcpy(&end, data_ + kRefs + column * sizeof end, sizeof end);
    return end;
  }

  // A piece of up to 64 bytes in moves of fixed size (two that may overlap for each size
  // class): a library call per piece costs more than the copy.
  static void CopyPiece(std::string_view piece, char* out) {
    const char* from = piece.data();
    const std::size_t size = piece.size();
    const auto twoMoves = [&](auto& block) {
      constexpr std::size_t kSize = sizeof block;
      std::memcpy(&block, from, kSize);
      std::memcpy(out, &block, kSize);
      std::memcpy(&block, from + size - kSize, kSize);
      std::memcpy(out + size - kSize, &block, kSize);
    };
    if (size > 64) {
      std::memcpy(out, from, size);
    } else if (size > 32) {
      std::array<char, 32> block;
      twoMoves(block);
    } else if (size > 16) {
      std::array<char, 16> block;
      twoMoves(block);
    } else if (size >= 8) {
      std::uint64_t block;
      twoMoves(block);
    } else if (size >= 4) {
      std::uint32_t block;
      twoMoves(block);
    } else if (size > 0) {
      out[0] = from[0];
      out[size / 2] = from[size / 2];
      out[size - 1] = from[size - 1];
    }
  }

  // The views may point into this row's own buffer: the new one is filled before the old
  // one goes.
  void Pack(const std::array<std::string_view, kColumnCount>& views) {
    std::size_t total = 0;
    for (const std::string_view view : views) total += view.size();
    char* data = Allocate(total);
    std::uint32_t end = 0;
    for (int column = 0; column < kColumnCount; ++column) {
      if (!views[column].empty()) {
        std::memcpy(data + kHeader + end, views[column].data(), views[column].size());
      }
      end += static_cast<std::uint32_t>(views[column].size());
      std::memcpy(data + kRefs + column * sizeof end, &end, sizeof end);
    }
    Release();
    data_ = data;
  }

  char* data_ = nullptr;
};

}  // namespace kwq
