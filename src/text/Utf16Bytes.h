#pragma once
// GBK text to and from UTF-16 little-endian bytes.

#include <string>
#include <string_view>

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

}  // namespace kwq
