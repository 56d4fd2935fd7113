#include "platform/scheduler.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace sky {

// The timed tasks are kept in the order they were made, which is the order of their ids.
// A timed task that has run stays in the list, marked done, until its frame ends.
Scheduler::Entry* Scheduler::find(std::vector<Entry>& list, std::uint64_t id) {
  auto it = std::lower_bound(list.begin(), list.end(), id, [](const Entry& e, std::uint64_t i) { return e.id < i; });
  return it != list.end() && it->id == id && !it->done ? &*it : nullptr;
}

const Scheduler::Entry* Scheduler::find(const std::vector<Entry>& list, std::uint64_t id) {
  return find(const_cast<std::vector<Entry>&>(list), id);
}

std::uint64_t Scheduler::after(Owner owner, double seconds, Task fn, WaitKind kind) {
  double base = now_for(kind);
  if (running_ && !running_->frame_only && running_->kind == kind) base = running_->due;
  std::uint64_t id = next_id_++;
  timed_.push_back(Entry{id, owner, kind, base + std::max(0.0, seconds), false, frames_, std::move(fn), false});
  return id;
}

std::uint64_t Scheduler::next_frame(Owner owner, Task fn) {
  std::uint64_t id = next_id_++;
  timed_.push_back(Entry{id, owner, WaitKind::Real, 0, true, frames_, std::move(fn), false});
  return id;
}

std::uint64_t Scheduler::every_frame(Owner owner, Task fn) {
  std::uint64_t id = next_id_++;
  per_frame_.push_back(Entry{id, owner, WaitKind::Real, 0, false, frames_, std::move(fn), false});
  return id;
}

void Scheduler::cancel(std::uint64_t id) {
  for (auto* list : {&timed_, &per_frame_})
    if (auto* e = find(*list, id)) list->erase(list->begin() + (e - list->data()));
}

void Scheduler::cancel_owner(Owner owner) {
  std::erase_if(timed_, [owner](const Entry& e) { return e.owner == owner; });
  std::erase_if(per_frame_, [owner](const Entry& e) { return e.owner == owner; });
}

bool Scheduler::is_pending(std::uint64_t id) const { return find(timed_, id) || find(per_frame_, id); }

std::size_t Scheduler::pending_count(Owner owner) const {
  std::size_t n = 0;
  for (auto& e : timed_) n += e.owner == owner && !e.done;
  for (auto& e : per_frame_) n += e.owner == owner;
  return n;
}

void Scheduler::advance(double real_dt) {
  if (real_dt < 0) real_dt = 0;
  ++frames_;
  real_now_ += real_dt;
  game_now_ += real_dt * time_scale_;

  // The lists are kept between frames so that a frame allocates nothing; a task that advances
  // the scheduler itself would start from empty ones.
  auto ids = std::exchange(ids_, {});
  auto order = std::exchange(order_, {});
  ids.clear();
  order.clear();

  // Per-frame updates first (taps, drags), each may cancel itself.
  for (auto& e : per_frame_)
    if (e.created_frame < frames_) ids.push_back(e.id);
  for (auto id : ids) {
    auto* e = find(per_frame_, id);
    if (!e) continue;
    Task fn = e->fn;  // copy: the task may cancel itself
    fn();
  }

  // Timed tasks that were waiting before this frame and are due now, earliest first.
  for (auto& e : timed_) {
    if (e.done || e.created_frame >= frames_) continue;
    if (e.frame_only || e.due <= now_for(e.kind) + 1e-9) order.emplace_back(e.frame_only ? -1.0 : e.due, e.id);
  }
  std::sort(order.begin(), order.end());
  for (auto& [when, id] : order) {
    auto* found = find(timed_, id);
    if (!found) continue;  // cancelled by an earlier task
    Entry e = std::move(*found);
    found->done = true;  // taken out in one pass at the end, not one shift of the list a task
    running_ = &e;
    e.fn();
    running_ = nullptr;
  }
  if (!order.empty()) std::erase_if(timed_, [](const Entry& e) { return e.done; });
  ids_ = std::move(ids);
  order_ = std::move(order);
}

double Scheduler::idle_seconds() const {
  if (!per_frame_.empty()) return 0;
  double wait = std::numeric_limits<double>::infinity();
  for (auto& e : timed_) {
    if (e.done) continue;
    if (e.frame_only) return 0;
    double left = e.due - now_for(e.kind);
    if (e.kind == WaitKind::Game) {
      if (time_scale_ <= 0) continue;
      left /= time_scale_;
    }
    wait = std::min(wait, std::max(0.0, left));
  }
  return wait;
}

}  // namespace sky
