/*
 * Checks that HttpFetch will not complete a request to an HTTPS server whose certificate no
 * authority signed. A fixture writes a throwaway key and certificate to disk, and a local server
 * loads them by path. A client with verification turned off fetches the page first, so a later
 * failure of HttpFetch cannot be blamed on a dead server. The fixture's destructor deletes the
 * files, so it must outlive the server's use of them.
 */
#include <gtest/gtest.h>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "HttpFailurePrinter.h"
#include "LocalHttpServer.h"
#include "http/HttpFetch.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// A certificate for 127.0.0.1 that no authority signed, written with its key into a fresh
// temporary folder.
class SelfSignedCertificate {
 public:
  SelfSignedCertificate() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string. If it
    // fails, folder_ stays empty and the destructor removes nothing.
    std::string pattern = (fs::temp_directory_path() / "kwq-tls-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    made_ = Make();
  }
  ~SelfSignedCertificate() {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  bool made() const { return made_; }
  std::string certificateFile() const { return (folder_ / "cert.pem").string(); }
  std::string keyFile() const { return (folder_ / "key.pem").string(); }

 private:
  bool Make() const {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, X509Free> certificate(X509_new());
    if (!key || !certificate) return false;
    // Version numbers are stored from zero, so 2 means X.509 v3, the version that allows the
    // extension added below.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Starting 60 seconds in the past keeps a certificate used at once inside its validity period.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 60 * 60);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);  // signed by itself
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    // Clients match an IP host against this extension, so the name fits and the missing authority
    // remains the reason to refuse.
    X509_EXTENSION* altName =
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    if (altName == nullptr) return false;
    X509_add_ext(certificate.get(), altName, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(altName);
    // The signature covers every field, so signing comes after all changes.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) return false;
    // Both files are flushed and closed when Make returns, before the server reads them.
    FilePtr keyOut(std::fopen(keyFile().c_str(), "wb"));
    FilePtr certificateOut(std::fopen(certificateFile().c_str(), "wb"));
    return keyOut && certificateOut &&
           PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
               1 &&
           PEM_write_X509(certificateOut.get(), certificate.get()) == 1;
  }

  fs::path folder_;
  bool made_ = false;
};

TEST(HttpFetchTlsTest, RefusesASelfSignedServer) {
  SelfSignedCertificate certificate;
  ASSERT_TRUE(certificate.made()) << "no certificate could be made";
  auto https = test::LocalHttpServer::Tls(certificate.certificateFile(), certificate.keyFile());
  // Atomic because the handler runs on a server thread. The direct request makes it 1; a fetch
  // that got through would make it 2.
  std::atomic<int> answered{0};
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
