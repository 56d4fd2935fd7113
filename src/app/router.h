#pragma once
// Every route of the game's API and the client's files (docs/api.md), apart from any transport:
// a request comes in as method, path, query and body, an answer goes out as status and body. The
// HTTP server calls it once a request has passed its Host, Origin and token checks; another front
// end can call it the same way and give the same answers and error texts.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/game_loop.h"

namespace sky {

struct RouteRequest {
  std::string method;                         // "GET", "POST", ...
  std::string path;                           // decoded, starting with '/'
  std::map<std::string, std::string> query;   // decoded
  std::string body;
};

struct RouteAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::string cache = "no-store";  // the Cache-Control value
  bool nosniff = false;
  bool stream = false;  // the event stream: the transport sends what next_event() gives
};

// With a charset the JSON also stays uncompressed, which on loopback only costs time.
inline constexpr const char* kJsonType = "application/json; charset=utf-8";

// `{"error": reason}` with the status.
RouteAnswer refusal(int status, const std::string& reason);

// The content type a file is served with, chosen by its extension.
std::string content_type_for(const std::string& path);

class Router {
 public:
  using Done = std::function<void(RouteAnswer)>;
  // One input on its way to the game, with what was read from its request.
  using InputHook = std::function<void(std::string_view name, const nlohmann::json& input)>;

  // `web_dir`: the client's files (empty or missing serves none); `dev`: the development requests.
  Router(GameLoop& loop, const std::string& web_dir, bool dev);

  // Before any body is read: the refusal of a path or method no route takes, or nothing.
  std::optional<RouteAnswer> check(const std::string& method, const std::string& path) const;
  // The largest body a path takes, given the usual limit (a save file is larger).
  std::size_t body_limit(const std::string& path, std::size_t usual) const;
  // Answers through `done`, at once or (for what the game must do) in the loop's next turn.
  void handle(const RouteRequest& request, Done done) const;
  // Called with every input (press, set, tap, drag, dev requests) right before it is queued.
  void on_input(InputHook hook) { hook_ = std::move(hook); }

  // What an event stream that has sent everything up to `seen` sends next.
  enum class Step { Send, Wait, End };
  Step next_event(std::uint64_t& seen, std::string& out) const;
  static constexpr std::string_view kPing = ": ping\n\n";

 private:
  using Handler = std::function<void(const RouteRequest&, Done&)>;
  struct Route {
    std::string method;
    Handler handler;
  };
  void add(std::string method, std::string path, Handler handler);
  void call(GameLoop::Command command, Done& done) const;
  void input(std::string_view name, const nlohmann::json& parsed, GameLoop::Command command, Done& done) const;
  RouteAnswer serve_file(const std::string& path) const;

  GameLoop& loop_;
  std::string web_root_;  // canonical, empty when there is none
  std::map<std::string, Route> routes_;
  InputHook hook_;
};

}  // namespace sky
