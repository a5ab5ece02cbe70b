#pragma once
// Conversions between GBK, UTF-8 and UTF-16 (through ICU's "windows-936-2000").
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
Text GbkToUtf8(std::string_view gbk);
Text Utf8ToGbk(std::string_view utf8);

std::u16string GbkToUtf16String(std::string_view gbk);
Text Utf16StringToGbk(std::u16string_view utf16);
std::u16string Utf8ToUtf16String(std::string_view utf8);
std::string Utf16StringToUtf8(std::u16string_view utf16);

// Code pages as the system numbers them: 936 GBK, 65001 UTF-8, 0 the ANSI page (GBK).
inline constexpr int kCodePageAnsi = 0;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

// The text read in `codePage`, as UTF-16 little-endian bytes followed by one zero unit.
std::string MultiByteToUnicode(std::string_view text, int codePage = kCodePageUtf8);
// UTF-16 little-endian bytes up to the first zero unit, converted to `codePage`; the
// result ends before its first zero byte.
Text UnicodeToMultiByte(std::string_view utf16Bytes, int codePage = kCodePageAnsi);

// `bytes` decoded from the named charset (as a web page declares it) into GBK;
// nullopt when ICU knows no such charset.
std::optional<Text> DecodeCharsetToGbk(std::string_view bytes, std::string_view charset);

}  // namespace kwq
