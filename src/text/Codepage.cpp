#include "text/Codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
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

std::u16string ToUtf16(UConverter* from, std::string_view in) {
  if (in.empty() || from == nullptr) return {};
  std::u16string out(in.size() + 1, u'\0');  // every byte gives at most one unit
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetToUnicode(from);
  const int32_t length = ucnv_toUChars(from, out.data(), static_cast<int32_t>(out.size()),
                                       in.data(), static_cast<int32_t>(in.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(length);
  return out;
}

std::string FromUtf16(UConverter* to, std::u16string_view in) {
  if (in.empty() || to == nullptr) return {};
  std::string out(in.size() * 3 + 1, '\0');  // every unit gives at most three bytes
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(to);
  const int32_t length = ucnv_fromUChars(to, out.data(), static_cast<int32_t>(out.size()),
                                         in.data(), static_cast<int32_t>(in.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(length);
  return out;
}

// The end of the character at `pos`; in GBK a lead byte always takes the byte after it,
// which may be ASCII.
std::size_t CharEnd(std::string_view in, std::size_t pos, bool sourceIsGbk) {
  const auto byte = static_cast<unsigned char>(in[pos]);
  return pos + ((sourceIsGbk && byte >= 0x81 && byte <= 0xFE && pos + 1 < in.size()) ? 2 : 1);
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
std::string ConvertGbkOrUtf8(UConverter* to, UConverter* from, std::string_view in,
                             bool sourceIsGbk) {
  constexpr std::size_t kCopiedRun = 64;
  std::string out;
  out.reserve(in.size() + in.size() / 2);
  std::size_t stretch = 0;  // start of the stretch not yet converted
  for (std::size_t pos = 0; pos < in.size();) {
    if (static_cast<unsigned char>(in[pos]) >= 0x80) {
      pos = CharEnd(in, pos, sourceIsGbk);
      continue;
    }
    std::size_t end = pos;
    end = AsciiRunEnd(in, end);
    if (end - pos >= kCopiedRun || end == in.size()) {
      AppendConverted(to, from, in.substr(stretch, pos - stretch), out);
      out.append(in.substr(pos, end - pos));
      stretch = end;
    }
    pos = end;
  }
  AppendConverted(to, from, in.substr(stretch), out);
  return out;
}

UConverter* ConverterForCodePage(int codePage) {
  switch (codePage) {
    case kCodePageAnsi:
    case kCodePageGbk:
      return Converters().gbk.get();
    case kCodePageUtf8:
      return Converters().utf8.get();
    default:
      return nullptr;
  }
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

bool ConverterAvailable(const char* name) { return OpenConverter(name) != nullptr; }

Text GbkToUtf8(std::string_view gbk) {
  return ConvertGbkOrUtf8(Converters().utf8.get(), Converters().gbk.get(), UpToZero(gbk), true);
}

Text Utf8ToGbk(std::string_view utf8) {
  return ConvertGbkOrUtf8(Converters().gbk.get(), Converters().utf8.get(), UpToZero(utf8), false);
}

std::u16string GbkToUtf16String(std::string_view gbk) {
  return ToUtf16(Converters().gbk.get(), gbk);
}

Text Utf16StringToGbk(std::u16string_view utf16) {
  return FromUtf16(Converters().gbk.get(), utf16);
}

std::u16string Utf8ToUtf16String(std::string_view utf8) {
  return ToUtf16(Converters().utf8.get(), utf8);
}

std::string Utf16StringToUtf8(std::u16string_view utf16) {
  return FromUtf16(Converters().utf8.get(), utf16);
}

std::string MultiByteToUnicode(std::string_view text, int codePage) {
  std::u16string units;
  if (UConverter* from = ConverterForCodePage(codePage)) units = ToUtf16(from, UpToZero(text));
  std::string bytes;
  bytes.reserve(units.size() * 2 + 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

Text UnicodeToMultiByte(std::string_view utf16Bytes, int codePage) {
  std::u16string units;
  units.reserve(utf16Bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < utf16Bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(utf16Bytes[i]) |
                                            static_cast<unsigned char>(utf16Bytes[i + 1]) << 8);
    if (unit == 0) break;
    units.push_back(unit);
  }
  UConverter* to = ConverterForCodePage(codePage);
  if (to == nullptr) return {};
  Text text = FromUtf16(to, units);
  text.resize(UpToZero(text).size());
  return text;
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

}  // namespace kwq
