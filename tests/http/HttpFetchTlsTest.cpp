#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "LocalHttpServer.h"
#include "http/HttpFetch.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;

// A certificate for 127.0.0.1 that no authority signed, made fresh in a temporary folder.
class SelfSignedCertificate {
 public:
  SelfSignedCertificate() {
    std::string pattern = (fs::temp_directory_path() / "kwq-tls-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
        " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        keyFile() + "' -out '" + certificateFile() + "' >/dev/null 2>&1";
    made_ = std::system(command.c_str()) == 0;
  }
  ~SelfSignedCertificate() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  bool made() const { return made_; }
  std::string certificateFile() const { return (folder_ / "cert.pem").string(); }
  std::string keyFile() const { return (folder_ / "key.pem").string(); }

 private:
  fs::path folder_;
  bool made_ = false;
};

TEST(HttpFetchTlsTest, RefusesASelfSignedServer) {
  SelfSignedCertificate certificate;
  ASSERT_TRUE(certificate.made()) << "openssl could not make a certificate";
  auto https = test::LocalHttpServer::Tls(certificate.certificateFile(), certificate.keyFile());
  int answered = 0;
  https.server().Get("/", [&answered](const httplib::Request&, httplib::Response& response) {
    ++answered;
    response.set_content("secret", "text/plain");
  });
  https.Start();

  // The server itself works: a client that skips verification gets the page.
  httplib::SSLClient client("127.0.0.1", https.port());
  client.enable_server_certificate_verification(false);
  const httplib::Result direct = client.Get("/");
  ASSERT_TRUE(direct) << "the local HTTPS server does not answer";
  ASSERT_EQ(direct->body, "secret");

  HttpRequest request;
  request.url = https.Url("/");
  const HttpResult result = HttpFetch(request);
  EXPECT_EQ(result.failure, HttpFailure::kSend);
  EXPECT_EQ(result.statusText, Gbk("711 发送请求失败!"));
  EXPECT_EQ(result.text, "");
  EXPECT_EQ(answered, 1);  // only the unverified client was answered
}

}  // namespace
}  // namespace kwq
