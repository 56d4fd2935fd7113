#include "app/server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <httplib.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace sky {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// With a charset the JSON also stays uncompressed, which on loopback only costs time.
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kTokenHeader = "X-Skycity-Token";
// The longest development advance one request may ask for.
constexpr double kMaxAdvanceSeconds = 24 * 60 * 60;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Equal-length comparison whose time does not depend on where the texts differ.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

void reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
}

void reply(httplib::Response& res, const ApiResult& r) { reply(res, r.status, r.body); }

void fail(httplib::Response& res, int status, const std::string& reason) { reply(res, status, {{"error", reason}}); }

std::string reason_for(int status) {
  switch (status) {
    case 400: return "the request is malformed";
    case 403: return "the request is refused";
    case 404: return "there is nothing at this path";
    case 405: return "this path does not take that method";
    case 413: return "the request body is too large";
    case 414: return "the request address is too long";
    case 431: return "the request headers are too large";
    default: return status >= 500 ? "the server failed" : "the request is refused";
  }
}

// The body of a post as a JSON object; answers 400 and gives nothing otherwise.
std::optional<json> object_body(const httplib::Request& req, httplib::Response& res) {
  json j = json::parse(req.body, nullptr, false);
  if (j.is_discarded()) {
    fail(res, 400, "the body is not valid JSON");
    return std::nullopt;
  }
  if (!j.is_object()) {
    fail(res, 400, "the body must be a JSON object");
    return std::nullopt;
  }
  return j;
}

// Field readers: each answers 400 naming the field when it is missing or of the wrong type.
std::optional<std::string> text_field(const json& j, const char* name, httplib::Response& res) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) {
    fail(res, 400, fmt::format("\"{}\" must be a text", name));
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::optional<double> number_field(const json& j, const char* name, httplib::Response& res) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
    fail(res, 400, fmt::format("\"{}\" must be a number", name));
    return std::nullopt;
  }
  return it->get<double>();
}

std::optional<int> int_field(const json& j, const char* name, httplib::Response& res) {
  auto it = j.find(name);
  bool ok = it != j.end() && it->is_number_integer();
  if (ok && it->is_number_unsigned()) ok = it->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
  if (ok && !it->is_number_unsigned()) {
    auto v = it->get<std::int64_t>();
    ok = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  }
  if (!ok) {
    fail(res, 400, fmt::format("\"{}\" must be a whole number", name));
    return std::nullopt;
  }
  return static_cast<int>(it->get<std::int64_t>());
}

bool within(const fs::path& p, const fs::path& root) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

}  // namespace

std::string make_token() {
  unsigned char bytes[16];
  bool have = false;
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::size_t got = 0;
    while (got < sizeof bytes) {
      ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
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
  for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

std::string content_type_for(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},   {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},     {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},               {".png", "image/png"},
      {".jpg", "image/jpeg"},                  {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},                   {".webp", "image/webp"},
      {".ico", "image/x-icon"},                {".woff", "font/woff"},
      {".woff2", "font/woff2"},                {".ttf", "font/ttf"},
      {".otf", "font/otf"},                    {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},                  {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},                   {".webmanifest", "application/manifest+json"},
  };
  auto it = types.find(lower(fs::path(path).extension().string()));
  return it == types.end() ? "application/octet-stream" : it->second;
}

Server::Server(GameLoop& loop, ServerOptions options)
    : loop_(loop), options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {
  if (options_.token.empty()) options_.token = make_token();
  if (!options_.web_dir.empty()) {
    std::error_code ec;
    auto root = fs::canonical(options_.web_dir, ec);
    if (!ec && fs::is_directory(root, ec)) {
      web_root_ = root.string();
    } else {
      spdlog::warn("no web folder at {}; only the API is served", options_.web_dir);
    }
  }
  int threads = std::max(options_.threads, 2);
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_tcp_nodelay(true);
  // Plain SO_REUSEADDR: a second game must not be able to share our port.
  http_->set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http_->set_payload_max_length(options_.max_body);
  http_->set_keep_alive_max_count(1000);
  // An idle kept-alive connection holds a thread, and stopping waits for it: let it go soon.
  http_->set_keep_alive_timeout(1);
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) fail(res, res.status, reason_for(res.status));
  });
  http_->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      spdlog::error("{} {} failed: {}", req.method, req.path, e.what());
    } catch (...) {
      spdlog::error("{} {} failed", req.method, req.path);
    }
    fail(res, 500, "the server failed");
  });
  // The path never carries the token (that is in the query), so it is safe to log.
  http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    spdlog::debug("{} {} -> {}", req.method, req.path, res.status);
  });
  routes();
}

Server::~Server() { stop(); }

bool Server::bind() {
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = http_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
  }
  return port_ > 0;
}

void Server::start() {
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  // Until it runs, a stop() would not reach it.
  for (int i = 0; i < 2000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::stop() {
  if (stopped_.exchange(true)) return;
  auto drain = [this](std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (streams_.load() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // After the game ended the streams send the last picture and the quit on their own.
  if (loop_.ended()) drain(std::chrono::milliseconds(1000));
  loop_.hang_up();
  drain(std::chrono::milliseconds(1000));
  if (http_->is_running() || thread_.joinable()) http_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string Server::address() const {
  return fmt::format("http://127.0.0.1:{}/?token={}", port_, options_.token);
}

bool Server::allowed_host(const std::string& host) const {
  std::string h = lower(host);
  if (h == fmt::format("127.0.0.1:{}", port_) || h == fmt::format("localhost:{}", port_)) return true;
  return port_ == 80 && (h == "127.0.0.1" || h == "localhost");
}

// Answers 403 and gives true when the request is not for us: wrong Host, a foreign Origin, or
// (for the API) no valid token.
bool Server::refuse(const httplib::Request& req, httplib::Response& res) const {
  std::string host = req.get_header_value("Host");
  if (!allowed_host(host)) {
    fail(res, 403, "the request must be addressed to 127.0.0.1 or localhost on this port");
    return true;
  }
  if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + lower(host)) {
    fail(res, 403, "requests from other pages are refused");
    return true;
  }
  if (req.path.rfind("/api/", 0) == 0) {
    bool ok = (req.has_header(kTokenHeader) && same_secret(req.get_header_value(kTokenHeader), options_.token)) ||
              (req.has_param("token") && same_secret(req.get_param_value("token"), options_.token));
    if (!ok) {
      fail(res, 403, "the token is missing or wrong");
      return true;
    }
  }
  return false;
}

void Server::routes() {
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  auto& h = *http_;
  // Every API path with its method, so that a wrong method can be told from an unknown path.
  auto known = std::make_shared<std::set<std::string>>();
  auto add = [&](const std::string& method, const std::string& path, Handler fn) {
    known->insert(path);
    Handler guarded = [this, fn](const httplib::Request& req, httplib::Response& res) {
      if (!refuse(req, res)) fn(req, res);
    };
    if (method == "GET") h.Get(path, guarded);
    else h.Post(path, guarded);
  };
  auto call = [this](httplib::Response& res, GameLoop::Command command) { reply(res, loop_.call(std::move(command))); };

  add("GET", "/api/snapshot", [this](const httplib::Request&, httplib::Response& res) {
    auto latest = loop_.latest();
    if (!latest.json) return fail(res, 503, "the game has not started yet");
    res.set_header("Cache-Control", "no-store");
    res.set_content(*latest.json, kJson);
  });
  add("GET", "/api/events", [this](const httplib::Request& req, httplib::Response& res) { events(req, res); });
  add("GET", "/api/widget", [call](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.get_param_value("path");
    if (path.empty()) return fail(res, 400, "\"path\" must be given");
    call(res, [path](GameApi& g) { return g.widget(path); });
  });
  add("GET", "/api/world", [call](const httplib::Request&, httplib::Response& res) {
    call(res, [](GameApi& g) { return ApiResult::ok(g.world_json()); });
  });
  add("POST", "/api/press", [call](const httplib::Request& req, httplib::Response& res) {
    auto body = object_body(req, res);
    if (!body) return;
    auto path = text_field(*body, "path", res);
    if (!path) return;
    call(res, [p = *path](GameApi& g) { return g.press(p); });
  });
  add("POST", "/api/set", [call](const httplib::Request& req, httplib::Response& res) {
    auto body = object_body(req, res);
    if (!body) return;
    auto path = text_field(*body, "path", res);
    if (!path) return;
    if (!body->contains("value")) return fail(res, 400, "\"value\" must be given");
    call(res, [p = *path, v = (*body)["value"]](GameApi& g) { return g.set(p, v); });
  });
  add("POST", "/api/tap", [call](const httplib::Request& req, httplib::Response& res) {
    auto body = object_body(req, res);
    if (!body) return;
    bool by_object = body->contains("object");
    if (by_object == (body->contains("x") || body->contains("y")))
      return fail(res, 400, "give either \"object\" or \"x\" and \"y\"");
    if (by_object) {
      auto id = text_field(*body, "object", res);
      if (!id) return;
      return call(res, [id = *id](GameApi& g) { return g.tap_object(id); });
    }
    auto x = number_field(*body, "x", res);
    if (!x) return;
    auto y = number_field(*body, "y", res);
    if (!y) return;
    call(res, [x = *x, y = *y](GameApi& g) { return g.tap_point(x, y); });
  });
  add("POST", "/api/drag", [call](const httplib::Request& req, httplib::Response& res) {
    auto body = object_body(req, res);
    if (!body) return;
    auto dx = number_field(*body, "dx", res);
    if (!dx) return;
    call(res, [dx = *dx](GameApi& g) { return g.drag(dx); });
  });

  if (options_.dev) {
    add("POST", "/api/dev/advance", [call](const httplib::Request& req, httplib::Response& res) {
      auto body = object_body(req, res);
      if (!body) return;
      auto s = number_field(*body, "seconds", res);
      if (!s) return;
      if (*s < 0 || *s > kMaxAdvanceSeconds) return fail(res, 400, "\"seconds\" must be from 0 to 86400");
      call(res, [s = *s](GameApi& g) { return g.dev_advance(s); });
    });
    add("POST", "/api/dev/give", [call](const httplib::Request& req, httplib::Response& res) {
      auto body = object_body(req, res);
      if (!body) return;
      auto id = int_field(*body, "id", res);
      if (!id) return;
      auto count = int_field(*body, "count", res);
      if (!count) return;
      call(res, [id = *id, count = *count](GameApi& g) { return g.dev_give(id, count); });
    });
    add("POST", "/api/dev/set", [call](const httplib::Request& req, httplib::Response& res) {
      auto body = object_body(req, res);
      if (!body) return;
      auto field = text_field(*body, "field", res);
      if (!field) return;
      auto value = int_field(*body, "value", res);
      if (!value) return;
      call(res, [f = *field, v = *value](GameApi& g) { return g.dev_set(f, v); });
    });
  }

  // Everything else: the client's files, or a JSON refusal.
  Handler rest = [this, known](const httplib::Request& req, httplib::Response& res) {
    if (refuse(req, res)) return;
    bool api = req.path == "/api" || req.path.rfind("/api/", 0) == 0;
    if (!api && (req.method == "GET" || req.method == "HEAD")) return serve_file(req, res);
    if (api && known->count(req.path)) return fail(res, 405, "this path does not take that method");
    fail(res, 404, api ? "there is no such request" : "there is nothing at this path");
  };
  h.Get(".*", rest);
  h.Post(".*", rest);
  h.Put(".*", rest);
  h.Patch(".*", rest);
  h.Delete(".*", rest);
  h.Options(".*", rest);
}

void Server::serve_file(const httplib::Request& req, httplib::Response& res) const {
  if (web_root_.empty()) return fail(res, 404, "there is nothing at this path");
  // Only plain names below the web folder: no "..", no hidden files, nothing odd.
  fs::path file = web_root_;
  std::stringstream parts(req.path);
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty()) continue;
    bool odd = part[0] == '.' || std::any_of(part.begin(), part.end(), [](unsigned char c) {
                 return c < 0x20 || c == 0x7f || c == '\\';
               });
    if (odd) return fail(res, 404, "there is nothing at this path");
    file /= part;
  }
  std::error_code ec;
  if (fs::is_directory(file, ec)) file /= "index.html";
  // A link inside the folder must not lead out of it either.
  fs::path real = fs::canonical(file, ec);
  if (ec || !within(real, web_root_) || !fs::is_regular_file(real, ec))
    return fail(res, 404, "there is nothing at this path");
  std::ifstream in(real, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return fail(res, 404, "there is nothing at this path");
  // Pictures are many and never change while the game runs: the page keeps them for a while,
  // so a window opened again does not ask for its pictures again. The rest is checked each time.
  const std::string& p = req.path;
  bool picture = p.rfind("/res/", 0) == 0 && p.size() > 9 && p.compare(p.size() - 4, 4, ".svg") == 0;
  res.set_header("Cache-Control", picture ? "private, max-age=3600" : "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(std::move(data), content_type_for(real.string()));
}

void Server::events(const httplib::Request&, httplib::Response& res) {
  if (streams_.fetch_add(1) >= options_.max_streams) {
    streams_.fetch_sub(1);
    return fail(res, 429, "too many event streams are open; close a tab");
  }
  struct Stream {
    std::uint64_t seen = 0;
    bool released = false;
  };
  auto state = std::make_shared<Stream>();
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, state](std::size_t, httplib::DataSink& sink) {
        std::string out;
        switch (loop_.wait_events(state->seen, options_.heartbeat, out)) {
          case GameLoop::Wake::Snapshot:
            return sink.write(out.data(), out.size());
          case GameLoop::Wake::Timeout: {
            static const std::string ping = ": ping\n\n";
            return sink.write(ping.data(), ping.size());
          }
          case GameLoop::Wake::Ended: {
            static const std::string quit = "event: quit\ndata: {}\n\n";
            if (!sink.write(quit.data(), quit.size())) return false;
            sink.done();
            return true;
          }
        }
        return false;
      },
      [this, state](bool) {
        if (!std::exchange(state->released, true)) streams_.fetch_sub(1);
      });
}

}  // namespace sky
