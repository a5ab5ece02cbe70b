// A fetched body decoded into GBK by the charset its page declares, and the UTF-16
// conversions of the text that comes out.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "http/ResponseDecoding.h"
#include "text/Codepage.h"
#include "text/Utf16Bytes.h"

using namespace kwq;

namespace {

bool HasMetaTag(std::string_view head) {
  constexpr std::string_view kMeta = "<meta";
  return std::search(head.begin(), head.end(), kMeta.begin(), kMeta.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != head.end();
}

// GBK that ICU reads without a substitute goes to UTF-16 and comes back unchanged.
void CheckUtf16RoundTrip(const Text& text) {
  if (Utf8ToGbk(GbkToUtf8(text)) != text) return;  // not valid GBK
  if (Utf16ToGbk(GbkToUtf16(text)) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // What the fetch hands over: the body up to its first zero byte, and every byte.
  Text provisional(body.substr(0, body.find('\0')));
  const bool declares = HasMetaTag(std::string_view(provisional).substr(0, 1024));
  RegexObject regex;
  const Text text = DecodeResponseText(body, provisional, regex);
  if (text.find('\0') != Text::npos) std::abort();
  // Without a charset declaration the body stays as it came.
  if (!declares && text != provisional) std::abort();

  CheckUtf16RoundTrip(provisional);
  if (text != provisional) CheckUtf16RoundTrip(text);
  return 0;
}
