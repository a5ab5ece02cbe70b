/*
 * Serves raw TCP on one thread: the constructor binds, listens and starts the thread, which
 * accepts a connection, runs the handler on it, closes it and only then accepts the next. The
 * waits for connections, socket readiness and acknowledgements also poll a stop pipe. The
 * destructor writes one byte there, and as nobody reads it the pipe stays readable, so later waits
 * end at once too.
 */
#include "LocalServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace kwq::test {
namespace {

// A socket bound to 127.0.0.1 on a free port; the port is written to `port`.
int BoundSocket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::size_t ContentLength(std::string_view head) {
  std::string lower(head);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The needle is 17 characters long, and its leading line break keeps a name such as
  // X-Content-Length from matching. stoul skips the blank after the colon and stops at the first
  // non-digit.
  const std::size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::stoul(lower.substr(at + 17));
}

}  // namespace

// Returns false once the stop pipe is readable, even if the socket is ready too. An error or
// hang-up on the socket also ends the poll but returns true, leaving the next recv or send to
// report it.
bool LocalConnection::WaitFor(short events) {
  pollfd fds[2] = {{socket_, events, 0}, {server_.stopPipe_[0], POLLIN, 0}};
  while (::poll(fds, 2, -1) < 0) {
  }
  return fds[1].revents == 0;
}

std::string LocalConnection::ReadRequest() {
  std::string request;
  std::size_t wanted = std::string::npos;
  char buffer[16384];
  while (wanted == std::string::npos || request.size() < wanted) {
    if (!WaitFor(POLLIN)) return {};
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    request.append(buffer, static_cast<std::size_t>(got));
    const std::size_t headEnd = request.find("\r\n\r\n");
    if (wanted == std::string::npos && headEnd != std::string::npos) {
      // With 40 bytes before the blank line and a Content-Length of 5, wanted is 40 + 4 + 5 = 49.
      wanted = headEnd + 4 + ContentLength(std::string_view(request).substr(0, headEnd));
    }
  }
  std::lock_guard lock(server_.mutex_);
  server_.requests_.push_back(request);
  return request;
}

bool LocalConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!WaitFor(POLLOUT)) return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process.
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void LocalConnection::WaitForClose() {
  char buffer[4096];
  while (WaitFor(POLLIN) && ::recv(socket_, buffer, sizeof buffer, 0) > 0) {
  }
}

bool LocalConnection::WaitUntilAcknowledged() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int unacknowledged = 0;
    if (::ioctl(socket_, SIOCOUTQ, &unacknowledged) != 0) return false;
    if (unacknowledged == 0) return true;
    // The kernel gives no notice of an acknowledgement: look again shortly, unless the
    // server stops meanwhile.
    pollfd stop{server_.stopPipe_[0], POLLIN, 0};
    if (::poll(&stop, 1, 1) != 0) return false;
  }
  return false;
}

void LocalConnection::Reset() {
  const linger hardClose{1, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &hardClose, sizeof hardClose);
  ::close(socket_);
  // Marks the socket as closed, so that Serve does not close a descriptor number that may already
  // belong to something else.
  socket_ = -1;
}

LocalServer::LocalServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = BoundSocket(port_);
  if (::listen(listener_, 16) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    ::close(listener_);
    throw std::runtime_error("listen");
  }
  // Started last, since Serve uses the listener and the pipe at once.
  thread_ = std::thread([this] { Serve(); });
}

LocalServer::~LocalServer() {
  const char stop = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
  // The join comes before the closes because a handler may still be polling the pipe.
  thread_.join();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

std::string LocalServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> LocalServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    ++connections_;
    LocalConnection connection(socket, *this);
    handler_(connection);
    if (connection.socket_ >= 0) ::close(connection.socket_);
  }
}

int ClosedPort() {
  int port = 0;
  ::close(BoundSocket(port));
  return port;
}

}  // namespace kwq::test
