/*
 * Runs HttpFetch against servers on the local machine and checks both sides of the exchange: the
 * bytes the server received and the HttpResult the caller gets. LocalServer scripts a connection
 * byte by byte, for exact answers, stalls and resets, while LocalHttpServer serves ordinary routes
 * for redirects and pages. Most tests build a request with Get, change one or two fields and
 * compare the outcome. The failure number tells how far a fetch came: refused input, nothing sent,
 * no usable answer, or a body broken off. An HTTP error status is not a failure.
 */
#include "http/HttpFetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "CaseName.h"
#include "HttpFailurePrinter.h"
#include "LocalHttpServer.h"
#include "LocalServer.h"
#include "text/Text.h"

namespace kwq {
namespace {

using namespace std::string_literals;
using test::ClosedPort;
using test::LocalConnection;
using test::LocalHttpServer;
using test::LocalServer;

// The plainest complete answer, for tests that only look at the request.
const char kOkAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Leaves every other field at its default, so a test shows just the fields it depends on.
HttpRequest Get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

// The header lines a request carried, without its request line, Host and Content-Length
// (libcurl's own), in the order they came.
std::vector<std::string> HeaderLinesOf(const std::string& request) {
  std::vector<std::string> lines;
  // Cuts at the blank line that ends the header block, so a body cannot be mistaken for header
  // lines.
  std::istringstream in(request.substr(0, request.find("\r\n\r\n")));
  std::string line;
  std::getline(in, line);  // the request line
  while (std::getline(in, line)) {
    // getline splits at the line feed and leaves the carriage return. The last line has none,
    // because the cut above removed its line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("Host: ") || line.starts_with("Content-Length: ")) continue;
    lines.push_back(line);
  }
  return lines;
}

std::string RequestLineOf(const std::string& request) {
  return request.substr(0, request.find("\r\n"));
}

// The request has to contain the blank line after its headers; the 4 steps over its two line ends.
std::string BodyOf(const std::string& request) {
  return request.substr(request.find("\r\n\r\n") + 4);
}

// Answers every connection with `answer` after reading the request.
LocalServer::Handler Answer(std::string answer) {
  // Captures the text by value, because the handler runs later, when the argument of this function
  // is gone.
  return [answer](LocalConnection& connection) {
    connection.ReadRequest();
    connection.Send(answer);
  };
}

// This and the five constants below are the lines HttpFetch adds by itself, in the order in which
// they are expected on the wire.
const std::string kUserAgent =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
const std::string kAccept = "Accept: text/html, application/xhtml+xml, */*";
const std::string kAcceptEncoding = "Accept-Encoding: gbk, GB2312";
const std::string kAcceptLanguage = "Accept-Language: zh-cn";
const std::string kContentType = "Content-Type: application/x-www-form-urlencoded";
const std::string kCacheControl = "Cache-Control: no-cache";

struct HeaderCase {
  std::string name;
  std::string extraHeaders;
  // Empty optional and empty text are separate inputs: the first means that no cookies were
  // passed, the second that they were passed but hold nothing. Neither sends a Cookie line.
  std::optional<std::string> cookies;
  // The full list of lines in wire order, so an extra, missing or moved line fails the test.
  std::vector<std::string> sent;
};

class RequestHeadersTest : public testing::TestWithParam<HeaderCase> {};

// Shows the order of composition: the caller's lines first, then the default lines the caller has
// not supplied, then the cookie text as the last line. A Cookie line among the caller's headers
// wins, and the cookie text is then not sent.
TEST_P(RequestHeadersTest, ComposesTheDefaultLinesAroundTheCallers) {
  const HeaderCase& c = GetParam();
  LocalServer server(Answer(kOkAnswer));
  HttpRequest request = Get(server.Url("/"));
  request.extraHeaders = c.extraHeaders;
  request.cookies = c.cookies;
  const HttpResult result = HttpFetch(request);
  ASSERT_EQ(result.failure, HttpFailure::kNone) << result.statusText;
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(HeaderLinesOf(server.requests()[0]), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestHeadersTest,
    testing::Values(HeaderCase{"CookiesNotPassed",
                               "",
                               std::nullopt,
                               {kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType,
                                kCacheControl}},
                    HeaderCase{"CookiesPassedEmpty",
                               "",
                               "",
                               {kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType,
                                kCacheControl}},
                    HeaderCase{"CookieLineLast",
                               "",
                               "a=1; b=2",
                               {kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType,
                                kCacheControl, "Cookie: a=1; b=2"}},
                    // The search for the User-Agent key ignores case.
                    HeaderCase{"CallersUserAgent",
                               "user-agent: x\r\n",
                               std::nullopt,
                               {"user-agent: x", kAccept, kAcceptEncoding, kAcceptLanguage,
                                kContentType, kCacheControl}},
                    // The Content-Type search keeps case, so the default line is added as well and,
                    // coming later, takes the place of the caller's line.
                    HeaderCase{"CallersContentTypeInOtherCase",
                               "content-type: y\r\n",
                               std::nullopt,
                               {kContentType, kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage,
                                kCacheControl}},
                    // A browser hands cookie values over as bytes: here raw UTF-8 (小店中).
                    HeaderCase{
                        "CookieInRawUtf8",
                        "",
                        "nick=\xE5\xB0\x8F\xE5\xBA\x97\xE4\xB8\xAD; t=1",
                        {kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType,
                         kCacheControl, "Cookie: nick=\xE5\xB0\x8F\xE5\xBA\x97\xE4\xB8\xAD; t=1"}},
                    HeaderCase{"CallersCookieLineWins",
                               "X-Token: 1\r\nCookie: mine=1\r\n",
                               "a=1",
                               {"X-Token: 1", "Cookie: mine=1", kUserAgent, kAccept,
                                kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}}),
    test::CaseName());

// Header values and cookie texts are bytes, not GBK text: one that ends in a byte GBK reads
// as the first of two still goes out with its line end, for every high byte.
class HighByteValueTest : public testing::TestWithParam<int> {};

TEST_P(HighByteValueTest, IsSentAsItIs) {
  // The parameter is an int from 0x80 to 0xFF, which the cast turns into the single byte under
  // test.
  const std::string high(1, static_cast<char>(GetParam()));
  LocalServer server(Answer(kOkAnswer));
  HttpRequest request = Get(server.Url("/"));
  // The byte stands directly before the line end, the place where reading it as half of a
  // character would swallow the carriage return.
  request.extraHeaders = "X-Nick: " + high + "\r\n";
  request.cookies = "nick=" + high;
  const HttpResult result = HttpFetch(request);
  ASSERT_EQ(result.failure, HttpFailure::kNone) << result.statusText;
  ASSERT_EQ(server.requests().size(), 1u);
  const std::vector<std::string> sent{
      "X-Nick: " + high, kUserAgent,   kAccept,       kAcceptEncoding,
      kAcceptLanguage,   kContentType, kCacheControl, "Cookie: nick=" + high};
  EXPECT_EQ(HeaderLinesOf(server.requests()[0]), sent);
}

// The upper end of Range is exclusive, so this runs 0x80 to 0xFF, 128 cases.
INSTANTIATE_TEST_SUITE_P(EveryHighByte, HighByteValueTest, testing::Range(0x80, 0x100));

struct MethodCase {
  std::string name;
  HttpMethod method;
  std::string postData;
  std::string requestLine;
  std::string body;
};

class MethodTest : public testing::TestWithParam<MethodCase> {};

TEST_P(MethodTest, SendsTheVerbAndTheBody) {
  const MethodCase& c = GetParam();
  LocalServer server(Answer(kOkAnswer));
  // The escape %6E stands for a plain letter and must still reach the server as written, neither
  // decoded nor escaped a second time.
  HttpRequest request = Get(server.Url("/m?q=%6E"));
  request.method = c.method;
  request.postData = c.postData;
  const HttpResult result = HttpFetch(request);
  ASSERT_EQ(result.failure, HttpFailure::kNone) << result.statusText;
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(RequestLineOf(server.requests()[0]), c.requestLine);
  EXPECT_EQ(BodyOf(server.requests()[0]), c.body);
}

// The values 4 and -1 are cast into the enum to show that an unknown method falls back to GET. A
// POST without a body stays a POST.
INSTANTIATE_TEST_SUITE_P(
    Cases, MethodTest,
    testing::Values(
        MethodCase{"Get", HttpMethod::kGet, "", "GET /m?q=%6E HTTP/1.1", ""},
        MethodCase{"Post", HttpMethod::kPost, "a=1&b=%E4", "POST /m?q=%6E HTTP/1.1", "a=1&b=%E4"},
        MethodCase{"PostWithoutBody", HttpMethod::kPost, "", "POST /m?q=%6E HTTP/1.1", ""},
        MethodCase{"Put", HttpMethod::kPut, "put body", "PUT /m?q=%6E HTTP/1.1", "put body"},
        MethodCase{"FourIsGet", static_cast<HttpMethod>(4), "", "GET /m?q=%6E HTTP/1.1", ""},
        MethodCase{"MinusOneIsGet", static_cast<HttpMethod>(-1), "", "GET /m?q=%6E HTTP/1.1", ""}),
    test::CaseName());

// The answer announces 5 bytes that never come. That is normal for HEAD, so the fetch must finish
// without waiting for them or reporting a broken body.
TEST(HttpFetchTest, HeadReadsTheStatusWithoutABody) {
  LocalServer server(Answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"));
  HttpRequest request = Get(server.Url("/h"));
  request.method = HttpMethod::kHead;
  const HttpResult result = HttpFetch(request);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(RequestLineOf(server.requests()[0]), "HEAD /h HTTP/1.1");
  EXPECT_EQ(result.failure, HttpFailure::kNone);
  EXPECT_EQ(result.statusText, "200 OK");
  EXPECT_EQ(result.text, "");
}

TEST(HttpFetchTest, SendsServerCredentialsOnlyWithBothParts) {
  LocalServer server(Answer(kOkAnswer));
  HttpRequest request = Get(server.Url("/"));
  request.userName = "user";
  request.password = "pass";
  // The first fetch has both name and password, and its header carries the pair in the Basic
  // scheme, joined by a colon and encoded in base64. The same request is then sent again with the
  // password emptied.
  HttpFetch(request);
  request.password.clear();
  HttpFetch(request);
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"), std::string::npos)
      << requests[0];
  // A user name alone sends no Authorization line at all, not one with an empty password.
  EXPECT_EQ(requests[1].find("Authorization:"), std::string::npos) << requests[1];
}

TEST(HttpFetchTest, GoesThroughTheNamedProxyWithItsCredentials) {
  LocalServer proxy(Answer(kOkAnswer));
  // The proxy is the only peer: the target host is never resolved here.
  HttpRequest request = Get("http://target.example/x?y=1");
  request.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  request.proxyUserName = "pu";
  request.proxyPassword = "pp";
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.text, "ok") << result.statusText;
  ASSERT_EQ(proxy.requests().size(), 1u);
  const std::string seen = proxy.requests()[0];
  // A proxy is given the whole URL in the request line and not just the path, since it has to find
  // the target itself.
  EXPECT_EQ(RequestLineOf(seen), "GET http://target.example/x?y=1 HTTP/1.1");
  EXPECT_NE(seen.find("\r\nProxy-Authorization: Basic cHU6cHA=\r\n"), std::string::npos) << seen;
}

// One answer, Set-Cookie spelt three ways, with and without attributes.
const char kCookieAnswer[] =
    "HTTP/1.1 200 OK\r\n"
    "Set-Cookie: a=1; Path=/\r\n"
    "set-cookie: b=2\r\n"
    "SET-COOKIE: c=3; HttpOnly; Path=/x\r\n"
    "location: /next\r\n"
    "Content-Length: 4\r\n"
    "\r\n"
    "body";

struct CookieCase {
  std::string name;
  std::optional<std::string> cookies;
  // The separator depends on the input: values are joined with "; " when no cookies were passed
  // and with ";" when they were, even if empty.
  std::string returnedCookies;
  // Stays empty when the caller passed no cookies, since there is nothing to merge into.
  std::optional<std::string> mergedCookies;
};

class AnswerCookiesTest : public testing::TestWithParam<CookieCase> {};

// Reads one answer with three spellings of Set-Cookie. The cookie results drop the attributes,
// while the returned header block keeps them but shows all three names as Set-Cookie. The
// small-letter location line is found as well and keeps its spelling.
TEST_P(AnswerCookiesTest, CollectsEverySpellingOfSetCookie) {
  const CookieCase& c = GetParam();
  LocalServer server(Answer(kCookieAnswer));
  HttpRequest request = Get(server.Url("/"));
  request.cookies = c.cookies;
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.failure, HttpFailure::kNone);
  EXPECT_EQ(result.text, "body");
  EXPECT_EQ(result.statusText, "200 OK");
  EXPECT_EQ(result.returnedCookies, c.returnedCookies);
  EXPECT_EQ(result.cookies, c.mergedCookies);
  EXPECT_EQ(result.location, "/next");
  EXPECT_EQ(result.responseHeaders,
            "HTTP/1.1 200 OK\r\n"
            "Set-Cookie: a=1; Path=/\r\n"
            "Set-Cookie: b=2\r\n"
            "Set-Cookie: c=3; HttpOnly; Path=/x\r\n"
            "location: /next\r\n"
            "Content-Length: 4\r\n"
            "\r\n");
}

// In the last case the old b=1 gives way to the answer's b=2 and z=0 is kept. Cookies from the
// answer come first, then the caller's that were not replaced: "a=1; b=2; c=3; z=0".
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerCookiesTest,
    testing::Values(CookieCase{"NotPassed", std::nullopt, "a=1; b=2; c=3", std::nullopt},
                    CookieCase{"PassedEmpty", "", "a=1;b=2;c=3", "a=1; b=2; c=3"},
                    CookieCase{"PassedWithValues", "z=0; b=1", "a=1;b=2;c=3",
                               "a=1; b=2; c=3; z=0"}),
    test::CaseName());

// An answer whose header values end in a high byte: no line may swallow the next, so every
// Set-Cookie and the Location are kept.
class HighByteAnswerTest : public testing::TestWithParam<int> {};

TEST_P(HighByteAnswerTest, KeepsTheLinesAfterAValueEndingInIt) {
  // Kept as a string of its own and joined at run time, because the byte changes with the
  // parameter.
  const std::string h(1, static_cast<char>(GetParam()));
  LocalServer server(
      Answer("HTTP/1.1 200 OK\r\n"
             "X-Note: a" +
             h +
             "\r\n"
             "Set-Cookie: a=1" +
             h +
             "\r\n"
             "Set-Cookie: b=2" +
             h +
             "; Path=/\r\n"
             "Location: /next" +
             h +
             "\r\n"
             "Set-Cookie: c=3\r\n"
             "Content-Length: 2\r\n\r\nok"));
  HttpRequest request = Get(server.Url("/"));
  request.cookies = "z=0";
  const HttpResult result = HttpFetch(request);
  ASSERT_EQ(result.failure, HttpFailure::kNone) << result.statusText;
  EXPECT_EQ(result.statusText, "200 OK");
  // The byte stays part of each value, and the attribute after b=2 is still cut off right behind
  // it.
  EXPECT_EQ(result.returnedCookies, "a=1" + h + ";b=2" + h + ";c=3");
  EXPECT_EQ(result.cookies, "a=1" + h + "; b=2" + h + "; c=3; z=0");
  EXPECT_EQ(result.location, "/next" + h);
  EXPECT_EQ(result.text, "ok");
}

INSTANTIATE_TEST_SUITE_P(EveryHighByte, HighByteAnswerTest, testing::Range(0x80, 0x100));

TEST(HttpFetchTest, ADeletedCookieLeavesTheMergedText) {
  LocalServer server(
      Answer("HTTP/1.1 200 OK\r\nSet-Cookie: s=deleted; Max-Age=0\r\nContent-Length: 0\r\n\r\n"));
  HttpRequest request = Get(server.Url("/"));
  request.cookies = "a=1; s=old";
  const HttpResult result = HttpFetch(request);
  // The returned cookies still show what the server sent, although the merged text drops the name.
  // The answer carries both the value "deleted" and Max-Age=0, so this test does not tell which of
  // the two removes it.
  EXPECT_EQ(result.returnedCookies, "s=deleted");
  EXPECT_EQ(result.cookies, "a=1");
}

// /start -> /middle (sets a cookie) -> /end.
class RedirectTest : public testing::Test {
 protected:
  // Routes are registered before Start. /end notes the Cookie header it received, so that a test
  // can see which cookies were carried across the redirects.
  void SetUp() override {
    http_.server().Get("/start", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/middle");
    });
    http_.server().Get("/middle", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "mid=1; Path=/");
      response.set_redirect("/end");
    });
    http_.server().Get("/end",
                       [this](const httplib::Request& request, httplib::Response& response) {
                         // The handler runs on a thread of the server while the test reads the
                         // value from its own, so both sides take the mutex.
                         std::lock_guard lock(mutex_);
                         cookieAtEnd_ = request.get_header_value("Cookie");
                         response.set_header("Set-Cookie", "end=2");
                         response.set_content("done", "text/plain");
                       });
    http_.Start();
  }
  std::string CookieAtEnd() {
    std::lock_guard lock(mutex_);
    return cookieAtEnd_;
  }
  LocalHttpServer http_;
  std::mutex mutex_;
  // The starting text tells a page that was never requested from one requested without a Cookie
  // header, which would leave an empty text.
  std::string cookieAtEnd_ = "(not reached)";
};

// Two redirects are followed, but status, headers, returned cookies and location all come from
// /end alone. The merged text is the caller's s=1 with end=2 put before it; mid=1 from the hop
// between appears nowhere.
TEST_F(RedirectTest, ReturnsOnlyTheFinalAnswersBlock) {
  HttpRequest request = Get(http_.Url("/start"));
  request.cookies = "s=1";
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.failure, HttpFailure::kNone);
  EXPECT_EQ(result.text, "done");
  EXPECT_EQ(result.statusText, "200 OK");
  EXPECT_TRUE(result.responseHeaders.starts_with("HTTP/1.1 200 OK\r\n")) << result.responseHeaders;
  EXPECT_FALSE(ContainsText(result.responseHeaders, "mid=1")) << result.responseHeaders;
  EXPECT_EQ(result.returnedCookies, "end=2");
  EXPECT_EQ(result.cookies, "end=2; s=1");
  EXPECT_EQ(result.location, "");
  // The caller's cookie text is the only cookie memory: the middle hop's cookie is not
  // sent on.
  EXPECT_EQ(CookieAtEnd(), "s=1");
}

TEST_F(RedirectTest, NoRedirectReturnsTheRedirectItself) {
  HttpRequest request = Get(http_.Url("/start"));
  // With this set the 302 is the result, and its target is left for the caller to read from
  // location.
  request.noRedirect = true;
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.failure, HttpFailure::kNone);
  EXPECT_EQ(result.statusText, "302 Found");
  EXPECT_EQ(result.location, "/middle");
  // Still the starting text, so the last page was not requested behind the caller's back.
  EXPECT_EQ(CookieAtEnd(), "(not reached)");
}

// The body as the server sends it and the text expected from it. Where the two differ, the page
// was decoded.
struct PageCase {
  std::string name;
  std::string body;
  std::string text;
};

class PageCharsetTest : public testing::TestWithParam<PageCase> {};

// The raw bytes must come back unchanged in every case; only text goes through the charset named
// in the page.
TEST_P(PageCharsetTest, DecodesWhatThePageDeclares) {
  const PageCase& c = GetParam();
  LocalHttpServer http;
  http.server().Get("/page", [&c](const httplib::Request&, httplib::Response& response) {
    // A content type without a charset, so the page's own declaration is the only hint.
    response.set_content(c.body, "application/octet-stream");
  });
  http.Start();
  const HttpResult result = HttpFetch(Get(http.Url("/page")));
  EXPECT_EQ(result.failure, HttpFailure::kNone);
  EXPECT_EQ(result.responseBytes, c.body);
  EXPECT_EQ(result.text, c.text);
}

const std::string kUtf8Words = "中文€";  // as UTF-8
// The same words as above in the encoding the text result uses: two bytes for each Chinese
// character and one for the euro sign.
const std::string kGbkWords = "\xD6\xD0\xCE\xC4\x80";
// 1100 spaces push the declaration past the first 1024 bytes, where it is no longer looked for.
const std::string kFarPadding(1100, ' ');

// A UTF-8 page comes out in GBK only if its declaration is found: not past the limit, not with a
// line break between meta and charset, and not with an unknown name. In those cases the bytes pass
// through as they are. The zero-byte case uses an s literal to keep all five bytes in the body,
// while text stops after "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, PageCharsetTest,
    testing::Values(
        PageCase{"GbkPageKeepsItsBytes", "<meta charset=gbk>" + kGbkWords,
                 "<meta charset=gbk>" + kGbkWords},
        PageCase{"Gb2312PageKeepsItsBytes", "<META CHARSET=gb2312>\x81 " + kGbkWords,
                 "<META CHARSET=gb2312>\x81 " + kGbkWords},
        PageCase{"Utf8Quoted", "<meta charset=\"utf-8\">" + kUtf8Words,
                 "<meta charset=\"utf-8\">" + kGbkWords},
        PageCase{"Utf8Unquoted",
                 "<meta http-equiv=Content-Type content=text/html;charset=utf-8>" + kUtf8Words,
                 "<meta http-equiv=Content-Type content=text/html;charset=utf-8>" + kGbkWords},
        // Only "gbk" and "gb2312" in small letters skip the decoder: "GBK" goes through it,
        // which turns a lead byte without its trail byte into "?".
        PageCase{"GbkInCapitalsIsDecoded", "<meta charset=GBK>\x81 " + kGbkWords,
                 "<meta charset=GBK>? " + kGbkWords},
        PageCase{"MetaBeyondTheFirst1024Bytes", kFarPadding + "<meta charset=utf-8>" + kUtf8Words,
                 kFarPadding + "<meta charset=utf-8>" + kUtf8Words},
        PageCase{"CharsetOnALaterLine", "<meta\ncharset=utf-8>" + kUtf8Words,
                 "<meta\ncharset=utf-8>" + kUtf8Words},
        PageCase{"UnknownCharsetKeepsTheBytes", "<meta charset=x-no-such-set>" + kUtf8Words,
                 "<meta charset=x-no-such-set>" + kUtf8Words},
        PageCase{"JsonKeepsItsBytes", "{\"word\":\"" + kUtf8Words + "\"}",
                 "{\"word\":\"" + kUtf8Words + "\"}"},
        PageCase{"TextEndsAtTheFirstZeroByte", "ab\0cd"s, "ab"}),
    test::CaseName());

// The failure value speaks of the transfer only. A caller who cares about the status has to look
// at statusText, and the error page's body is returned like any other.
TEST(HttpFetchTest, AServerErrorIsAnAnswerNotAFailure) {
  LocalHttpServer http;
  http.server().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content("oops", "text/plain");
  });
  http.Start();
  const HttpResult result = HttpFetch(Get(http.Url("/")));
  EXPECT_EQ(result.failure, HttpFailure::kNone);
  EXPECT_EQ(result.statusText, "500 Internal Server Error");
  EXPECT_EQ(result.text, "oops");
}

TEST(HttpFetchTest, ReturnsA50MegabyteBodyWhole) {
  // 50u << 20 is 52,428,800 bytes.
  std::string big(50u << 20, '\0');
  // The alphabet repeats every 26 bytes, so a block of a power-of-two size that is lost or doubled
  // shifts the letters and shows. There is no zero byte, which would end the text early.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  LocalHttpServer http;
  http.server().Get("/big", [&big](const httplib::Request&, httplib::Response& response) {
    response.set_content(big, "application/octet-stream");
  });
  http.Start();
  const HttpResult result = HttpFetch(Get(http.Url("/big")));
  EXPECT_EQ(result.failure, HttpFailure::kNone);
  // EXPECT_TRUE on the comparison instead of EXPECT_EQ, so that a failure prints a size and not 50
  // megabytes.
  EXPECT_TRUE(result.responseBytes == big) << result.responseBytes.size();
  EXPECT_TRUE(result.text == big) << result.text.size();
}

// A body that keeps flowing is not cut, however long it takes in all: the timeout bounds
// each wait on the server.
TEST(HttpFetchTest, ASlowBodyThatKeepsFlowingIsReadWhole) {
  LocalServer server([](LocalConnection& connection) {
    connection.ReadRequest();
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n");
    for (char piece : std::string("abcdefgh")) {
      // Eight pauses of 300 ms make about 2.4 seconds, well past the timeout of 1 second, while
      // each single wait stays below it.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      connection.Send(std::string(1, piece));
    }
  });
  HttpRequest request = Get(server.Url("/"));
  request.timeoutSeconds = 1;
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.failure, HttpFailure::kNone) << result.statusText;
  EXPECT_EQ(result.text, "abcdefgh");
}

struct FaultCase {
  std::string name;
  LocalServer::Handler handler;  // null: nothing listens
  // Null when the request needs no change beyond the defaults set in the test.
  std::function<void(HttpRequest&, int port)> prepare;
  HttpFailure failure;
  std::string statusText;  // as UTF-8
  std::string text;
};

// Each case breaks the exchange at a certain point, and the test checks the failure number, the
// message and what is left in the other fields.
class FaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, NumbersTheFailure) {
  const FaultCase& c = GetParam();
  // Optional, because a case without a handler must have no server; the request then goes to a
  // port where nothing listens.
  std::optional<LocalServer> server;
  int port = ClosedPort();
  if (c.handler) {
    server.emplace(c.handler);
    port = server->port();
  }
  HttpRequest request = Get("http://127.0.0.1:" + std::to_string(port) + "/");
  // One second keeps the cases short in which the server falls silent and the fetch has to run
  // into its timeout.
  request.timeoutSeconds = 1;
  request.cookies = "k=1";
  if (c.prepare) c.prepare(request, port);
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.failure, c.failure);
  EXPECT_EQ(result.statusText, Gbk(c.statusText));
  EXPECT_EQ(result.text, c.text);
  // A broken body is the one failure here that happens after the headers have been taken in, so
  // cookies and headers may then hold the answer's values. For the others the caller gets its
  // cookies back and no headers, even if a redirect was received on the way.
  if (c.failure != HttpFailure::kRead) {
    EXPECT_EQ(result.cookies, "k=1");  // untouched
    EXPECT_EQ(result.responseHeaders, "");
  }
}

// One letter more than the 63 that DNS allows in a label.
const std::string kLongLabel(64, 'x');

// The two redirect cases do receive well-formed answers, yet they count as no answer: one server
// redirects to itself without end, the other points to ftp, which is not followed. The two cases
// in mid-body announce 100 bytes and deliver 4, and keep "part" as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaultTest,
    testing::Values(
        FaultCase{"RefusedPort", nullptr, nullptr, HttpFailure::kSend, "711 发送请求失败!", ""},
        // A 64-letter label is no DNS name: the lookup fails without asking any server.
        FaultCase{"UnknownHost", nullptr,
                  [](HttpRequest& r, int) { r.url = "http://" + kLongLabel + ".test/"; },
                  HttpFailure::kSend, "711 发送请求失败!", ""},
        FaultCase{"CloseWithoutAnswer", [](LocalConnection& c) { c.ReadRequest(); }, nullptr,
                  HttpFailure::kNoAnswer, "712 服务器未响应!", ""},
        FaultCase{"SilencePastTheTimeout",
                  [](LocalConnection& c) {
                    c.ReadRequest();
                    // Holds the connection open without a word, so the client ends it by its
                    // timeout and not because the server hung up.
                    c.WaitForClose();
                  },
                  nullptr, HttpFailure::kNoAnswer, "712 服务器未响应!", ""},
        FaultCase{"GarbageInsteadOfAnAnswer",
                  [](LocalConnection& c) {
                    c.ReadRequest();
                    // The text does not begin with an HTTP status line, so it does not count as an
                    // answer even though bytes arrived.
                    c.Send("hello there\r\n\r\n");
                  },
                  nullptr, HttpFailure::kNoAnswer, "712 服务器未响应!", ""},
        // The body read so far stays, and the status replaces the message.
        FaultCase{"ResetInMidBody",
                  [](LocalConnection& c) {
                    c.ReadRequest();
                    c.Send("HTTP/1.1 200 OK\r\nSet-Cookie: n=2\r\nContent-Length: 100\r\n\r\npart");
                    // Waits until the client's side has received everything, because a reset
                    // throws away data still on its way and the case needs the headers and "part"
                    // to arrive first.
                    c.WaitUntilAcknowledged();
                    c.Reset();
                  },
                  nullptr, HttpFailure::kRead, "200 OK", "part"},
        FaultCase{"SilenceInMidBody",
                  [](LocalConnection& c) {
                    c.ReadRequest();
                    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
                    // Here the wait between pieces of the body runs out, which gives the same
                    // result as the reset above.
                    c.WaitForClose();
                  },
                  nullptr, HttpFailure::kRead, "200 OK", "part"},
        FaultCase{"TooManyRedirects",
                  [](LocalConnection& c) {
                    c.ReadRequest();
                    c.Send("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
                  },
                  nullptr, HttpFailure::kNoAnswer, "712 服务器未响应!", ""},
        FaultCase{"RedirectToAnotherScheme",
                  [](LocalConnection& c) {
                    c.ReadRequest();
                    c.Send(
                        "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/\r\n"
                        "Content-Length: 0\r\n\r\n");
                  },
                  nullptr, HttpFailure::kNoAnswer, "712 服务器未响应!", ""}),
    test::CaseName());

struct RefusedCase {
  std::string name;
  // base is the address of a server that is really listening, without a path, for cases that spoil
  // an otherwise good URL.
  std::function<void(HttpRequest&, const std::string& base)> prepare;
  HttpFailure failure;
  std::string statusText;  // as UTF-8
};

class RefusedInputTest : public testing::TestWithParam<RefusedCase> {};

// Input that cannot be sent as meant is refused before connecting. The server would answer
// properly if it were reached, so a connection count of 0 shows that the check comes first.
TEST_P(RefusedInputTest, SendsNothing) {
  const RefusedCase& c = GetParam();
  LocalServer server(Answer(kOkAnswer));
  HttpRequest request = Get(server.Url("/"));
  request.cookies = "k=1";
  c.prepare(request, server.Url(""));
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.failure, c.failure);
  EXPECT_EQ(result.statusText, Gbk(c.statusText));
  EXPECT_EQ(result.text, "");
  // Compared with the request and not with "k=1", because one case changes the cookies; whatever
  // was passed comes back as it was.
  EXPECT_EQ(result.cookies, request.cookies);
  EXPECT_EQ(server.connectionCount(), 0);
}

const char kBadUrl[] = "701 解析URL地址失败!";
const char kBadHeader[] = "710 设置协议头失败!";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInputTest,
    testing::Values(
        RefusedCase{"EmptyUrl", [](HttpRequest& r, const std::string&) { r.url = ""; },
                    HttpFailure::kBadUrl, kBadUrl},
        RefusedCase{"FtpUrl", [](HttpRequest& r, const std::string&) { r.url = "ftp://x"; },
                    HttpFailure::kBadUrl, kBadUrl},
        RefusedCase{"NoScheme",
                    [](HttpRequest& r, const std::string& base) { r.url = base.substr(7) + "/"; },
                    HttpFailure::kBadUrl, kBadUrl},
        RefusedCase{"SpaceInUrl",
                    [](HttpRequest& r, const std::string& base) { r.url = base + "/a b"; },
                    HttpFailure::kBadUrl, kBadUrl},
        RefusedCase{
            "LineBreakInUrl",
            [](HttpRequest& r, const std::string& base) { r.url = base + "/a\r\nX-Injected: 1"; },
            HttpFailure::kBadUrl, kBadUrl},
        RefusedCase{"LoneCarriageReturnInAHeader",
                    [](HttpRequest& r, const std::string&) {
                      r.extraHeaders = "X-A: 1\rX-Injected: 3\r\n";
                    },
                    HttpFailure::kHeaders, kBadHeader},
        RefusedCase{"BlankLineAmongTheHeaders",
                    [](HttpRequest& r, const std::string&) {
                      r.extraHeaders = "X-A: 1\r\n\r\nGET /smuggled HTTP/1.1\r\n";
                    },
                    HttpFailure::kHeaders, kBadHeader},
        RefusedCase{"HeaderLineWithoutAName",
                    [](HttpRequest& r, const std::string&) {
                      r.extraHeaders = "X-A: 1\r\nGET /smuggled HTTP/1.1\r\n";
                    },
                    HttpFailure::kHeaders, kBadHeader},
        RefusedCase{"LoneLineFeedInAHeader",
                    [](HttpRequest& r, const std::string&) {
                      r.extraHeaders = "X-A: 1\nX-Injected: 3\r\n";
                    },
                    HttpFailure::kHeaders, kBadHeader},
        RefusedCase{"ZeroByteInAHeader",
                    [](HttpRequest& r, const std::string&) {
                      // The s suffix keeps the text behind the zero byte; a plain literal would
                      // end there and the case would test nothing.
                      r.extraHeaders = "X-A: 1\0X-Injected: 3\r\n"s;
                    },
                    HttpFailure::kHeaders, kBadHeader},
        RefusedCase{"LineBreakInCookies",
                    [](HttpRequest& r, const std::string&) { r.cookies = "k=1\r\nX-Injected: 3"; },
                    HttpFailure::kHeaders, kBadHeader}),
    test::CaseName());

TEST(HttpFetchTest, CancelEndsATransferTheServerKeepsWaiting) {
  std::atomic<bool> cancel{false};
  LocalServer server([&cancel](LocalConnection& connection) {
    connection.ReadRequest();
    // Set from the server's thread once the request has arrived, so the cancel hits a fetch that
    // is already waiting for its answer.
    cancel = true;
    connection.WaitForClose();
  });
  HttpRequest request = Get(server.Url("/"));
  request.cancel = &cancel;  // the timeout stays at 30 seconds
  // Runs on another thread so that this one can keep the time. The request is captured by
  // reference and must outlive the fetch; it does, since the future is destroyed first and its
  // destructor waits for the call to end.
  auto fetch = std::async(std::launch::async, [&request] { return HttpFetch(request); });
  // A watchdog well below the timeout, not a speed figure: without the cancel the call
  // would run its full 30 seconds.
  ASSERT_EQ(fetch.wait_for(std::chrono::seconds(15)), std::future_status::ready);
  // The request had gone out, so this counts as no answer; a cancel before the start gives the
  // send failure instead, as the next test shows.
  EXPECT_EQ(fetch.get().failure, HttpFailure::kNoAnswer);
}

TEST(HttpFetchTest, CancelBeforeTheStartSendsNothing) {
  // Already true when the fetch begins, so it has to be looked at before the request is sent and
  // not only while waiting.
  std::atomic<bool> cancel{true};
  LocalServer server(Answer(kOkAnswer));
  HttpRequest request = Get(server.Url("/"));
  request.cancel = &cancel;
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.failure, HttpFailure::kSend);
  EXPECT_EQ(result.text, "");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace kwq
