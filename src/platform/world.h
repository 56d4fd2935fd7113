#pragma once
// The world: areas (the game's scenes) holding tagged objects, the camera over them, and the
// point test a tap goes through.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sky {

struct WorldObject {
  std::string id;     // unique in the world
  std::string tag;    // what a tap on it does
  std::string label;  // Chinese name drawn under it
  std::string image;  // resource path of its picture
  double x = 0, y = 0, w = 1, h = 1;  // centre and size, world units
  int z = 0;          // drawing order: higher is in front
  std::string style;  // presentation hint for the client ("fallen"); no rule reads it
  std::string note;   // a second line under the label (a stage's level and rank); no rule reads it
  bool active = true;
  nlohmann::json data = nlohmann::json::object();  // authored extras (a stage id, a stall name)
  std::uint64_t order = 0;  // placement order, breaks z ties

  bool contains(double px, double py) const {
    return px >= x - w / 2 && px <= x + w / 2 && py >= y - h / 2 && py <= y + h / 2;
  }
};

struct Area {
  std::string scene;
  double camera_x = 0, camera_y = 0;
  std::string background;
};

class World {
 public:
  double view_width = 10, view_height = 17.5;

  void add_area(Area a) { areas_[a.scene] = std::move(a); }
  const Area* area(const std::string& scene) const;
  const std::map<std::string, Area>& areas() const { return areas_; }

  // Objects are placed in world coordinates; `place` replaces an object with the same id.
  WorldObject& place(WorldObject o);
  void remove(const std::string& id);
  WorldObject* object(const std::string& id);
  std::vector<WorldObject*> with_tag(const std::string& tag);

  // The topmost active object under a world point.
  WorldObject* hit(double x, double y);
  // Objects inside the current view.
  std::vector<const WorldObject*> visible() const;

  double view_x() const { return view_x_; }
  double view_y() const { return view_y_; }
  void set_view(double x, double y);

  std::uint64_t revision() const { return revision_; }
  void touch() { ++revision_; }

 private:
  std::map<std::string, Area> areas_;
  std::vector<WorldObject> objects_;
  std::uint64_t next_order_ = 0;
  double view_x_ = 0, view_y_ = 0;
  std::uint64_t revision_ = 1;
};

}  // namespace sky
