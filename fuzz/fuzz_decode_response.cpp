// A fetched body decoded into GBK by the charset its page declares.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "http/ResponseDecoding.h"

using namespace kwq;

namespace {

bool HasMetaTag(std::string_view head) {
  constexpr std::string_view kMeta = "<meta";
  return std::search(head.begin(), head.end(), kMeta.begin(), kMeta.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != head.end();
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
  return 0;
}
