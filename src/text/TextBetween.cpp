/*
 * Cuts a value out of a text with two FindText calls, the second starting right behind the left
 * marker, so the two markers never overlap.
 */
#include "text/TextBetween.h"

namespace kwq {
namespace {

Text QuoteMarkerReplaced(std::string_view marker) {
  static const Text quoteMarker = Gbk("#引号");
  return ReplaceAll(marker, quoteMarker, "\"");
}

}  // namespace

Text TextBetween(std::string_view text, std::string_view left, std::string_view right, int start,
                 bool ignoreCase) {
  const Text leftMarker = QuoteMarkerReplaced(left);
  const Text rightMarker = QuoteMarkerReplaced(right);
  // Turns the 1-based start into an offset; 0 and negative values search from the beginning, as 1
  // does.
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  const std::size_t leftAt = FindText(text, leftMarker, from, ignoreCase);
  if (leftAt == kNotFound) return {};
  const std::size_t begin = leftAt + leftMarker.size();
  const std::size_t end = FindText(text, rightMarker, begin, ignoreCase);
  if (end == kNotFound) return {};
  return Text(text.substr(begin, end - begin));
}

}  // namespace kwq
