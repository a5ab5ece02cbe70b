#pragma once
// A cpp-httplib server on 127.0.0.1 for tests that need ordinary HTTP answers.
//
// Register the routes on server() first, then Start(): the port is bound at once (port 0,
// read back), the server runs on its own thread, and the destructor stops and joins it.
//
//   LocalHttpServer http;
//   http.server().Get("/", [](const httplib::Request&, httplib::Response& r) {
//     r.set_content("ok", "text/plain");
//   });
//   http.Start();
//   Fetch(http.Url("/"));
//
// With CPPHTTPLIB_OPENSSL_SUPPORT defined for the whole test binary, LocalHttpServer::Tls
// serves HTTPS with the given certificate and key files.

#include <httplib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace kwq::test {

class LocalHttpServer {
 public:
  LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  static LocalHttpServer Tls(const std::string& certificateFile, const std::string& keyFile) {
    return LocalHttpServer(
        std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str()), "https");
  }
#endif
  ~LocalHttpServer() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  // Movable only before Start(): the serving thread holds on to this object.
  LocalHttpServer(LocalHttpServer&&) = default;

  httplib::Server& server() { return *server_; }

  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing before the serving loop runs, so a server stopped too early
    // would never end: return only once it is running.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int port() const { return port_; }
  // "<scheme>://127.0.0.1:<port>" followed by `path`.
  std::string Url(std::string_view path = "/") const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  LocalHttpServer(std::unique_ptr<httplib::Server> server, std::string scheme)
      : server_(std::move(server)), scheme_(std::move(scheme)) {}
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_ = "http";
  int port_ = 0;
  std::thread thread_;
};

}  // namespace kwq::test
