#pragma once
// What the trading windows share: their words, the pictures of goods, and quantities that never
// make a price or a need pass the 32-bit range.
#include <climits>
#include <cstdint>
#include <initializer_list>

#include "core/instance_manager.h"

namespace sky {
class Widget;

namespace trade_text {
inline constexpr const char* NotEnoughGold = "金币不够，去攒一些金币吧";
inline constexpr const char* Other = "其他";  // the task event type of trades
}  // namespace trade_text

// An item's picture, name and grade frame (nothing when the item table has no such id).
void show_item_icon(InstanceManager& im, Widget& icon, int id);
// A gem's picture, name and grade frame.
void show_gem_icon(InstanceManager& im, Widget& icon, int id);
// Items held (ids below 2900) or gems held (ids of the gem table).
int items_held(InstanceManager& im, int id);
int gems_held(InstanceManager& im, int id);
// Puts a label text `name` in `panel` before the field added next; gives the panel back.
Widget& labelled(Widget& panel, const char* name, const char* label);


}  // namespace sky
