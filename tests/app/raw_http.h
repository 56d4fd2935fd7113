#pragma once
// Raw loopback sockets for tests that must send exactly the bytes they mean: half requests,
// trickles, duplicate headers, bodies that never end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace sky::test {

struct RawReply {
  int status = 0;        // 0: no status line came
  bool closed = false;   // the server closed the connection
  bool timed_out = false;
  std::string head, body;
};

class RawConn {
 public:
  explicit RawConn(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
    int yes = 1;
    if (fd_ >= 0) setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  }
  ~RawConn() { close(); }
  RawConn(const RawConn&) = delete;
  RawConn& operator=(const RawConn&) = delete;
  RawConn(RawConn&& o) noexcept : fd_(o.fd_), pending_(std::move(o.pending_)) { o.fd_ = -1; }

  bool ok() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Sends all of `data` unless the peer goes away or `limit` passes first.
  bool send(std::string_view data, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!data.empty()) {
      if (!wait(POLLOUT, until)) return false;
      ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // One answer: the head and a Content-Length body, or whatever came before the close or the limit.
  RawReply read_reply(std::chrono::milliseconds limit) {
    RawReply r;
    auto until = std::chrono::steady_clock::now() + limit;
    std::size_t want = std::string::npos;
    for (;;) {
      auto split = pending_.find("\r\n\r\n");
      if (split != std::string::npos && want == std::string::npos) {
        r.head = pending_.substr(0, split);
        if (r.head.rfind("HTTP/1.", 0) == 0 && r.head.size() >= 12) r.status = std::stoi(r.head.substr(9, 3));
        want = split + 4 + content_length(r.head);
      }
      if (want != std::string::npos && pending_.size() >= want) {
        r.body = pending_.substr(split + 4, want - split - 4);
        pending_.erase(0, want);
        return r;
      }
      if (!wait(POLLIN, until)) {
        r.timed_out = true;
        break;
      }
      char buf[16384];
      ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) {
        r.closed = true;
        break;
      }
      pending_.append(buf, static_cast<std::size_t>(n));
    }
    if (want != std::string::npos) r.body = pending_.substr(r.head.size() + 4);
    return r;
  }

  // Up to `n` bytes that came (or were waiting already): their count, 0 at the close, -1 when
  // nothing came within `limit`.
  long read_some(char* buf, std::size_t n, std::chrono::milliseconds limit) {
    if (!pending_.empty()) {
      std::size_t k = std::min(n, pending_.size());
      pending_.copy(buf, k);
      pending_.erase(0, k);
      return static_cast<long>(k);
    }
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (!wait(POLLIN, until)) return -1;
      ssize_t got = ::recv(fd_, buf, n, MSG_DONTWAIT);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return got < 0 ? 0 : static_cast<long>(got);
    }
  }

  // Ends both directions from any thread; a read in progress on another thread returns.
  void shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  }

  // True when the server has closed (or reset) the connection within `limit`; data read on the
  // way is dropped.
  bool wait_closed(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (!wait(POLLIN, until)) return false;
      char buf[16384];
      ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return true;
    }
  }

 private:
  static std::size_t content_length(const std::string& head) {
    std::string lower;
    for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(lower.substr(at + 17));
  }
  bool wait(short what, std::chrono::steady_clock::time_point until) {
    if (fd_ < 0) return false;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() < 0) return false;
      pollfd p{fd_, what, 0};
      int n = ::poll(&p, 1, static_cast<int>(left.count()));
      if (n < 0 && errno == EINTR) continue;
      return n > 0;
    }
  }

  int fd_ = -1;
  std::string pending_;
};

}  // namespace sky::test
