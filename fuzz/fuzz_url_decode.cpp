// UrlDecode on arbitrary bytes, and the round trip through UrlEncode.
#include <cstdint>
#include <cstdlib>

#include "query/Codecs.h"

using namespace kwq;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  UrlDecode(input, false);
  UrlDecode(input, true);

  // Texts hold no zero bytes; every other byte survives encoding and decoding.
  Text text(input);
  std::erase(text, '\0');
  for (bool keep : {false, true}) {
    if (UrlDecode(UrlEncode(text, keep, false), false) != text) std::abort();
  }
  return 0;
}
