#include "session/CookieStore.h"

#include "session/CookieText.h"

namespace kwq {

// The script view first as the old text, the full view laid over it. Neither view is cut to
// a buffer size: a long cookie text comes back whole.
Text ReadUrlCookies(CookieStore& store, std::string_view address) {
  return MergeCookies(store.ScriptCookies(address), store.AllCookies(address));
}

}  // namespace kwq
