#pragma once
// GBK text: the byte strings the whole engine works in.
//
// A Text holds the bytes of Windows code page 936 (GBK, 0x80 is the euro sign).
// Lengths and positions count bytes; a byte of 0x81..0xFE starts a two-byte
// character, so every search steps over both bytes of such a character and never
// matches at its second byte. The empty text stands for "no value".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kwq {

using Text = std::string;
// The few byte strings that hold UTF-8 instead: converted texts and the service's answers.
using Utf8Text = std::string;

inline constexpr std::size_t kNotFound = std::string_view::npos;

// True when the byte at `pos` starts a two-byte GBK character (and a trail byte follows).
bool IsLeadByteAt(std::string_view text, std::size_t pos);

// Byte offset (0-based) of the first occurrence of `needle` at or after `from` that
// starts on a character boundary (`from` counts as one), or kNotFound. `ignoreCase` folds ASCII
// letters only. An empty needle is found at `from` when `from` is within the text.
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0,
                     bool ignoreCase = false);

bool ContainsText(std::string_view text, std::string_view needle, bool ignoreCase = false);

// Every occurrence of `from` (found left to right, GBK-aware, not overlapping) replaced by `to`.
Text ReplaceAll(std::string_view text, std::string_view from, std::string_view to,
                bool ignoreCase = false);

// Spaces are the ASCII space and the full-width space (bytes A1 A1); never tabs or line ends.
Text TrimSpaces(std::string_view text);
// TrimSpaces as a part of `text`, without a copy.
std::string_view TrimSpacesView(std::string_view text);
Text RemoveSpaces(std::string_view text);

// The pieces between separators, in order, empty pieces included, but nothing after the
// last separator; an empty text gives no pieces. "a;" -> {a}; "a;;b" -> {a, "", b}.
std::vector<Text> SplitText(std::string_view text, std::string_view separator);

// SplitText for bytes that are not GBK text (header blocks, cookie texts as the browser and
// servers hand them over): the separator is found at any byte, so a high byte before it
// cannot take its first byte as a second byte.
std::vector<Text> SplitBytes(std::string_view bytes, std::string_view separator);

// The program's own UTF-8 literals ("信息：", status texts, ...) as GBK text.
Text Gbk(std::string_view utf8);

}  // namespace kwq
