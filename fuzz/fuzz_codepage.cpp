// The fast UTF-8 to GBK conversion against one ICU conversion of the whole text: the two must
// agree byte for byte on any input, well-formed or not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "reference/CodepageReference.h"
#include "text/Codepage.h"

using namespace kwq;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view utf8(reinterpret_cast<const char*>(data), size);
  const Text fast = Utf8ToGbk(utf8);
  const Text byIcu = reference::Utf8ToGbkByIcu(utf8);
  if (fast != byIcu) {
    std::size_t at = 0;
    while (at < fast.size() && at < byIcu.size() && fast[at] == byIcu[at]) ++at;
    std::fprintf(stderr, "Utf8ToGbk differs from ICU at output byte %zu (%zu vs %zu bytes)\n", at,
                 fast.size(), byIcu.size());
    std::abort();
  }
  return 0;
}
