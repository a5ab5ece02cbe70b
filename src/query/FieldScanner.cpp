#include "query/FieldScanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kwq {
namespace {

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
// A byte that a lead byte takes as its second byte (the converter's rule for GBK).
bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }
unsigned char FoldAscii(unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b; }

// Whether a character starts at `pos`. The byte before a run of bytes 81..FE is never a lead
// byte, so the run pairs up from its first byte: an odd run ends in a lead byte, which takes
// the byte at `pos` when that can be a second byte.
bool StartsCharacter(const unsigned char* text, std::size_t pos) {
  if (!IsTrailByte(text[pos])) return true;
  std::size_t run = 0;
  while (run < pos && IsLeadByte(text[pos - 1 - run])) ++run;
  return run % 2 == 0;
}

bool EqualsFolded(const unsigned char* text, std::string_view key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (FoldAscii(text[i]) != FoldAscii(static_cast<unsigned char>(key[i]))) return false;
  }
  return true;
}

// A key in lower case with the case bit of its letters: a byte equals the key's byte in
// either case when it matches after that bit is set. Where 16 bytes can be read, one compare
// tells both whether the key is there in any case and whether it is there as written.
struct FoldedKey {
  static constexpr std::size_t kMaxSize = 16;
  std::array<unsigned char, kMaxSize> lower{};
  std::array<unsigned char, kMaxSize> caseBit{};
  std::array<unsigned char, kMaxSize> exact{};
  std::array<unsigned char, kMaxSize> inKey{};  // FF for the key's bytes, 00 past its end
  std::size_t size = 0;

  enum Match { kNone, kFolded, kExact };

  explicit FoldedKey(std::string_view key) : size(key.size()) {
    for (std::size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(key[i]);
      lower[i] = FoldAscii(c);
      caseBit[i] = (lower[i] >= 'a' && lower[i] <= 'z') ? 0x20 : 0;
      exact[i] = c;
      inKey[i] = 0xFF;
    }
  }

  // `available`: how many bytes may be read at `text`, at least the key's size.
  Match At(const unsigned char* text, std::size_t available) const {
#if defined(__SSE2__)
    if (available >= kMaxSize) {
      const auto load = [](const unsigned char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      };
      const __m128i bytes = _mm_and_si128(load(text), load(inKey.data()));
      const __m128i folded = _mm_or_si128(bytes, load(caseBit.data()));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(folded, load(lower.data()))) != 0xFFFF) return kNone;
      return _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, load(exact.data()))) == 0xFFFF ? kExact
                                                                                    : kFolded;
    }
#endif
    unsigned folded = 0;
    unsigned differs = 0;
    for (std::size_t i = 0; i < size; ++i) {
      folded |= (text[i] | caseBit[i]) ^ lower[i];
      differs |= text[i] ^ exact[i];
    }
    if (folded != 0) return kNone;
    return differs == 0 ? kExact : kFolded;
  }
};
// Whether a lead byte lacks its second byte: only then does Mended change the value.
bool NeedsMending(const unsigned char* value, std::size_t size) {
  for (std::size_t i = 0; i < size;) {
    if (!IsLeadByte(value[i])) {
      ++i;
    } else if (i + 1 < size && IsTrailByte(value[i + 1])) {
      i += 2;
    } else {
      return true;
    }
  }
  return false;
}

// The value's bytes with every lead byte that lacks its second byte read as "?".
Text Mended(const unsigned char* value, std::size_t size) {
  Text out;
  out.reserve(size);
  for (std::size_t i = 0; i < size;) {
    if (!IsLeadByte(value[i])) {
      out.push_back(static_cast<char>(value[i++]));
    } else if (i + 1 < size && IsTrailByte(value[i + 1])) {
      out.append(reinterpret_cast<const char*>(value + i), 2);
      i += 2;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// The positions of every occurrence of one byte in a text, in order; with `caseless`, of a
// lower-case letter in either case. An answer holds a colon about every 15 bytes, so a library
// search per colon spends more on the call than on the search: here each 64-byte block is
// compared at once into a mask of the byte's places.
class ByteFinder {
 public:
  ByteFinder(const unsigned char* text, std::size_t size, unsigned char byte, bool caseless)
      : text_(text), size_(size), byte_(byte), caseBit_(caseless ? 0x20 : 0) {}

  // The next position; the text's size when there is none left.
  std::size_t Next() {
    while (mask_ == 0) {
      if (next_ >= size_) return size_;
      block_ = next_;
      const std::size_t count = std::min(kBlock, size_ - block_);
      mask_ = Mask(text_ + block_, count);
      next_ = block_ + count;
    }
    const auto bit = static_cast<std::size_t>(std::countr_zero(mask_));
    mask_ &= mask_ - 1;
    return block_ + bit;
  }

 private:
  static constexpr std::size_t kBlock = 64;

  std::uint64_t Mask(const unsigned char* at, std::size_t count) const {
#if defined(__SSE2__)
    if (count == kBlock) {
      const __m128i byte = _mm_set1_epi8(static_cast<char>(byte_));
      const __m128i caseBit = _mm_set1_epi8(static_cast<char>(caseBit_));
      std::uint64_t mask = 0;
      for (std::size_t i = 0; i < kBlock; i += 16) {
        const __m128i bytes =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)), caseBit);
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, byte)));
        mask |= static_cast<std::uint64_t>(bits) << i;
      }
      return mask;
    }
#endif
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < count; ++i) {
      mask |= static_cast<std::uint64_t>((at[i] | caseBit_) == byte_) << i;
    }
    return mask;
  }

  const unsigned char* text_;
  std::size_t size_;
  unsigned char byte_;
  unsigned char caseBit_;  // set in every byte before comparing
  std::size_t block_ = 0;  // where the block of `mask_` starts
  std::size_t next_ = 0;   // where the next block starts
  std::uint64_t mask_ = 0;
};

// Every key holds `":` (the keyword's key `":"`): the scan stops at each colon behind a quote
// and tells the fields apart by the byte before the quote.
class Scanner {
 public:
  Scanner(std::string_view text, int wordLimit, FieldValues& values)
      : text_(reinterpret_cast<const unsigned char*>(text.data())),
        size_(text.size()),
        wordLimit_(static_cast<std::size_t>(wordLimit)),
        values_(values) {
    for (int i = 0; i < kFieldRuleCount; ++i) {
      Field& field = fields_[i];
      field.rule = &kFieldRules[i];
      const std::string_view key = field.rule->keyText;
      field.key = FoldedKey(key);
      field.colon = key.find(':');
      field.terminator = static_cast<unsigned char>(field.rule->terminator[0]);
      probes_[FoldAscii(static_cast<unsigned char>(key[field.colon - 2]))] |= 1u << i;
      // An answer spends far more than 64 bytes a word; a text of bare "keyword"s does not
      // get room for all the words it counts.
      values_.Reserve(i, std::min(wordLimit_, size_ / 64));
    }
  }

  void Run() {
    ByteFinder colons(text_, size_, ':', false);
    for (std::size_t colon = colons.Next(); colon < size_; colon = colons.Next()) {
      if (colon < 2 || text_[colon - 1] != '"') continue;
      for (unsigned mask = probes_[FoldAscii(text_[colon - 2])]; mask != 0; mask &= mask - 1) {
        ReadKeyAt(std::countr_zero(mask), colon);
      }
    }
  }

 private:
  struct Field {
    const FieldRule* rule = nullptr;
    FoldedKey key{""};
    std::size_t colon = 0;  // offset of ':' in the key text
    unsigned char terminator = 0;
    std::size_t count = 0;     // values read
    std::size_t resumeAt = 0;  // where the field's search goes on
    // A key ending at or before this has no terminator ahead of the next line feed.
    std::size_t failsUpTo = 0;
  };

  // Where a value stops (at its terminator, a line feed or the text's end), and what it holds.
  struct ValueEnd {
    std::size_t stop;
    bool quote = false;  // a '"'
    bool high = false;   // a byte above 7F
  };

  // Values are short and of every length: compared 16 bytes at a time, the search's end is
  // one test rather than a branch per byte that mispredicts where the value ends.
  ValueEnd FindValueEnd(std::size_t from, unsigned char terminator) const {
    ValueEnd end{from};
#if defined(__SSE2__)
    const __m128i stopByte = _mm_set1_epi8(static_cast<char>(terminator));
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i quoteByte = _mm_set1_epi8('"');
    for (; end.stop + 16 <= size_; end.stop += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + end.stop));
      const auto stops = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, stopByte), _mm_cmpeq_epi8(bytes, lineFeed))));
      const auto quotes =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quoteByte)));
      const auto highs = static_cast<unsigned>(_mm_movemask_epi8(bytes));
      const unsigned before = stops == 0 ? 0xFFFFu : (1u << std::countr_zero(stops)) - 1;
      end.quote |= (quotes & before) != 0;
      end.high |= (highs & before) != 0;
      if (stops != 0) {
        end.stop += static_cast<std::size_t>(std::countr_zero(stops));
        return end;
      }
    }
#endif
    for (; end.stop < size_; ++end.stop) {
      const unsigned char byte = text_[end.stop];
      if (byte == terminator || byte == '\n') break;
      end.quote |= byte == '"';
      end.high |= byte >= 0x80;
    }
    return end;
  }

  void ReadKeyAt(int index, std::size_t colon) {
    Field& field = fields_[index];
    if (colon < field.colon || field.count >= wordLimit_) return;
    const std::size_t start = colon - field.colon;
    const std::size_t valueStart = start + field.key.size;
    if (start < field.resumeAt || valueStart > size_ || valueStart <= field.failsUpTo) return;
    const FoldedKey::Match keyMatch = field.key.At(text_ + start, size_ - start);
    if (keyMatch == FoldedKey::kNone || !StartsCharacter(text_, start)) return;

    const ValueEnd end = FindValueEnd(valueStart, field.terminator);
    const std::size_t stop = end.stop;
    if (stop == size_ || text_[stop] == '\n') {
      field.failsUpTo = stop;
      return;
    }
    field.resumeAt = stop + 1;
    ++field.count;
    // Most values: the key as written and nothing to mend or remove, so the terminator alone
    // ends the value.
    if (keyMatch == FoldedKey::kExact && !end.quote && !end.high) {
      values_.AddAnswerBytes(index, valueStart, stop - valueStart);
    } else {
      AddUnusualValue(index, start, valueStart, end, keyMatch == FoldedKey::kExact);
    }
  }

  // A value that may need a lead byte mended, or the key taken out of it, or a key found in
  // another letter case.
  void AddUnusualValue(int index, std::size_t start, std::size_t valueStart, ValueEnd end,
                       bool exactKey) {
    const FieldRule& rule = *fields_[index].rule;
    const std::string_view key = rule.keyText;
    const unsigned char* value = text_ + valueStart;
    const std::size_t valueSize = end.stop - valueStart;
    const bool mend = end.high && NeedsMending(value, valueSize);
    const Text mended = mend ? Mended(value, valueSize) : Text();
    const std::string_view valueText =
        mend ? std::string_view(mended)
             : std::string_view(reinterpret_cast<const char*>(value), valueSize);
    // Every key holds a quote, so a value without one holds no key to remove.
    if (exactKey && (!end.quote || valueText.find(key) == std::string_view::npos)) {
      if (mend) {
        values_.AddOwnText(index, mended);
      } else {
        values_.AddAnswerBytes(index, valueStart, valueSize);
      }
    } else {
      Text match(reinterpret_cast<const char*>(text_ + start), key.size());
      match += valueText;
      match += rule.terminator;
      values_.AddOwnText(index, StripMatch(rule, match));
    }
  }

  const unsigned char* text_;
  std::size_t size_;
  std::size_t wordLimit_;
  FieldValues& values_;
  std::array<Field, kFieldRuleCount> fields_;
  std::array<unsigned, 256> probes_{};  // byte before the key's `":` -> fields whose key it is
};

}  // namespace

int CountWordKeys(std::string_view responseText) {
  // "keyword" cannot overlap itself, so counting every occurrence that starts a character
  // counts the non-overlapping ones; its "w" is rare in answers.
  constexpr std::string_view key = kWordCountKey;
  constexpr std::size_t rare = key.find('w');
  static_assert(rare != std::string_view::npos);
  const auto* text = reinterpret_cast<const unsigned char*>(responseText.data());
  int count = 0;
  ByteFinder letters(text, responseText.size(), static_cast<unsigned char>(key[rare]), true);
  for (std::size_t at = letters.Next(); at < responseText.size(); at = letters.Next()) {
    if (at < rare || at - rare + key.size() > responseText.size()) continue;
    const std::size_t start = at - rare;
    if (EqualsFolded(text + start, key) && StartsCharacter(text, start)) ++count;
  }
  return count;
}

bool HasNoBuyMarker(std::string_view responseText) {
  const auto* text = reinterpret_cast<const unsigned char*>(responseText.data());
  for (std::size_t at = responseText.find(kNoBuyMarker); at != std::string_view::npos;
       at = responseText.find(kNoBuyMarker, at + 1)) {
    if (StartsCharacter(text, at)) return true;
  }
  return false;
}

FieldValues ScanFieldValues(std::string_view responseText, int wordLimit) {
  FieldValues values;
  if (wordLimit <= 0) return values;
  Scanner(responseText.substr(0, responseText.find('\0')), wordLimit, values).Run();
  return values;
}

}  // namespace kwq
