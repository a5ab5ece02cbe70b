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

// A key in lower case with the case bit of its letters: a byte equals the key's byte in
// either case when it matches after that bit is set. Where 16 bytes can be read, the key is
// compared in one test as written (the usual case), then in one test in any case.
struct FoldedKey {
  static constexpr std::size_t kMaxSize = 16;
  std::array<unsigned char, kMaxSize> lower{};
  std::array<unsigned char, kMaxSize> caseBit{};
  std::array<unsigned char, kMaxSize> exact{};
  std::size_t size = 0;

  enum Match { kNone, kFolded, kExact };

  explicit FoldedKey(std::string_view key) : size(key.size()) {
    for (std::size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(key[i]);
      lower[i] = FoldAscii(c);
      caseBit[i] = (lower[i] >= 'a' && lower[i] <= 'z') ? 0x20 : 0;
      exact[i] = c;
    }
  }

  // `available`: how many bytes may be read at `text`, at least the key's size.
  Match At(const unsigned char* text, std::size_t available) const {
#if defined(__SSE2__)
    if (available >= kMaxSize) {
      const auto load = [](const unsigned char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      };
      // The key as written is by far the most common: its test comes first.
      const __m128i bytes = load(text);
      const auto keyBits = static_cast<unsigned>((1u << size) - 1);
      const auto equal = [&](__m128i a, const unsigned char* b) {
        return (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, load(b)))) & keyBits) ==
               keyBits;
      };
      if (equal(bytes, exact.data())) return kExact;
      return equal(_mm_or_si128(bytes, load(caseBit.data())), lower.data()) ? kFolded : kNone;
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

#if defined(__SSE2__)
// NeedsMending for a value of at most 63 bytes with 64 bytes readable at `value`, without a
// branch per byte. Lead bytes pair up from the start of each run of them, so a lead byte lacks
// its second byte exactly when a run of odd length is followed by a byte that cannot be a
// second byte, or by the value's end. The runs' ends are found by adding a bit at each run's
// start: the carry runs through the run and stops one past it.
bool NeedsMendingShort(const unsigned char* value, std::size_t size) {
  std::uint64_t lead = 0;
  std::uint64_t trail = 0;
  const std::size_t loaded = size < 32 ? 32 : 64;
  for (std::size_t i = 0; i < loaded; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value + i));
    // As signed bytes, 81..FE is -127..-2 and 40..7E is 64..126.
    const __m128i below = _mm_cmplt_epi8(bytes, _mm_set1_epi8(-1));
    const __m128i isLead = _mm_and_si128(below, _mm_cmpgt_epi8(bytes, _mm_set1_epi8(-128)));
    const __m128i isTrail =
        _mm_or_si128(below, _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(63)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8(127))));
    lead |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isLead))) << i;
    trail |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isTrail))) << i;
  }
  const std::uint64_t inValue = (std::uint64_t{1} << size) - 1;
  lead &= inValue;
  trail &= inValue;
  constexpr std::uint64_t kEven = 0x5555555555555555;
  const std::uint64_t starts = lead & ~(lead << 1);
  const std::uint64_t endsOfEvenStarts = (lead + (starts & kEven)) & ~lead;
  const std::uint64_t endsOfOddStarts = (lead + (starts & ~kEven)) & ~lead;
  const std::uint64_t afterOddRuns = (endsOfEvenStarts & ~kEven) | (endsOfOddStarts & kEven);
  return (afterOddRuns & ~trail) != 0;
}
#endif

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

// The two bytes before a key's `":`, folded to one index. Setting the case bit folds a letter;
// it also folds some other bytes together, which only makes a few more colons try a key.
std::size_t ProbeIndex(const unsigned char* twoBytes) {
  return static_cast<std::size_t>((twoBytes[0] | 0x20) << 8 | (twoBytes[1] | 0x20));
}

// Two keys end at the same colon only where the text before one key's colon, letter case
// aside, ends the other's: no key may end another, so that a colon is at most one key.
constexpr bool NoKeyEndsAnother() {
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (const FieldRule& a : kFieldRules) {
    for (const FieldRule& b : kFieldRules) {
      const std::string_view shorter = a.keyText.substr(0, a.keyText.find(':'));
      const std::string_view longer = b.keyText.substr(0, b.keyText.find(':'));
      if (&a == &b || shorter.size() > longer.size()) continue;
      bool ends = true;
      for (std::size_t i = 1; i <= shorter.size(); ++i) {
        ends = ends && fold(shorter[shorter.size() - i]) == fold(longer[longer.size() - i]);
      }
      if (ends) return false;
    }
  }
  return true;
}
static_assert(NoKeyEndsAnother());

// Probe index -> the fields whose key may end there. Only two keys share their last two
// letters.
const std::array<std::uint8_t, 1 << 16> kProbes = [] {
  std::array<std::uint8_t, 1 << 16> probes{};
  for (int i = 0; i < kFieldRuleCount; ++i) {
    const std::string_view key = kFieldRules[i].keyText;
    const std::size_t colon = key.find(':');
    static_assert(kFieldRuleCount <= 8);
    probes[ProbeIndex(reinterpret_cast<const unsigned char*>(key.data()) + colon - 3)] |=
        static_cast<std::uint8_t>(1u << i);
  }
  return probes;
}();

// Every key holds `":` (the keyword's key `":"`): the scan stops at each colon behind a quote
// and tells the fields apart by the two bytes before the quote.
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
      field.nextColon = field.colon;
      field.terminator = static_cast<unsigned char>(field.rule->terminator[0]);
      // An answer spends far more than 64 bytes a word; a text of bare "keyword"s does not
      // get room for all the words it counts.
      values_.Reserve(i, std::min(wordLimit_, size_ / 64));
    }
  }

  void Run() {
    ByteFinder colons(text_, size_, ':', false);
    for (std::size_t colon = colons.Next(); colon < size_; colon = colons.Next()) {
      if (colon < 3 || text_[colon - 1] != '"') continue;
      // Keys mostly come in field order, and a colon ends at most one key: once the expected
      // field reads a value there, no other field can.
      if (ReadKeyAt(expected_, colon)) continue;
      for (unsigned mask = kProbes[ProbeIndex(text_ + colon - 3)]; mask != 0; mask &= mask - 1) {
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
    std::size_t count = 0;  // values read
    // The first colon at which the key may be read: behind the last match, past a line that
    // holds no terminator, and nowhere once the word limit is reached.
    std::size_t nextColon = 0;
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

  // Whether the field's key is at the colon and a value was read after it. Trying a field
  // again at the same colon reads nothing.
  bool ReadKeyAt(int index, std::size_t colon) {
    Field& field = fields_[index];
    if (colon < field.nextColon) return false;
    const std::size_t start = colon - field.colon;
    const std::size_t valueStart = start + field.key.size;
    if (valueStart > size_) return false;
    const FoldedKey::Match keyMatch = field.key.At(text_ + start, size_ - start);
    if (keyMatch == FoldedKey::kNone || !StartsCharacter(text_, start)) return false;

    const ValueEnd end = FindValueEnd(valueStart, field.terminator);
    const std::size_t stop = end.stop;
    if (stop == size_ || text_[stop] == '\n') {
      // Every later key whose value starts at or before `stop` meets the same line feed.
      field.nextColon = stop + 1 + field.colon - field.key.size;
      return false;
    }
    field.nextColon = ++field.count < wordLimit_ ? stop + 1 + field.colon : kNowhere;
    // Most values: the key as written and nothing to mend or remove, so the terminator alone
    // ends the value.
    if (keyMatch == FoldedKey::kExact && !end.quote &&
        (!end.high || !NeedsMendingAt(valueStart, stop - valueStart))) {
      values_.AddAnswerBytes(index, valueStart, stop - valueStart);
    } else {
      AddUnusualValue(index, start, valueStart, end, keyMatch == FoldedKey::kExact);
    }
    expected_ = index + 1 == kFieldRuleCount ? 0 : index + 1;
    return true;
  }

  bool NeedsMendingAt(std::size_t valueStart, std::size_t valueSize) const {
#if defined(__SSE2__)
    if (valueSize < 64 && valueStart + 64 <= size_) {
      return NeedsMendingShort(text_ + valueStart, valueSize);
    }
#endif
    return NeedsMending(text_ + valueStart, valueSize);
  }

  // A value that may need a lead byte mended, or the key taken out of it, or a key found in
  // another letter case.
  void AddUnusualValue(int index, std::size_t start, std::size_t valueStart, ValueEnd end,
                       bool exactKey) {
    const FieldRule& rule = *fields_[index].rule;
    const std::string_view key = rule.keyText;
    const unsigned char* value = text_ + valueStart;
    const std::size_t valueSize = end.stop - valueStart;
    const bool mend = end.high && NeedsMendingAt(valueStart, valueSize);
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

  static constexpr std::size_t kNowhere = ~std::size_t{0};
  const unsigned char* text_;
  std::size_t size_;
  std::size_t wordLimit_;
  FieldValues& values_;
  std::array<Field, kFieldRuleCount> fields_;
  int expected_ = 0;  // the field whose key usually comes next
};

}  // namespace

int CountWordKeys(std::string_view responseText) {
  // "keyword" cannot overlap itself, so counting every occurrence that starts a character
  // counts the non-overlapping ones; its "w" is rare in answers.
  constexpr std::string_view key = kWordCountKey;
  constexpr std::size_t rare = key.find('w');
  static_assert(rare != std::string_view::npos);
  const auto* text = reinterpret_cast<const unsigned char*>(responseText.data());
  const std::size_t size = responseText.size();
  const FoldedKey folded(key);
  int count = 0;
  ByteFinder letters(text, size, static_cast<unsigned char>(key[rare]), true);
  for (std::size_t at = letters.Next(); at < size; at = letters.Next()) {
    if (at < rare || at - rare + key.size() > size) continue;
    const std::size_t start = at - rare;
    if (folded.At(text + start, size - start) != FoldedKey::kNone && StartsCharacter(text, start))
      ++count;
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
