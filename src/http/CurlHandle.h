#pragma once
// Owners of the libcurl objects one transfer makes: the easy handle, the header list and
// the URL parser. Each frees its object on every path out of the transfer.

#include <curl/curl.h>

#include <memory>

namespace kwq {

struct CurlEasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlSlistCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlUrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlCleanup>;

// A header list that grows line by line; Append reports whether libcurl took the line.
class CurlHeaderList {
 public:
  bool Append(const char* line) {
    curl_slist* grown = curl_slist_append(list_.get(), line);
    if (grown == nullptr) return false;
    // `grown` is the same list, now one entry longer: hand it over without freeing it.
    static_cast<void>(list_.release());
    list_.reset(grown);
    return true;
  }
  curl_slist* get() const { return list_.get(); }

 private:
  std::unique_ptr<curl_slist, CurlSlistCleanup> list_;
};

// A string that libcurl allocated (curl_url_get and the like).
struct CurlFree {
  void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlFree>;

}  // namespace kwq
