#pragma once
// Which encoding a saved text file (.csv, tab-separated .xls/.txt) is in.
//
// Spreadsheets on Chinese systems save CSV in GBK, Excel's "Unicode 文本" is UTF-16 LE with
// a byte-order mark, and our own files are UTF-8 (.csv) or GBK (.xls): a byte-order mark
// decides; without one, text that is valid UTF-8 is UTF-8 and any other is GBK, when it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kwq {

enum class TextEncoding { kUtf8, kGbk };

// A file's text without its byte-order mark, in UTF-8 or GBK as `encoding` says (UTF-16 is
// given in UTF-8): the bytes decoded from (`view`), or `owned` once set.
struct DecodedText {
  TextEncoding encoding = TextEncoding::kUtf8;
  std::string_view view;
  std::optional<std::string> owned;
  std::string_view Text() const { return owned ? std::string_view(*owned) : view; }
  // On failure: the line (from 1) of the first byte that no encoding explains; 0 on success.
  std::size_t badLine = 0;
  // The text holds a zero byte (or character): no text file, whatever its encoding.
  bool binary = false;
};

DecodedText DecodeTextFile(std::string_view bytes);

// The reason a reader gives when DecodeTextFile found no encoding (UTF-8).
inline constexpr std::string_view kUnknownEncoding = "文件编码无法识别";

}  // namespace kwq
