#pragma once
// The related-word service on 127.0.0.1: answers each request by its keyword (as the service
// reads it: percent-decoded UTF-8) and records the request's target (path and query, as
// sent) and Cookie header.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LocalHttpServer.h"

namespace kwq::test {

class FakeRelatedWordService {
 public:
  struct Request {
    std::string target;
    std::string cookie;
  };

  FakeRelatedWordService() {
    http_.server().Get(
        "/mc/searchword/relatedWord.json",
        [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    http_.Start();
  }

  // "127.0.0.1:PORT/mc": what the engine takes as the market-trend host.
  std::string Host() const { return "127.0.0.1:" + std::to_string(http_.port()) + "/mc"; }
  int Port() const { return http_.port(); }

  // The answer body (UTF-8) for a keyword (UTF-8); other keywords get an empty 200 answer.
  void SetAnswer(const std::string& keyword, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[keyword] = std::move(body);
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
  // The keywords asked for, as sent (percent-encoded), in order.
  std::vector<std::string> EncodedKeywords() {
    std::vector<std::string> keywords;
    for (const Request& r : Requests()) {
      const std::size_t from = r.target.find("&keyword=") + 9;
      keywords.push_back(r.target.substr(from, r.target.find("&sycmToken=") - from));
    }
    return keywords;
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
      auto it = answers_.find(req.get_param_value("keyword"));
      if (it != answers_.end()) body = it->second;
      hook = onRequest_;
    }
    if (hook) hook(number);
    res.set_content(body, "application/json;charset=UTF-8");
  }

  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::vector<Request> requests_;
  std::function<void(int)> onRequest_;
  LocalHttpServer http_;  // last: stopped first, while the members above still stand
};

}  // namespace kwq::test
