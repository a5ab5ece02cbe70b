#include "signin/SignIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CaseName.h"
#include "session/CookieJar.h"

namespace kwq {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

struct PageCase {
  const char* name;
  const char* page;
  bool accepted;
  const char* token;
  friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class ReadSignInPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(ReadSignInPageTest, AcceptsANamedUserAndCutsTheTokenAfterTheBareMarker) {
  const PageCase& c = GetParam();
  const SignInPage read = ReadSignInPage(c.page);
  EXPECT_EQ(read.accepted, c.accepted) << c.page;
  EXPECT_EQ(read.token, c.token) << c.page;
}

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
    testing_support::CaseName());

// The portal on 127.0.0.1: its home page names a user only when the request carries the
// session cookie, and it sets a cookie of its own.
class FakePortal {
 public:
  FakePortal() {
    server_.Get("/portal/home.htm", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string cookie = req.get_header_value("Cookie");
      {
        std::lock_guard lock(mutex_);
        cookies_.push_back(cookie);
      }
      res.set_header("Set-Cookie", "fresh=9; Path=/");
      const bool signedIn = cookie.find("sid=s1") != std::string::npos;
      res.set_content(signedIn ? "<script>var loginUserId=42; var Token=tk1;</script>"
                               : "<html>please sign in</html>",
                      "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would be lost and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakePortal() {
    server_.stop();
    thread_.join();
  }
  Hosts hosts() const {
    Hosts hosts;
    hosts.scheme = "http://";
    hosts.analyticsPortalHost = "127.0.0.1:" + std::to_string(port_);
    hosts.marketTrendHost = hosts.analyticsPortalHost + "/mc";
    return hosts;
  }
  std::vector<std::string> cookies() {
    std::lock_guard lock(mutex_);
    return cookies_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> cookies_;
};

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
  FakePortal portal;
  CookieJar jar;
};

TEST_F(FetchSignInTest, SendsTheStoresCookiesForTheHomePageAndKeepsTheAnswersCookies) {
  jar.Add(PortalCookie("a", "1"));
  jar.Add(PortalCookie("sid", "s1", "/", true));
  jar.Add(PortalCookie("elsewhere", "x", "/other"));

  const SignInResult result = FetchSignIn(jar, portal.hosts());

  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.token, "=tk1");
  ASSERT_EQ(portal.cookies().size(), 1u);
  const std::string sent = portal.cookies()[0];
  EXPECT_THAT(sent, HasSubstr("a=1"));
  EXPECT_THAT(sent, HasSubstr("sid=s1"));  // HttpOnly cookies count
  EXPECT_THAT(sent, Not(HasSubstr("elsewhere")));
  EXPECT_THAT(result.portalCookies, HasSubstr("fresh=9"));
  EXPECT_THAT(result.portalCookies, HasSubstr("sid=s1"));
}

TEST_F(FetchSignInTest, RejectsAPageWithoutAUserButStillKeepsTheCookies) {
  jar.Add(PortalCookie("a", "1"));

  const SignInResult result = FetchSignIn(jar, portal.hosts());

  EXPECT_FALSE(result.accepted);
  EXPECT_THAT(result.token, IsEmpty());
  EXPECT_EQ(result.portalCookies, "fresh=9; a=1");
}

TEST(FetchSignInFailureTest, AFailedRequestIsARejection) {
  Hosts hosts;
  {
    FakePortal gone;
    hosts = gone.hosts();
  }  // nothing listens on the port any more
  CookieJar jar;
  jar.Add(PortalCookie("a", "1"));

  const SignInResult result = FetchSignIn(jar, hosts);

  EXPECT_FALSE(result.accepted);
  EXPECT_EQ(result.portalCookies, "a=1");
}

class RecordingWindow : public WindowControls {
 public:
  std::vector<std::string> calls;  // messages and captions, in order
  int GetComboIndex(std::string_view) override { return -1; }
  bool IsTicked(std::string_view) override { return false; }
  Text GetEditText(std::string_view) override { return {}; }
  Text GetCaption(std::string_view) override { return {}; }
  void SetCaption(std::string_view control, const Text& caption) override {
    calls.push_back("caption " + std::string(control) + " " + caption);
  }
  void SetStatusText(const Text&) override {}
  void ShowMessage(const Text& message) override { calls.push_back("message " + message); }
};

TEST(ApplySignInTest, AnAcceptedSignInReplacesTheTokenThenTellsTheUserThenMarksTheButton) {
  AppState state;
  state.token.Set("=old");
  RecordingWindow window;

  EXPECT_TRUE(ApplySignIn({true, "=new", "sid=s1"}, state, window));

  EXPECT_EQ(state.token.Get(), "=new");
  EXPECT_EQ(state.portalCookies, "sid=s1");
  EXPECT_THAT(window.calls,
              ElementsAre("message " + Gbk("登录成功"),
                          "caption " + std::string(control::kSignIn) + " " + Gbk("登录成功")));
}

TEST(ApplySignInTest, ARejectionKeepsTokenAndCaptionButReplacesThePortalCookies) {
  AppState state;
  state.token.Set("=old");
  state.portalCookies = "sid=old";
  RecordingWindow window;

  EXPECT_FALSE(ApplySignIn({false, "", "fresh=9"}, state, window));

  EXPECT_EQ(state.token.Get(), "=old");
  EXPECT_EQ(state.portalCookies, "fresh=9");
  EXPECT_THAT(window.calls, ElementsAre("message " + Gbk("登录失败 请重新登录")));
}

}  // namespace
}  // namespace kwq
