// MergeCookies on arbitrary texts: the merged text keeps what its rules promise.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "session/CookieText.h"

using namespace kwq;

namespace {

bool Contains(const std::vector<Text>& items, const Text& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

bool EndsWithDeleted(std::string_view item) {
  constexpr std::string_view kDeleted = "=deleted";
  return item.size() >= kDeleted.size() && item.substr(item.size() - kDeleted.size()) == kDeleted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first 0x01 byte splits old from new.
  const std::size_t cut = input.find('\x01');
  const std::string_view oldCookies = input.substr(0, cut);
  const std::string_view newCookies = cut == std::string_view::npos ? "" : input.substr(cut + 1);
  const Text oldItemsText = RemoveSpaces(oldCookies);
  const Text newItemsText = RemoveSpaces(newCookies);

  const Text merged = MergeCookies(oldCookies, newCookies);

  // The rest holds for cookie texts as the store gives them (ASCII). A GBK lead byte takes
  // the byte after it, space or separator, into its character, and walks step over it.
  if (std::any_of(input.begin(), input.end(), [](char c) { return c & 0x80; })) return 0;
  // The only spaces are the ones after each separator.
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (merged[i] == ' ' && (i == 0 || merged[i - 1] != ';')) std::abort();
  }
  const std::vector<Text> result = SplitText(merged, "; ");
  const std::vector<Text> newItems = SplitText(newItemsText, ";");
  std::vector<Text> newNames;
  for (const Text& item : newItems) newNames.push_back(CookieNameOf(item));
  for (const Text& item : result) {
    if (EndsWithDeleted(item)) std::abort();
    // Either a new item, or an old one whose name the new text does not carry.
    if (Contains(newItems, item)) continue;
    if (Contains(newNames, CookieNameOf(item))) std::abort();
    if (!Contains(SplitText(oldItemsText, ";"), item)) std::abort();
  }
  for (const Text& item : newItems) {
    if (!item.empty() && !EndsWithDeleted(item) && !Contains(result, item)) std::abort();
  }
  // No item twice.
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (std::find(result.begin() + i + 1, result.end(), result[i]) != result.end()) std::abort();
  }
  return 0;
}
