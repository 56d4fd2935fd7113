/*
 * Turns one request into one answer. The constructor fills a table keyed by path; handle() checks
 * the method and path against it and runs the handler, while a path outside /api is looked up as a
 * file below the web folder. Handlers that need the game queue a command on the loop through
 * call() or input(), and `done` travels with it until the result comes back. Field readers throw
 * BadInput, which handle() turns into a 400, so a handler has to read its fields before it gives
 * `done` away.
 */
#include "app/router.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/picture.h"
#include "platform/save_store.h"

namespace sky {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The longest development advance one request may ask for.
constexpr double kMaxAdvanceSeconds = 24 * 60 * 60;

// Goes through unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

RouteAnswer json_answer(int status, const json& body) { return {status, kJsonType, compact_text(body)}; }

// A request the router will not pass on; its reason becomes the 400 answer.
struct BadInput {
  std::string reason;
};

// The body of a post as a JSON object.
json object_body(const RouteRequest& req) {
  // The `false` switches exceptions off: text that does not parse comes back as a discarded value
  // and ends as a 400, where a thrown parse error would reach handle() as a 500.
  json j = json::parse(req.body, nullptr, false);
  if (j.is_discarded()) throw BadInput{"the body is not valid JSON"};
  if (!j.is_object()) throw BadInput{"the body must be a JSON object"};
  return j;
}

// Field readers: each refuses naming the field when it is missing or of the wrong type.
std::string text_field(const json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) throw BadInput{fmt::format("\"{}\" must be a text", name)};
  return it->get<std::string>();
}

double number_field(const json& j, const char* name) {
  auto it = j.find(name);
  // The order matters: get<double>() may run once the field is known to exist and to be a number.
  if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>()))
    throw BadInput{fmt::format("\"{}\" must be a number", name)};
  return it->get<double>();
}

int int_field(const json& j, const char* name) {
  auto it = j.find(name);
  // True for both ways the library stores a whole number, and false for 3.0, which is parsed as a
  // floating-point value.
  bool ok = it != j.end() && it->is_number_integer();
  // Parsed numbers without a minus sign are stored unsigned and compared as such: 3000000000 is
  // above 2147483647 and refused. Read as int64 first, 18446744073709551615 would turn into -1 and
  // pass.
  if (ok && it->is_number_unsigned()) ok = it->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
  if (ok && !it->is_number_unsigned()) {
    auto v = it->get<std::int64_t>();
    ok = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  }
  if (!ok) throw BadInput{fmt::format("\"{}\" must be a whole number", name)};
  return static_cast<int>(it->get<std::int64_t>());
}

bool within(const fs::path& p, const fs::path& root) {
  // Compares whole path components. With the root /srv/web, /srv/web/a.js uses up the root and is
  // within; /srv/website/a.js differs at the second component and is not, though its text starts
  // the same way.
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

// "/apix" is not part of the API and is looked up as a file.
bool is_api(const std::string& path) { return path == "/api" || path.rfind("/api/", 0) == 0; }

}  // namespace

RouteAnswer refusal(int status, const std::string& reason) { return json_answer(status, {{"error", reason}}); }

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
  // The last extension counts, in any case: "app.min.JS" is served as JavaScript.
  auto it = types.find(lower(fs::path(path).extension().string()));
  return it == types.end() ? "application/octet-stream" : it->second;
}

// The handlers stored in routes_ capture `this`, so the router must stay where it was built; a
// copy's handlers would still point at the old one.
Router::Router(GameLoop& loop, const std::string& web_dir, bool dev) : loop_(loop) {
  if (!web_dir.empty()) {
    std::error_code ec;
    // serve_file() compares resolved paths with this root, so its own links must be resolved as
    // well. canonical() also fails when the folder does not exist, which leaves web_root_ empty.
    auto root = fs::canonical(web_dir, ec);
    if (!ec && fs::is_directory(root, ec)) {
      web_root_ = root.string();
    } else {
      spdlog::warn("no web folder at {}; only the API is served", web_dir);
    }
  }

  add("GET", "/api/snapshot", [this](const RouteRequest&, Done& done) {
    // Answered at once from the last published text, without waiting for a turn of the loop.
    auto latest = loop_.latest();
    if (!latest.json) return done(refusal(503, "the game has not started yet"));
    done({200, kJsonType, *latest.json});
  });
  add("GET", "/api/events", [](const RouteRequest&, Done& done) {
    RouteAnswer a{200, "text/event-stream", ""};
    a.stream = true;
    done(std::move(a));
  });
  add("GET", "/api/widget", [this](const RouteRequest& req, Done& done) {
    auto it = req.query.find("path");
    if (it == req.query.end() || it->second.empty()) return done(refusal(400, "\"path\" must be given"));
    // The path is copied into the command, because the request may be gone by the time the loop
    // runs it.
    call([path = it->second](GameApi& g) { return g.widget(path); }, done);
  });
  add("GET", "/api/world", [this](const RouteRequest&, Done& done) {
    call([](GameApi& g) { return ApiResult::ok(g.world_json()); }, done);
  });
  add("GET", "/api/battlelog", [this](const RouteRequest&, Done& done) {
    call([](GameApi& g) { return ApiResult::ok(g.battle_log()); }, done);
  });
  add("POST", "/api/press", [this](const RouteRequest& req, Done& done) {
    auto body = object_body(req);
    auto path = text_field(body, "path");
    input("press", {{"path", path}}, [path](GameApi& g) { return g.press(path); }, done);
  });
  add("POST", "/api/set", [this](const RouteRequest& req, Done& done) {
    auto body = object_body(req);
    auto path = text_field(body, "path");
    // Asks for the key alone: any JSON value will do, null included.
    if (!body.contains("value")) throw BadInput{"\"value\" must be given"};
    input("set", {{"path", path}, {"value", body["value"]}},
          [path, v = body["value"]](GameApi& g) { return g.set(path, v); }, done);
  });
  add("POST", "/api/tap", [this](const RouteRequest& req, Done& done) {
    auto body = object_body(req);
    bool by_object = body.contains("object");
    // Equal flags mean both forms or neither: {"object", "x"} gives true and true, {} gives false
    // and false. A lone "x" passes here and is refused below, where "y" is read.
    if (by_object == (body.contains("x") || body.contains("y")))
      throw BadInput{"give either \"object\" or \"x\" and \"y\""};
    if (by_object) {
      auto id = text_field(body, "object");
      return input("tap", {{"object", id}}, [id](GameApi& g) { return g.tap_object(id); }, done);
    }
    double x = number_field(body, "x");
    double y = number_field(body, "y");
    input("tap", {{"x", x}, {"y", y}}, [x, y](GameApi& g) { return g.tap_point(x, y); }, done);
  });
  add("POST", "/api/drag", [this](const RouteRequest& req, Done& done) {
    double dx = number_field(object_body(req), "dx");
    input("drag", {{"dx", dx}}, [dx](GameApi& g) { return g.drag(dx); }, done);
  });

  // The save file itself, for the settings window: a download, and an upload of the raw file
  // that the game checks whole before it replaces anything.
  add("GET", "/api/save/export", [this](const RouteRequest&, Done& done) {
    // The bytes travel beside the ApiResult, whose body is JSON. The command fills this and the
    // completion empties it; shared ownership keeps it alive between the two.
    auto file = std::make_shared<std::optional<std::string>>();
    loop_.call_async(
        [file](GameApi& g) {
          *file = g.save_file();
          return *file ? ApiResult::ok() : ApiResult::fail(404, GameApi::kNoSaveFile);
        },
        [file, done = std::move(done)](ApiResult r) {
          // Without bytes there is nothing to download, so the status and body of the result go
          // out instead.
          if (!*file) return done(json_answer(r.status, r.body));
          done({200, "application/vnd.sqlite3", std::move(**file)});
        });
  });
  add("POST", "/api/save/import", [this](const RouteRequest& req, Done& done) {
    // Checked before the body is copied into a command. body_limit() is what lets a transport
    // accept a body of this size on this path.
    if (req.body.size() > kMaxSaveFileBytes) return done(refusal(413, "这个文件太大了，不是天空之城的存档。"));
    // Uses call() and not input(), so the input hook is not told of an import.
    call([bytes = req.body](GameApi& g) { return g.replace_save(bytes); }, done);
  });

  // Without `dev` these paths are missing from the table, and check() answers them with the same
  // 404 as an unknown request.
  if (dev) {
    add("POST", "/api/dev/advance", [this](const RouteRequest& req, Done& done) {
      double s = number_field(object_body(req), "seconds");
      // Both ends are allowed. The text spells out kMaxAdvanceSeconds, so the two have to change
      // together.
      if (s < 0 || s > kMaxAdvanceSeconds) throw BadInput{"\"seconds\" must be from 0 to 86400"};
      input("dev/advance", {{"seconds", s}}, [s](GameApi& g) { return g.dev_advance(s); }, done);
    });
    add("POST", "/api/dev/give", [this](const RouteRequest& req, Done& done) {
      auto body = object_body(req);
      int id = int_field(body, "id");
      int count = int_field(body, "count");
      input("dev/give", {{"id", id}, {"count", count}}, [id, count](GameApi& g) { return g.dev_give(id, count); },
            done);
    });
    add("POST", "/api/dev/set", [this](const RouteRequest& req, Done& done) {
      auto body = object_body(req);
      auto field = text_field(body, "field");
      int value = int_field(body, "value");
      input("dev/set", {{"field", field}, {"value", value}},
            [field, value](GameApi& g) { return g.dev_set(field, value); }, done);
    });
  }
}

std::size_t Router::body_limit(const std::string& path, std::size_t usual) const {
  return path == "/api/save/import" ? std::max(usual, kMaxSaveFileBytes) : usual;
}

void Router::add(std::string method, std::string path, Handler handler) {
  // emplace() keeps the first entry, so a path has one route and one method; adding it again would
  // have no effect.
  routes_.emplace(std::move(path), Route{std::move(method), std::move(handler)});
}

// A GET or HEAD outside the API passes without a look at the disk; serve_file() gives the 404
// later. An API path must match its method exactly, so HEAD on /api/snapshot gets 405.
std::optional<RouteAnswer> Router::check(const std::string& method, const std::string& path) const {
  if (!is_api(path)) {
    if (method == "GET" || method == "HEAD") return std::nullopt;
    return refusal(404, "there is nothing at this path");
  }
  auto it = routes_.find(path);
  if (it == routes_.end()) return refusal(404, "there is no such request");
  if (it->second.method != method) return refusal(405, "this path does not take that method");
  return std::nullopt;
}

void Router::handle(const RouteRequest& req, Done done) const {
  // Repeated here for callers that did not use check() first, and so that routes_.at() below finds
  // its entry.
  if (auto refused = check(req.method, req.path)) return done(std::move(*refused));
  if (!is_api(req.path)) return done(serve_file(req.path));
  try {
    // The handler gets `done` by reference. If it throws before moving it into a command, `done`
    // is still whole for the catch blocks.
    routes_.at(req.path).handler(req, done);
  } catch (const BadInput& bad) {
    done(refusal(400, bad.reason));
  } catch (const std::exception& e) {
    // The cause goes to the log; the client gets a fixed text.
    spdlog::error("{} {} failed: {}", req.method, req.path, e.what());
    done(refusal(500, "the server failed"));
  }
}

void Router::call(GameLoop::Command command, Done& done) const {
  // Moves `done` into the completion, which leaves the caller's variable empty.
  loop_.call_async(std::move(command), [done = std::move(done)](ApiResult r) { done(json_answer(r.status, r.body)); });
}

void Router::input(std::string_view name, const json& parsed, GameLoop::Command command, Done& done) const {
  // Runs on the caller's thread before the command is queued, so the hook learns of an input
  // before the game acts on it.
  if (hook_) hook_(name, parsed);
  call(std::move(command), done);
}

Router::Step Router::next_event(std::uint64_t& seen, std::string& out) const {
  // A zero timeout makes this a poll: the transport's thread has other connections to serve and
  // must not sleep here.
  switch (loop_.wait_events(seen, std::chrono::milliseconds(0), out)) {
    case GameLoop::Wake::Snapshot: return Step::Send;
    // EventSource drops an event that has no data line, hence the empty object; the blank line
    // ends the event.
    case GameLoop::Wake::Ended: out = "event: quit\ndata: {}\n\n"; return Step::End;
    case GameLoop::Wake::Timeout: break;
  }
  return Step::Wait;
}

RouteAnswer Router::serve_file(const std::string& path) const {
  if (web_root_.empty()) return refusal(404, "there is nothing at this path");
  // Only plain names below the web folder: no "..", no hidden files, nothing odd.
  fs::path file = web_root_;
  std::stringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');) {
    // The leading slash gives an empty part. Skipping it keeps each appended part relative, since
    // appending an absolute path would replace the web root.
    if (part.empty()) continue;
    // A leading dot covers ".", ".." and hidden names in one test.
    bool odd = part[0] == '.' || std::any_of(part.begin(), part.end(), [](unsigned char c) {
                 return c < 0x20 || c == 0x7f || c == '\\';
               });
    if (odd) return refusal(404, "there is nothing at this path");
    file /= part;
  }
  std::error_code ec;
  // For "/" the path is still the web folder itself, which gives its index.html.
  if (fs::is_directory(file, ec)) file /= "index.html";
  // A link inside the folder must not lead out of it either.
  fs::path real = fs::canonical(file, ec);
  // canonical() fails for a file that does not exist, so `ec` is tested before `real` is used. The
  // last test keeps out folders, pipes and devices.
  if (ec || !within(real, web_root_) || !fs::is_regular_file(real, ec))
    return refusal(404, "there is nothing at this path");
  std::ifstream in(real, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The buffer iterators leave the stream's state alone, so this catches a file that could not be
  // opened.
  if (!in.good() && !in.eof()) return refusal(404, "there is nothing at this path");
  RouteAnswer a{200, content_type_for(real.string()), std::move(data)};
  // The browser may keep the file but has to ask before using it again; API answers keep the
  // stricter "no-store".
  a.cache = "no-cache";
  a.nosniff = true;
  return a;
}

}  // namespace sky
