/*
 * Checks the three steps of a sign-in, each on its own: cutting the user and token out of a page's
 * text, fetching the portal's home page with the stored cookies, and applying the outcome to the
 * session and window. The first step is table-driven and works on plain strings, the second talks
 * to a fake portal owned by the fixture, and the third takes hand-written results without a
 * network. A token is whatever follows the marker, so the "=" travels along through all three
 * steps, as in "=tk1" and "=new".
 */
#include "signin/SignIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "FakePortal.h"
#include "FakeWindow.h"
#include "session/CookieJar.h"

namespace kwq {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A page's text and what reading it must give. A rejected page yields an empty token even when its
// text holds one, as in EmptyUser.
struct PageCase {
  const char* name;
  const char* page;
  bool accepted;
  const char* token;
  // GoogleTest finds this friend by argument-dependent lookup, so failures show the case's name
  // instead of the struct's raw bytes.
  friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class ReadSignInPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(ReadSignInPageTest, AcceptsANamedUserAndCutsTheTokenAfterTheBareMarker) {
  const PageCase& c = GetParam();
  const SignInPage read = ReadSignInPage(c.page);
  EXPECT_EQ(read.accepted, c.accepted) << c.page;
  EXPECT_EQ(read.token, c.token) << c.page;
}

// A user counts only when "loginUserId=" is followed by a value and a closing ";". A token without
// its closing ";" comes out empty, yet the page is still accepted. In FirstTokenWins the marker is
// matched inside "legalityToken", which gives "=x1" and not "=x2".
INSTANTIATE_TEST_SUITE_P(
    Pages, ReadSignInPageTest,
    ::testing::Values(
        PageCase{"EmptyUser", "var loginUserId=; var Token=abc;", false, ""},
        PageCase{"NoSemicolonAfterUser", "loginUserId=123 and nothing else", false, ""},
        PageCase{"NoUser", "<html>please sign in; Token=abc;</html>", false, ""},
        PageCase{"UserNameIsCaseSensitive", "loginuserid=123; Token=abc;", false, ""},
        // The marker is "Token" without "=", so the "=" stays in front of the value.
        PageCase{"TokenKeepsItsEquals", "loginUserId=123; Token=abc;", true, "=abc"},
        PageCase{"TokenBeforeUser", "Token=abc; loginUserId=123;", true, "=abc"},
        PageCase{"FirstTokenWins", "loginUserId=1; legalityToken=x1; Token=x2;", true, "=x1"},
        PageCase{"TokenWithoutEquals", "loginUserId=1; Token abc;", true, " abc"},
        PageCase{"NoToken", "loginUserId=123;", true, ""},
        PageCase{"TokenIsCaseSensitive", "loginUserId=123; token=abc;", true, ""},
        PageCase{"NoSemicolonAfterToken", "loginUserId=123; Token=abc", true, ""}),
    test::CaseName());

// The portal's home page names a user only when the request carries the session cookie.
test::FakePortal::Session SidSession() { return {{"sid=s1"}, "fresh=9", "tk1"}; }

// Gives one entry per home page request, so the size of the result also counts the requests.
std::vector<std::string> HomePageCookies(test::FakePortal& portal) {
  std::vector<std::string> cookies;
  for (const auto& request : portal.homeRequests()) cookies.push_back(request.cookie);
  return cookies;
}

Cookie PortalCookie(Text name, Text value, Text path = "/", bool httpOnly = false) {
  Cookie cookie;
  cookie.name = std::move(name);
  cookie.value = std::move(value);
  cookie.domain = "127.0.0.1";
  cookie.path = std::move(path);
  cookie.httpOnly = httpOnly;
  return cookie;
}

class FetchSignInTest : public ::testing::Test {
 protected:
  test::FakePortal portal{SidSession()};
  CookieJar jar;
};

TEST_F(FetchSignInTest, SendsTheStoresCookiesForTheHomePageAndKeepsTheAnswersCookies) {
  jar.Add(PortalCookie("a", "1"));
  jar.Add(PortalCookie("sid", "s1", "/", true));
  // The path "/other" does not cover the home page, so this cookie must stay behind.
  jar.Add(PortalCookie("elsewhere", "x", "/other"));

  const SignInResult result = FetchSignIn(jar, portal.hosts());

  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.token, "=tk1");
  // This has to be an ASSERT, because the next line indexes the first entry.
  ASSERT_EQ(HomePageCookies(portal).size(), 1u);
  const std::string sent = HomePageCookies(portal)[0];
  EXPECT_THAT(sent, HasSubstr("a=1"));
  EXPECT_THAT(sent, HasSubstr("sid=s1"));  // HttpOnly cookies count
  EXPECT_THAT(sent, Not(HasSubstr("elsewhere")));
  EXPECT_THAT(result.portalCookies, HasSubstr("fresh=9"));
  EXPECT_THAT(result.portalCookies, HasSubstr("sid=s1"));
}

TEST_F(FetchSignInTest, RejectsAPageWithoutAUserButStillKeepsTheCookies) {
  // Without "sid=s1" in the jar the portal answers with a page that names no user.
  jar.Add(PortalCookie("a", "1"));

  const SignInResult result = FetchSignIn(jar, portal.hosts());

  EXPECT_FALSE(result.accepted);
  EXPECT_THAT(result.token, IsEmpty());
  // The exact text fixes the order too: the answer's cookie first, then the stored one.
  EXPECT_EQ(result.portalCookies, "fresh=9; a=1");
}

TEST(FetchSignInFailureTest, AFailedRequestIsARejection) {
  // Declared outside the block so that the address outlives the portal that gave it.
  Hosts hosts;
  {
    test::FakePortal gone{SidSession()};
    hosts = gone.hosts();
  }  // nothing listens on the port any more
  CookieJar jar;
  jar.Add(PortalCookie("a", "1"));

  const SignInResult result = FetchSignIn(jar, hosts);

  EXPECT_FALSE(result.accepted);
  // No answer came, so "fresh=9" is missing, but the stored cookie is still handed back.
  EXPECT_EQ(result.portalCookies, "a=1");
}

TEST(ApplySignInTest, AnAcceptedSignInReplacesTheTokenThenTellsTheUserThenMarksTheButton) {
  Session session;
  session.SetToken("=old");
  test::FakeWindow window;
  window.Watch(session);
  Text tokenAtMessage;
  // Starts as true so that the false expected below also proves that the message callback ran.
  bool signedInAtMessage = true;
  window.onMessage = [&](const Text&) {
    tokenAtMessage = session.Token();
    signedInAtMessage = session.SignedIn();
  };
  EXPECT_EQ(session.Caption(), Gbk("点击登录淘宝账号"));

  EXPECT_TRUE(ApplySignIn({true, "=new", "sid=s1"}, session, window));

  EXPECT_EQ(session.Token(), "=new");
  EXPECT_TRUE(session.SignedIn());
  // The token is in place while the seller reads the message; the button changes after.
  EXPECT_EQ(tokenAtMessage, "=new");
  EXPECT_FALSE(signedInAtMessage);
  EXPECT_THAT(window.Calls(),
              ElementsAre("message " + Gbk("登录成功"), "caption " + Gbk("登录成功")));
}

TEST(ApplySignInTest, ARejectionKeepsTokenAndCaption) {
  Session session;
  session.SetToken("=old");
  test::FakeWindow window;
  window.Watch(session);

  EXPECT_FALSE(ApplySignIn({false, "", "fresh=9"}, session, window));

  EXPECT_EQ(session.Token(), "=old");
  EXPECT_FALSE(session.SignedIn());
  EXPECT_EQ(session.Caption(), Gbk("点击登录淘宝账号"));
  // A single entry: the message is shown and no caption change follows it.
  EXPECT_THAT(window.Calls(), ElementsAre("message " + Gbk("登录失败 请重新登录")));
}

}  // namespace
}  // namespace kwq
