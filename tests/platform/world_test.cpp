/*
 * Tests three parts of the platform layer without starting a game: picking an object at a point,
 * listing the objects inside a view, and joining a folder and a name into a resource path, where a
 * refused path comes back as an empty string.
 */
#include "platform/world.h"

#include <gtest/gtest.h>

#include "platform/media.h"

namespace sky {
namespace {

WorldObject obj(const std::string& id, double x, double y, int z = 0) {
  WorldObject o;
  o.id = id;
  o.tag = id;
  o.x = x, o.y = y, o.w = 2, o.h = 2, o.z = z;
  return o;
}

TEST(World, PointTestTakesTheTopmostActiveObject) {
  World w;
  w.place(obj("back", 0, 0, 0));
  w.place(obj("front", 0.5, 0, 1));
  w.place(obj("later", 0.5, 0.5, 1));
  EXPECT_EQ(w.hit(0.5, 0.2)->id, "later");  // same z: placed later is in front
  w.object("later")->active = false;
  EXPECT_EQ(w.hit(0.5, 0.2)->id, "front");
  // x and y are an object's centre: at width 2, "back" spans -1 to 1 and "front" -0.5 to 1.5, so
  // -0.9 falls in "back" alone.
  EXPECT_EQ(w.hit(-0.9, 0)->id, "back");
  EXPECT_EQ(w.hit(5, 5), nullptr);
}

TEST(World, OnlyObjectsInsideTheViewAreVisible) {
  World w;
  w.view_width = 10, w.view_height = 10;
  w.place(obj("here", 1, 1));
  w.place(obj("far", 40, 0));
  w.set_view(0, 0);
  ASSERT_EQ(w.visible().size(), 1u);
  EXPECT_EQ(w.visible()[0]->id, "here");
  w.set_view(40, 0);
  EXPECT_EQ(w.visible()[0]->id, "far");
}

TEST(ResourcePath, JoinsFolderAndNameButNeverClimbsOut) {
  EXPECT_EQ(resource_path("Icon/Knapsack_Icon/", "2001"), "Icon/Knapsack_Icon/2001");
  EXPECT_EQ(resource_path("Icon/Gem_Icon", "red"), "Icon/Gem_Icon/red");
  EXPECT_EQ(resource_path("Icon", "../../etc/passwd"), "");
  EXPECT_EQ(resource_path("/etc", "passwd"), "");
  EXPECT_EQ(resource_path("Icon", "a\\b"), "");
}

}  // namespace
}  // namespace sky
