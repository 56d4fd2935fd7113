/*
 * Turns page requests and game turns into one ordered queue of messages. A request goes through
 * the router, whose callback queues the answer in out_, or in held_ while a turn is running. A
 * tick runs the loop, appends the due stream frames and only then the held answers; take() hands
 * over the queue and leaves it empty.
 */
#include "wasm/web_front.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace sky {

void WebFront::request(int id, const std::string& method, const std::string& path, const std::string& query_json,
                       std::string body) {
  RouteRequest req{method, path, {}, std::move(body)};
  if (!query_json.empty()) {
    // With exceptions off, broken JSON parses to a discarded value, which is not an object, so it
    // gets the same 400 as an array would.
    auto q = nlohmann::json::parse(query_json, nullptr, false);
    if (!q.is_object()) {
      out_.push_back({WebMessage::Kind::Answer, id, 400, kJsonType, refusal(400, "the request is malformed").body});
      return;
    }
    for (auto& [k, v] : q.items())
      if (v.is_string()) req.query[k] = v.get<std::string>();
  }
  // The callback may run after this call returns, during a later turn, so it captures the id by
  // value.
  router_.handle(req, [this, id](RouteAnswer a) {
    WebMessage m{WebMessage::Kind::Answer, id, a.status, std::move(a.content_type), std::move(a.body)};
    // The stream is the page's subscription, not an answer with a body.
    if (a.stream) m = {WebMessage::Kind::Answer, id, 400, kJsonType,
                       refusal(400, "a worker's page subscribes instead of opening the stream").body};
    (in_tick_ ? held_ : out_).push_back(std::move(m));
  });
}

std::optional<double> WebFront::tick(double now) {
  std::optional<double> next;
  if (!loop_.ended()) {
    in_tick_ = true;
    try {
      next = loop_.turn(pacer_, now);
      if (!next) loop_.end();
    } catch (const std::exception& e) {
      loop_.fail(e.what());
    } catch (...) {
      loop_.fail("an unknown error");
    }
    // Reached after a caught exception too; otherwise later answers would keep going to held_.
    in_tick_ = false;
  }
  drain_events();
  for (auto& m : held_) out_.push_back(std::move(m));
  held_.clear();
  if (loop_.ended()) return std::nullopt;
  return next;
}

void WebFront::drain_events() {
  if (!subscribed_ || stream_done_) return;
  std::string frame;
  for (;;) {
    auto step = router_.next_event(seen_, frame);
    if (step == Router::Step::Wait) return;
    out_.push_back({WebMessage::Kind::Event, 0, 200, "text/event-stream", frame});
    if (step == Router::Step::End) {
      stream_done_ = true;
      return;
    }
  }
}

std::vector<WebMessage> WebFront::take() {
  // Collects frames that became ready outside a tick, such as after a subscribe.
  drain_events();
  return std::exchange(out_, {});
}

}  // namespace sky
