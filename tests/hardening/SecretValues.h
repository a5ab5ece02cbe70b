#pragma once
// The session values of the secrets test: recognisable, so that any copy of them that the
// program leaves behind is found. All of them share kSecretMark.

#include <string_view>

namespace kwq {

inline constexpr std::string_view kSecretMark = "KWQSECRET";

// In the cookie store before the sign-in: the session cookie (HttpOnly) and one the portal's
// scripts see.
inline constexpr std::string_view kSessionCookieName = "sid";
inline constexpr std::string_view kSessionCookieValue = "KWQSECRETSESSION7f3a9c";
inline constexpr std::string_view kScriptCookieName = "cna";
inline constexpr std::string_view kScriptCookieValue = "KWQSECRETSCRIPT51d2e0";
// Set by the portal's home page during the sign-in.
inline constexpr std::string_view kPortalSetCookieName = "_tb_token_";
inline constexpr std::string_view kPortalSetCookieValue = "KWQSECRETPORTAL8b4e66";
// Named by the home page ("Token=<value>;"); every search request carries it.
inline constexpr std::string_view kTokenValue = "KWQSECRETTOKEN93c1d7";

inline constexpr std::string_view kSecretValues[] = {kSessionCookieValue, kScriptCookieValue,
                                                     kPortalSetCookieValue, kTokenValue};

}  // namespace kwq
