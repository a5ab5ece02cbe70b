/*
 * Checks which cookies a jar hands out for an address, and how two views of a store become one
 * cookie text. AllCookies includes HTTP-only cookies and ScriptCookies leaves them out;
 * ReadUrlCookies asks a CookieStore for both and merges them. The fixture fills a fresh jar for
 * each test, and the order of its Add calls matters, since it shows in the expected texts.
 */
#include "session/CookieJar.h"

#include <gtest/gtest.h>

#include <string>

namespace kwq {
namespace {

class CookieJarTest : public testing::Test {
 protected:
  void SetUp() override {
    // Not host-only, so it reaches the domain and its subdomains. The cookies that leave hostOnly
    // out go to their exact host alone.
    jar_.Add({.name = "site", .value = "1", .domain = ".taobao.com", .hostOnly = false});
    jar_.Add({.name = "host", .value = "2", .domain = "sycm.taobao.com"});
    jar_.Add({.name = "deep", .value = "3", .domain = "sycm.taobao.com", .path = "/mc"});
    jar_.Add({.name = "secret", .value = "4", .domain = "sycm.taobao.com", .httpOnly = true});
    jar_.Add({.name = "other", .value = "5", .domain = "www.taobao.com"});
  }
  CookieJar jar_;
};

TEST_F(CookieJarTest, MatchesDomainsAndPaths) {
  struct Case {
    const char* address;
    const char* all;
    const char* script;
  };
  // A longer path comes first, so deep leads although it was added third; the rest keep the order
  // of adding. A path matches only up to a slash, so /mc covers /mc/x but not /mcx, and a domain
  // only at a dot, so nottaobao.com gets nothing. Letter case and port of the host do not count.
  for (const Case& c : {
           Case{"sycm.taobao.com", "site=1; host=2; secret=4", "site=1; host=2"},
           Case{"sycm.taobao.com/mc", "deep=3; site=1; host=2; secret=4", "deep=3; site=1; host=2"},
           Case{"sycm.taobao.com/mc/x?y=1", "deep=3; site=1; host=2; secret=4",
                "deep=3; site=1; host=2"},
           Case{"sycm.taobao.com/mcx", "site=1; host=2; secret=4", "site=1; host=2"},
           Case{"SYCM.taobao.com:443/portal/home.htm", "site=1; host=2; secret=4",
                "site=1; host=2"},
           Case{"taobao.com", "site=1", "site=1"},
           Case{"a.sycm.taobao.com", "site=1", "site=1"},  // host-only cookies stay home
           Case{"nottaobao.com", "", ""},
           Case{"example.com", "", ""},
       }) {
    EXPECT_EQ(jar_.AllCookies(c.address), c.all) << c.address;
    EXPECT_EQ(jar_.ScriptCookies(c.address), c.script) << c.address;
  }
}

TEST_F(CookieJarTest, AddReplacesInPlaceAndRemoveDeletes) {
  // The domain has no leading dot this time yet names the same cookie, which keeps its first place
  // and takes the new value.
  jar_.Add({.name = "site", .value = "9", .domain = "taobao.com", .hostOnly = false});
  EXPECT_EQ(jar_.AllCookies("sycm.taobao.com"), "site=9; host=2; secret=4");
  // The stored value is 2, so removal goes by the cookie's identity and ignores the value.
  jar_.Remove({.name = "host", .value = "", .domain = "sycm.taobao.com"});
  EXPECT_EQ(jar_.AllCookies("sycm.taobao.com"), "site=9; secret=4");
  jar_.Clear();
  EXPECT_EQ(jar_.AllCookies("sycm.taobao.com"), "");
}

TEST(CookieJar, IpAddressesMatchOnlyThemselves) {
  CookieJar jar;
  jar.Add({.name = "a", .value = "1", .domain = "0.0.1", .hostOnly = false});
  jar.Add({.name = "b", .value = "2", .domain = "127.0.0.1"});
  EXPECT_EQ(jar.AllCookies("127.0.0.1:8080/x"), "b=2");
}

TEST_F(CookieJarTest, ReadUrlCookiesMergesBothViews) {
  EXPECT_EQ(ReadUrlCookies(jar_, "sycm.taobao.com/mc"), "deep=3; site=1; host=2; secret=4");
  EXPECT_EQ(ReadUrlCookies(jar_, "example.com"), "");
}

TEST(ReadUrlCookies, ReturnsALongCookieTextWhole) {
  CookieJar jar;
  const std::string longValue(5000, 'v');
  // Being HTTP-only, the long value can come only from AllCookies, and it must not be cut to a
  // buffer size.
  jar.Add({.name = "big", .value = longValue, .domain = "sycm.taobao.com", .httpOnly = true});
  jar.Add({.name = "small", .value = "1", .domain = "sycm.taobao.com"});
  EXPECT_EQ(ReadUrlCookies(jar, "sycm.taobao.com"), "big=" + longValue + "; small=1");
}

// The items of AllCookies are laid over those of ScriptCookies: its gone=deleted also removes
// gone=x, a appears once, and b, known only to the script view, comes last.
TEST(ReadUrlCookies, DropsDeletedCookiesAndDuplicates) {
  class TwoViews : public CookieStore {
   public:
    Text ScriptCookies(std::string_view) override { return "a=1; gone=x; b=2"; }
    Text AllCookies(std::string_view) override { return "a=1; gone=deleted; h=3"; }
  } store;
  EXPECT_EQ(ReadUrlCookies(store, "x"), "a=1; h=3; b=2");
}

}  // namespace
}  // namespace kwq
