#include "http/HttpFetch.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string_view>
#include <vector>

#include "http/CurlHandle.h"
#include "http/ResponseDecoding.h"
#include "regex/RegexObject.h"
#include "session/CookieText.h"
#include "text/Codepage.h"
#include "text/TextBetween.h"

namespace kwq {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kMaxRedirects = 10;
constexpr int kDefaultTimeoutSeconds = 30;
// A server's Content-Length decides the first allocation of the body only up to this size;
// beyond it the body grows as it arrives, so a false length cannot claim memory.
constexpr curl_off_t kMaxBodyReserve = curl_off_t{64} << 20;

struct DefaultHeader {
  std::string_view key;
  bool ignoreCase;
  std::string_view line;
};

// Appended in this order, each only when its key is nowhere in the block so far.
// The Content-Type key is matched with its case and without the space, and the line
// goes out with every method.
constexpr DefaultHeader kDefaultHeaders[] = {
    {"User-Agent: ", true,
     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn"},
    {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded"},
    {"Cache-Control: ", true, "Cache-Control: no-cache"},
};

bool HoldsLineBreakOrZero(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Where a transfer stands; a failure is numbered by the stage it broke off in.
enum class Stage {
  kConnecting,       // resolving, connecting, proxy tunnel, TLS handshake
  kAwaitingHeaders,  // the request is on its way or sent; no whole header block yet
  kReadingBody,      // the header block of the current answer is whole
};

// What the callbacks share during one transfer.
struct Transfer {
  CURL* handle = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  Clock::duration idleLimit{};
  Clock::time_point lastActivity = Clock::now();
  curl_off_t uploaded = 0;
  curl_off_t downloaded = 0;
  Stage stage = Stage::kConnecting;
  bool answered = false;  // some status line has arrived
  std::string headerBlock;
  std::string body;
};

Transfer& TransferOf(void* pointer) { return *static_cast<Transfer*>(pointer); }

int OnSocketOpened(void* data, curl_socket_t, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN) TransferOf(data).stage = Stage::kConnecting;
  return CURL_SOCKOPT_OK;
}

// Runs when a connection stands (proxy tunnel and TLS included) and the request is about
// to go out: from here on every wait on the server is bounded by the idle limit.
int OnConnected(void* data, char*, char*, int, int) {
  Transfer& transfer = TransferOf(data);
  transfer.stage = Stage::kAwaitingHeaders;
  transfer.lastActivity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// Sees every header line of every answer, redirect hops and 1xx answers included: a status
// line starts a new block, so only the final answer's block remains. Lines after the
// blank line (chunked trailers) are not part of the block.
size_t OnHeaderLine(char* buffer, size_t size, size_t count, void* data) noexcept {
  Transfer& transfer = TransferOf(data);
  const size_t length = size * count;
  std::string_view line(buffer, length);
  transfer.lastActivity = Clock::now();
  try {
    if (line.starts_with("HTTP/")) {
      transfer.headerBlock.clear();
      transfer.body.clear();
      transfer.stage = Stage::kAwaitingHeaders;
      transfer.answered = true;
    } else if (transfer.stage != Stage::kAwaitingHeaders) {
      return length;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    transfer.headerBlock.append(line).append("\r\n");
    if (line.empty()) {
      transfer.stage = Stage::kReadingBody;
      curl_off_t announced = -1;
      if (curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
              CURLE_OK &&
          announced > 0) {
        transfer.body.reserve(static_cast<size_t>(std::min(announced, kMaxBodyReserve)));
      }
    }
  } catch (const std::bad_alloc&) {
    return 0;  // libcurl ends the transfer with a write error
  }
  return length;
}

size_t OnBodyBytes(char* bytes, size_t size, size_t count, void* data) noexcept {
  Transfer& transfer = TransferOf(data);
  const size_t length = size * count;
  try {
    transfer.body.append(bytes, length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  transfer.lastActivity = Clock::now();
  return length;
}

// Called often while data moves and about once a second while it does not: ends the
// transfer on cancel, or when the server has kept silent longer than the timeout. The
// connect phase has libcurl's own connect timeout.
int OnProgress(void* data, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  Transfer& transfer = TransferOf(data);
  if (transfer.cancel != nullptr && transfer.cancel->load()) return 1;
  const Clock::time_point now = Clock::now();
  if (downloaded != transfer.downloaded || uploaded != transfer.uploaded) {
    transfer.downloaded = downloaded;
    transfer.uploaded = uploaded;
    transfer.lastActivity = now;
  }
  if (transfer.stage != Stage::kConnecting && now - transfer.lastActivity > transfer.idleLimit) {
    return 1;
  }
  return 0;
}

HttpFailure FailureOf(CURLcode code, const Transfer& transfer) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
      // After an answer these come from a redirect that cannot be followed.
      if (transfer.answered) return HttpFailure::kNoAnswer;
      break;
    case CURLE_SEND_ERROR:
      return transfer.stage == Stage::kReadingBody ? HttpFailure::kRead : HttpFailure::kSend;
    default:
      break;
  }
  switch (transfer.stage) {
    case Stage::kConnecting:
      return HttpFailure::kSend;
    case Stage::kAwaitingHeaders:
      return HttpFailure::kNoAnswer;
    case Stage::kReadingBody:
      return HttpFailure::kRead;
  }
  return HttpFailure::kNoAnswer;
}

// Sets options in turn until libcurl refuses one; ok() tells whether all were taken.
class Options {
 public:
  explicit Options(CURL* handle) : handle_(handle) {}
  template <typename Value>
  Options& Set(CURLoption option, Value value) {
    if (ok_) ok_ = curl_easy_setopt(handle_, option, value) == CURLE_OK;
    return *this;
  }
  bool ok() const { return ok_; }

 private:
  CURL* handle_;
  bool ok_ = true;
};

// libcurl's global set-up, once per process and before any handle (it is not safe to run
// it on two threads at once, which the static's guarded initialisation rules out).
bool LibraryUsable() {
  static const bool usable = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return usable;
}

// The URL as libcurl takes it (UTF-8, otherwise unchanged: percent escapes travel as the
// caller wrote them), or empty when it is not an absolute http or https URL.
std::string CheckedUrl(std::string_view url) {
  if (url.empty() || HoldsLineBreakOrZero(url)) return {};
  std::string utf8 = GbkToUtf8(url);
  CurlUrlHandle parser(curl_url());
  if (!parser || curl_url_set(parser.get(), CURLUPART_URL, utf8.c_str(), 0) != CURLUE_OK) {
    return {};
  }
  char* scheme = nullptr;
  if (curl_url_get(parser.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
  const CurlString schemeOwner(scheme);
  const std::string_view name(scheme);
  if (name != "http" && name != "https") return {};
  return utf8;
}

HttpResult Failed(HttpResult result, HttpFailure failure) {
  result.statusText = HttpFailureMessage(failure);
  result.failure = failure;
  return result;
}

// The name=value of a Set-Cookie line: path, domain, expiry and the like stay behind.
Text CookieItemOf(std::string_view line) {
  constexpr std::string_view kName = "Set-Cookie:";
  if (line.find(';') == std::string_view::npos) return ReplaceAll(line, kName, "", true);
  const std::size_t name = FindText(line, kName);
  if (name == kNotFound) return {};
  const std::size_t begin = name + kName.size();
  const std::size_t end = line.find(';', begin);
  if (end == std::string_view::npos) return {};
  return Text(line.substr(begin, end - begin));
}

}  // namespace

// The default lines laid after the caller's, as the server will see them. A later line
// replaces an earlier one of the same name in place, so a caller's "content-type: y" gives
// way to the default Content-Type line. Empty when a line holds a lone CR, LF or NUL (libcurl
// would send it verbatim and so let the text inject header lines of its own), or when a
// line is blank or has no name before a colon.
std::optional<std::vector<Text>> RequestHeaderLines(const HttpRequest& request) {
  const Text& cookies = request.cookies.value_or(Text());
  if (HoldsLineBreakOrZero(cookies)) return std::nullopt;
  Text block = request.extraHeaders;
  for (const DefaultHeader& header : kDefaultHeaders) {
    if (!ContainsText(block, header.key, header.ignoreCase))
      block.append(header.line).append("\r\n");
  }
  if (!cookies.empty() && !ContainsText(block, "Cookie: ", true)) {
    block.append("Cookie: ").append(cookies).append("\r\n");
  }
  std::vector<Text> lines;
  std::vector<Text> names;
  // Header values are bytes, not GBK text: a value ending in a high byte must not take the
  // CR of its line end as a second byte.
  for (Text& line : SplitBytes(block, "\r\n")) {
    const std::size_t colon = line.find(':');
    if (HoldsLineBreakOrZero(line) || colon == 0 || colon == Text::npos) return std::nullopt;
    Text name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto same = std::find(names.begin(), names.end(), name);
    if (same != names.end()) {
      lines[same - names.begin()] = std::move(line);
    } else {
      names.push_back(std::move(name));
      lines.push_back(std::move(line));
    }
  }
  // libcurl would announce large bodies with "Expect: 100-continue" and wait for the
  // server's go-ahead; an empty Expect line keeps the request as composed.
  if (std::find(names.begin(), names.end(), "expect") == names.end()) lines.emplace_back("Expect:");
  return lines;
}

void ReadHeaderBlock(std::string_view rawBlock, HttpResult& result) {
  result.responseHeaders = ReplaceAll(rawBlock, "Set-Cookie", "Set-Cookie", true);
  const std::string_view block = result.responseHeaders;
  constexpr std::size_t kStatusStart = 9;  // after "HTTP/1.1 "
  if (block.size() > kStatusStart) {
    const std::size_t end = block.find("\r\n", kStatusStart);
    result.statusText = Text(block.substr(kStatusStart, end - kStatusStart));
  } else {
    result.statusText.clear();
  }
  Text returned;
  // The lines and the cookie values are split byte by byte: they are the server's bytes, and a
  // value ending in a high byte must not hide the line end or ";" that follows it.
  for (const Text& line : SplitBytes(block, "\r\n")) {
    if (ContainsText(line, "Set-Cookie")) {
      returned.append(TrimSpaces(CookieItemOf(line))).append("; ");
    }
    if (StartsWithIgnoringCase(line, "Location: ")) result.location = line.substr(10);
  }
  if (!returned.empty()) returned.resize(returned.size() - 2);
  result.returnedCookies = std::move(returned);
}

namespace {

// Each step below sets one group of options; a refused option fails the request with that
// group's number. libcurl copies the strings it is given, except the body.

bool SetAddress(CURL* handle, const std::string& url) {
  return Options(handle)
      .Set(CURLOPT_URL, url.c_str())
      .Set(CURLOPT_PATH_AS_IS, 1L)
      .Set(CURLOPT_PROTOCOLS_STR, "http,https")
      .ok();
}

// No proxy unless one is named: the environment's proxy variables are not consulted.
bool SetProxy(CURL* handle, const HttpRequest& request) {
  std::string proxy;
  if (!request.proxy.empty()) {
    proxy = GbkToUtf8(request.proxy);
    if (proxy.find("://") == std::string::npos) proxy.insert(0, "http://");
  }
  return Options(handle)
      .Set(CURLOPT_NOSIGNAL, 1L)
      .Set(CURLOPT_PROXY, proxy.c_str())
      .Set(CURLOPT_NOPROXY, "")
      .Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
      .ok();
}

// HTTP/1.1 keeps the status line "HTTP/1.1 200 OK" that statusText is cut from.
bool SetConnection(CURL* handle, Transfer& transfer) {
  return Options(handle)
      .Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1))
      .Set(CURLOPT_SSL_VERIFYPEER, 1L)
      .Set(CURLOPT_SSL_VERIFYHOST, 2L)
      .Set(CURLOPT_SOCKOPTFUNCTION, &OnSocketOpened)
      .Set(CURLOPT_SOCKOPTDATA, &transfer)
      .Set(CURLOPT_PREREQFUNCTION, &OnConnected)
      .Set(CURLOPT_PREREQDATA, &transfer)
      .ok();
}

bool SetMethodAndBody(CURL* handle, const HttpRequest& request, Transfer& transfer) {
  Options options(handle);
  const auto bodySize = static_cast<curl_off_t>(request.postData.size());
  switch (request.method) {
    case HttpMethod::kPost:
      options.Set(CURLOPT_POST, 1L);
      break;
    case HttpMethod::kHead:
      options.Set(CURLOPT_NOBODY, 1L);
      break;
    case HttpMethod::kPut:
      options.Set(CURLOPT_CUSTOMREQUEST, "PUT");
      break;
    default:
      options.Set(CURLOPT_HTTPGET, 1L);
      if (bodySize > 0) options.Set(CURLOPT_CUSTOMREQUEST, "GET");
      break;
  }
  // The body is sent from the caller's text as it stands, without a copy.
  const bool sendsBody =
      request.method == HttpMethod::kPost || (request.method != HttpMethod::kHead && bodySize > 0);
  if (sendsBody) {
    options.Set(CURLOPT_POSTFIELDSIZE_LARGE, bodySize)
        .Set(CURLOPT_POSTFIELDS, request.postData.data());
  }
  return options.Set(CURLOPT_HEADERFUNCTION, &OnHeaderLine)
      .Set(CURLOPT_HEADERDATA, &transfer)
      .Set(CURLOPT_WRITEFUNCTION, &OnBodyBytes)
      .Set(CURLOPT_WRITEDATA, &transfer)
      .ok();
}

bool SetTimeouts(CURL* handle, int timeoutSeconds, Transfer& transfer) {
  return Options(handle)
      .Set(CURLOPT_CONNECTTIMEOUT_MS, timeoutSeconds * 1000L)
      .Set(CURLOPT_NOPROGRESS, 0L)
      .Set(CURLOPT_XFERINFOFUNCTION, &OnProgress)
      .Set(CURLOPT_XFERINFODATA, &transfer)
      .ok();
}

// Basic credentials go only to the host of the URL, never on to a redirect's other host.
bool SetCredentials(CURL* handle, const HttpRequest& request) {
  const std::string userName = GbkToUtf8(request.userName);
  const std::string password = GbkToUtf8(request.password);
  const std::string proxyUserName = GbkToUtf8(request.proxyUserName);
  const std::string proxyPassword = GbkToUtf8(request.proxyPassword);
  Options credentials(handle);
  if (!userName.empty() && !password.empty()) {
    credentials.Set(CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_BASIC))
        .Set(CURLOPT_USERNAME, userName.c_str())
        .Set(CURLOPT_PASSWORD, password.c_str());
  }
  if (!proxyUserName.empty() && !proxyPassword.empty()) {
    credentials.Set(CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC))
        .Set(CURLOPT_PROXYUSERNAME, proxyUserName.c_str())
        .Set(CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
  }
  return credentials.ok();
}

bool SetRedirects(CURL* handle, bool noRedirect) {
  Options redirects(handle);
  redirects.Set(CURLOPT_FOLLOWLOCATION, noRedirect ? 0L : 1L);
  if (!noRedirect) {
    redirects.Set(CURLOPT_MAXREDIRS, kMaxRedirects).Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  return redirects.ok();
}

// Header bytes go out as the caller's text holds them: header values are opaque bytes on
// the wire, and a cookie travels back exactly as the server set it. `list` must outlive the
// transfer.
bool SetHeaders(CURL* handle, const HttpRequest& request, CurlHeaderList& list) {
  const std::optional<std::vector<Text>> lines = RequestHeaderLines(request);
  if (!lines) return false;
  for (const Text& line : *lines) {
    if (!list.Append(line.c_str())) return false;
  }
  return curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list.get()) == CURLE_OK;
}

// The answer's header block, cookies and decoded text, once the transfer has ended.
void ReadAnswer(const HttpRequest& request, Transfer& transfer, HttpResult& result) {
  ReadHeaderBlock(transfer.headerBlock, result);
  if (request.cookies) {
    result.cookies = MergeCookies(*request.cookies, result.returnedCookies);
    // With cookies passed, the answer's own come back without spaces too.
    result.returnedCookies = RemoveSpaces(result.returnedCookies);
  }
  Text text = transfer.body.substr(0, transfer.body.find('\0'));
  result.responseBytes = std::move(transfer.body);
  RegexObject regex;
  result.text = DecodeResponseText(result.responseBytes, std::move(text), regex);
}

HttpResult Fetch(const HttpRequest& request) {
  HttpResult result;
  result.cookies = request.cookies;
  if (!LibraryUsable()) return Failed(std::move(result), HttpFailure::kNoHttpSupport);

  const std::string url = CheckedUrl(request.url);
  if (url.empty()) return Failed(std::move(result), HttpFailure::kBadUrl);

  CurlEasyHandle easy(curl_easy_init());
  if (!easy) return Failed(std::move(result), HttpFailure::kSession);
  CURL* handle = easy.get();
  Transfer transfer;
  transfer.handle = handle;
  transfer.cancel = request.cancel;
  const int timeoutSeconds =
      request.timeoutSeconds >= 1 ? request.timeoutSeconds : kDefaultTimeoutSeconds;
  transfer.idleLimit = std::chrono::seconds(timeoutSeconds);

  // libcurl's cookie engine stays off (no cookie file is named): the caller's cookie text
  // is the only cookie memory, and the Set-Cookie lines reach the header block untouched.
  CurlHeaderList headerList;
  const HttpFailure setUp = !SetAddress(handle, url)           ? HttpFailure::kBadUrl
                            : !SetProxy(handle, request)       ? HttpFailure::kSession
                            : !SetConnection(handle, transfer) ? HttpFailure::kConnection
                            : !SetMethodAndBody(handle, request, transfer) ? HttpFailure::kRequest
                            : !SetTimeouts(handle, timeoutSeconds, transfer)
                                ? HttpFailure::kTimeouts
                            : !SetCredentials(handle, request)          ? HttpFailure::kCredentials
                            : !SetRedirects(handle, request.noRedirect) ? HttpFailure::kRedirects
                            : !SetHeaders(handle, request, headerList)  ? HttpFailure::kHeaders
                                                                        : HttpFailure::kNone;
  if (setUp != HttpFailure::kNone) return Failed(std::move(result), setUp);

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    const HttpFailure failure = FailureOf(code, transfer);
    if (failure != HttpFailure::kRead) return Failed(std::move(result), failure);
    result.statusText = HttpFailureMessage(failure);
    result.failure = failure;
  }
  if (!transfer.headerBlock.empty()) ReadAnswer(request, transfer, result);
  return result;
}

}  // namespace

HttpResult HttpFetch(const HttpRequest& request) {
  try {
    return Fetch(request);
  } catch (const std::bad_alloc&) {
    // Too large to hold: nothing of the answer is kept.
    HttpResult result;
    result.cookies = request.cookies;
    return Failed(std::move(result), HttpFailure::kRead);
  }
}

}  // namespace kwq
