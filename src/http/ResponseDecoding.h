#pragma once
// GBK text to and from UTF-16 bytes, and the decoding of a fetched page into GBK when the
// page declares its own charset.

#include <string>
#include <string_view>

#include "regex/RegexObject.h"
#include "text/Text.h"

namespace kwq {

// The text (up to its first zero byte) as UTF-16 little-endian bytes followed by one zero
// unit; an empty text gives no bytes at all. dropTerminator leaves the zero unit off.
// Invalid GBK never fails: it becomes U+FFFD.
std::string GbkToUtf16(std::string_view text, bool dropTerminator = false);

// UTF-16 little-endian bytes (an odd last byte is ignored) as GBK text, up to the first
// zero unit. A base letter followed by a combining mark becomes the precomposed letter
// where one exists; characters GBK cannot hold become "?".
Text Utf16ToGbk(std::string_view utf16Bytes);

// The result of a fetch: `provisional` (the body up to its first zero byte) unless the
// first 1,024 bytes of it hold a meta tag declaring a charset other than "gbk" or "gb2312"
// (compared exactly) that the decoder knows; then the whole body decoded from that
// charset into GBK, up to its first zero byte.
Text DecodeResponseText(std::string_view body, Text provisional, RegexObject& regex);

}  // namespace kwq
