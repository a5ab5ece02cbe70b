#pragma once
// A raw TCP server on 127.0.0.1 for tests that need exact bytes or broken connections:
// answers written by hand, silence, a reset in mid-body, a close without an answer.
//
// The server binds port 0 and reads the port back. Each accepted connection is handed to
// the handler on the server's own thread, one after another; the connection closes when
// the handler returns. Destroying the server wakes a handler that is waiting and joins.
//
//   LocalServer server([](LocalConnection& c) {
//     c.ReadRequest();
//     c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
//   });
//   Fetch(server.Url("/path"));

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kwq::test {

class LocalServer;

// One accepted connection.
class LocalConnection {
 public:
  // One request: its head up to the blank line, then as many body bytes as its
  // Content-Length names. Empty when the client closed first or the server stops.
  std::string ReadRequest();
  // False when the client has gone or the server stops.
  bool Send(std::string_view bytes);
  // Keeps the connection open, sending nothing, until the client closes it or the
  // server stops.
  void WaitForClose();
  // Waits until the client's side has acknowledged every byte sent (nothing left in the
  // send queue), so that a reset after it cannot overtake data the client has not got.
  // False when the server stops or after ten seconds.
  bool WaitUntilAcknowledged();
  // Ends the connection with a TCP reset (SO_LINGER 0) instead of an orderly close.
  void Reset();

 private:
  friend class LocalServer;
  LocalConnection(int socket, LocalServer& server) : socket_(socket), server_(server) {}
  bool WaitFor(short events);
  int socket_;
  LocalServer& server_;
};

class LocalServer {
 public:
  using Handler = std::function<void(LocalConnection&)>;
  explicit LocalServer(Handler handler);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(std::string_view path = "/") const;
  int connectionCount() const { return connections_.load(); }
  // Every request the handlers read, in order.
  std::vector<std::string> requests() const;

 private:
  friend class LocalConnection;
  void Serve();
  Handler handler_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens: bound, read back, released.
int ClosedPort();

}  // namespace kwq::test
