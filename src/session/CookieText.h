#pragma once
// Cookie texts: "a=1; b=2".

#include <vector>

#include "text/Text.h"

namespace kwq {

// The part of an item before its first "=" (the whole item without one), trimmed.
Text CookieNameOf(std::string_view item);
// The text with exact duplicate pieces removed, rejoined with the separator.
Text JoinDistinct(std::string_view text, std::string_view separator);
// Lays `newCookies` over `oldCookies`: both lose their spaces, items of new win by name,
// items ending in "=deleted" go, exact duplicates go. "a=1; b=2" + "b=3" -> "b=3; a=1".
Text MergeCookies(std::string_view oldCookies, std::string_view newCookies);

}  // namespace kwq
