/*
 * Converts keyword text to and from percent-encoded form and writes clock readings as decimal
 * stamps. Both codecs work byte by byte, and the optional character set conversion sits on the
 * unencoded side: before encoding, and after decoding.
 */
#include "query/Codecs.h"

#include "text/Codepage.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Underscore and tilde are not in this set, so they are encoded even when unreserved characters
// are kept.
bool IsKeptUnreserved(unsigned char byte) {
  return byte == '-' || byte == '.' || (byte >= '0' && byte <= '9') ||
         (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Text UrlEncode(std::string_view text, bool keepUnreserved, bool convertToUtf8) {
  // Owns the converted bytes that the view below points into, so it has to outlive the loop.
  const Utf8Text utf8 = convertToUtf8 ? GbkToUtf8(text) : Utf8Text();
  const std::string_view bytes = convertToUtf8 ? std::string_view(utf8) : text;
  Text encoded;
  encoded.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (keepUnreserved && IsKeptUnreserved(byte)) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHexDigits[byte >> 4]);
      encoded.push_back(kHexDigits[byte & 0xF]);
    }
  }
  return encoded;
}

Text UrlDecode(std::string_view text, bool convertToGbk) {
  Text decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Both digits must lie inside the text: for a final "%4", i + 2 equals the size and the "%" is
    // copied alone.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      const char byte = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      if (byte != '\0') decoded.push_back(byte);  // texts hold no zero bytes
      i += 3;
    } else {
      decoded.push_back(text[i]);  // "+" and a "%" without two hex digits stay as they are
      ++i;
    }
  }
  // Converted only once complete, since one character can span several escapes.
  return convertToGbk ? Utf8ToGbk(decoded) : decoded;
}

Text TimestampMs(std::chrono::system_clock::time_point now, bool secondsOnly) {
  using std::chrono::milliseconds;
  // floor keeps the millisecond part within 0..999 before 1970 as well.
  const std::int64_t totalMs = std::chrono::floor<milliseconds>(now.time_since_epoch()).count();
  std::int64_t seconds = totalMs / 1000;
  std::int64_t millis = totalMs % 1000;
  // Division truncates toward zero, so -1 ms gives 0 seconds and -1 millis; the borrow makes that
  // -1 and 999.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  Text stamp = IntegerToText(seconds);
  // Written digit by digit to keep leading zeros: 7 ms becomes 007.
  stamp.push_back(static_cast<char>('0' + millis / 100));
  stamp.push_back(static_cast<char>('0' + millis / 10 % 10));
  stamp.push_back(static_cast<char>('0' + millis % 10));
  // The seconds-only form is the first ten characters: the seconds for any date from 2001
  // to 2286.
  if (secondsOnly) stamp.resize(std::min<std::size_t>(stamp.size(), 10));
  return stamp;
}

}  // namespace kwq
