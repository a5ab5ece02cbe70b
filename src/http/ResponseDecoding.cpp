#include "http/ResponseDecoding.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "text/Codepage.h"

namespace kwq {
namespace {

constexpr std::size_t kCharsetWindow = 1024;
// The declaration may use quotes or not ("charset=utf-8", charset="utf-8"); "." stops at
// a line feed, so a tag whose charset sits on a later line is not seen.
constexpr std::string_view kMetaCharsetPattern = R"(<meta.+?charset=[^\w]?([-\w]+))";

std::string_view UpToZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// Base letter + combining mark -> precomposed letter, so that "e" + U+0301 reaches GBK as
// one character instead of "e?".
std::u16string Composed(std::u16string text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || nfc == nullptr) return text;
  icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  if (nfc->isNormalized(source, status) && U_SUCCESS(status)) return text;
  status = U_ZERO_ERROR;
  icu::UnicodeString composed = nfc->normalize(source, status);
  if (U_FAILURE(status)) return text;
  return std::u16string(composed.getBuffer(), static_cast<std::size_t>(composed.length()));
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
  return Text(UpToZero(Utf16StringToGbk(Composed(std::move(units)))));
}

Text DecodeResponseText(std::string_view body, Text provisional, RegexObject& regex) {
  const std::string_view head = std::string_view(provisional).substr(0, kCharsetWindow);
  if (!regex.SearchText(kMetaCharsetPattern, head)) return provisional;
  const Text charset = regex.SubMatchText(1, 1);
  if (charset.empty() || charset == "gbk" || charset == "gb2312") return provisional;
  std::optional<Text> decoded = DecodeCharsetToGbk(body, charset);
  if (!decoded) return provisional;  // a charset nobody knows: keep the bytes as they came
  decoded->resize(UpToZero(*decoded).size());
  return std::move(*decoded);
}

}  // namespace kwq
