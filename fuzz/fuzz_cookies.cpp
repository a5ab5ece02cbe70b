// MergeCookies and TextBetween on arbitrary texts.
#include <cstdint>
#include <cstdlib>

#include "session/CookieText.h"

using namespace kwq;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first 0x01 byte splits old from new (markers for TextBetween likewise).
  const std::size_t cut = input.find('\x01');
  Text oldCookies(input.substr(0, cut));
  Text newCookies(cut == std::string_view::npos ? "" : input.substr(cut + 1));
  const Text merged = MergeCookies(oldCookies, newCookies);
  if (merged != oldCookies) std::abort();
  if (newCookies.find(' ') != Text::npos) std::abort();  // new loses its spaces
  // A merged text has no item twice.
  Text again = merged, none;
  if (MergeCookies(again, none) != merged && merged.find("=deleted") == Text::npos) {
    // Merging with nothing only removes duplicates, and there are none left.
    std::abort();
  }

  const std::string_view left = input.substr(0, std::min<std::size_t>(size, 3));
  const std::string_view right = size > 3 ? input.substr(3, 2) : std::string_view(";");
  const Text between = TextBetween(input, left, right, static_cast<int>(size % 7) - 2, size % 2);
  if (between.size() > size) std::abort();
  return 0;
}
