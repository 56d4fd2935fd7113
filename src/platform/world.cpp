/*
 * Keeps the world's objects in one flat list and answers taps and drawing by scanning it. Placing,
 * removing and moving the view raise the revision, while an edit through a returned pointer needs
 * its own call to touch. Those pointers lead into the list, so a later place or remove can leave
 * them dangling.
 */
#include "platform/world.h"

#include <algorithm>

namespace sky {

const Area* World::area(const std::string& scene) const {
  auto it = areas_.find(scene);
  return it == areas_.end() ? nullptr : &it->second;
}

WorldObject& World::place(WorldObject o) {
  // A replaced object gets a new number too, so it moves in front of its equals in z.
  o.order = ++next_order_;
  touch();
  for (auto& existing : objects_)
    if (existing.id == o.id) return existing = std::move(o);
  objects_.push_back(std::move(o));
  return objects_.back();
}

void World::remove(const std::string& id) {
  auto before = objects_.size();
  std::erase_if(objects_, [&](const WorldObject& o) { return o.id == id; });
  if (objects_.size() != before) touch();
}

WorldObject* World::object(const std::string& id) {
  for (auto& o : objects_)
    if (o.id == id) return &o;
  return nullptr;
}

std::vector<WorldObject*> World::with_tag(const std::string& tag) {
  std::vector<WorldObject*> out;
  for (auto& o : objects_)
    if (o.tag == tag) out.push_back(&o);
  return out;
}

WorldObject* World::hit(double x, double y) {
  WorldObject* best = nullptr;
  for (auto& o : objects_) {
    if (!o.active || !o.contains(x, y)) continue;
    // Same tie rule as the sort in visible, so a tap finds the object drawn in front.
    if (!best || o.z > best->z || (o.z == best->z && o.order > best->order)) best = &o;
  }
  return best;
}

std::vector<const WorldObject*> World::visible() const {
  std::vector<const WorldObject*> out;
  double hw = view_width / 2, hh = view_height / 2;
  for (auto& o : objects_) {
    if (!o.active) continue;
    // Compares edges, not centres: with the view at 0 and 10 wide, an object 2 wide stays at x 6
    // and drops out at 6.1.
    if (o.x + o.w / 2 < view_x_ - hw || o.x - o.w / 2 > view_x_ + hw) continue;
    if (o.y + o.h / 2 < view_y_ - hh || o.y - o.h / 2 > view_y_ + hh) continue;
    out.push_back(&o);
  }
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) {
    return a->z != b->z ? a->z < b->z : a->order < b->order;
  });
  return out;
}

void World::set_view(double x, double y) {
  if (x == view_x_ && y == view_y_) return;
  view_x_ = x;
  view_y_ = y;
  touch();
}

}  // namespace sky
