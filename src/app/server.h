#pragma once
// The local HTTP server: the browser client's files and the game's API (docs/api.md).
// Any page the player visits can send requests to 127.0.0.1, so every request must name the
// loopback host and our port, a present Origin must be our own, and every API request must carry
// this run's token. Any local process can connect too, so every request is checked on its headers
// before a byte of its body is read, every wait has a time limit, and the open connections are
// capped. All of it runs on one thread, which also turns the game loop: a request's command is
// queued and run in a turn once the requests read with it were handed on, so a press is read, run,
// pictured, answered and pushed to the streams with no other thread woken; between turns the
// thread sleeps on its sockets and a timer at the game's next moment.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "app/game_loop.h"
#include "app/router.h"

namespace sky {

struct ServerOptions {
  int port = 0;                  // 0: any free port (always on 127.0.0.1)
  std::string token;             // empty: a fresh one
  std::string web_dir;           // the browser client; empty serves no files
  bool dev = false;              // the development requests
  std::size_t max_body = 16 * 1024;
  std::chrono::milliseconds heartbeat{10000};
  int max_streams = 8;           // open event streams
  int max_connections = 256;     // beyond these a new connection gets 503 at once
  std::chrono::milliseconds header_timeout{5000};  // from a request's first byte to its last header
  std::chrono::milliseconds body_timeout{5000};    // from the headers to the body's last byte
  std::chrono::milliseconds idle_timeout{30000};   // a kept-alive connection between requests
  std::chrono::milliseconds write_timeout{10000};  // for the client to take one answer or event
};

// 32 hex characters from the system's random source.
std::string make_token();

class Server {
 public:
  Server(GameLoop& loop, ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the listening socket; false when the port cannot be had.
  bool bind();
  // Serves and turns the loop on the calling thread until the game ends (its quit, a failing
  // frame, stop() on the loop, the interrupt), then gives the streams the last picture and the
  // quit, waits a moment for them, and stops serving.
  void run();
  // Serves and turns the loop on a thread of its own until stop(); after the game ends it keeps
  // serving (the game's requests get 503).
  void start();
  // Ends the game if it still runs, tells the open event streams, waits a moment for them, stops
  // serving. After run() has returned there is nothing left to do.
  void stop();

  int port() const { return port_; }
  const std::string& token() const { return options_.token; }
  // The address to open: http://127.0.0.1:PORT/?token=TOKEN
  std::string address() const;
  int open_streams() const;
  // The router every request passes through (the place to watch the inputs).
  Router& router() { return router_; }

  class Impl;

 private:
  GameLoop& loop_;
  ServerOptions options_;
  Router router_;
  int port_ = 0;
  std::unique_ptr<Impl> impl_;
  bool stopped_ = false;
};

}  // namespace sky
