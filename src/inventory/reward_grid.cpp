#include "inventory/reward_grid.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "platform/platform.h"

namespace {
// The cells show no name of their own: the picture carries it under itself.
sky::Widget& icon_of(sky::Widget& cell) {
  if (auto* w = cell.find_field("Icon")) return *w;
  auto& icon = cell.add_image("Icon");
  icon.set_picture_role(sky::Widget::PictureRole::Named);
  return icon;
}
}  // namespace

Reward_InfoGrid::Reward_InfoGrid(InstanceManager& im, sky::Widget& cell) : Icon(icon_of(cell)), im(im) {}

// The count is not shown: the lists show what can be won, not how much.
void Reward_InfoGrid::UpdateGrid(int id, int) {
  auto& rewards = im.gameDictionary->RewardDict;
  auto it = rewards.find(id);
  if (it == rewards.end()) {
    spdlog::error("reward cell: no reward {}", id);
    return;
  }
  Current_Rc = it->second;
  Icon.set_image(sky::resource_path("Icon/Knapsack_Icon", Current_Rc->RewardIcon));
  Icon.set_text(Current_Rc->RewardName);
}
