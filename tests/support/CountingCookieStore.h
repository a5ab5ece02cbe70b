#pragma once
// A cookie store that hands out "sid=N" with a new N on every read, so that each request
// shows whether it read the store anew; records the addresses asked for.

#include <mutex>
#include <string>
#include <vector>

#include "session/CookieStore.h"

namespace kwq::test {

class CountingCookieStore : public CookieStore {
 public:
  Text ScriptCookies(std::string_view address) override {
    std::lock_guard lock(mutex_);
    addresses_.emplace_back(address);
    return Text();
  }
  Text AllCookies(std::string_view address) override {
    std::lock_guard lock(mutex_);
    addresses_.emplace_back(address);
    return "sid=" + std::to_string(++reads_);
  }
  std::vector<Text> Addresses() {
    std::lock_guard lock(mutex_);
    return addresses_;
  }

 private:
  std::mutex mutex_;
  int reads_ = 0;
  std::vector<Text> addresses_;
};

}  // namespace kwq::test
