#include "app/server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace sky {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kTokenHeader = "X-Skycity-Token";
// The request line and headers together; browsers send well under 2 KiB.
constexpr std::size_t kHeaderLimit = 8 * 1024;

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Equal-length comparison whose time does not depend on where the texts differ.
bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // A differing byte sets a bit in `diff` that no later byte can clear, so the verdict can wait
  // until the loop has seen them all.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string_view sv(beast::string_view v) { return {v.data(), v.size()}; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes (and in a query '+' for a space); a lone '%' stays as it is.
std::string decode(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Needs two characters after the '%'. In "%41", 0 + 2 < 3 holds and 4 * 16 + 1 = 65 gives 'A';
    // "%4" and "%zz" are copied as they stand.
    if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
      // Steps over the digits, so that a decoded '%' is not read again: "%2541" becomes "%41".
      i += 2;
    } else {
      out += plus_is_space && s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

// The first value of each name wins.
std::map<std::string, std::string> parse_query(std::string_view q) {
  std::map<std::string, std::string> out;
  while (!q.empty()) {
    auto amp = q.find('&');
    auto pair = q.substr(0, amp);
    q = amp == std::string_view::npos ? std::string_view{} : q.substr(amp + 1);
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    // Splitting comes before decoding, so an escaped '&' or '=' stays inside its value.
    // "a=1&b&a=2" gives a = "1" and b = "", because emplace() ignores the second a.
    out.emplace(decode(pair.substr(0, eq), true), eq == std::string_view::npos ? "" : decode(pair.substr(eq + 1), true));
  }
  return out;
}

// The client closed or reset the connection: nobody is left to answer.
bool peer_gone(const beast::error_code& ec) {
  // A cancelled read counts as gone too. Callers therefore look at timed_out_ first, since
  // deadline() ends a read by cancelling it.
  return ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset ||
         ec == net::error::operation_aborted;
}

// The whole answer to a connection beyond the cap, written before it is closed.
const std::string& too_many_connections() {
  // Built on first use and kept for good, because the asynchronous write in accept() points into
  // it.
  static const std::string text = [] {
    std::string body = R"({"error":"too many connections are open"})";
    return fmt::format("HTTP/1.1 503 Service Unavailable\r\nContent-Type: {}\r\nCache-Control: no-store\r\n"
                       "Connection: close\r\nContent-Length: {}\r\n\r\n{}",
                       kJsonType, body.size(), body);
  }();
  return text;
}

}  // namespace

// Carries work to the server's thread from any other (a command queued there, the loop's stop),
// for as long as that one runs.
struct Gate {
  // Guards `io`. post() holds it while it uses the context, so once close() has returned no post
  // is still touching it.
  std::mutex mu;
  net::io_context* io = nullptr;
  std::atomic<int> streams{0};  // open event streams: with none, a new picture wakes nobody
  std::atomic<bool> turn_posted{false};  // commands queued after it share its turn
  template <class F>
  void post(F&& f) {
    std::lock_guard lock(mu);
    if (io) net::post(*io, std::forward<F>(f));
  }
  void close() {
    std::lock_guard lock(mu);
    // From here on post() drops its work, so loop callbacks and late answers that share the gate
    // may outlive the server.
    io = nullptr;
  }
};

class Session;

class Server::Impl {
 public:
  explicit Impl(Server& owner) : owner(owner), opt(owner.options_) { gate->io = &io; }

  void accept();
  void push_streams();
  void close_all();
  bool allowed_host(std::string_view host) const;

  // The game loop's turns, on this thread.
  void begin();
  void serve();
  void turn();
  void arm(double next);
  void end_loop(const std::string& failure);
  // The game has ended (or ends now): the streams' last words, then no more serving.
  void shutdown();
  void drain(Clock::time_point until, std::function<void()> then);
  double seconds_now() const { return std::chrono::duration<double>(Clock::now() - origin).count(); }

  Server& owner;
  const ServerOptions& opt;
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  std::thread thread;
  // The server's thread only.
  std::map<Session*, std::shared_ptr<Session>> sessions;
  // A subset of `sessions`: Session::close() removes a session from both, which is why
  // push_streams() can look each one up with at().
  std::set<Session*> stream_sessions;
  // Declared before the acceptor and the timers: they are built on it, and members are destroyed
  // in reverse order, so they go first.
  net::io_context io{1};
  tcp::acceptor acceptor{io};
  net::steady_timer retry{io};
  // The loop's clock and its next moment.
  Clock::time_point origin;
  FramePacer pacer;
  net::steady_timer turn_timer{io};
  double armed = std::numeric_limits<double>::infinity();  // the moment turn_timer waits for
  bool loop_over = false;
  bool close_with_loop = false;  // run(): the game's end is the server's
  bool shutting = false;
  net::steady_timer drain_timer{io};
};

// One connection: requests one after another, or (once it asked for them) the event stream.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // The buffer may grow to 4 * 8 KiB = 32 KiB plus the usual body limit. A read that finds it full
  // ends in buffer_overflow, which on_header() and on_body() answer.
  Session(Server::Impl& srv, tcp::socket socket)
      : srv_(srv), stream_(std::move(socket)), buffer_(4 * kHeaderLimit + srv.opt.max_body), timer_(srv.io) {}

  void start() { read_request(true); }
  void push();
  void close();

 private:
  void read_request(bool first);
  void read_header();
  void on_header(beast::error_code ec);
  void read_body();
  void on_body(beast::error_code ec);
  void dispatch();
  void answer(RouteAnswer a, bool keep);
  // Does not keep the connection: part of the request may still be unread, and those bytes would
  // be taken for the next request.
  void fail(int status, const std::string& reason) { answer(refusal(status, reason), false); }
  void start_stream();
  void send(std::string_view text, bool last);
  void watch_for_close();
  // A read that has not finished by `limit` is cancelled and `timed_out_` set.
  void deadline(std::chrono::milliseconds limit);
  void end_deadline() {
    // cancel() cannot recall a timer handler that is already queued; the new number makes such a
    // handler do nothing.
    ++deadline_gen_;
    timer_.cancel();
  }
  void close_after_write();

  Server::Impl& srv_;
  beast::tcp_stream stream_;
  // Kept from one request to the next, because bytes read beyond the end of one are the start of
  // the following one.
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  // A member because the asynchronous write needs it until it ends.
  http::response<http::string_body> res_;
  net::steady_timer timer_;  // read deadlines, then the stream's heartbeat
  std::uint64_t deadline_gen_ = 0;
  bool timed_out_ = false;
  bool closed_ = false;
  // The request being read.
  std::string method_, path_;
  std::map<std::string, std::string> query_;
  // 11 stands for HTTP/1.1; this default serves refusals sent before a first request line was
  // read.
  unsigned version_ = 11;
  bool head_ = false, keep_ = false;
  // The event stream.
  bool streaming_ = false, chunked_ = true, writing_ = false;
  std::uint64_t seen_ = 0;
  // Must not change while writing_ is set: the write in progress points into it.
  std::string out_;
  char sink_[256];
};

void Session::deadline(std::chrono::milliseconds limit) {
  timed_out_ = false;
  auto gen = ++deadline_gen_;
  timer_.expires_after(limit);
  timer_.async_wait([self = shared_from_this(), gen](beast::error_code ec) {
    if (ec || gen != self->deadline_gen_ || self->closed_) return;
    self->timed_out_ = true;
    beast::error_code ignored;
    // Cancelling ends the read but leaves the socket open, so a 408 can still be written.
    self->stream_.socket().cancel(ignored);
  });
}

void Session::read_request(bool first) {
  // A parser reads a single message, so each request gets a new one.
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  // Unlimited for now so that a long Content-Length is judged after the Host and token checks;
  // the real limit is set before any body byte is read. (Not boost::none: this Beast then
  // refuses every Content-Length.)
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  // Reads are timed by timer_. The stream's own timeout is kept for writes, since it closes the
  // socket when it runs out and would leave no way to answer.
  stream_.expires_never();
  // Bytes left in the buffer already belong to the next request. Waiting for more could stall when
  // the client has sent all of it.
  if (first || buffer_.size() > 0) return read_header();
  // Between requests a kept-alive connection may wait longer; the next request's time starts
  // with its first byte.
  deadline(srv_.opt.idle_timeout);
  stream_.async_read_some(buffer_.prepare(2048), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
    self->end_deadline();
    // An idle timeout ends here as well, as a cancelled read; no request has begun, so none is
    // owed an answer.
    if (ec) return self->close();
    self->buffer_.commit(n);
    self->read_header();
  });
}

void Session::read_header() {
  deadline(srv_.opt.header_timeout);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
}

void Session::on_header(beast::error_code ec) {
  end_deadline();
  if (closed_) return;
  // Tested before `ec`, which holds operation_aborted after a timeout and would look like a client
  // that left. A client that sent part of a request is told; a silent one is just closed.
  if (timed_out_) {
    if (parser_->got_some() || buffer_.size() > 0) return fail(408, "the request took too long");
    return close();
  }
  if (peer_gone(ec)) return close();
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    auto data = buffer_.data();
    std::string_view seen(static_cast<const char*>(data.data()), std::min<std::size_t>(data.size(), kHeaderLimit));
    // No line end in the first 8 KiB means that the request line alone filled it; otherwise the
    // headers did.
    if (seen.find("\r\n") == std::string_view::npos) return fail(414, "the request address is too long");
    return fail(431, "the request headers are too large");
  }
  if (ec) return fail(400, "the request is malformed");

  auto& req = parser_->get();
  // Copied out because dispatch() gives the message away, while answer() needs these values later.
  version_ = req.version();
  head_ = req.method() == http::verb::head;
  keep_ = req.keep_alive();
  if (req.count(http::field::host) > 1) return fail(400, "the request has more than one Host header");
  if (req.count(http::field::origin) > 1) return fail(400, "the request has more than one Origin header");
  // HTTP/1.0 may leave Host out and gets past this line, but the empty name then fails
  // allowed_host().
  if (version_ >= 11 && req.count(http::field::host) == 0) return fail(400, "the request has no Host header");
  std::string_view host = sv(req[http::field::host]);
  // A browser can reach this address under any name that resolves to it, and Host shows which name
  // was used.
  if (!srv_.allowed_host(host)) return fail(403, "the request must be addressed to 127.0.0.1 or localhost on this port");
  if (req.count(http::field::origin) && req[http::field::origin] != "http://" + lower(host))
    return fail(403, "requests from other pages are refused");

  std::string_view target = sv(req.target());
  if (target.empty() || target[0] != '/') return fail(400, "the request is malformed");
  auto q = target.find('?');
  // The query is cut off before decoding, so "%3F" stays in the path; a '+' means itself here.
  path_ = decode(target.substr(0, q), false);
  query_ = q == std::string_view::npos ? std::map<std::string, std::string>{} : parse_query(target.substr(q + 1));
  method_ = std::string(req.method_string());

  // Files need no token. API paths take it from the header or from the query, since EventSource
  // cannot set headers.
  if (path_.rfind("/api/", 0) == 0 || path_ == "/api") {
    auto it = query_.find("token");
    bool ok = (req.count(kTokenHeader) && same_secret(sv(req[kTokenHeader]), srv_.owner.token())) ||
              (it != query_.end() && same_secret(it->second, srv_.owner.token()));
    if (!ok) return fail(403, "the token is missing or wrong");
  }
  // "Content-Length: 0" counts as having a body, so an empty POST that states its length passes
  // this test.
  bool has_body = parser_->content_length() || parser_->chunked();
  if (!has_body && (method_ == "POST" || method_ == "PUT" || method_ == "PATCH"))
    return fail(411, "the request needs a Content-Length");
  // Judged before the body is read. The connection is kept if the request is already complete;
  // otherwise its unread body would be parsed as the next request.
  if (auto refused = srv_.owner.router().check(method_, path_)) return answer(std::move(*refused), parser_->is_done());
  std::size_t max_body = srv_.owner.router().body_limit(path_, srv_.opt.max_body);
  if (parser_->content_length() && *parser_->content_length() > max_body)
    return fail(413, "the request body is too large");
  // A chunked body states no length to test above, so the parser counts it as it arrives, and
  // on_body() answers with the same 413.
  parser_->body_limit(max_body);
  if (parser_->is_done()) return dispatch();

  // Comes after the checks, so a client that waits for this go-ahead has not sent a body that
  // would be refused.
  if (beast::iequals(req[http::field::expect], "100-continue")) {
    static const std::string go_on = "HTTP/1.1 100 Continue\r\n\r\n";
    stream_.expires_after(srv_.opt.write_timeout);
    return net::async_write(stream_, net::buffer(go_on), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      // The write limit would otherwise go on into the body read, which has a deadline of its own.
      self->stream_.expires_never();
      self->read_body();
    });
  }
  read_body();
}

void Session::read_body() {
  deadline(srv_.opt.body_timeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_body(ec); });
}

void Session::on_body(beast::error_code ec) {
  end_deadline();
  if (closed_) return;
  if (timed_out_) return fail(408, "the request took too long");
  if (ec == http::error::body_limit || ec == beast::http::error::buffer_overflow)
    return fail(413, "the request body is too large");
  if (peer_gone(ec)) return close();
  if (ec) return fail(400, "the request is malformed");
  dispatch();
}

void Session::dispatch() {
  // Takes the body and the query out of the session; read_request() builds the next parser once
  // the answer is written.
  RouteRequest req{method_, path_, std::move(query_), parser_->release().body()};
  // The answer comes at once or in the loop's turn; it is written after that handler, so the
  // streams' pushes of the same turn go first.
  std::weak_ptr<Session> weak = shared_from_this();
  // The weak pointer lets a session close while its command waits, and the answer is then dropped.
  // The gate is shared because the answer may come after the server has gone.
  srv_.owner.router().handle(req, [weak, gate = srv_.gate](RouteAnswer a) {
    gate->post([weak, a = std::move(a)]() mutable {
      // The request was read to its end, so the connection may be kept if the client also wants
      // that.
      if (auto self = weak.lock()) self->answer(std::move(a), true);
    });
  });
}

void Session::answer(RouteAnswer a, bool keep) {
  if (closed_) return;
  if (a.stream && keep) return start_stream();
  spdlog::debug("{} {} -> {}", method_, path_, a.status);
  keep = keep && keep_;
  // Clears the headers and body of the previous answer on this connection.
  res_ = {};
  res_.version(version_);
  res_.result(static_cast<unsigned>(a.status));
  res_.set(http::field::content_type, a.content_type);
  res_.set(http::field::cache_control, a.cache);
  if (a.nosniff) res_.set("X-Content-Type-Options", "nosniff");
  res_.keep_alive(keep);
  // HEAD reports the length a GET would have, without sending the body.
  if (head_) {
    res_.content_length(a.body.size());
  } else {
    res_.body() = std::move(a.body);
    res_.prepare_payload();
  }
  stream_.expires_after(srv_.opt.write_timeout);
  http::async_write(stream_, res_, [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
    if (ec) return self->close();
    if (!keep) return self->close_after_write();
    self->read_request(false);
  });
}

void Session::close_after_write() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  close();
}

void Session::start_stream() {
  // The 429 is an ordinary answer without the stream flag, so the connection stays open for other
  // requests.
  if (srv_.gate->streams.load() >= srv_.opt.max_streams)
    return answer(refusal(429, "too many event streams are open; close a tab"), true);
  spdlog::debug("{} {} -> stream", method_, path_);
  streaming_ = true;
  // The count and the set change together here and in close(), with streaming_ telling close()
  // whether there is anything to undo.
  ++srv_.gate->streams;
  srv_.stream_sessions.insert(this);
  // HTTP/1.0 has no chunked coding, so there the end of the connection marks the end of the
  // stream.
  chunked_ = version_ >= 11;
  out_ = fmt::format("HTTP/1.{} 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n{}\r\n",
                     version_ >= 11 ? 1 : 0, chunked_ ? "Transfer-Encoding: chunked\r\n" : "Connection: close\r\n");
  // Holds back a push() that comes while the headers are being written; the completion below
  // pushes instead.
  writing_ = true;
  stream_.expires_after(srv_.opt.write_timeout);
  net::async_write(stream_, net::buffer(out_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->writing_ = false;
    if (ec) return self->close();
    // A quiet stream has no write to time; the old limit must not carry over.
    self->stream_.expires_never();
    self->watch_for_close();
    self->push();
  });
}

// A stream's client sends nothing more; a finished read means it went away.
void Session::watch_for_close() {
  // Reads from the socket itself and not through stream_, so the write limits set there do not
  // apply to this wait.
  stream_.socket().async_read_some(net::buffer(sink_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return self->close();
    self->watch_for_close();
  });
}

// Sends at most one event a call. The end of that write calls push() again, so a backlog goes out
// one write at a time until next_event() says Wait.
void Session::push() {
  if (!streaming_ || closed_ || writing_) return;  // a write in progress pushes again when it ends
  std::string text;
  switch (srv_.owner.router().next_event(seen_, text)) {
    case Router::Step::Send: return send(text, false);
    case Router::Step::End: return send(text, true);
    case Router::Step::Wait: break;
  }
  // Nothing new: a comment after a quiet while keeps the connection from looking dead.
  auto gen = ++deadline_gen_;
  timer_.expires_after(srv_.opt.heartbeat);
  timer_.async_wait([self = shared_from_this(), gen](beast::error_code ec) {
    // When a write is running, its completion passes through push(), which sets the next
    // heartbeat.
    if (!ec && gen == self->deadline_gen_ && !self->writing_ && !self->closed_) self->send(Router::kPing, false);
  });
}

void Session::send(std::string_view text, bool last) {
  out_.clear();
  // The size goes first, in hex: the 8 bytes of kPing go out as "8", the text and a line end.
  // `text` must not be empty, because a chunk of size 0 ends the body, which is what the last
  // event adds.
  if (chunked_) out_ += fmt::format("{:x}\r\n", text.size());
  // Copied, since `text` may view a string that is gone before the write ends.
  out_ += text;
  if (chunked_) out_ += last ? "\r\n0\r\n\r\n" : "\r\n";
  writing_ = true;
  stream_.expires_after(srv_.opt.write_timeout);
  net::async_write(stream_, net::buffer(out_), [self = shared_from_this(), last](beast::error_code ec, std::size_t) {
    self->writing_ = false;
    if (ec) return self->close();
    self->stream_.expires_never();
    if (last) return self->close_after_write();
    self->push();
  });
}

void Session::close() {
  // Closing the socket makes the other pending operations fail, and their handlers come back here.
  if (closed_) return;
  closed_ = true;
  timer_.cancel();
  beast::error_code ignored;
  stream_.socket().close(ignored);
  if (streaming_) {
    streaming_ = false;
    --srv_.gate->streams;
    srv_.stream_sessions.erase(this);
  }
  // Erasing the map entry may drop the last other reference while this method is still running.
  auto keep_alive_until_return = shared_from_this();
  srv_.sessions.erase(this);
}

void Server::Impl::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors, say: try again in a moment rather than spinning.
      spdlog::warn("cannot accept a connection: {}", ec.message());
      retry.expires_after(std::chrono::milliseconds(50));
      return retry.async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
    }
    beast::error_code ignored;
    // Small events go out at once instead of being held back to fill a packet.
    socket.set_option(tcp::no_delay(true), ignored);
    if (sessions.size() >= static_cast<std::size_t>(opt.max_connections)) {
      // This socket gets no Session and is not counted; the handler's copy of the pointer keeps it
      // open until the 503 is written.
      auto s = std::make_shared<tcp::socket>(std::move(socket));
      net::async_write(*s, net::buffer(too_many_connections()), [s](beast::error_code, std::size_t) {
        beast::error_code e;
        s->shutdown(tcp::socket::shutdown_send, e);
        s->close(e);
      });
    } else {
      auto s = std::make_shared<Session>(*this, std::move(socket));
      // This is the owning reference. While a request waits for the game, no read or write holds
      // the session, and dispatch() has just a weak pointer to it.
      sessions.emplace(s.get(), s);
      s->start();
    }
    accept();
  });
}

void Server::Impl::push_streams() {
  // Holds the sessions in a copy, so the set may change while they are pushed.
  std::vector<std::shared_ptr<Session>> open;
  for (Session* s : stream_sessions) open.push_back(sessions.at(s));
  for (auto& s : open) s->push();
}

void Server::Impl::close_all() {
  beast::error_code ignored;
  acceptor.close(ignored);
  retry.cancel();
  // close() erases from `sessions`, so the loop walks a copy.
  auto open = sessions;
  for (auto& [raw, s] : open) s->close();
}

bool Server::Impl::allowed_host(std::string_view host) const {
  std::string h = lower(host);
  int port = owner.port();
  if (h == fmt::format("127.0.0.1:{}", port) || h == fmt::format("localhost:{}", port)) return true;
  // Browsers leave the default port 80 out of Host. On port 8080, "localhost:8080" is accepted and
  // a bare "localhost" is not.
  return port == 80 && (h == "127.0.0.1" || h == "localhost");
}

std::string make_token() {
  unsigned char bytes[16];
  bool have = false;
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::size_t got = 0;
    while (got < sizeof bytes) {
      ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
      // A read may give fewer bytes than asked, so the loop goes on; an error or end of file
      // leaves `have` false and the fallback fills all the bytes anew.
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    have = got == sizeof bytes;
  }
  if (!have) {
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd() & 0xff);
  }
  std::string out;
  // Two digits a byte, with a leading zero where needed (10 gives "0a"), so 16 bytes make 32
  // characters.
  for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

Server::Server(GameLoop& loop, ServerOptions options)
    : loop_(loop),
      options_(std::move(options)),
      router_(loop, options_.web_dir, options_.dev),
      impl_(std::make_unique<Impl>(*this)) {
  if (options_.token.empty()) options_.token = make_token();
}

Server::~Server() { stop(); }

bool Server::bind() {
  beast::error_code ec;
  tcp::endpoint at(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(options_.port));
  auto& a = impl_->acceptor;
  a.open(at.protocol(), ec);
  // Plain SO_REUSEADDR: a second game must not be able to share our port.
  if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(at, ec);
  if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    a.close(ec);
    port_ = -1;
    return false;
  }
  // Read back from the socket: with port 0 the system picks one, and address() and allowed_host()
  // need the real number.
  port_ = a.local_endpoint().port();
  return true;
}

void Server::Impl::begin() {
  Impl* impl = this;
  // The callback may run on another thread, so it touches just the gate there and leaves `impl` to
  // the posted work.
  owner.loop_.watch([gate = gate, impl] {
    if (gate->streams.load() > 0) gate->post([impl] { impl->push_streams(); });
  });
  owner.loop_.on_work([gate = gate, impl] {
    // Whoever sets the flag first posts the turn: ten commands queued before it runs cause one
    // turn, not ten.
    if (!gate->turn_posted.exchange(true)) gate->post([impl] { impl->turn(); });
  });
  accept();
  origin = Clock::now();
  pacer = FramePacer(0);
  // Posted because start() calls begin() before the server's thread exists, and the loop's turns
  // belong on that thread.
  net::post(io, [this] {
    // As a loop that starts: the picture as it stands, then the first sleep.
    try {
      owner.loop_.publish();
    } catch (const std::exception& e) {
      return end_loop(e.what());
    }
    turn();
  });
}

void Server::Impl::serve() {
  for (;;) {
    try {
      // An exception from a handler leaves run() without stopping the context, so calling it again
      // goes on with the remaining work. It returns normally once shutdown() has stopped it.
      io.run();
      return;
    } catch (const std::exception& e) {
      spdlog::error("the server failed on a request: {}", e.what());
    }
  }
}

void Server::Impl::turn() {
  gate->turn_posted = false;  // a command queued from now on needs a turn after this one
  if (loop_over) return;
  auto& loop = owner.loop_;
  if (loop.stop_asked()) return end_loop("");
  std::optional<double> next;
  try {
    next = loop.turn(pacer, seconds_now());
  } catch (const std::exception& e) {
    return end_loop(e.what());
  } catch (...) {
    return end_loop("an unknown error");
  }
  if (!next) return end_loop("");
  arm(*next);
}

void Server::Impl::arm(double next) {
  if (next == armed) return;  // the wait already set stands
  armed = next;
  // Infinity means that nothing is due by time: the wait is dropped, and the next turn comes from
  // the on_work callback.
  if (!(next < std::numeric_limits<double>::infinity())) {
    turn_timer.cancel();
    return;
  }
  // A day at most, so the clock's arithmetic stays in range.
  next = std::min(next, seconds_now() + 86400.0);
  // Setting a new moment cancels the earlier wait, whose handler then gets an error and returns.
  turn_timer.expires_at(origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next)));
  turn_timer.async_wait([this](beast::error_code ec) {
    if (ec) return;  // set again, or cancelled
    // This wait is used up. Without the reset, arm() would take an equal `next` for one still
    // pending and set no timer.
    armed = std::numeric_limits<double>::infinity();
    turn();
  });
}

void Server::Impl::end_loop(const std::string& failure) {
  // turn(), begin() and shutdown() can all get here; the first call decides whether the loop ended
  // or failed.
  if (std::exchange(loop_over, true)) return;
  turn_timer.cancel();
  // Waiting requests get 503 and the streams the last picture and the quit.
  if (failure.empty())
    owner.loop_.end();
  else
    owner.loop_.fail(failure);
  // shutdown() calls end_loop() in turn, which returns at once because loop_over is already set.
  if (close_with_loop) shutdown();
}

void Server::Impl::shutdown() {
  if (std::exchange(shutting, true)) return;
  end_loop("");
  // Streams get up to a second to send their last events and close, then another after hang_up();
  // whatever is left is closed by force. The whole takes about two seconds at most.
  auto second = Clock::now() + std::chrono::milliseconds(1000);
  drain(second, [this] {
    // Streams still open are told at once.
    owner.loop_.hang_up();
    drain(Clock::now() + std::chrono::milliseconds(1000), [this] {
      close_all();
      io.stop();
    });
  });
}

void Server::Impl::drain(Clock::time_point until, std::function<void()> then) {
  // Looks again every 5 ms; the count falls as Session::close() runs for each stream.
  if (gate->streams.load() == 0 || Clock::now() >= until) return then();
  drain_timer.expires_after(std::chrono::milliseconds(5));
  drain_timer.async_wait(
      [this, until, then = std::move(then)](beast::error_code) mutable { drain(until, std::move(then)); });
}

void Server::run() {
  // Does nothing without a successful bind(), while a thread is already serving, or after stop().
  if (impl_->thread.joinable() || !impl_->acceptor.is_open() || stopped_) return;
  impl_->close_with_loop = true;
  impl_->begin();
  impl_->serve();
}

// Leaves close_with_loop false, so after the game has ended the server goes on answering until
// stop().
void Server::start() {
  if (impl_->thread.joinable() || !impl_->acceptor.is_open() || stopped_) return;
  impl_->begin();
  impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

void Server::stop() {
  if (std::exchange(stopped_, true)) return;
  Impl& impl = *impl_;
  if (impl.thread.joinable()) {
    // Posted because the sessions belong to the server's thread. The join then waits for the
    // streams to drain, so stop() must not be called from that thread itself.
    net::post(impl.io, [&impl] { impl.shutdown(); });
    impl.thread.join();
  }
  loop_.on_work(nullptr);
  loop_.watch(nullptr);
  // Comes after the callbacks are taken off the loop; an answer still held elsewhere now posts
  // into nothing.
  impl.gate->close();
  impl.stream_sessions.clear();
  // Cleared while `io` exists: the sockets and timers in a session need it when they are
  // destroyed, and `sessions`, declared earlier, would otherwise outlive it.
  impl.sessions.clear();
}

std::string Server::address() const { return fmt::format("http://127.0.0.1:{}/?token={}", port_, options_.token); }

// The count is atomic, so other threads may ask.
int Server::open_streams() const { return impl_->gate->streams.load(); }

}  // namespace sky
