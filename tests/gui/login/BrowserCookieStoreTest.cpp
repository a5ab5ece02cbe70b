// The browser's cookies as the mirror hands them to the jar, and the jar's answers for the
// addresses the program reads.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QNetworkCookie>
#include <ostream>
#include <string>

#include "CaseName.h"
#include "gui/login/BrowserCookieStore.h"

namespace kwq::gui {
namespace {

// A cookie as the browser reports it: a domain with a leading dot for a domain cookie, the
// bare host for a host-only one.
QNetworkCookie BrowserCookie(const char* name, const char* value, const char* domain,
                             const char* path = "/", bool httpOnly = false) {
  // The domain is stored exactly as given. The leading dot, or its absence, is all that later
  // tells a domain cookie from a host-only one, so it must not be normalised here.
  QNetworkCookie cookie(name, value);
  cookie.setDomain(QString::fromLatin1(domain));
  cookie.setPath(QString::fromLatin1(path));
  cookie.setHttpOnly(httpOnly);
  return cookie;
}

TEST(ToJarCookieTest, KeepsEveryFieldAndTellsHostOnlyFromDomainCookies) {
  const Cookie hostOnly =
      ToJarCookie(BrowserCookie("sid", "v=1", "sycm.example.com", "/portal", true));
  EXPECT_EQ(hostOnly.name, "sid");
  // The value has an "=" of its own, so a conversion that cut "sid=v=1" at the last "=" would fail
  // here.
  EXPECT_EQ(hostOnly.value, "v=1");
  EXPECT_EQ(hostOnly.domain, "sycm.example.com");
  EXPECT_TRUE(hostOnly.hostOnly);
  EXPECT_EQ(hostOnly.path, "/portal");
  EXPECT_TRUE(hostOnly.httpOnly);

  const Cookie domain = ToJarCookie(BrowserCookie("t", "2", ".example.com"));
  // The dot stays in the stored domain even though hostOnly already carries the distinction.
  EXPECT_EQ(domain.domain, ".example.com");
  EXPECT_FALSE(domain.hostOnly);
  EXPECT_FALSE(domain.httpOnly);
}

// The fields point at string literals, which outlive every parameterised run. PrintTo makes a
// failure show the case name instead of raw pointers.
struct MatchCase {
  const char* name;
  const char* address;
  // Expected text without the HttpOnly cookies; allCookies includes them, so the two differ
  // wherever "secret" matches.
  const char* scriptCookies;
  const char* allCookies;
  friend void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }
};

class MirroredJarTest : public ::testing::TestWithParam<MatchCase> {
 protected:
  // Each case gets a fresh jar with the same five cookies. Insertion order matters: cookies with
  // equally long paths are expected back in the order added here, as in "host=1; dom=2; secret=4".
  void SetUp() override {
    for (const QNetworkCookie& cookie : {
             BrowserCookie("host", "1", "sycm.example.com"),
             BrowserCookie("dom", "2", ".example.com"),
             BrowserCookie("portal", "3", "sycm.example.com", "/portal"),
             BrowserCookie("secret", "4", ".example.com", "/", true),
             BrowserCookie("other", "5", "other.test"),
         }) {
      jar.Add(ToJarCookie(cookie));
    }
  }
  CookieJar jar;
};

TEST_P(MirroredJarTest, AnswersByDomainAndPath) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(jar.ScriptCookies(c.address), c.scriptCookies) << c.address;
  EXPECT_EQ(jar.AllCookies(c.address), c.allCookies) << c.address;
}

// For "/portal/home.htm" the cookie "portal" comes first although it was added third, because its
// path is longest. "/portalx" starts with "/portal" but has no "/" after it, so that cookie drops
// out. "badexample.com" ends in "example.com" without a dot before it, so ".example.com" does not
// match.
INSTANTIATE_TEST_SUITE_P(
    Addresses, MirroredJarTest,
    ::testing::Values(
        // Longer paths first, as browsers send them.
        MatchCase{"HostAndPortalPath", "sycm.example.com/portal/home.htm",
                  "portal=3; host=1; dom=2", "portal=3; host=1; dom=2; secret=4"},
        MatchCase{"HostAlone", "sycm.example.com", "host=1; dom=2", "host=1; dom=2; secret=4"},
        MatchCase{"PathPrefixIsNotAPath", "sycm.example.com/portalx", "host=1; dom=2",
                  "host=1; dom=2; secret=4"},
        MatchCase{"HostOnlyStaysOffSubdomains", "a.sycm.example.com/portal/home.htm", "dom=2",
                  "dom=2; secret=4"},
        MatchCase{"DomainCookieOnItsOwnDomain", "example.com", "dom=2", "dom=2; secret=4"},
        MatchCase{"SuffixIsNotADomain", "badexample.com", "", ""},
        MatchCase{"UnknownHost", "nothing.test/portal", "", ""}),
    test::CaseName());

TEST(MirroredJarRemovalTest, ARemovedCookieDisappears) {
  CookieJar jar;
  const QNetworkCookie kept = BrowserCookie("kept", "1", "sycm.example.com");
  const QNetworkCookie gone = BrowserCookie("gone", "2", "sycm.example.com", "/", true);
  jar.Add(ToJarCookie(kept));
  jar.Add(ToJarCookie(gone));
  // Proves both cookies were present; without it the final check could pass for a cookie that
  // never got in.
  ASSERT_EQ(ReadUrlCookies(jar, "sycm.example.com"), "kept=1; gone=2");

  // The cookie is converted afresh, so the jar has to find its entry by content, not by object.
  jar.Remove(ToJarCookie(gone));

  EXPECT_EQ(ReadUrlCookies(jar, "sycm.example.com"), "kept=1");
}

TEST(MirroredJarSizeTest, ALongCookieTextComesBackWhole) {
  CookieJar jar;
  // Each pair is 1802 characters, and with "; " between them the whole text is 3606, well past the
  // 3000 checked below.
  const std::string big(1800, 'x');
  jar.Add(ToJarCookie(BrowserCookie("a", big.c_str(), "sycm.example.com")));
  jar.Add(ToJarCookie(BrowserCookie("b", big.c_str(), "sycm.example.com", "/", true)));

  const Text all = ReadUrlCookies(jar, "sycm.example.com");

  EXPECT_GT(all.size(), 3000u);
  EXPECT_EQ(all, "a=" + big + "; b=" + big);
}

}  // namespace
}  // namespace kwq::gui
