#pragma once
// The analytics portal and its market-trend service on 127.0.0.1, for the login tests.
//
// "/" shows a sign-in form until the session cookies arrive; submitting the form sets them
// (one of them HttpOnly); the home page names a user and a token only for that session.
// The related-word service answers one word and records each request's target and cookies.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/AppContext.h"

namespace kwq::gui {

class FakePortal {
 public:
  struct Request {
    std::string target;
    std::string cookie;
  };

  FakePortal() {
    server_.Get("/", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(SignedIn(req) ? "<html><body>signed in</body></html>"
                                    : "<html><body><form id='f' method='post' action='/login'>"
                                      "<input name='user' value='seller'></form></body></html>",
                      "text/html");
    });
    server_.Post("/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "a=1; Path=/");
      res.set_header("Set-Cookie", "h=2; Path=/; HttpOnly");
      res.set_redirect("/");
    });
    server_.Get("/portal/home.htm", [this](const httplib::Request& req, httplib::Response& res) {
      Record(home_, req);
      {
        std::unique_lock lock(mutex_);
        ++heldRequests_;
        released_.wait_for(lock, std::chrono::seconds(10), [this] { return !holdHomePage_; });
        --heldRequests_;
      }
      res.set_header("Set-Cookie", "s=3; Path=/");
      res.set_content(SignedIn(req) ? "<script>var loginUserId=42; var Token=abc;</script>"
                                    : "<html>please sign in</html>",
                      "text/html");
    });
    server_.Get("/mc/searchword/relatedWord.json", [this](const httplib::Request& req,
                                                          httplib::Response& res) {
      Record(market_, req);
      res.set_content(
          R"({"code":0,"data":[{"keyword":"dress","suv":1,"shv":2,"clickRate":0.1,)"
          R"("tmClickRatio":0.2,"onlineGoodsCnt":100,"p4pAmt":150,"payConvRate":0.05}],)"
          R"("message":"ok"})",
          "application/json;charset=UTF-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would be lost and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakePortal() {
    ReleaseHomePage();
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
  static bool SignedIn(const httplib::Request& req) {
    const std::string cookie = req.get_header_value("Cookie");
    return cookie.find("a=1") != std::string::npos && cookie.find("h=2") != std::string::npos;
  }
  void Record(std::vector<Request>& list, const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    list.push_back({req.target, req.get_header_value("Cookie")});
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool holdHomePage_ = false;
  int heldRequests_ = 0;
  std::vector<Request> home_;
  std::vector<Request> market_;
};

}  // namespace kwq::gui
