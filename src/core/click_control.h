#pragma once
// World taps: the point test, then a dispatch on the tapped object's tag.
#include <functional>
#include <map>
#include <string>

#include "core/instance_manager.h"

namespace sky {
struct WorldObject;
}

class Click_ControlCenter {
 public:
  using Handler = std::function<void(sky::WorldObject&)>;
  explicit Click_ControlCenter(InstanceManager& im);

  // A tap at a world point; returns the object hit (null when none, or when the interface took it).
  sky::WorldObject* ClickCollider(double x, double y);
  // True when a window of the interface layer covers the world and takes the touch.
  bool CheckGuiRaycasObjects() const;
  // What a tag does; the parts of the game register theirs. Unknown tags do nothing.
  void Register(const std::string& tag, Handler h) { handlers_[tag] = std::move(h); }

  double targetChooseRay_x = 0;
  double targetChooseRay_y = 0;
  sky::WorldObject* targetHit = nullptr;
  std::string CurrentClickMarke;

 private:
  InstanceManager& im;
  std::map<std::string, Handler> handlers_;
};
