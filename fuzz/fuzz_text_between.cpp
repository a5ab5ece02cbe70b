// TextBetween with fuzzed text, markers, start and letter-case switch.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "text/TextBetween.h"

using namespace kwq;

namespace {

Text Folded(std::string_view text, bool ignoreCase) {
  Text folded(text);
  if (ignoreCase) {
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  }
  return folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Byte 0: start (signed, so 0 and negatives occur) and byte 1: letter case; then
  // "text \x01 left \x01 right".
  const int start = static_cast<std::int8_t>(data[0]);
  const bool ignoreCase = data[1] & 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t cut1 = rest.find('\x01');
  const std::string_view text = rest.substr(0, cut1);
  std::string_view left, right;
  if (cut1 != std::string_view::npos) {
    rest.remove_prefix(cut1 + 1);
    const std::size_t cut2 = rest.find('\x01');
    left = rest.substr(0, cut2);
    if (cut2 != std::string_view::npos) right = rest.substr(cut2 + 1);
  }

  const Text between = TextBetween(text, left, right, start, ignoreCase);
  if (between.size() > text.size()) std::abort();
  if (between.empty()) return 0;
  // A result is the text between the two markers, after `start`.
  static const Text quoteMarker = Gbk("#引号");
  const Text l = ReplaceAll(left, quoteMarker, "\"");
  const Text r = ReplaceAll(right, quoteMarker, "\"");
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  const Text haystack = Folded(text, ignoreCase);
  const Text needle = Folded(l, ignoreCase) + Folded(between, ignoreCase) + Folded(r, ignoreCase);
  const std::size_t at = haystack.find(needle, from);
  if (at == Text::npos) std::abort();
  return 0;
}
