#pragma once
// Conversions between GBK and UTF-8 (through ICU's "windows-936-2000").
//
// Invalid input never fails: bytes that are not valid in the source code page become
// U+FFFD, and characters GBK cannot hold become "?".

#include <optional>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace kwq {

// ICU's table for code page 936 (0x80 is the euro sign), which every conversion uses.
inline constexpr const char* kGbkConverterName = "windows-936-2000";
// Whether ICU can open the named converter. Without GBK's every conversion would give
// empty text, so the program checks it once at its start.
bool ConverterAvailable(const char* name = kGbkConverterName);

// Both read their input up to its first zero byte, as texts hold none.
Utf8Text GbkToUtf8(std::string_view gbk);
Text Utf8ToGbk(std::string_view utf8);

// `bytes` decoded from the named charset (as a web page declares it) into GBK;
// nullopt when ICU knows no such charset.
std::optional<Text> DecodeCharsetToGbk(std::string_view bytes, std::string_view charset);

// `bytes` read strictly in the named charset (ICU's name, such as kGbkConverterName or
// "UTF-16LE"): the offset of the first byte that starts no character of it, or nullopt when
// every byte belongs to one. With `utf8`, the text is also given in UTF-8 (up to that byte).
std::optional<std::size_t> FirstInvalidByte(std::string_view bytes, const char* charset,
                                            Utf8Text* utf8 = nullptr);

}  // namespace kwq
