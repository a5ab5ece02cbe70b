#include "text/Codepage.h"

#include <unicode/ucnv.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define KWQ_SSE2
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kwq {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Only U_FAILURE counts: an alias such as "windows-936" opens fine but leaves an ambiguity
// warning in the status.
ConverterPtr OpenConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// Characters GBK cannot hold become "?" (the table's own substitute, set here so that no
// other ICU build can change it).
ConverterPtr OpenGbkConverter() {
  ConverterPtr converter = OpenConverter(kGbkConverterName);
  if (converter != nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
  }
  return converter;
}

// Opening a converter costs far more than a short conversion, and the hot paths (answers,
// literals) convert all the time: each thread keeps its own pair.
struct ThreadConverters {
  ConverterPtr gbk = OpenGbkConverter();
  ConverterPtr utf8 = OpenConverter("UTF-8");
};

ThreadConverters& Converters() {
  thread_local ThreadConverters converters;
  return converters;
}

std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// Byte-to-byte conversion through ICU's UTF-16 pivot, appended to `out`, without a string
// in between.
void AppendConverted(UConverter* to, UConverter* from, std::string_view in, std::string& out) {
  if (in.empty() || to == nullptr || from == nullptr) return;
  const std::size_t start = out.size();
  out.resize(start + in.size() * 3 / 2 + 16);
  std::array<UChar, 1024> pivot;
  UChar* pivotSource = pivot.data();
  UChar* pivotTarget = pivot.data();
  char* target = out.data() + start;
  const char* source = in.data();
  UBool reset = true;
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, in.data() + in.size(),
                   pivot.data(), &pivotSource, &pivotTarget, pivot.data() + pivot.size(), reset,
                   true, &status);
    reset = false;
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      const std::size_t used = target - out.data();
      out.resize(out.size() * 2);
      target = out.data() + used;
      continue;
    }
    break;  // other failures cannot arise with substituting callbacks; keep what was made
  }
  out.resize(target - out.data());
}

// The end of the GBK character at `pos`; a lead byte always takes the byte after it, which
// may be ASCII.
std::size_t GbkCharEnd(std::string_view in, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(in[pos]);
  return pos + ((byte >= 0x81 && byte <= 0xFE && pos + 1 < in.size()) ? 2 : 1);
}

// The end of the ASCII run at `pos`, looked at eight bytes at a time.
std::size_t AsciiRunEnd(std::string_view in, std::size_t pos) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (std::uint64_t word = 0; pos + sizeof word <= in.size(); pos += sizeof word) {
    std::memcpy(&word, in.data() + pos, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (pos < in.size() && static_cast<unsigned char>(in[pos]) < 0x80) ++pos;
  return pos;
}

// GBK and UTF-8 agree on ASCII, and answers are mostly ASCII: long ASCII runs are copied and
// only the stretches between them go through ICU (a call per short run would cost more than
// it saves). Both code pages are stateless, so converting stretch by stretch gives what one
// conversion of the whole text gives.
Utf8Text ConvertGbk(std::string_view gbk) {
  constexpr std::size_t kCopiedRun = 64;
  UConverter* to = Converters().utf8.get();
  UConverter* from = Converters().gbk.get();
  Utf8Text out;
  out.reserve(gbk.size() + gbk.size() / 2);
  std::size_t stretch = 0;  // start of the stretch not yet converted
  for (std::size_t pos = 0; pos < gbk.size();) {
    if (static_cast<unsigned char>(gbk[pos]) >= 0x80) {
      pos = GbkCharEnd(gbk, pos);
      continue;
    }
    const std::size_t end = AsciiRunEnd(gbk, pos);
    if (end - pos >= kCopiedRun || end == gbk.size()) {
      AppendConverted(to, from, gbk.substr(stretch, pos - stretch), out);
      out.append(gbk.substr(pos, end - pos));
      stretch = end;
    }
    pos = end;
  }
  AppendConverted(to, from, gbk.substr(stretch), out);
  return out;
}

// The GBK bytes of one BMP character; a zero first byte means ICU converts the character.
using GbkChar = std::array<unsigned char, 2>;
using GbkTable = std::array<GbkChar, 0x10000>;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// Answers convert thousands of short stretches, and an ICU call for each costs far more than
// the characters in it. So ICU converts every BMP character once, in one text where a line
// end follows each (GBK never uses that byte inside a character), and its answers fill the
// table. A character whose answer is not one ASCII-range byte or one two-byte character, or
// which starts a sequence the converter maps as a whole, stays out and goes to ICU.
std::unique_ptr<GbkTable> BuildGbkTable() {
  auto table = std::make_unique<GbkTable>();
  std::string utf8;
  std::size_t characters = 0;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (IsSurrogate(c)) continue;
    AppendUtf8(c, utf8);
    utf8 += '\n';
    ++characters;
  }
  std::string gbk;
  AppendConverted(Converters().gbk.get(), Converters().utf8.get(), utf8, gbk);
  if (static_cast<std::size_t>(std::count(gbk.begin(), gbk.end(), '\n')) != characters) {
    return table;  // answers that cannot be told apart: ICU converts everything
  }
  std::size_t start = 0;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (IsSurrogate(c)) continue;
    const std::size_t end = gbk.find('\n', start);
    const std::string_view bytes(gbk.data() + start, end - start);
    start = end + 1;
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x81) {
      (*table)[c] = {static_cast<unsigned char>(bytes[0]), 0};
    } else if (bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0x81) {
      (*table)[c] = {static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1])};
    }
  }
  // Sequences of characters the converter maps as one: none of their characters is answered
  // alone.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<USet, decltype(&uset_close)> set(uset_openEmpty(), &uset_close);
  ucnv_getUnicodeSet(Converters().gbk.get(), set.get(), UCNV_ROUNDTRIP_AND_FALLBACK_SET, &status);
  if (U_FAILURE(status)) return std::make_unique<GbkTable>();
  for (int32_t i = 0; i < uset_getItemCount(set.get()); ++i) {
    std::array<UChar, 64> sequence;
    UChar32 first = 0;
    UChar32 last = 0;
    const int32_t length =
        uset_getItem(set.get(), i, &first, &last, sequence.data(), sequence.size(), &status);
    if (U_FAILURE(status)) return std::make_unique<GbkTable>();
    for (int32_t k = 0; k < length; ++k) (*table)[sequence[k]] = {0, 0};
  }
  return table;
}

const GbkTable& Utf8ToGbkTable() {
  static const std::unique_ptr<GbkTable> table = BuildGbkTable();
  return *table;
}

// Copies the run of ASCII at `pos` from `in` to `out` at `written`, sixteen bytes at a time,
// up to a byte of 0x80 or above or a zero byte (where the text ends); `out` has room for every
// byte left in `in`.
void CopyAsciiRun(const unsigned char* in, std::size_t size, std::size_t& pos, char* out,
                  std::size_t& written) {
#ifdef KWQ_SSE2
  const __m128i zero = _mm_setzero_si128();
  for (; pos + 16 <= size; pos += 16, written += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + pos));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), chunk);
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(chunk) |
                                             _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero)));
    if (stops != 0) {
      const int ascii = std::countr_zero(stops);
      pos += ascii;
      written += ascii;
      return;
    }
  }
#else
  constexpr std::uint64_t kLowBits = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (; pos + 8 <= size; pos += 8, written += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, in + pos, 8);
    if (((word | ((word - kLowBits) & ~word)) & kHighBits) != 0) break;  // high bit or zero
    std::memcpy(out + written, &word, 8);
  }
#endif
  for (; pos < size && in[pos] != 0 && in[pos] < 0x80; ++pos)
    out[written++] = static_cast<char>(in[pos]);
}

// The table's answer for the well-formed two- or three-byte character at `pos` (a byte of
// 0x80 or above), with the character's length; a zero first byte when there is none.
GbkChar LookUp(const GbkTable& table, const unsigned char* in, std::size_t size, std::size_t pos,
               std::size_t& length) {
  const auto isTrail = [&](std::size_t at) { return at < size && (in[at] & 0xC0) == 0x80; };
  const unsigned lead = in[pos];
  if ((lead & 0xF0) == 0xE0 && isTrail(pos + 1) && isTrail(pos + 2)) {
    const unsigned c =
        ((lead & 0x0Fu) << 12) | ((in[pos + 1] & 0x3Fu) << 6) | (in[pos + 2] & 0x3Fu);
    length = 3;
    if (c >= 0x800) return table[c];  // shorter forms are not UTF-8; surrogates are not answered
  } else if (lead >= 0xC2 && lead <= 0xDF && isTrail(pos + 1)) {
    length = 2;
    return table[((lead & 0x1Fu) << 6) | (in[pos + 1] & 0x3Fu)];
  }
  return {0, 0};
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

bool ConverterAvailable(const char* name) { return OpenConverter(name) != nullptr; }

Utf8Text GbkToUtf8(std::string_view gbk) { return ConvertGbk(UpToZero(gbk)); }

// ASCII is copied and well-formed BMP characters looked up in ICU's own answers; a stretch
// between ASCII bytes that holds anything else (ill-formed or cut-off bytes, characters beyond
// the BMP, characters not answered alone) goes through ICU whole. ICU never takes an ASCII
// byte into an ill-formed sequence, so the result equals one conversion of the whole text.
Text Utf8ToGbk(std::string_view utf8) {
  const GbkTable& table = Utf8ToGbkTable();
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  Text out(size, '\0');  // the table's answers are never longer than the UTF-8 they replace
  std::size_t written = 0;
  for (std::size_t pos = 0; pos < size && in[pos] != 0;) {
    CopyAsciiRun(in, size, pos, out.data(), written);
    const std::size_t stretch = pos;
    const std::size_t stretchWritten = written;
    bool answered = true;
    while (pos < size && in[pos] >= 0x80) {
      std::size_t length = 0;
      const GbkChar gbk = LookUp(table, in, size, pos, length);
      if (gbk[0] == 0) {
        answered = false;
        break;
      }
      out[written] = static_cast<char>(gbk[0]);
      out[written + 1] = static_cast<char>(gbk[1]);
      written += gbk[0] >= 0x81 ? 2 : 1;
      pos += length;
    }
    if (answered) continue;
    while (pos < size && in[pos] >= 0x80) ++pos;
    out.resize(stretchWritten);
    AppendConverted(Converters().gbk.get(), Converters().utf8.get(),
                    utf8.substr(stretch, pos - stretch), out);
    written = out.size();
    out.resize(written + (size - pos));
  }
  out.resize(written);
  return out;
}

std::optional<Text> DecodeCharsetToGbk(std::string_view bytes, std::string_view charset) {
  if (charset.empty() || charset.find('\0') != std::string_view::npos) return std::nullopt;
  std::string name = LowerAscii(charset);
  // Pages that declare GB2312 are written in GBK in practice (browsers decode them so);
  // ICU's own GB2312 table would lose the characters outside it.
  static constexpr std::array<std::string_view, 8> kGbkLabels = {
      "gb2312",  "gb_2312",   "gb_2312-80",      "csgb2312",
      "chinese", "iso-ir-58", "csiso58gb231280", "gbk"};
  if (std::find(kGbkLabels.begin(), kGbkLabels.end(), name) != kGbkLabels.end()) {
    name = "windows-936-2000";
  }
  ConverterPtr from = OpenConverter(name.c_str());
  if (from == nullptr) return std::nullopt;
  // A byte-order mark opens the text but is no part of it (ICU's UTF-8 converter keeps it).
  UErrorCode status = U_ZERO_ERROR;
  if (std::string_view(ucnv_getName(from.get(), &status)) == "UTF-8" &&
      bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  }
  Text gbk;
  AppendConverted(Converters().gbk.get(), from.get(), bytes, gbk);
  return gbk;
}

std::optional<std::size_t> FirstInvalidByte(std::string_view bytes, const char* charset,
                                            Utf8Text* utf8) {
  ConverterPtr from = OpenConverter(charset);
  if (from == nullptr) return 0;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return 0;
  // A piece at a time through a UTF-16 buffer, so that only the UTF-8 (when asked) grows.
  std::array<UChar, 1 << 14> buffer;
  const char* source = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  for (;;) {
    status = U_ZERO_ERROR;
    UChar* target = buffer.data();
    ucnv_toUnicode(from.get(), &target, buffer.data() + buffer.size(), &source, end, nullptr, true,
                   &status);
    if (utf8 != nullptr && target != buffer.data()) {
      const std::size_t start = utf8->size();
      const auto units = static_cast<int32_t>(target - buffer.data());
      utf8->resize(start + 3 * static_cast<std::size_t>(units));
      int32_t written = 0;
      UErrorCode convert = U_ZERO_ERROR;
      u_strToUTF8(utf8->data() + start, units * 3, &written, buffer.data(), units, &convert);
      utf8->resize(start + (U_FAILURE(convert) ? 0 : static_cast<std::size_t>(written)));
    }
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_SUCCESS(status)) return std::nullopt;
    char invalid[32];
    int8_t invalidLength = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(from.get(), invalid, &invalidLength, &ignored);
    const auto consumed = static_cast<std::size_t>(source - bytes.data());
    return consumed - std::min<std::size_t>(consumed, U_FAILURE(ignored) ? 0 : invalidLength);
  }
}

}  // namespace kwq
