#include "signin/SignIn.h"

#include "http/HttpFetch.h"
#include "text/TextBetween.h"

namespace kwq {

namespace {
constexpr std::string_view kHomePath = "/portal/home.htm";
}  // namespace

SignInPage ReadSignInPage(std::string_view page) {
  SignInPage result;
  // The user is only tested, never kept.
  result.accepted = !TextBetween(page, "loginUserId=", ";").empty();
  if (result.accepted) {
    // The marker carries no "=", so the value keeps the "=" in front of it; the requests
    // built with the token rely on exactly this text.
    result.token = TextBetween(page, "Token", ";");
  }
  return result;
}

Text PortalHomeUrl(const Hosts& hosts) {
  return hosts.scheme + hosts.analyticsPortalHost + Text(kHomePath);
}

SignInResult FetchSignIn(CookieStore& store, const Hosts& hosts, const std::atomic<bool>* cancel) {
  SignInResult result;
  result.portalCookies = ReadUrlCookies(store, hosts.analyticsPortalHost + Text(kHomePath));

  HttpRequest request;
  request.url = PortalHomeUrl(hosts);
  request.cookies = result.portalCookies;
  request.cancel = cancel;
  HttpResult page = HttpFetch(request);
  if (page.cookies) result.portalCookies = *page.cookies;

  SignInPage read = ReadSignInPage(page.text);
  result.accepted = read.accepted;
  if (read.accepted) result.token = std::move(read.token);
  return result;
}

bool ApplySignIn(const SignInResult& result, Session& session, Reporter& reports) {
  if (!result.accepted) {
    reports.ShowMessage(Gbk("登录失败 请重新登录"));
    return false;
  }
  session.SetToken(result.token);
  reports.ShowMessage(Gbk("登录成功"));
  session.MarkSignedIn();
  return true;
}

}  // namespace kwq
