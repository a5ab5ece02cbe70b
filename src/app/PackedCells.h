#pragma once
// The eleven cell texts of a row in one allocation: where each text ends, then the texts
// back to back. A row of short numbers takes about a quarter of what eleven strings take,
// and moving a row moves one pointer.

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "app/KeywordRow.h"

namespace kwq {

class PackedCells {
 public:
  PackedCells() = default;  // every cell empty
  PackedCells(const PackedCells& other) {
    if (!other.data_) return;
    const std::size_t size = kHeader + other.ByteCount();
    data_ = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(data_.get(), other.data_.get(), size);
  }
  PackedCells(PackedCells&&) noexcept = default;
  PackedCells& operator=(const PackedCells& other) {
    if (this != &other) *this = PackedCells(other);
    return *this;
  }
  PackedCells& operator=(PackedCells&&) noexcept = default;
  ~PackedCells() = default;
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
    auto data = std::make_unique_for_overwrite<char[]>(kHeader + ends[kColumnCount - 1]);
    std::memcpy(data.get(), ends.data(), kHeader);
    char* at = data.get() + kHeader;
    for (const std::string_view piece : pieces) {
      CopyPiece(piece, at);
      at += piece.size();
    }
    data_ = std::move(data);
  }

  std::string_view operator[](int column) const {
    if (!data_) return {};
    const std::uint32_t begin = column == 0 ? 0 : EndOf(column - 1);
    return {data_.get() + kHeader + begin, EndOf(column) - begin};
  }

  // Asks the processor to start loading the texts: for loops that will read many rows.
  void Prefetch() const {
#if defined(__GNUC__)
    __builtin_prefetch(data_.get());
#endif
  }

  // The bytes of all eleven texts together.
  std::size_t ByteCount() const { return data_ ? EndOf(kColumnCount - 1) : 0; }

  void Set(int column, std::string_view text) {
    const std::string_view old = (*this)[column];
    if (data_ && old.size() == text.size()) {  // as when rows are renumbered: in place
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
  static constexpr std::size_t kHeader = kColumnCount * sizeof(std::uint32_t);

  std::uint32_t EndOf(int column) const {
    std::uint32_t end;
    std::memcpy(&end, data_.get() + column * sizeof end, sizeof end);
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
    auto data = std::make_unique_for_overwrite<char[]>(kHeader + total);
    std::uint32_t end = 0;
    for (int column = 0; column < kColumnCount; ++column) {
      if (!views[column].empty()) {
        std::memcpy(data.get() + kHeader + end, views[column].data(), views[column].size());
      }
      end += static_cast<std::uint32_t>(views[column].size());
      std::memcpy(data.get() + column * sizeof end, &end, sizeof end);
    }
    data_ = std::move(data);
  }

  std::unique_ptr<char[]> data_;
};

}  // namespace kwq
