// The game inside a Web Worker: the worker's script starts it, hands it requests and calls a turn
// when one is due or input came; what the game sends back goes out through `globalThis.skyPost`.
#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

#include "app/game_api.h"
#include "app/game_loop.h"
#include "app/router.h"
#include "game/game.h"
#include "wasm/web_front.h"
#include "wasm/web_save_backend.h"

EM_JS(void, sky_js_post, (int kind, int id, int status, const char* type, const char* body), {
  globalThis.skyPost(kind, id, status, UTF8ToString(type), UTF8ToString(body));
});

namespace {

struct Running {
  std::unique_ptr<sky::Game> game;
  std::unique_ptr<sky::GameAdapter> api;
  std::unique_ptr<sky::GameLoop> loop;
  std::unique_ptr<sky::Router> router;
  std::unique_ptr<sky::WebFront> front;
};
Running* g_run = nullptr;
std::string g_error;

void post_all() {
  for (auto& m : g_run->front->take())
    sky_js_post(m.kind == sky::WebMessage::Kind::Event ? 0 : 1, m.id, m.status, m.type.c_str(), m.body.c_str());
}

}  // namespace

extern "C" {

// Builds the game over the data in /data and the browser's save; "" or the reason it failed.
EMSCRIPTEN_KEEPALIVE const char* sky_start(double seed, int dev) {
  try {
    auto run = std::make_unique<Running>();
    sky::GameOptions options;
    options.data_dir = "/data";
    options.backend = std::make_unique<sky::WebSaveBackend>();
    options.seed = static_cast<std::uint64_t>(seed);
    options.dev = dev != 0;
    run->game = std::make_unique<sky::Game>(std::move(options));
    run->api = std::make_unique<sky::GameAdapter>(*run->game);
    run->loop = std::make_unique<sky::GameLoop>(*run->api);
    run->router = std::make_unique<sky::Router>(*run->loop, "", dev != 0);
    run->front = std::make_unique<sky::WebFront>(*run->loop, *run->router);
    run->loop->publish();
    g_run = run.release();
    g_error.clear();
  } catch (const std::exception& e) {
    g_error = e.what();
  }
  return g_error.c_str();
}

EMSCRIPTEN_KEEPALIVE void sky_request(int id, const char* method, const char* path, const char* query,
                                      const char* body) {
  g_run->front->request(id, method, path, query, body);
  post_all();
}

EMSCRIPTEN_KEEPALIVE void sky_subscribe() {
  g_run->front->subscribe();
  post_all();
}

// One turn at `now` (seconds since the game started): when to turn next (infinity: at the next
// input), or -1 once the game has ended.
EMSCRIPTEN_KEEPALIVE double sky_tick(double now) {
  auto next = g_run->front->tick(now);
  post_all();
  return next ? *next : -1;
}

}  // extern "C"
