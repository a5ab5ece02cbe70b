#pragma once
// The related-word service on 127.0.0.1 (a free port): answers each seed keyword with
// the related words the test gives it, and records every request's target.

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kwq::gui {

class FakeMarketService {
 public:
  FakeMarketService() {
    server_.Get("/mc/searchword/relatedWord.json",
                [this](const httplib::Request& request, httplib::Response& response) {
                  Answer(request, response);
                });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~FakeMarketService() {
    server_.stop();
    thread_.join();
  }

  // What the program takes as the market-trend host.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_) + "/mc"; }

  // The answer (UTF-8) to an ASCII seed keyword.
  void SetAnswer(const std::string& keyword, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[keyword] = std::move(body);
  }
  // An answer listing these words, each with the same metrics.
  static std::string AnswerFor(const std::vector<std::string>& words) {
    std::string body = R"({"code":0,"data":[)";
    for (std::size_t i = 0; i < words.size(); ++i) {
      body += (i ? "," : "") + std::string(R"({"keyword":")") + words[i] +
              R"(","suv":1,"shv":2,"clickRate":0.1,"tmClickRatio":0.2,"onlineGoodsCnt":100,)"
              R"("p4pAmt":150,"payConvRate":0.05})";
    }
    return body + R"(],"message":"ok"})";
  }
  // Runs on the server's thread for each request, with its number from 0.
  void OnRequest(std::function<void(int)> hook) {
    std::lock_guard lock(mutex_);
    onRequest_ = std::move(hook);
  }
  std::vector<std::string> Targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  void Answer(const httplib::Request& request, httplib::Response& response) {
    std::function<void(int)> hook;
    std::string body;
    int number = 0;
    {
      std::lock_guard lock(mutex_);
      number = static_cast<int>(targets_.size());
      targets_.push_back(request.target);
      auto it = answers_.find(request.get_param_value("keyword"));
      if (it != answers_.end()) body = it->second;
      hook = onRequest_;
    }
    if (hook) hook(number);
    response.set_content(body, "application/json;charset=UTF-8");
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::vector<std::string> targets_;
  std::function<void(int)> onRequest_;
};

}  // namespace kwq::gui
