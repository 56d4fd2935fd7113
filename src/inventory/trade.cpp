/*
 * Small lookups for windows that trade goods. Pictures come from the dictionary's item and gem
 * tables, amounts from the bag; an id that is not found leaves the icon as it was, or counts as 0.
 */
#include "inventory/trade.h"

#include "core/data/game_dictionary.h"
#include "core/messages.h"
#include "inventory/knapsack.h"
#include "platform/media.h"

namespace sky {

void show_item_icon(InstanceManager& im, Widget& icon, int id) {
  auto& items = im.gameDictionary->KnapsackDict;
  auto it = items.find(id);
  if (it == items.end()) return;
  im.publicFontColor->SetIcon(icon, resource_path("Icon/Knapsack_Icon", it->second->Icon), it->second->Name,
                              it->second->Color);
}

void show_gem_icon(InstanceManager& im, Widget& icon, int id) {
  auto& gems = im.gameDictionary->GemsDict;
  auto it = gems.find(id);
  if (it == gems.end()) return;
  im.publicFontColor->SetIcon(icon, resource_path("Icon/Gem_Icon", it->second->B_Icon), it->second->B_Name,
                              it->second->B_Level);
}

int items_held(InstanceManager& im, int id) {
  auto& bag = im.knapsack->KnapsackPropDict;
  auto it = bag.find(id);
  return it == bag.end() ? 0 : it->second->Count_Int;
}

// Returns the panel, not the label, so that a caller can add the labelled field in the same
// expression, which suits member initialisers.
Widget& labelled(Widget& panel, const char* name, const char* label) {
  panel.add_text(name, label).set_style("label");
  return panel;
}

int gems_held(InstanceManager& im, int id) {
  auto& bag = im.knapsack->KnapsackGemsDict;
  auto it = bag.find(id);
  return it == bag.end() ? 0 : it->second->Count;
}

}  // namespace sky
