/*
 * Keeps cookies in creation order and builds the cookie text for an address. Both public reads go
 * through Matching, which splits the address into host and path, filters the stored cookies by
 * them and joins what is left. Domains are normalized whenever they are compared, while the stored
 * cookie keeps its original spelling. A single mutex covers the list.
 */
#include "session/CookieJar.h"

#include <algorithm>
#include <cctype>

namespace kwq {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A cookie's domain as the store keys it: lower case, without a leading dot.
std::string CanonicalDomain(std::string_view domain) {
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  return Lower(domain);
}

struct Address {
  std::string host;
  std::string path;
};

// "host[:port][/path][?query]" without a scheme; an address without a path asks for "/".
Address ParseAddress(std::string_view address) {
  const std::size_t slash = address.find('/');
  std::string_view host = address.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? "/" : address.substr(slash);
  path = path.substr(0, path.find_first_of("?#"));
  if (!host.empty() && host.front() == '[') {  // [IPv6]:port
    // The bracket's index less one is the length between the brackets: in "[::1]:8080" it is at 4,
    // giving the three characters "::1". Without a closing bracket the rest of the host is taken.
    host = host.substr(1, host.find(']') - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return {Lower(host), std::string(path)};
}

bool IsIpAddress(std::string_view host) {
  return host.find(':') != std::string_view::npos ||
         std::all_of(host.begin(), host.end(),
                     [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// RFC 6265, 5.1.3; a host-only cookie goes back to its own host alone.
bool DomainMatches(const Cookie& cookie, std::string_view host) {
  const std::string domain = CanonicalDomain(cookie.domain);
  if (host == domain) return true;
  if (cookie.hostOnly || IsIpAddress(host) || domain.empty()) return false;
  // The character before the suffix must be a dot: "example.com" covers "shop.example.com" but not
  // "badexample.com". The size test comes first and keeps that index from going below zero.
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// RFC 6265, 5.1.4.
bool PathMatches(std::string_view cookiePath, std::string_view requestPath) {
  if (cookiePath.empty()) cookiePath = "/";
  if (!requestPath.starts_with(cookiePath)) return false;
  // "/a" covers "/a" and "/a/b" but not "/ab". Equal lengths are settled first, so the index in
  // the last test stays inside the request path.
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
         requestPath[cookiePath.size()] == '/';
}

// The hostOnly flag takes no part, so a host-only cookie and a domain cookie with the same name,
// path and domain replace each other.
bool SameCookie(const Cookie& a, const Cookie& b) {
  return a.name == b.name && a.path == b.path &&
         CanonicalDomain(a.domain) == CanonicalDomain(b.domain);
}

}  // namespace

void CookieJar::Add(Cookie cookie) {
  std::lock_guard lock(mutex_);
  // A replaced cookie keeps its place: the order of creation is the old cookie's.
  const auto same = std::find_if(cookies_.begin(), cookies_.end(),
                                 [&](const Cookie& c) { return SameCookie(c, cookie); });
  if (same != cookies_.end()) {
    *same = std::move(cookie);
  } else {
    cookies_.push_back(std::move(cookie));
  }
}

void CookieJar::Remove(const Cookie& cookie) {
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_, [&](const Cookie& c) { return SameCookie(c, cookie); });
}

void CookieJar::Clear() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

Text CookieJar::ScriptCookies(std::string_view address) { return Matching(address, false); }

Text CookieJar::AllCookies(std::string_view address) { return Matching(address, true); }

Text CookieJar::Matching(std::string_view address, bool includeHttpOnly) {
  const Address target = ParseAddress(address);
  std::vector<const Cookie*> matching;
  // Held until the text is built, since the collected pointers lead into cookies_ and a concurrent
  // Add or Remove could move or destroy the elements.
  std::lock_guard lock(mutex_);
  for (const Cookie& cookie : cookies_) {
    if (cookie.httpOnly && !includeHttpOnly) continue;
    if (DomainMatches(cookie, target.host) && PathMatches(cookie.path, target.path)) {
      matching.push_back(&cookie);
    }
  }
  // Longer paths first, then the order of creation (RFC 6265, 5.4).
  std::stable_sort(matching.begin(), matching.end(), [](const Cookie* a, const Cookie* b) {
    return a->path.size() > b->path.size();
  });
  Text text;
  for (const Cookie* cookie : matching) {
    if (!text.empty()) text += "; ";
    text += cookie->name;
    text += '=';
    text += cookie->value;
  }
  return text;
}

}  // namespace kwq
