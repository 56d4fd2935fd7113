#pragma once
// A small HTTP/1.1 client for the tests: one connection per request, as a browser's fetch on
// 127.0.0.1 would send it, with a time limit on every wait. Answers are parsed with the same
// parser the server uses, chunked streams included.
#include <mutex>
#include <boost/beast/http.hpp>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "raw_http.h"

namespace sky::test {

using Headers = std::multimap<std::string, std::string>;

struct HttpResponse {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string get_header_value(const std::string& name) const {
    std::string key;
    for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = headers.find(key);
    return it == headers.end() ? "" : it->second;
  }
};

// Empty when no answer came (refused connection, closed early, time limit).
class HttpResult {
 public:
  HttpResult() = default;
  explicit HttpResult(HttpResponse r) : r_(std::move(r)) {}
  explicit operator bool() const { return r_.has_value(); }
  const HttpResponse* operator->() const { return &*r_; }
  const HttpResponse& operator*() const { return *r_; }

 private:
  std::optional<HttpResponse> r_;
};

class HttpClient {
 public:
  // Gets each piece of a body as it comes; false stops reading.
  using Receiver = std::function<bool(const char*, std::size_t)>;

  HttpClient(std::string host, int port) : host_(std::move(host)), port_(port) {}
  // A moved client is a new one to the same place (none is ever moved while in use).
  HttpClient(HttpClient&& o) noexcept : host_(std::move(o.host_)), port_(o.port_), timeout_(o.timeout_) {}
  void set_read_timeout(int seconds, int micros) {
    timeout_ = std::chrono::milliseconds(seconds * 1000 + micros / 1000);
  }

  HttpResult Get(const std::string& path, const Headers& headers = {}) { return send("GET", path, headers, "", "", {}); }
  HttpResult Get(const std::string& path, Receiver receiver) { return send("GET", path, {}, "", "", std::move(receiver)); }
  HttpResult Post(const std::string& path, const std::string& body, const std::string& type) {
    return send("POST", path, {}, body, type, {});
  }
  HttpResult Post(const std::string& path, const Headers& headers, const std::string& body, const std::string& type) {
    return send("POST", path, headers, body, type, {});
  }
  HttpResult Delete(const std::string& path, const Headers& headers = {}) {
    return send("DELETE", path, headers, "", "", {});
  }
  // Ends a request in progress on another thread.
  void stop() {
    std::lock_guard lock(mu_);
    stopped_ = true;
    if (conn_) conn_->shutdown();
  }

 private:
  HttpResult send(const std::string& method, const std::string& path, const Headers& headers, const std::string& body,
                  const std::string& type, Receiver receiver) {
    namespace http = boost::beast::http;
    RawConn conn(port_);
    if (!conn.ok()) return {};
    {
      std::lock_guard lock(mu_);
      if (stopped_) return {};
      conn_ = &conn;
    }
    struct Forget {
      HttpClient& c;
      ~Forget() {
        std::lock_guard lock(c.mu_);
        c.conn_ = nullptr;
      }
    } forget{*this};

    std::string text = method + " " + path + " HTTP/1.1\r\nHost: " + host_ + ":" + std::to_string(port_) + "\r\n";
    for (auto& [k, v] : headers) text += k + ": " + v + "\r\n";
    if (method == "POST" || !body.empty()) {
      if (!type.empty()) text += "Content-Type: " + type + "\r\n";
      text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    text += "Connection: close\r\n\r\n" + body;
    if (!conn.send(text, timeout_)) return {};

    http::response_parser<http::string_body> parser;
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    bool go_on = true;
    auto on_chunk = [&](std::uint64_t, boost::beast::string_view data, boost::beast::error_code&) {
      if (receiver && go_on) go_on = receiver(data.data(), data.size());
      return data.size();
    };
    if (receiver) parser.on_chunk_body(on_chunk);
    std::string buffered;
    char buf[16384];
    while (!parser.is_done() && go_on) {
      long n = conn.read_some(buf, sizeof buf, timeout_);
      if (n > 0) {
        buffered.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 && parser.got_some() && !parser.is_done()) {
        parser.put_eof(ignored_);
        break;
      } else if (n <= 0) {
        break;
      }
      while (!buffered.empty() && !parser.is_done()) {
        boost::beast::error_code ec;
        auto used = parser.put(boost::asio::buffer(buffered), ec);
        if (ec == http::error::need_more) break;
        if (ec) return {};
        buffered.erase(0, used);
      }
    }
    if (!parser.is_header_done()) return {};
    HttpResponse out;
    auto& res = parser.get();
    out.status = static_cast<int>(res.result_int());
    for (auto& field : res) {
      std::string key(field.name_string());
      for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers.emplace(key, std::string(field.value()));
    }
    if (!parser.is_done() && !receiver) return {};
    out.body = res.body();
    if (receiver && !res.chunked() && !out.body.empty()) receiver(out.body.data(), out.body.size());
    return HttpResult(std::move(out));
  }

  std::string host_;
  int port_;
  std::chrono::milliseconds timeout_{5000};
  std::mutex mu_;  // guards the two below: stop() may come from another thread
  RawConn* conn_ = nullptr;
  bool stopped_ = false;
  boost::beast::error_code ignored_;
};

}  // namespace sky::test
