#pragma once
// The analytics portal and its market-trend service on 127.0.0.1.
//
// "/" shows a sign-in form until the session's cookies arrive, and submitting the form
// (POST /login) sets them, one of them HttpOnly. The home page names a user and a token only
// when every session cookie comes with the request, and sets a cookie of its own. The
// related-word service answers every keyword with the word "dress". Every home-page and
// service request is recorded with its Cookie header.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "app/Hosts.h"

namespace kwq::test {

class FakePortal {
 public:
  struct Session {
    std::vector<std::string> cookies = {"a=1", "h=2"};  // all needed to be signed in
    std::string homeSetCookie = "s=3";                  // set by every home-page answer
    std::string token = "abc";
  };
  struct Request {
    std::string target;
    std::string cookie;
  };

  FakePortal() : FakePortal(Session{}) {}
  explicit FakePortal(Session session) : session_(std::move(session)) {
    http_.server().Get("/", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(SignedIn(req) ? "<html><body>signed in</body></html>"
                                    : "<html><body><form id='f' method='post' action='/login'>"
                                      "<input name='user' value='seller'></form></body></html>",
                      "text/html");
    });
    http_.server().Post("/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "a=1; Path=/");
      res.set_header("Set-Cookie", "h=2; Path=/; HttpOnly");
      res.set_redirect("/");
    });
    http_.server().Get("/portal/home.htm", [this](const httplib::Request& req,
                                                  httplib::Response& res) {
      Record(home_, req);
      WhileHeld();
      res.set_header("Set-Cookie", session_.homeSetCookie + "; Path=/");
      res.set_content(SignedIn(req)
                          ? "<script>var loginUserId=42; var Token=" + session_.token + ";</script>"
                          : "<html>please sign in</html>",
                      "text/html");
    });
    http_.server().Get("/mc/searchword/relatedWord.json", [this](const httplib::Request& req,
                                                                 httplib::Response& res) {
      Record(market_, req);
      res.set_content(R"({"code":0,"data":[{"keyword":"dress","suv":1,"shv":2,)"
                      R"("clickRate":0.1,"tmClickRatio":0.2,"onlineGoodsCnt":100,)"
                      R"("p4pAmt":150,"payConvRate":0.05}],"message":"ok"})",
                      "application/json;charset=UTF-8");
    });
    http_.Start();
  }
  ~FakePortal() { ReleaseHomePage(); }

  Hosts hosts() const {
    Hosts hosts;
    hosts.scheme = "http://";
    hosts.analyticsPortalHost = "127.0.0.1:" + std::to_string(http_.port());
    hosts.marketTrendHost = hosts.analyticsPortalHost + "/mc";
    return hosts;
  }
  // The home page answers only after ReleaseHomePage() (or ten seconds).
  void HoldHomePage() {
    std::lock_guard lock(mutex_);
    holdHomePage_ = true;
  }
  void ReleaseHomePage() {
    {
      std::lock_guard lock(mutex_);
      holdHomePage_ = false;
    }
    released_.notify_all();
  }
  // Home-page requests waiting for their answer right now.
  int HeldRequests() {
    std::lock_guard lock(mutex_);
    return heldRequests_;
  }
  std::vector<Request> homeRequests() {
    std::lock_guard lock(mutex_);
    return home_;
  }
  std::vector<Request> marketRequests() {
    std::lock_guard lock(mutex_);
    return market_;
  }

 private:
  bool SignedIn(const httplib::Request& req) const {
    const std::string cookie = req.get_header_value("Cookie");
    for (const std::string& needed : session_.cookies) {
      if (cookie.find(needed) == std::string::npos) return false;
    }
    return true;
  }
  void Record(std::vector<Request>& list, const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    list.push_back({req.target, req.get_header_value("Cookie")});
  }
  void WhileHeld() {
    std::unique_lock lock(mutex_);
    ++heldRequests_;
    released_.wait_for(lock, std::chrono::seconds(10), [this] { return !holdHomePage_; });
    --heldRequests_;
  }

  const Session session_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool holdHomePage_ = false;
  int heldRequests_ = 0;
  std::vector<Request> home_;
  std::vector<Request> market_;
  LocalHttpServer http_;  // last: stopped first, while the members above still stand
};

}  // namespace kwq::test
