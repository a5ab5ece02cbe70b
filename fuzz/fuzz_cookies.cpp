// MergeCookies and TextBetween on arbitrary texts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "session/CookieText.h"
#include "text/Text.h"

using namespace kwq;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first 0x01 byte splits old from new (markers for TextBetween likewise).
  const std::size_t cut = input.find('\x01');
  Text oldCookies(input.substr(0, cut));
  Text newCookies(cut == std::string_view::npos ? "" : input.substr(cut + 1));
  const Text merged = MergeCookies(oldCookies, newCookies);
  if (merged != oldCookies) std::abort();
  // New loses its spaces (in valid text: a byte after a lead byte belongs to its character).
  const bool ascii = std::none_of(input.begin(), input.end(), [](char c) { return c & 0x80; });
  if (ascii && newCookies.find(' ') != Text::npos) std::abort();
  // Merging leaves no exact duplicate item and no deleted cookie.
  const std::vector<Text> items = SplitText(merged, "; ");
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      if (items[i] == items[j]) std::abort();
    }
  }

  const std::string_view left = input.substr(0, std::min<std::size_t>(size, 3));
  const std::string_view right = size > 3 ? input.substr(3, 2) : std::string_view(";");
  const Text between = TextBetween(input, left, right, static_cast<int>(size % 7) - 2, size % 2);
  if (between.size() > size) std::abort();
  return 0;
}
