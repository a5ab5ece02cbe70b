#pragma once
// Whole numbers written as decimal digits in registers: what the list's number texts are
// mostly made of, by the thousand. Inline for the number module's two files; the rest of
// the program calls WriteIntegerText (Numbers.h).

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace kwq::digits {

inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The number of decimal digits of `value` (1 for 0): from its bit width, which leaves two
// candidates. An odd number has as many digits as the even one below it.
inline int DigitCount(std::uint64_t value) {
  value |= 1;
  const int guess = (std::bit_width(value) * 1233) >> 12;  // 1233 / 4096 ~ log10(2)
  return guess + (value >= kPowersOfTen[guess] ? 1 : 0);
}

// The eight digits of `value` < 10^8, zeros in front, as the bytes of a little-endian word
// (the first digit in the lowest byte): halves, quarters and digits split off in all lanes at
// once, in registers, so that no branch or store depends on how long the number is.
inline std::uint64_t EightDigitChars(std::uint32_t value) {
  // Lanes of 32 bits hold 4 digits; x * 10486 >> 20 is x / 100 for x < 10^4.
  const std::uint64_t fours = value / 10'000 | std::uint64_t{value % 10'000} << 32;
  const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007F;
  // Lanes of 16 bits hold 2 digits; x * 103 >> 10 is x / 10 for x < 100.
  const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
  const std::uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000F;
  const std::uint64_t ones = tens | (twos - tens * 10) << 8;
  return ones | 0x3030303030303030;
}

// The word's bytes from its lowest, to out[0, 8).
inline void StoreWord(std::uint64_t word, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, sizeof word);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(word >> (8 * i));
  }
}

// The last `count` (1 to 16) digits of `value` < 10^count, zeros in front where it has fewer,
// to `out` with room for 16 bytes: the zeros in front of eight shifted out.
inline void WriteDigits(std::uint64_t value, int count, char* out) {
  constexpr std::uint64_t kEight = 100'000'000;
  if (count <= 8) {
    StoreWord(EightDigitChars(static_cast<std::uint32_t>(value)) >> (8 * (8 - count)), out);
  } else {
    const auto high = static_cast<std::uint32_t>(value / kEight);
    StoreWord(EightDigitChars(high) >> (8 * (16 - count)), out);
    StoreWord(EightDigitChars(static_cast<std::uint32_t>(value % kEight)), out + count - 8);
  }
}

// The integer's text to `out` with room for 32 bytes, of which it may write past the text's
// end; returns the text's length.
inline std::size_t WriteInteger(std::int64_t value, char* out) {
  const bool negative = value < 0;
  *out = '-';
  // The magnitude in unsigned arithmetic, where the smallest int64 has one too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const int count = DigitCount(magnitude);
  if (count > 16) return static_cast<std::size_t>(std::to_chars(out, out + 32, value).ptr - out);
  WriteDigits(magnitude, count, out + (negative ? 1 : 0));
  return static_cast<std::size_t>(count) + (negative ? 1 : 0);
}

}  // namespace kwq::digits
