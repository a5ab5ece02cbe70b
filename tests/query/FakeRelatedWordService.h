#pragma once
// The related-word service on 127.0.0.1: answers each request by its keyword and records
// the request's target (path and query, as sent) and Cookie header.

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kwq {

class FakeRelatedWordService {
 public:
  static constexpr const char* kBasePath = "/mc";

  struct Request {
    std::string target;
    std::string cookie;
  };

  FakeRelatedWordService() {
    server_.Get(std::string(kBasePath) + "/searchword/relatedWord.json",
                [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing until the loop runs, so a test that ends at once would hang.
    for (int waited = 0; !server_.is_running(); ++waited) {
      if (waited == 5000) std::abort();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~FakeRelatedWordService() {
    server_.stop();
    thread_.join();
  }

  int Port() const { return port_; }
  // "127.0.0.1:PORT/mc": what the engine takes as the market-trend host.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_) + kBasePath; }

  // The answer body (UTF-8) for an encoded keyword; other keywords get an empty 200 answer.
  void SetAnswer(const std::string& encodedKeyword, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[encodedKeyword] = std::move(body);
  }
  // Runs on the server's thread after a request is recorded, with its 0-based number.
  void OnRequest(std::function<void(int)> hook) {
    std::lock_guard lock(mutex_);
    onRequest_ = std::move(hook);
  }
  std::vector<Request> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Answer(const httplib::Request& req, httplib::Response& res) {
    std::function<void(int)> hook;
    int number = 0;
    std::string body;
    {
      std::lock_guard lock(mutex_);
      number = static_cast<int>(requests_.size());
      requests_.push_back({req.target, req.get_header_value("Cookie")});
      const std::string& target = req.target;
      const std::size_t from = target.find("&keyword=");
      const std::size_t to = target.find("&sycmToken=");
      if (from != std::string::npos && to != std::string::npos && to >= from + 9) {
        auto it = answers_.find(target.substr(from + 9, to - from - 9));
        if (it != answers_.end()) body = it->second;
      }
      hook = onRequest_;
    }
    if (hook) hook(number);
    res.set_content(body, "application/json;charset=UTF-8");
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::vector<Request> requests_;
  std::function<void(int)> onRequest_;
};

}  // namespace kwq
