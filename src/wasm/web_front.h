#pragma once
// The game as a Web Worker serves it: requests come in as messages with an id, and everything
// that goes back (the event stream's frames, the answers) leaves in the order the HTTP server
// would send it: each turn the frames that came due, the queued input with its frame, the new
// snapshot, and only then the answers. It uses the same router as the HTTP server, so shapes and error texts are the same.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/game_loop.h"
#include "app/router.h"

namespace sky {

struct WebMessage {
  enum class Kind { Event, Answer } kind;
  int id = 0;           // the request's, for an answer
  int status = 200;
  std::string type;     // an answer's content type
  std::string body;     // an answer's body, or an event frame as the event stream sends it
};

class WebFront {
 public:
  WebFront(GameLoop& loop, const Router& router) : loop_(loop), router_(router) {}

  // `query_json`: the address's query as a JSON object of texts ("" or "{}" for none).
  void request(int id, const std::string& method, const std::string& path, const std::string& query_json,
               std::string body);
  // The page (re)opens its stream: the next turn sends the latest snapshot again.
  void subscribe() { seen_ = 0; subscribed_ = true; }
  // One turn of the game's loop at `now` (seconds on the caller's clock, which starts at 0): the
  // moment to call again (infinity: only when input comes), or nothing once the game has ended.
  std::optional<double> tick(double now);
  // What to post, in order, since the last take.
  std::vector<WebMessage> take();

 private:
  void drain_events();

  GameLoop& loop_;
  const Router& router_;
  FramePacer pacer_{0};
  std::uint64_t seen_ = 0;
  bool subscribed_ = false;
  bool stream_done_ = false;
  bool in_tick_ = false;
  std::vector<WebMessage> out_;
  std::vector<WebMessage> held_;  // answers given during a turn, sent after its snapshot
};

}  // namespace sky
