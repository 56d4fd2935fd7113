#pragma once
// The local HTTP server: the browser client's files and the game's API (docs/api.md).
// Any page the player visits can send requests to 127.0.0.1, so every request must name the
// loopback host and our port, a present Origin must be our own, and every API request must carry
// this run's token.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "app/game_loop.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace sky {

struct ServerOptions {
  int port = 0;                  // 0: any free port (always on 127.0.0.1)
  std::string token;             // empty: a fresh one
  std::string web_dir;           // the browser client; empty serves no files
  bool dev = false;              // the development requests
  std::size_t max_body = 16 * 1024;
  std::chrono::milliseconds heartbeat{10000};
  int threads = 16;      // each open event stream holds one of these
  int max_streams = 8;   // leaves threads for the requests of the tabs
};

// 32 hex characters from the system's random source.
std::string make_token();

// The content type a file is served with, chosen by its extension.
std::string content_type_for(const std::string& path);

class Server {
 public:
  Server(GameLoop& loop, ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the listening socket; false when the port cannot be had.
  bool bind();
  // Serves on a thread of its own until stop().
  void start();
  // Tells the open event streams the game is over, waits a moment for them, stops serving.
  void stop();

  int port() const { return port_; }
  const std::string& token() const { return options_.token; }
  // The address to open: http://127.0.0.1:PORT/?token=TOKEN
  std::string address() const;
  int open_streams() const { return streams_.load(); }

 private:
  void routes();
  bool allowed_host(const std::string& host) const;
  bool refuse(const httplib::Request& req, httplib::Response& res) const;
  void serve_file(const httplib::Request& req, httplib::Response& res) const;
  void events(const httplib::Request& req, httplib::Response& res);

  GameLoop& loop_;
  ServerOptions options_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;
  std::string web_root_;  // canonical, empty when there is none
  std::atomic<int> streams_{0};
  std::atomic<bool> stopped_{false};
};

}  // namespace sky
