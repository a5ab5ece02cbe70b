#pragma once
// The program's one network operation: one HTTP(S) request over libcurl.
//
// Never throws. Failures come back as an empty text with a numbered message (700..713)
// in statusText and the same number in `failure`; see HttpFailure.h.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/HttpFailure.h"
#include "text/Text.h"

namespace kwq {

// A value outside these four (cast from a stored number) goes out as GET.
enum class HttpMethod : int { kGet = 0, kPost = 1, kHead = 2, kPut = 3 };

struct HttpRequest {
  Text url;  // absolute http:// or https:// URL
  HttpMethod method = HttpMethod::kGet;
  Text postData;                // sent unchanged
  std::optional<Text> cookies;  // nullopt: not passed; "" : passed empty
  Text extraHeaders;            // lines each ending in CR LF; they win over the defaults
  bool noRedirect = false;
  Text userName;
  Text password;
  Text proxy;  // host:port; empty for none
  Text proxyUserName;
  Text proxyPassword;
  int timeoutSeconds = 0;  // below 1: 30 seconds
  // Set to true from any thread to abort the transfer (the window does this on close).
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpResult {
  // The body up to its first zero byte: GBK when the page declares its charset, else the
  // bytes as sent (the service's answers are UTF-8).
  Text text;
  std::optional<Text> cookies;  // the passed cookies merged with the answer's (when passed)
  Text returnedCookies;         // the answer's own; without spaces when cookies were passed
  Text responseHeaders;         // raw header block of the final answer
  Text location;
  Text statusText;            // "200 OK", or a failure message
  std::string responseBytes;  // every byte of the body
  // kNone after a whole answer. kRead (713) keeps the body read so far, and statusText
  // then shows the answer's status ("200 OK"): only this field tells such a cut body apart.
  HttpFailure failure = HttpFailure::kNone;
};

HttpResult HttpFetch(const HttpRequest& request);

// The two halves of HttpFetch that read header bytes, for the fuzz target.
// The request's header lines as they go out (the caller's, the defaults, the cookie line),
// or nullopt when one would be refused (710): a CR, LF or NUL inside, a blank line, no name.
std::optional<std::vector<Text>> RequestHeaderLines(const HttpRequest& request);
// Reads the final answer's header block (status line, header lines, each ending in CR LF)
// into the result's statusText, responseHeaders, returnedCookies and location.
void ReadHeaderBlock(std::string_view rawBlock, HttpResult& result);

}  // namespace kwq
