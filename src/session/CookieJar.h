#pragma once
// An in-memory cookie store with the usual domain and path matching (RFC 6265, 5.1.3/5.1.4).
// The browser-backed store mirrors the browser's cookies into one of these; tests use it
// directly. Thread-safe.

#include <mutex>
#include <vector>

#include "session/CookieStore.h"

namespace kwq {

struct Cookie {
  Text name;
  Text value;
  Text domain;  // bare host for a host-only cookie; ".example.com" or "example.com" otherwise
  bool hostOnly = true;
  Text path = "/";
  bool httpOnly = false;
};

class CookieJar : public CookieStore {
 public:
  // Adds or replaces the cookie with the same name, domain and path.
  void Add(Cookie cookie);
  void Remove(const Cookie& cookie);  // by name, domain and path
  void Clear();

  Text ScriptCookies(std::string_view address) override;
  Text AllCookies(std::string_view address) override;

 private:
  Text Matching(std::string_view address, bool includeHttpOnly);
  std::mutex mutex_;
  std::vector<Cookie> cookies_;
};

}  // namespace kwq
