#include "text/Utf16Bytes.h"

#include <unicode/normalizer2.h>
#include <unicode/utf16.h>

#include "text/Codepage.h"

namespace kwq {
namespace {

std::string_view UpToZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

void AppendCodePoint(std::u16string& text, UChar32 c) {
  if (U_IS_BMP(c)) {
    text.push_back(static_cast<char16_t>(c));
  } else {
    text.push_back(static_cast<char16_t>(U16_LEAD(c)));
    text.push_back(static_cast<char16_t>(U16_TRAIL(c)));
  }
}

// Base letter + combining mark -> precomposed letter, so that "e" + U+0301 reaches GBK as
// one character instead of "e?". Only such pairs are joined: full normalisation (NFC) would
// also replace characters that GBK holds as they are, such as the compatibility ideographs
// at FE40 (U+FA0C becomes U+5140, another character of another code).
std::u16string Composed(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || nfc == nullptr) return text;
  std::u16string composed;
  composed.reserve(text.size());
  UChar32 last = U_SENTINEL;  // the last code point written, while it may still compose
  std::size_t lastAt = 0;
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    if (last != U_SENTINEL) {
      const UChar32 pair = nfc->composePair(last, c);
      if (pair >= 0) {
        composed.resize(lastAt);
        last = pair;
        AppendCodePoint(composed, pair);
        continue;
      }
    }
    last = c;
    lastAt = composed.size();
    AppendCodePoint(composed, c);
  }
  return composed;
}

}  // namespace

std::string GbkToUtf16(std::string_view text, bool dropTerminator) {
  text = UpToZero(text);
  if (text.empty()) return {};
  const std::u16string units = GbkToUtf16String(text);
  std::string bytes;
  bytes.reserve(units.size() * 2 + 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  if (!dropTerminator) bytes.append(2, '\0');
  return bytes;
}

Text Utf16ToGbk(std::string_view utf16Bytes) {
  std::u16string units;
  units.reserve(utf16Bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < utf16Bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(utf16Bytes[i]);
    const auto high = static_cast<unsigned char>(utf16Bytes[i + 1]);
    const auto unit = static_cast<char16_t>(low | (high << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  if (units.empty()) return {};
  return Text(UpToZero(Utf16StringToGbk(Composed(units))));
}

}  // namespace kwq
