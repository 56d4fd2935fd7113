/*
 * Lists the treasure maps in the bag and plays the dig that one of them opens. OpenMap hands a map
 * still held to the dig window, whose Show uses it up, places the hint and the spot's button and
 * starts a one-second clock. A dig ends by a find, by the last pickaxe, by the clock or by
 * closing, and each of these goes through end_dig. Is_OpenTime tells the clock whether to go on,
 * and a ClickNum of 0 or below makes further strikes do nothing.
 */
#include "inventory/treasure_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "core/data/game_dictionary.h"
#include "core/data/table_reader.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/scene_data.h"
#include "core/scene_hooks.h"
#include "inventory/knapsack.h"

namespace {
constexpr int kPrizeItems[] = {2005, 2016, 2017, 2053, 2057};
constexpr double kPickaxeShown = 1.0;
}  // namespace

// A key left out keeps its default, so a file may set only some of them. A size that is not a
// whole number above 0 throws, while a picture that is not a string is passed over.
TreasureMapLayout load_treasure_map_layout(const std::string& scenes_dir) {
  TreasureMapLayout l;
  auto path = scenes_dir + "/treasure_map.json";
  if (scenes_dir.empty() || !std::filesystem::exists(path)) return l;
  auto doc = sky::read_json_file(path);
  auto whole = [&](const char* key, int& out) {
    if (!doc.contains(key)) return;
    if (!doc[key].is_number_integer() || doc[key].get<int>() <= 0)
      throw sky::DataError(fmt::format("{}: \"{}\" is not a whole number above 0", path, key));
    out = doc[key].get<int>();
  };
  whole("MapWidth", l.MapWidth);
  whole("MapHeight", l.MapHeight);
  whole("SpotSize", l.SpotSize);
  whole("HintSize", l.HintSize);
  if (doc.contains("picture") && doc["picture"].is_string()) l.picture = doc["picture"].get<std::string>();
  return l;
}

// ---- the list ----

TreasureMap_InfoGrid::TreasureMap_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<TreasureMapClass> tmc)
    : CurrentTmc(std::move(tmc)),
      Icon(cell.add_image("Icon")),
      OpenBtn(cell.add_button("OpenBtn", "挖宝", [this] { this->im.treasureMap_InfoWin->OpenMap(CurrentTmc); })),
      im(im) {}

void TreasureMap_InfoGrid::UpdateGemShow() {
  Icon.set_image(sky::resource_path("Icon/TreasureMap_Icon", CurrentTmc->Treasure_Icon));
  Icon.set_text(CurrentTmc->Treasure_Name);
}

TreasureMap_InfoWin::TreasureMap_InfoWin(InstanceManager& im)
    : WindowBase(im, "TreasureMap_InfoWin", sky::Layer::Window),
      MapList(root.add_list("MapList")),
      EmptyText(root.add_text("EmptyText", "还没有藏宝图，追捕通缉犯可以获得。")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "藏宝图").set_style("title");
  MapList.set_style("grid");
  root.set_active(false);
}

TreasureMap_InfoWin::~TreasureMap_InfoWin() = default;

void TreasureMap_InfoWin::Show() {
  show_window();
  UpdateShow_TreasureMap();
}

void TreasureMap_InfoWin::Hide() { hide_window(); }

// Rebuilds the whole list from the bag. The grids refer to widgets in the cells, so both are
// dropped together before new ones are made.
void TreasureMap_InfoWin::UpdateShow_TreasureMap() {
  MapList.clear_cells();
  grids_.clear();
  for (auto& tmc : im.knapsack->TreasureMapList) {
    auto grid = std::make_unique<TreasureMap_InfoGrid>(im, MapList.add_cell(), tmc);
    grid->UpdateGemShow();
    grids_.push_back(std::move(grid));
  }
  EmptyText.set_active(grids_.empty());
}

void TreasureMap_InfoWin::OpenMap(const std::shared_ptr<TreasureMapClass>& tmc) {
  // A map already opened is gone from the list: it cannot be dug twice.
  auto& maps = im.knapsack->TreasureMapList;
  if (!tmc || std::find(maps.begin(), maps.end(), tmc) == maps.end()) return;
  im.lookTreasureMap_InfoWin->Show(tmc);
}

// ---- the dig ----

LookTreasureMap_InfoWin::LookTreasureMap_InfoWin(InstanceManager& im, TreasureMapLayout layout)
    : WindowBase(im, "LookTreasureMap_InfoWin", sky::Layer::Popup),
      TimeText(root.add_text("TimeText")),
      ClickNumText(root.add_text("ClickNumText")),
      MapBtn(root.add_button("MapBtn", "", [this] { ClickNumCheck(); })),
      PromptBg(MapBtn.add_image("PromptBg", "TreasureMap/Hint")),
      MapTransBtn(MapBtn.add_button("MapTransBtn", "挖掘", [this] { AddTreasure(); })),
      Pickaxe(MapBtn.add_image("Pickaxe", "TreasureMap/Pickaxe")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { ExitRemoveMap(); })),
      layout_(std::move(layout)) {
  root.add_text("TitleText", "寻找宝藏").set_style("title");
  root.add_text("HelpText", "宝藏藏在提示标记的对面，点地图挖掘。");
  MapBtn.set_image(layout_.picture);
  MapBtn.set_style(fmt::format("map:{},{}", layout_.MapWidth, layout_.MapHeight));
  root.set_active(false);
}

LookTreasureMap_InfoWin::~LookTreasureMap_InfoWin() = default;

// A place on the map for the page: the centre in map units (y up), the size, the map's size.
std::string LookTreasureMap_InfoWin::at(int x, int y, int size) const {
  return fmt::format("at:{},{},{},{},{}", x, y, size, layout_.MapWidth, layout_.MapHeight);
}

void LookTreasureMap_InfoWin::Show(const std::shared_ptr<TreasureMapClass>& tmc) {
  if (!tmc) return;
  // Drops the timers left from an earlier dig; a countdown still waiting would otherwise run
  // beside the new one and take two seconds off for each that passes.
  scheduler().cancel_owner(this);
  end_dig();  // a dig still open ends before the next starts
  TimeNum = Seconds;
  CurrentTmc = tmc;
  ClickNum = Pickaxes;
  Is_OpenTime = true;
  Pickaxe.set_active(false);
  show_window();
  MapBtn.set_interactable(true);
  MapTransBtn.set_active(true);
  TimeText.set_text(fmt::format("{}秒", TimeNum));
  ClickNumText.set_text(std::to_string(ClickNum));
  auto [x, y] = tmc->Treasure_Vector2;
  PromptBg.set_style(at(x, y, layout_.HintSize));
  // The spot is the hint mirrored through the map's centre: a hint at (120, -80) puts it at (-120,
  // 80).
  MapTransBtn.set_style(at(-x, -y, layout_.SpotSize));
  scheduler().after(this, 1.0, [this] { CountDownTime(); });
  // The map is used up the moment it is opened, in the store too.
  auto& maps = im.knapsack->TreasureMapList;
  std::erase(maps, tmc);
  im.knapsack->mapsChanged.mark();
  im.game_Save->Save(sky::save_key::TreasureMaps);
  im.treasureMap_InfoWin->UpdateShow_TreasureMap();
}

void LookTreasureMap_InfoWin::CountDownTime() {
  // Closing the window or running out of pickaxes leaves a tick waiting; it stops here.
  if (!Is_OpenTime) return;
  --TimeNum;
  TimeText.set_text(fmt::format("{}秒", TimeNum));
  // TimeNum passes this value once a dig, so the event goes out a single time, 15 ticks after the
  // start.
  if (TimeNum == TimeLow) im.events.emit(sky::DigTimeLow{TimeNum});
  if (TimeNum > 0) {
    scheduler().after(this, 1.0, [this] { CountDownTime(); });
    return;
  }
  end_dig();
  over_and_close("时间到了，继续努力！");
}

void LookTreasureMap_InfoWin::over_and_close(const char* tip) {
  im.treasureMap_InfoWin->UpdateShow_TreasureMap();
  im.tip->ShowContent(tip);
  hide_window();
}

// Strikes one and two take ClickNum from 3 to 1 and give a tip. The third takes it to 0, then to
// -1, and closes the window; the map is not given back.
void LookTreasureMap_InfoWin::ClickNumCheck() {
  if (ClickNum <= 0) return;
  --ClickNum;
  ClickNumText.set_text(std::to_string(ClickNum));
  if (ClickNum > 0) {
    im.tip->ShowContent("再次仔细找找，似乎位置不正确！");
    return;
  }
  ClickNum = -1;
  end_dig();
  over_and_close("没有铁镐了，无法继续挖宝了");
}

void LookTreasureMap_InfoWin::AddTreasure() {
  if (ClickNum <= 0) return;
  auto& rnd = pf.random;
  // One roll picks the kind of prize: 10 or less pays diamonds, 11 to 40 pays items, more pays
  // gold.
  RewardOddNum = rnd.range(1, 101);
  sky::hooks::monitor_task(im, "其他", 200030);
  --ClickNum;
  ClickNumText.set_text(std::to_string(ClickNum));
  // The spot's style carries its place on the map, so the pickaxe appears where the button was.
  Pickaxe.set_style(MapTransBtn.style());
  Pickaxe.set_active(true);
  ClickNum = -1;
  end_dig();
  MapBtn.set_interactable(false);
  MapTransBtn.set_active(false);
  // Has to come before the pickaxe timer is set at the end: that one has the same owner and would
  // be cancelled too.
  scheduler().cancel_owner(this);  // the clock stops with the find
  auto& gp = *im.gamePlayer_ControlCenter;
  if (RewardOddNum <= 10) {
    RandomCount = rnd.range(1, 101);
    gp.AddDiamond(RandomCount);
    im.promptMessage_InFoWin->ShowMessages(2902, RandomCount);
  } else if (RewardOddNum <= 40) {
    for (int id : kPrizeItems) {
      // Each item draws its own amount, and a draw of 0 skips it.
      RandomCount = rnd.range(0, 3);
      if (RandomCount > 0) im.knapsack->AddKnapsackList(id, RandomCount);
    }
  } else {
    RandomCount = rnd.range(100, 20001);
    gp.AddGlod(RandomCount);
    im.promptMessage_InFoWin->ShowMessages(2901, RandomCount);
  }
  scheduler().after(this, kPickaxeShown, [this] { Pickaxe.set_active(false); });
}

// The flag is tested and dropped before the event, so DigEnded goes out once for each dig however
// many paths call this, and closing after a find sends nothing more.
void LookTreasureMap_InfoWin::end_dig() {
  if (!Is_OpenTime) return;
  Is_OpenTime = false;
  im.events.emit(sky::DigEnded{});
}

void LookTreasureMap_InfoWin::ExitRemoveMap() {
  end_dig();
  hide_window();
  im.treasureMap_InfoWin->UpdateShow_TreasureMap();
}
