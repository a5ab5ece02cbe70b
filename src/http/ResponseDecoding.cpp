#include "http/ResponseDecoding.h"

#include "text/Codepage.h"

namespace kwq {
namespace {

constexpr std::size_t kCharsetWindow = 1024;
// The declaration may use quotes or not ("charset=utf-8", charset="utf-8"); "." stops at
// a line feed, so a tag whose charset sits on a later line is not seen.
constexpr std::string_view kMetaCharsetPattern = R"(<meta.+?charset=[^\w]?([-\w]+))";

std::string_view UpToZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace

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
