#include "session/CookieText.h"

#include <algorithm>
#include <unordered_set>

namespace kwq {
namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// Cookie texts hold the bytes the browser and the servers handed over, not necessarily GBK
// (a value may be raw UTF-8), so ";" and "=" are found byte by byte: no high byte before
// them may take them as its second byte. For GBK text this finds the same places, since
// neither can be the second byte of a GBK character.
Text CookieNameOf(std::string_view item) { return TrimSpaces(item.substr(0, item.find('='))); }

Text JoinDistinct(std::string_view text, std::string_view separator) {
  if (text.empty()) return {};
  Text joined;
  std::unordered_set<std::string_view> kept;
  const std::vector<Text> pieces = SplitBytes(text, separator);
  for (const Text& piece : pieces) {
    if (!kept.insert(piece).second) continue;
    joined += piece;
    joined += separator;
  }
  joined.resize(joined.size() - std::min(joined.size(), separator.size()));
  return joined;
}

Text MergeCookies(std::string_view oldCookies, std::string_view newCookies) {
  std::vector<Text> items = SplitBytes(RemoveSpaces(newCookies), ";");
  // Names seen so far: the new items', then each old item's that was added.
  std::unordered_set<Text> names;
  for (const Text& item : items) names.insert(CookieNameOf(item));
  for (Text& item : SplitBytes(RemoveSpaces(oldCookies), ";")) {
    Text name = CookieNameOf(item);
    if (names.insert(std::move(name)).second) items.push_back(std::move(item));
  }
  Text merged;
  for (const Text& item : items) {
    if (EndsWith(item, "=deleted")) continue;  // the server removed this cookie
    merged += item;
    merged += "; ";
  }
  merged.resize(merged.size() - std::min<std::size_t>(merged.size(), 2));
  return JoinDistinct(merged, "; ");
}

}  // namespace kwq
