/*
 * Works out how a text file is encoded and where it first breaks. A byte-order mark decides at
 * once; without one, a zero byte means binary, then UTF-8 is tried, then GBK. UTF-16 is converted
 * to UTF-8, while the other encodings are only checked. A badLine other than 0 marks undecodable
 * text.
 */
#include "fileformats/TextEncoding.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "text/Codepage.h"

namespace kwq {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Whether the bytes are UTF-8 as the standard defines it (no overlong forms, surrogates or
// code points beyond U+10FFFF).
bool IsValidUtf8(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size;) {
    if (in[i] < 0x80) {
      ++i;
      continue;
    }
    const unsigned lead = in[i];
    int length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;  // the range of the second byte
    // Leads 0xC0 and 0xC1 could only start overlong forms. The narrowed second byte does the rest:
    // after 0xE0 it starts at 0xA0, so E0 80 80 is refused, and after 0xED it ends at 0x9F, which
    // keeps surrogates out.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length test comes first: it keeps the reads inside the text and refuses a character cut
    // off at the end.
    if (i + length > size || in[i + 1] < low || in[i + 1] > high) return false;
    for (int k = 2; k < length; ++k) {
      if ((in[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// UTF-16 counts its line feeds in units of two bytes.
std::size_t LineOfUtf16Offset(std::string_view text, std::size_t offset, bool bigEndian) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i + 1 < text.size(); i += 2) {
    const char first = bigEndian ? text[i + 1] : text[i];
    const char second = bigEndian ? text[i] : text[i + 1];
    // Both bytes must match: U+4E0A also has 0x0A as its low byte but is no line feed.
    if (first == '\n' && second == '\0') ++line;
  }
  return line;
}

DecodedText FromUtf16(std::string_view bytes, bool bigEndian) {
  DecodedText decoded;
  std::string utf8;
  const std::optional<std::size_t> bad =
      FirstInvalidByte(bytes, bigEndian ? "UTF-16BE" : "UTF-16LE", &utf8);
  if (bad) {
    decoded.badLine = LineOfUtf16Offset(bytes, *bad, bigEndian);
  } else {
    decoded.owned = std::move(utf8);
  }
  return decoded;
}

}  // namespace

DecodedText DecodeTextFile(std::string_view bytes) {
  // The length is given because "\0" alone would make an empty view, which is found in any text.
  constexpr std::string_view kZero("\0", 1);
  if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
    DecodedText decoded = FromUtf16(bytes.substr(2), bytes.starts_with(kUtf16BeMark));
    // UTF-16 holds zero bytes in plain ASCII letters, so the search runs on the converted text,
    // where a zero is a real U+0000.
    decoded.binary = decoded.Text().find(kZero) != std::string_view::npos;
    return decoded;
  }
  DecodedText decoded;
  if (bytes.find(kZero) != std::string_view::npos) {
    decoded.binary = true;
    return decoded;
  }
  if (bytes.starts_with(kUtf8Mark)) {
    // A marked file is UTF-8 whatever follows: its broken bytes are not read as GBK.
    bytes.remove_prefix(kUtf8Mark.size());
    decoded.view = bytes;
    if (!IsValidUtf8(bytes)) {
      const std::optional<std::size_t> bad = FirstInvalidByte(bytes, "UTF-8");
      decoded.badLine = LineOfOffset(bytes, bad.value_or(0));
    }
    return decoded;
  }
  decoded.view = bytes;
  // Tried before GBK because much UTF-8 text also passes as GBK. Pure ASCII ends here too.
  if (IsValidUtf8(bytes)) return decoded;
  decoded.encoding = TextEncoding::kGbk;
  if (const std::optional<std::size_t> bad = FirstInvalidByte(bytes, kGbkConverterName)) {
    decoded.badLine = LineOfOffset(bytes, *bad);
  }
  return decoded;
}

}  // namespace kwq
