#pragma once
// Where the signed-in browser session keeps its cookies.

#include "text/Text.h"

namespace kwq {

class CookieStore {
 public:
  virtual ~CookieStore() = default;
  // Cookies for an address "host[/path]" as "name=value; name=value".
  // ScriptCookies leaves out HttpOnly cookies (what a page's scripts see); AllCookies
  // includes them. Both are safe to call from any thread.
  virtual Text ScriptCookies(std::string_view address) = 0;
  virtual Text AllCookies(std::string_view address) = 0;
};

// The two views of the store for an address, merged into one cookie text.
Text ReadUrlCookies(CookieStore& store, std::string_view address);

}  // namespace kwq
