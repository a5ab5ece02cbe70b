// The header bytes of both directions: random bytes (high bytes before CR LF included) as an
// answer's header block and as a request's header lines and cookie text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http/HttpFetch.h"

using namespace kwq;

namespace {

bool HoldsLineBreakOrZero(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Every CR starts a CR LF and every LF ends one.
bool OnlyWholeLineEnds(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The whole input as an answer's block: nothing read from it spans a line end. A lone CR
  // and a lone LF inside one line are that line's bytes and may meet in what is read.
  HttpResult raw;
  ReadHeaderBlock(input, raw);
  if (OnlyWholeLineEnds(input)) {
    Check(raw.returnedCookies.find("\r\n") == Text::npos);
    Check(raw.location.find("\r\n") == Text::npos);
  }
  Check(raw.responseHeaders.size() == input.size());

  // The input as one header value, whatever bytes it ends in: the lines after it are read.
  Text value(input);
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  HttpResult answer;
  ReadHeaderBlock("HTTP/1.1 200 OK\r\nX-Note: " + value +
                      "\r\nSet-Cookie: last=1; Path=/\r\nLocation: /end\r\n\r\n",
                  answer);
  Check(answer.statusText == "200 OK");
  Check(answer.location == "/end");
  Check(answer.returnedCookies.ends_with("last=1"));

  // The input as the caller's header lines: whatever goes out is whole lines, none of which
  // could carry a line of its own.
  HttpRequest request;
  request.extraHeaders = Text(input);
  request.cookies = "k=1";
  if (const auto lines = RequestHeaderLines(request)) {
    for (const Text& line : *lines) Check(!HoldsLineBreakOrZero(line));
  }

  // The input as a cookie text: refused only for a CR, LF or NUL, and otherwise sent whole
  // as the last line before Expect.
  HttpRequest withCookies;
  withCookies.cookies = Text(input);
  const auto lines = RequestHeaderLines(withCookies);
  if (HoldsLineBreakOrZero(input)) {
    Check(!lines.has_value());
  } else {
    Check(lines.has_value());
    if (!input.empty()) Check((*lines)[lines->size() - 2] == "Cookie: " + Text(input));
  }
  return 0;
}
