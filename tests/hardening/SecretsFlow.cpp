// A sign-in and a search from start to end, run by SecretsTest in a process of its own with
// fresh home and temp folders: the portal and the related-word service on 127.0.0.1, a
// cookie store holding the session, the window's texts written to stdout as a console
// program would, the list kept in the store in the data folder as the program keeps it, and
// the table exported to the desktop folder.
//
// The session values are the ones SecretsTest looks for afterwards. The exit status says
// whether they were really used: 0 only when the portal saw the session cookie, the
// service saw cookie and token, and the rows arrived.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AnswerFixtures.h"
#include "FakeDesktop.h"
#include "FakeSleeper.h"
#include "FakeWindow.h"
#include "LocalHttpServer.h"
#include "SecretValues.h"
#include "app/KeywordTable.h"
#include "fileformats/Export.h"
#include "listtools/SelectionCommands.h"
#include "query/QueryWorker.h"
#include "runs/RunTracker.h"
#include "session/CookieJar.h"
#include "signin/SignIn.h"
#include "store/DataFolder.h"
#include "store/ListKeeper.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

// The window's texts written to stdout, as a console program would.
void WriteToConsole(test::FakeWindow& window) {
  window.onStatus = [](const Text& text) { std::printf("status: %s\n", GbkToUtf8(text).c_str()); };
  window.onMessage = [](const Text& text) {
    std::printf("message: %s\n", GbkToUtf8(text).c_str());
  };
  window.onCaption = [](const Text& caption) {
    std::printf("caption: %s\n", GbkToUtf8(caption).c_str());
  };
}

bool Holds(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The portal's home page names the user when the session cookie comes with the request and
// sets a cookie of its own; the service answers the seed 连衣裙 with words and anything else
// with a server error.
class Portal {
 public:
  Portal() {
    http_.server().Get("/portal/home.htm", [this](const httplib::Request& req,
                                                  httplib::Response& res) {
      const bool session = Holds(req.get_header_value("Cookie"), kSessionCookieValue);
      sawSessionCookie_ = sawSessionCookie_ || session;
      res.set_header("Set-Cookie", std::string(kPortalSetCookieName) + "=" +
                                       std::string(kPortalSetCookieValue) + "; Path=/; HttpOnly");
      res.set_content(
          session
              ? "<script>var loginUserId=4242; var Token=" + std::string(kTokenValue) + ";</script>"
              : std::string("<html>please sign in</html>"),
          "text/html");
    });
    http_.server().Get("/mc/searchword/relatedWord.json", [this](const httplib::Request& req,
                                                                 httplib::Response& res) {
      const bool session = Holds(req.get_header_value("Cookie"), kSessionCookieValue) &&
                           Holds(req.target, kTokenValue);
      serviceSawSession_ = serviceSawSession_ || session;
      if (!Holds(req.target, "%E8%BF%9E%E8%A1%A3%E8%A3%99")) {
        res.status = 500;
        res.set_content("{\"code\":500}", "application/json");
        return;
      }
      res.set_content(test::AnswerFor({"连衣裙女", "连衣裙夏", "长裙"}),
                      "application/json;charset=UTF-8");
    });
    http_.Start();
  }
  Text Host() const { return "127.0.0.1:" + std::to_string(http_.port()); }
  bool SawSessionCookie() const { return sawSessionCookie_; }
  bool ServiceSawSession() const { return serviceSawSession_; }

 private:
  test::LocalHttpServer http_;
  std::atomic<bool> sawSessionCookie_{false};
  std::atomic<bool> serviceSawSession_{false};
};

Cookie SessionCookie(std::string_view name, std::string_view value, bool httpOnly) {
  Cookie cookie;
  cookie.name = Text(name);
  cookie.value = Text(value);
  cookie.domain = "127.0.0.1";
  cookie.httpOnly = httpOnly;
  return cookie;
}

int Run() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return 2;
  Portal portal;
  CookieJar jar;
  jar.Add(SessionCookie(kSessionCookieName, kSessionCookieValue, true));
  jar.Add(SessionCookie(kScriptCookieName, kScriptCookieValue, false));

  Hosts hosts{"http://", portal.Host() + "/mc", portal.Host(), 5};
  WakeSignal wake;
  SearchControl search{wake};
  Session session;
  KeywordTable list;
  test::FakeWindow window;
  WriteToConsole(window);
  window.Watch(session);
  window.SetDelay(0);
  window.SetPeriod(0);
  window.SetDevice(0);
  const std::filesystem::path desktopFolder = std::filesystem::path(home) / "Desktop";
  std::filesystem::create_directories(desktopFolder);
  test::FakeDesktop desktop;
  desktop.desktopFolder = desktopFolder.string();
  desktop.saveAnswer = (desktopFolder / "keywords.xls").string();
  WorkerThreads workers;
  test::FakeSleeper sleeper;
  RunTracker tracker(SystemClock::Instance());
  SearchContext ctx{search,
                    session,
                    window.OrderSource(),
                    list,
                    window,
                    jar,
                    SystemClock::Instance(),
                    sleeper,
                    workers,
                    hosts,
                    &tracker};
  auto opening = ListStore::Open(ProgramDataFolder());
  if (!opening.store) return 4;
  auto keeper =
      std::make_unique<ListKeeper>(*opening.store, list, [&] { return tracker.Unfinished(); });
  tracker.onSeedDone = [&] { keeper->WriteNow(); };
  keeper->Start();

  const SignInResult signIn = FetchSignIn(jar, hosts);
  if (!ApplySignIn(signIn, session, window)) return 3;

  window.SetSeeds(Gbk("连衣裙\r\n短裤\r\n"));
  StartSearch(ctx);
  workers.JoinAll();

  CheckAllRows(list);
  CopyCheckedKeywords(list, desktop, window);
  if (desktop.clipboard) std::printf("clipboard: %s", GbkToUtf8(*desktop.clipboard).c_str());
  ExportList(list, desktop, window);
  keeper.reset();
  opening.store.reset();
  session.ForgetToken();
  search.Forget();

  const int rows = list.RowCount();
  std::printf("rows: %d\n", rows);
  std::fprintf(stderr, "portal saw the session: %s, service saw the session: %s\n",
               portal.SawSessionCookie() ? "yes" : "no", portal.ServiceSawSession() ? "yes" : "no");
  return portal.SawSessionCookie() && portal.ServiceSawSession() && rows == 3 ? 0 : 1;
}

}  // namespace
}  // namespace kwq

int main() { return kwq::Run(); }
