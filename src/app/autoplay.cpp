#include "app/autoplay.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "battle/battle_sim.h"
#include "battle/fight.h"
#include "battle/fight_group.h"
#include "battle/staff_prop.h"
#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/texts.h"
#include "game/game.h"
#include "heroes/card_info_win.h"
#include "heroes/equip_win.h"
#include "heroes/staff_growth.h"
#include "heroes/staff_prop_win.h"
#include "heroes/suits.h"
#include "heroes/practice.h"
#include "inventory/forging_furnace.h"
#include "inventory/furnace_common.h"
#include "inventory/knapsack.h"
#include "inventory/marke_win.h"
#include "platform/random.h"
#include "tasks/task_manager.h"
#include "tasks/task_texts.h"
#include "world/arrest.h"
#include "world/zone.h"

namespace sky {

namespace bt = sky::battle;

namespace {

constexpr int kStageCost = 30;  // stamina of a world-map fight
constexpr int kZoneCost = 100, kCaveCost = 10, kHuntCost = 30;
constexpr int kZoneLevel = 30, kCaveLevel = 20, kWantedLevel = 15;
constexpr int kBoardCost = 100;
// After a zone run, as much stamina spent elsewhere before the next: half the stamina to zones.
constexpr int kStaminaPerZone = 100;
constexpr double kWinTarget = 0.7;
constexpr int kTenDraw = 900, kOneDraw = 100;
constexpr int kMaxLordLevel = 61;
constexpr int kGoldReserve = 10000;
const char* kMenu = "ShrinkMenu_InfoWin/";

double strength_of(const StaffClass& h) {
  return h.Z_Hp / 5.0 + std::max(h.Z_Attack, h.Z_MagicAttack) + (h.Z_Defense + h.Z_MagicDefense) / 2.0 + h.Z_Speed;
}

// What a piece adds to a hero, in the same measure as the hero's strength; the attack is the
// hero's own kind.
double piece_value(const EquipClass& e, const StaffClass& h) {
  const bool magic = h.Z_MagicAttack > h.Z_Attack;
  const int attack = magic ? e.Z_Equip_MagicAttack + e.Entrys_MagicAttack : e.Z_Equip_Attack + e.Entrys_Attack;
  return (e.Z_Equip_Hp + e.Entrys_Hp) / 5.0 + attack +
         (e.Z_Equip_Defense + e.Z_Equip_MagicDefense + e.Entrys_Defense + e.Entrys_MagicDefense) / 2.0 + e.Z_Equip_Speed +
         e.Entrys_Speed;
}

class Player {
 public:
  Player(Game& game, const AutoplayOptions& o) : game(game), im(game.im()), gp(*im.gamePlayer_ControlCenter), o(o) {}

  AutoplayResult play();

 private:
  bool shown(const std::string& path) {
    auto* w = game.platform().ui.find(path);
    return w && w->shown();
  }
  bool press(const std::string& path) { return game.press(path).status == 200; }
  // Real time passing with the game on screen: animations, the hole of the mask.
  void pause(double seconds) {
    for (double t = 0; t < seconds; t += 0.1) game.frame(0.1);
  }
  double hours() const { return game.platform().scheduler.game_time() / 3600.0; }

  void close_popups();
  void tutorial();
  void press_target(const std::string& target);
  // Fights the stage: none (not started), lost or won.
  std::optional<bool> fight_stage(int worldMapId);
  bool tap_in_view(const std::string& id);
  // true when won; `stay` takes the result's continue button (back into the zone or the cave)
  // instead of the one home.
  bool run_battle(bool stay = false);
  void go_home();
  bool open_menu(const char* button);
  bool zone_run();
  void climb_cave();
  void hunt_wanted();
  // Presses a cell's button of a list, turning to the cell's page first.
  bool press_cell(const std::string& list, std::size_t i, const char* button);
  bool open_hero(const std::shared_ptr<StaffClass>& hero);
  void equip_party();
  void grow_heroes();
  void forge();
  void take_tasks();
  // A stage wanted by a random or chain task that the party wins at least half the time: its
  // place in map order, or -1.
  int task_stage() const;
  // The hardest stage won at least 70 % of the time that drops a material the forge is short of,
  // or -1.
  int material_stage() const;
  void dismantle_old();
  void buy_materials();
  void level_up();
  void claim_tasks();
  void recruit(bool singles);
  void practice();
  void arrange_formation();
  void choose_stage();
  void wait_for_stamina(int need = kStageCost);
  void check_rules(const char* after);
  void close_level(int level);
  std::vector<int> stages() const;  // world-map entries in map order

  Game& game;
  InstanceManager& im;
  GamePlayer_ControlCenter& gp;
  const AutoplayOptions& o;
  AutoplayResult r;
  AutoplayLevel cur;
  std::map<int, int> foughtAt;  // stage number → battles at this level
  int target_ = 0, targetNum_ = 0, next_ = 0, nextNum_ = 0;
  double nextRate_ = 0;
  std::vector<double> rates_;  // the simulated win rate of each stage in map order
  std::set<int> wantItems_;    // materials the last forging was short of
  std::shared_ptr<ForgingClass> shortRecipe_;  // the first recipe it was short for
  double marketVisitedAt_ = -1;  // game hours
  int hardestNum_ = 0;
  int lowStreak_ = 0;
  int battlesSinceChoice_ = 1 << 20;
  std::set<int> seenBroken_;
  long long spentThisLevel_ = 0, diamondsAtStart_ = 0;
  sky::Random simRandom_{1};
  std::chrono::steady_clock::duration battleTime_{};
  std::map<int, int> zoneLostAt_;  // zone id → the lord level a run of it was lost at
  int staminaSinceZone_ = kStaminaPerZone;  // spent outside zones since the last zone run
  int caveClimbedAt_ = 0, boardBoughtAt_ = 0;
  std::map<int, int> huntLostAt_;  // bounty cell → the lord level it was lost at
};

std::vector<int> Player::stages() const {
  std::vector<std::pair<int, int>> order;
  for (auto& [id, w] : im.gameDictionary->WorldMapDict)
    if (w->WorldMapStageClass) order.push_back({w->StageNum, id});
  std::sort(order.begin(), order.end());
  std::vector<int> out;
  for (auto& p : order) out.push_back(p.second);
  return out;
}

void Player::close_popups() {
  for (int i = 0; i < 20; ++i) {
    if (shown("Dialog_InfoWin/DialogCloseBtn") && !im.guideController->MaskShown()) {
      press("Dialog_InfoWin/DialogCloseBtn");
    } else if (shown("Tip/CloseBtn")) {
      press("Tip/CloseBtn");
    } else if (shown("Recruit_InfoWin/CloseBtn")) {
      press("Recruit_InfoWin/CloseBtn");
    } else {
      return;
    }
    pause(0.2);
  }
}

// A list as the target means its first cell: press the cell's button.
void Player::press_target(const std::string& target) {
  auto* w = game.platform().ui.find(target);
  if (w && w->cell_count() > 0) {
    auto& cell = w->cell(0);
    for (const char* b : {"Current_ClikBtn", "AddBtn", "ClickBtn"})
      if (cell.find_field(b)) {
        press(target + "/0/" + b);
        return;
      }
  }
  press(target);
}

void Player::tutorial() {
  auto& guide = *im.guideController;
  for (int i = 0; i < 5000 && guide.OpenGuide; ++i) {
    if (im.fight->InBattle()) {
      run_battle();
      continue;
    }
    if (shown("Dialog_InfoWin/DialogCloseBtn")) {
      press("Dialog_InfoWin/DialogCloseBtn");
      pause(0.1);
      continue;
    }
    if (guide.MaskShown() && !guide.rectGuide.IsScaling && !guide.rectGuide.RectTarget.text().empty()) {
      press_target(guide.rectGuide.RectTarget.text());
      pause(0.1);
      continue;
    }
    pause(0.1);
  }
  if (guide.OpenGuide) r.stopped = fmt::format("the tutorial did not end (step {})", guide.GuideIndex);
  if (im.fight->InBattle()) run_battle();
}

bool Player::run_battle(bool stay) {
  const auto t0 = std::chrono::steady_clock::now();
  auto& f = *im.fight;
  for (int i = 0; i < 100 && f.InBattle() && !shown("Fight_InfoWin/ExitAutoBtn"); ++i) {
    if (shown("Fight_InfoWin/AutoBtn")) press("Fight_InfoWin/AutoBtn");
    game.frame(0.5);
  }
  // One-second frames: every timed step of the battle takes one frame.
  for (int i = 0; i < 20000 && f.InBattle(); ++i) game.frame(1.0);
  const bool won = std::string(bt::Outcome(f.FriendStaffList, f.EnemyStaffList)) == bt::Victory;
  game.frame(1.0);  // the result's payout
  battleTime_ += std::chrono::steady_clock::now() - t0;
  const std::string button = stay ? "VictoryOrDeath_InfoWin/ContinueBtn" : "VictoryOrDeath_InfoWin/BackKingScenceBtn";
  for (int i = 0; i < 10 && !shown(button); ++i) pause(0.2);
  if (shown(button)) press(button);
  pause(0.6);  // the spend guard after a result
  close_popups();
  return won;
}

// Taps a world object, dragging the view along the scene as a player looks for it.
bool Player::tap_in_view(const std::string& id) {
  if (game.tap_object(id).status == 200) return true;
  for (int i = 0; i < 15; ++i) {
    game.drag(-300);
    if (game.tap_object(id).status == 200) return true;
  }
  for (int i = 0; i < 30; ++i) {
    game.drag(300);
    if (game.tap_object(id).status == 200) return true;
  }
  return false;
}

std::optional<bool> Player::fight_stage(int worldMapId) {
  const std::string marker = fmt::format("world_monster_{}", worldMapId);
  if (im.cameraPos->CurrentScene() != sky::text::WorldMap) {
    // To the world map by the ship.
    if (!tap_in_view("space_ship")) {
      r.stopped = "the ship could not be reached";
      return std::nullopt;
    }
    press("Transfer_InfoWin/WorldMapScenceBtn");
    pause(0.1);
  }
  if (!tap_in_view(marker)) {
    r.stopped = fmt::format("the world-map marker {} could not be reached", worldMapId);
    return std::nullopt;
  }
  pause(0.1);
  if (!shown("WorldMapConfirm_InfoWin/FightBtn")) return std::nullopt;
  press("WorldMapConfirm_InfoWin/FightBtn");
  if (!im.fight->InBattle()) {
    close_popups();
    if (shown("WorldMapConfirm_InfoWin/CloseBtn")) press("WorldMapConfirm_InfoWin/CloseBtn");
    return std::nullopt;
  }
  return run_battle();
}

// Home by the button of the scene, or by the door out of a finished zone.
void Player::go_home() {
  if (im.cameraPos->CurrentScene() == sky::text::KingCity) return;
  if (shown("MiningCave_InfoWin/CloseBtn")) press("MiningCave_InfoWin/CloseBtn");
  else if (shown("CameraPos/ReturnBtn")) press("CameraPos/ReturnBtn");
  pause(0.1);
  close_popups();
}

bool Player::open_menu(const char* button) {
  const std::string path = std::string(kMenu) + button;
  if (!shown(path)) press(std::string(kMenu) + "ShrinkBtn");
  return press(path);
}

// The hardest open zone not lost at this lord level, for its diamonds: every monster fought,
// every drop picked up, home by the door. False when none was entered.
bool Player::zone_run() {
  const int L = gp.Player_Level();
  if (L < kZoneLevel || staminaSinceZone_ < kStaminaPerZone) return false;
  int pick = 0;
  std::size_t cell = 0, i = 0;
  for (auto& [id, zc] : im.gameDictionary->ZoneDict) {
    auto lost = zoneLostAt_.find(id);
    if (!Zone_InfoWin::IsLocked(L, id) && (lost == zoneLostAt_.end() || lost->second != L)) pick = id, cell = i;
    ++i;
  }
  if (!pick) return false;
  wait_for_stamina(kZoneCost);
  go_home();
  if (!tap_in_view("zone") || !shown("Zone_InfoWin/CloseBtn")) return false;
  press(fmt::format("Zone_InfoWin/ZoneList/{}/ZoneBtn", cell));
  press("Zone_InfoWin/EnterBtn");
  if (im.cameraPos->CurrentScene() != sky::text::ZoneScene) {
    close_popups();
    if (shown("Zone_InfoWin/CloseBtn")) press("Zone_InfoWin/CloseBtn");
    zoneLostAt_[pick] = L;
    return false;
  }
  ++cur.zoneRuns;
  staminaSinceZone_ = 0;
  auto& zm = *im.zoneManager;
  auto visible = [&](const char* tag) {
    std::vector<std::string> ids;
    for (auto* o : game.platform().world.visible())
      if (o->active && o->tag == tag) ids.push_back(o->id);
    return ids;
  };
  auto pick_up = [&] {
    for (auto& id : visible("DropProps")) game.tap_object(id);
  };
  bool cleared = false;
  for (int step = 0; step < 100 && zm.TimeRunning(); ++step) {
    pick_up();
    auto monsters = visible("Monster");
    if (monsters.empty() || game.tap_object(monsters.front()).status != 200) break;
    if (!press("FightConfirm_InfoWin/FightBtn") || !im.fight->InBattle()) {
      close_popups();
      break;
    }
    ++cur.battles, ++r.battles;
    const bool won = run_battle(true);
    check_rules("a zone fight");
    if (!won) break;
    ++cur.won;
    if (!zm.TimeRunning() && zm.CurrentMonsterCount <= 0) cleared = true;
  }
  pick_up();
  if (cleared) {
    ++cur.zonesCleared;
    game.tap_object(ZoneManager::DoorId);
    pause(0.1);
  } else {
    zoneLostAt_[pick] = L;
  }
  go_home();
  check_rules("a zone");
  level_up();
  return true;
}

// One climb a lord level, layer after layer until one is lost: the ores and the cave's tasks.
void Player::climb_cave() {
  const int L = gp.Player_Level();
  if (L < kCaveLevel || caveClimbedAt_ == L) return;
  caveClimbedAt_ = L;
  go_home();
  if (!tap_in_view("mining_npc") || im.cameraPos->CurrentScene() != sky::text::MiningCave) return;
  for (int layer = 1; layer <= 100 && shown("MiningCave_InfoWin/NextLayersBtn"); ++layer) {
    wait_for_stamina(kCaveCost);
    press("MiningCave_InfoWin/NextLayersBtn");
    if (!im.fight->InBattle()) {
      close_popups();
      break;
    }
    ++cur.battles, ++r.battles;
    staminaSinceZone_ += kCaveCost;
    const bool won = run_battle(true);
    check_rules("a cave layer");
    if (!won) break;
    ++cur.won;
    cur.caveLayer = std::max(cur.caveLayer, layer);
  }
  go_home();
  level_up();
}

// The wanted list: each bounty of the board hunted (one lost waits for the next lord level), a
// new board bought once a lord level when this one is done.
void Player::hunt_wanted() {
  const int L = gp.Player_Level();
  if (L < kWantedLevel) return;
  auto& board = im.arrest_InfoWin->SaveArrestClassList;
  go_home();
  for (int round = 0; round < 2 * Arrest_InfoWin::BoardSize + 1; ++round) {
    const bool done = std::all_of(board.begin(), board.end(), [](auto& ac) { return ac->Is_Kill; });
    if (done && (boardBoughtAt_ == L || gp.Diamond() < kBoardCost)) break;
    if (!open_menu("Arrest_Btn") || !shown("Arrest_InfoWin/CloseBtn")) return;
    if (done) {
      boardBoughtAt_ = L;
      const int before = gp.Diamond();
      press("Arrest_InfoWin/RenovateBtn");
      if (gp.Diamond() >= before) break;
      spentThisLevel_ += before - gp.Diamond();
      huntLostAt_.clear();
    }
    std::size_t cell = board.size();
    for (std::size_t i = 0; i < board.size(); ++i) {
      auto lost = huntLostAt_.find(static_cast<int>(i));
      if (!board[i]->Is_Kill && (lost == huntLostAt_.end() || lost->second != L)) {
        cell = i;
        break;
      }
    }
    if (cell == board.size()) break;
    if (gp.Stamina() < kHuntCost) {
      press("Arrest_InfoWin/CloseBtn");
      wait_for_stamina(kHuntCost);
      if (!open_menu("Arrest_Btn")) return;
    }
    press(fmt::format("Arrest_InfoWin/ArrestList/{}/ReceivingBtn", cell));
    if (!im.fight->InBattle()) {
      close_popups();
      huntLostAt_[static_cast<int>(cell)] = L;
      continue;
    }
    ++cur.battles, ++r.battles, ++cur.hunts;
    staminaSinceZone_ += kHuntCost;
    if (run_battle()) ++cur.huntsWon, ++cur.won;
    else huntLostAt_[static_cast<int>(cell)] = L;
    check_rules("a hunt");
  }
  if (shown("Arrest_InfoWin/CloseBtn")) press("Arrest_InfoWin/CloseBtn");
  close_popups();
  level_up();
}

bool Player::press_cell(const std::string& list, std::size_t i, const char* button) {
  auto* w = game.platform().ui.find(list);
  if (!w || i >= w->cell_count()) return false;
  if (w->page_count() > 1) game.set(list, static_cast<int>(i / sky::Widget::kCellsPerPage));
  return press(fmt::format("{}/{}/{}", list, i, button));
}

// The hero view of one hero, from the roster of the menu.
bool Player::open_hero(const std::shared_ptr<StaffClass>& hero) {
  auto& view = *im.staffProp_InfoWin;
  if (view.is_shown() && view.CurrentStaff == hero) return true;
  if (view.is_shown()) press("StaffProp_InfoWin/CloseBtn");
  if (!shown("Card_InfoWin/CloseBtn") && !open_menu("ViewCardBtn")) return false;
  std::size_t k = 0;
  for (auto& [id, h] : im.card_InfoWin->StaffClassDict) {
    if (!h->Is_Have) continue;
    if (h == hero) return press_cell("Card_InfoWin/StaffContent", k, "Current_ClikBtn") && view.is_shown();
    ++k;
  }
  return false;
}

// Every hero of the formation wears, in each of the six slots, the best unworn piece of the bag
// its level allows, when it beats the one worn.
void Player::equip_party() {
  auto& bag = im.knapsack->EquipList;
  if (bag.empty()) return;
  bool opened = false;
  for (auto& member : bt::FormationParty(im)) {
    auto& h = member.hero;
    for (std::size_t i = 0; i < sky::kSlotTypes.size(); ++i) {
      const std::string type = sky::kSlotTypes[i];
      auto* slot = sky::slot_of(*h, type);
      if (!slot) continue;
      const auto worn = *slot;
      std::shared_ptr<EquipClass> best;
      double value = worn ? piece_value(*worn, *h) : 0;
      for (auto& e : bag)
        if (!e->WearEquip && e->Type_ == type && e->Grade <= h->Level_Staff && piece_value(*e, *h) > value + 1e-9)
          best = e, value = piece_value(*e, *h);
      if (!best) continue;
      opened = true;
      if (!open_hero(h)) break;
      static constexpr const char* kSlots[] = {"WeaponBtn", "ClothesBtn", "ShoesBtn", "HelmetBtn", "PantsBtn", "GloveBtn"};
      press(fmt::format("StaffProp_InfoWin/{}", kSlots[i]));
      if (worn) press("LookEquip_InfoWin/GH_Btn");
      auto& grids = im.equip_InfoWin->grids;
      for (std::size_t j = 0; j < grids.size(); ++j)
        if (grids[j]->CurrentEquip == best) {
          if (press_cell("Equip_InfoWin/EquipContent", j, "Current_ClikBtn")) press("LookEquip_InfoWin/Select_Btn");
          break;
        }
      if (shown("LookEquip_InfoWin/CloseBtn")) press("LookEquip_InfoWin/CloseBtn");
      if (shown("Equip_InfoWin/CloseBtn")) press("Equip_InfoWin/CloseBtn");
      close_popups();
    }
  }
  if (!opened) return;
  if (shown("StaffProp_InfoWin/CloseBtn")) press("StaffProp_InfoWin/CloseBtn");
  if (shown("Card_InfoWin/CloseBtn")) press("Card_InfoWin/CloseBtn");
  close_popups();
  check_rules("equipping");
  battlesSinceChoice_ = 1 << 20;
}

// Spare gold forges pieces of the tier the formation's weakest hero has reached, for each slot
// where a hero of the formation wears less than that tier and the bag holds none to give it.
void Player::forge() {
  const auto party = bt::FormationParty(im);
  if (party.empty() || gp.Player_Level() < 4) return;
  int low = 1 << 30;
  for (auto& m : party) low = std::min(low, m.hero->Level_Staff);
  const int tier = std::clamp(low / 10, 0, ForgingFurnace_InfoWin::TierCount - 1);
  auto& win = *im.forgingFurnace_InfoWin;
  auto& bag = im.knapsack->EquipList;
  // The furnace's toggles in the order of its recipes: weapon, pants, glove, helmet, shoes, clothes.
  static constexpr std::pair<const char*, const char*> kToggles[] = {
      {"WeaponTog", "武器"}, {"PantsTog", "裤子"}, {"GloveTog", "手套"}, {"HelmetTog", "头盔"}, {"ShoesTog", "鞋子"}, {"ClothesTog", "衣服"}};
  auto wanted = [&](const char* type) {
    int need = 0, spare = 0;
    for (auto& m : party)
      if (auto* slot = sky::slot_of(*m.hero, type); slot && (!*slot || (*slot)->Grade < tier * 10)) ++need;
    for (auto& e : bag)
      if (!e->WearEquip && e->Type_ == type && e->Grade >= tier * 10) ++spare;  // worn once the level is there
    return need - spare;
  };
  bool any = false;
  for (auto& [tog, type] : kToggles) any = any || wanted(type) > 0;
  wantItems_.clear();
  shortRecipe_.reset();
  if (!any) return;
  go_home();
  if (!tap_in_view("forging") || !shown("ForgingFurnace_InfoWin/CloseBtn")) return;
  game.set("ForgingFurnace_InfoWin/MakeDropdown", tier);
  for (auto& [tog, type] : kToggles) {
    game.set(fmt::format("ForgingFurnace_InfoWin/{}", tog), true);
    for (int n = wanted(type); n > 0; --n) {
      if (!win.CurrentFc || gp.Glod() < kGoldReserve + win.CostGlod) break;
      if (!sky::furnace::has_materials(im, win.CurrentFc->ConsumeDic)) {
        // What is short is what the next fights are chosen for.
        auto& items = im.knapsack->KnapsackPropDict;
        for (auto& [id, count] : win.CurrentFc->ConsumeDic)
          if (auto it = items.find(id); it == items.end() || it->second->Count_Int < count) wantItems_.insert(id);
        if (!shortRecipe_) shortRecipe_ = win.CurrentFc;
        break;
      }
      const auto before = bag.size();
      press("ForgingFurnace_InfoWin/MakeBtn");
      close_popups();
      if (bag.size() <= before) break;
      ++cur.forged;
    }
  }
  press("ForgingFurnace_InfoWin/CloseBtn");
  close_popups();
  check_rules("forging");
}

// Unworn pieces below the tier the formation wears are taken apart for their shards.
void Player::dismantle_old() {
  const auto party = bt::FormationParty(im);
  if (party.empty()) return;
  int low = 1 << 30;
  for (auto& m : party) low = std::min(low, m.hero->Level_Staff);
  const int floor = std::clamp(low / 10, 0, ForgingFurnace_InfoWin::TierCount - 1) * 10;
  auto old = [&](const EquipClass& e) { return !e.WearEquip && e.Grade < floor; };
  auto& bag = im.knapsack->EquipList;
  if (std::none_of(bag.begin(), bag.end(), [&](auto& e) { return old(*e); })) return;
  if (!open_menu("Equip_Btn") || !press("Equip_InfoWin/OpenResolve_Btn")) {
    close_popups();
    return;
  }
  auto& grids = im.equip_InfoWin->grids;
  for (std::size_t j = 0; j < grids.size(); ++j)
    if (old(*grids[j]->CurrentEquip)) {
      press_cell("Equip_InfoWin/EquipContent", j, "Current_ClikBtn");
      if (shown("LookEquip_InfoWin/CloseBtn")) press("LookEquip_InfoWin/CloseBtn");
    }
  press("Equip_InfoWin/Resolve_Btn");
  for (int i = 0; i < 600 && std::any_of(bag.begin(), bag.end(), [&](auto& e) { return old(*e); }); ++i) pause(0.1);
  close_popups();
  if (shown("Equip_InfoWin/CloseBtn")) press("Equip_InfoWin/CloseBtn");
  close_popups();
  check_rules("dismantling");
}

// Random tasks from lord level 10 and chain tasks from 20, one of each at a time, taken at the
// task NPC; one still open three lord levels after it was taken (a chain's step five) is given
// up for a fresh one.
void Player::take_tasks() {
  const int L = gp.Player_Level();
  if (L < 10) return;
  auto& list = im.taskManager->SaveTaskList;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto& t = *list[i];
    const bool random = t.TaskTag == sky::text::TaskRandom, chain = t.TaskTag == sky::text::TaskChain;
    if ((!random && !chain) || t.Is_TaskFnish || L - t.GetTaskLevel < (chain ? 5 : 3)) continue;
    if (!shown("TaskManager/CloseBtn") && !open_menu("TaskBtn")) return;
    press(fmt::format("TaskManager/TaskGridTrans/{}/ClickBtn", i));
    if (!shown("TaskManager/GiveUpBtn") || !press("TaskManager/GiveUpBtn")) break;
    ++cur.tasksDropped;
    i = static_cast<std::size_t>(-1);  // the list is drawn anew
  }
  if (shown("TaskManager/CloseBtn")) press("TaskManager/CloseBtn");
  close_popups();
  auto have = [&](const char* tag) {
    return std::any_of(list.begin(), list.end(), [&](auto& t) { return t->TaskTag == tag; });
  };
  const bool random = !have(sky::text::TaskRandom), chain = L >= 20 && !have(sky::text::TaskChain);
  if (!random && !chain) return;
  go_home();
  if (!tap_in_view("task_npc") || !shown("GetTask_InfoWin/CloseBtn")) return;
  const auto before = list.size();
  if (random) press("GetTask_InfoWin/RandomTaskBtn");
  close_popups();
  if (chain) press("GetTask_InfoWin/ChainTaskBtn");
  close_popups();
  cur.tasksTaken += static_cast<int>(list.size() - before);
  if (shown("GetTask_InfoWin/CloseBtn")) press("GetTask_InfoWin/CloseBtn");
  close_popups();
}

int Player::material_stage() const {
  if (wantItems_.empty()) return -1;
  const auto order = stages();
  auto& dict = im.gameDictionary->WorldMapDict;
  int best = -1;
  for (std::size_t i = 0; i < order.size() && i < rates_.size(); ++i) {
    if (rates_[i] < kWinTarget) continue;
    for (auto& reward : dict.at(order[i])->WorldMapStageClass->StageReward)
      if (wantItems_.count(reward.RewardID)) best = static_cast<int>(i);
  }
  return best;
}

int Player::task_stage() const {
  const auto order = stages();
  auto& dict = im.gameDictionary->WorldMapDict;
  int best = -1;
  for (auto& t : im.taskManager->SaveTaskList) {
    if (t->TaskTag == sky::text::TaskMain || t->Is_TaskFnish) continue;
    const bool clear = t->TaskType == sky::text::TypeClear, kill = t->TaskType == sky::text::TypeKill;
    if (!clear && !kill) continue;
    for (auto& target : t->TaskTarget) {
      if (!target || target->Is_TagetFinish) continue;
      for (std::size_t i = 0; i < order.size() && i < rates_.size(); ++i) {
        auto& stage = *dict.at(order[i])->WorldMapStageClass;
        bool wants = clear && stage.StageID == target->TagetID;
        for (auto& m : stage.MonsterIDAndVec2) wants = wants || (kill && m.Monster_Id == target->TagetID);
        if (wants && rates_[i] >= 0.5 && (best < 0 || rates_[i] > rates_[best])) best = static_cast<int>(i);
      }
    }
  }
  return best;
}

// What the forge is short of, from the raw-materials stall, once a restock (an hour): enough for
// three pieces of the recipe that was short, as far as the stock and the spare gold go.
void Player::buy_materials() {
  if (!shortRecipe_ || (marketVisitedAt_ >= 0 && hours() - marketVisitedAt_ < 1)) return;
  marketVisitedAt_ = hours();
  const auto need = shortRecipe_->ConsumeDic;
  go_home();
  if (!tap_in_view("space_ship") || !press("Transfer_InfoWin/MarkeScenceBtn")) {
    close_popups();
    return;
  }
  pause(0.1);
  auto& market = *im.marke_InfoWin;
  if (tap_in_view("marke_npc_4") && shown("Marke_InfoWin/CloseBtn") && market.CurrentMarke) {
    auto& items = im.knapsack->KnapsackPropDict;
    auto goods = market.CurrentMarke->SaveBuyList;
    for (std::size_t i = 0; i < goods.size(); ++i) {
      auto want = std::find_if(need.begin(), need.end(), [&](auto& n) { return n.first == goods[i]->M_Goods_Id; });
      if (want == need.end()) continue;
      auto held = items.find(want->first);
      const int have = held == items.end() ? 0 : held->second->Count_Int;
      const int n = std::min(3 * want->second - have, goods[i]->M_Goods_Count);
      if (n <= 0 || gp.Glod() < kGoldReserve + n * goods[i]->Buy_Price) continue;
      if (!press_cell("Marke_InfoWin/GoodsContent", i, "SelectBtn")) continue;
      for (int k = 1; k < n; ++k) press("Marke_InfoWin/AddBtn");
      const int before = gp.Glod();
      press("Marke_InfoWin/BuyBtn");
      close_popups();
      if (gp.Glod() < before) cur.bought += n;
    }
    press("Marke_InfoWin/CloseBtn");
  }
  close_popups();
  go_home();
  check_rules("the market");
}

// The formation's heroes take every star their shards pay for, and put their free points into
// their own kind of attack (strength or intelligence): what their damage grows with.
void Player::grow_heroes() {
  auto& chips = im.card_InfoWin->StaffChip_Save;
  auto star_due = [&](const StaffClass& h) {
    auto it = chips.find(h.StaffChipsID);
    return h.Star_Num < 5 && it != chips.end() && it->second->Chips_Count >= UpGrade_InfoWin::NeedYuanGod(h.Star_Num);
  };
  bool opened = false;
  for (auto& member : bt::FormationParty(im)) {
    auto& h = member.hero;
    if (h->MaxPoints <= 0 && !star_due(*h)) continue;
    opened = true;
    if (!open_hero(h)) break;
    if (star_due(*h) && game.set("StaffProp_InfoWin/UpGradeTog", true).status == 200) {
      for (int i = 0; i < 5 && star_due(*h); ++i) {
        const int before = h->Star_Num;
        if (!press("StaffProp_InfoWin/Up_Btn") || h->Star_Num == before) break;
        ++cur.stars;
      }
      close_popups();
    }
    if (h->MaxPoints > 0 && game.set("StaffProp_InfoWin/AddPointTog", true).status == 200) {
      const std::string add = h->Z_MagicAttack > h->Z_Attack ? "StaffProp_InfoWin/IntelligenceAddBtn" : "StaffProp_InfoWin/PwoerAddBtn";
      const int points = h->MaxPoints;
      for (int i = 0; i < points; ++i)
        if (!press(add)) break;
      press("StaffProp_InfoWin/Save_Btn");
      cur.points += points - h->MaxPoints;
      close_popups();
    }
    game.set("StaffProp_InfoWin/PropertyTog", true);
  }
  if (!opened) return;
  if (shown("StaffProp_InfoWin/CloseBtn")) press("StaffProp_InfoWin/CloseBtn");
  if (shown("Card_InfoWin/CloseBtn")) press("Card_InfoWin/CloseBtn");
  close_popups();
  battlesSinceChoice_ = 1 << 20;
}

void Player::level_up() {
  while (gp.Player_Level() < kMaxLordLevel && gp.Current_Exp >= gp.Max_exp) {
    const int before = gp.Player_Level();
    press("GamePlayer_InfoWin/UpLevelBtn");
    press("GamePlayer_InfoWin/EnterUpBtn");
    pause(0.2);
    close_popups();
    if (gp.Player_Level() == before) break;
    close_level(before);
  }
}

void Player::claim_tasks() {
  if (gp.Player_Level() < 2) return;
  if (!shown(std::string(kMenu) + "TaskBtn")) press(std::string(kMenu) + "ShrinkBtn");
  if (!press(std::string(kMenu) + "TaskBtn")) return;
  for (int pass = 0; pass < 20; ++pass) {
    auto* list = game.platform().ui.find("TaskManager/TaskGridTrans");
    bool claimed = false;
    for (std::size_t i = 0; list && i < list->cell_count(); ++i) {
      press(fmt::format("TaskManager/TaskGridTrans/{}/ClickBtn", i));
      if (shown("TaskManager/FinishedBtn")) {
        press("TaskManager/FinishedBtn");
        claimed = true;
        break;
      }
    }
    if (!claimed) break;
    pause(0.1);
    close_popups();
  }
  if (shown("TaskManager/CloseBtn")) press("TaskManager/CloseBtn");
  close_popups();
  check_rules("the tasks");
  level_up();
}

// Ten-draws first; single draws (`singles`) only from what the wanted board leaves.
void Player::recruit(bool singles) {
  const int least = singles ? kOneDraw : kTenDraw;
  if (gp.Diamond() < least) return;
  if (!open_menu("Recruit_Btn")) return;
  pause(0.1);
  for (int i = 0; i < 50 && gp.Diamond() >= least; ++i) {
    const int before = gp.Diamond();
    press(gp.Diamond() >= kTenDraw ? "RecruitConfirm_InfoWin/Cost20000Btn" : "RecruitConfirm_InfoWin/Cost2000Btn");
    pause(0.6);
    // The ten cards turn one by one before the window can close.
    for (int k = 0; k < 100 && shown("Recruit_InfoWin") && !shown("Recruit_InfoWin/CloseBtn"); ++k) pause(0.1);
    if (shown("RecruitConfirm_InfoWin/MaskCloseBtn")) press("RecruitConfirm_InfoWin/MaskCloseBtn");
    close_popups();
    if (gp.Diamond() >= before) break;
    cur.draws += before - gp.Diamond() >= kTenDraw ? 10 : 1;
    spentThisLevel_ += before - gp.Diamond();
  }
  if (shown("RecruitConfirm_InfoWin/CloseBtn")) press("RecruitConfirm_InfoWin/CloseBtn");
  close_popups();
}

// Gold beyond a small reserve goes to the training hall, a step of ten at a time on the
// discipline with the lowest level: every level raises every hero.
void Player::practice() {
  auto& hall = *im.practiceInfoWin;
  const auto& rows = im.gameDictionary->PracticeDict;
  if (rows.empty() || gp.Glod() < kGoldReserve + 10 * rows.begin()->second->Consume) return;
  if (!tap_in_view("practice_npc") || !shown("PracticeInfoWin/CloseBtn")) return;
  for (int step = 0; step < 2000; ++step) {
    const PracticeClass* low = nullptr;
    int lowId = 0;
    for (auto& [id, row] : rows) {
      auto it = hall.SavePracticeClassDict.find(row->Name);
      if (it == hall.SavePracticeClassDict.end() || it->second->Level >= PracticeInfoWin::MaxLevel) continue;
      if (!low || it->second->Level < low->Level) low = it->second.get(), lowId = id;
    }
    if (!low || gp.Glod() < kGoldReserve + 10 * low->Consume) break;
    game.set(fmt::format("PracticeInfoWin/Tab{}", lowId), true);
    const int before = gp.Glod();
    press("PracticeInfoWin/Learn10Btn");
    if (gp.Glod() >= before) break;
  }
  press("PracticeInfoWin/CloseBtn");
  close_popups();
  check_rules("training");
  battlesSinceChoice_ = 1 << 20;
}

// The strongest heroes owned, the sturdiest in front.
void Player::arrange_formation() {
  std::vector<std::shared_ptr<StaffClass>> owned;
  for (auto& [id, h] : im.card_InfoWin->StaffClassDict)
    if (h->Is_Have && h->State != StaffClass::Working) owned.push_back(h);
  std::stable_sort(owned.begin(), owned.end(), [](auto& a, auto& b) { return strength_of(*a) > strength_of(*b); });
  auto& group = *im.fightGroup_InfoWin;
  const std::size_t n = std::min(owned.size(), group.cells.size());
  owned.resize(n);
  std::stable_sort(owned.begin(), owned.end(), [](auto& a, auto& b) { return a->Z_Hp > b->Z_Hp; });
  bool same = true;
  for (std::size_t i = 0; i < n; ++i) same = same && group.cells[i]->CurrentSc == owned[i];
  if (same) return;
  if (!shown(std::string(kMenu) + "FightGroupBtn")) press(std::string(kMenu) + "ShrinkBtn");
  if (!press(std::string(kMenu) + "FightGroupBtn")) return;
  for (std::size_t i = 0; i < group.cells.size(); ++i)
    if (group.cells[i]->CurrentSc) press(fmt::format("FightGroup_InfoWin/GroupTrans/{}/RemoveBtn", i));
  for (std::size_t i = 0; i < n; ++i) {
    if (!press(fmt::format("FightGroup_InfoWin/GroupTrans/{}/AddBtn", i))) continue;
    // The roster lists the heroes owned in id order.
    std::size_t k = 0;
    for (auto& [id, h] : im.card_InfoWin->StaffClassDict) {
      if (!h->Is_Have) continue;
      if (h == owned[i]) {
        press(fmt::format("Card_InfoWin/StaffContent/{}/Current_ClikBtn", k));
        break;
      }
      ++k;
    }
    if (shown("Card_InfoWin/CloseBtn")) press("Card_InfoWin/CloseBtn");
  }
  press("FightGroup_InfoWin/CloseBtn");
  pause(0.1);
  close_popups();
  battlesSinceChoice_ = 1 << 20;
}

// The hardest stage the party wins at least 70 % of the time, and the next one in map order.
void Player::choose_stage() {
  const auto party = bt::FormationParty(im);
  const auto order = stages();
  auto& dict = im.gameDictionary->WorldMapDict;
  target_ = order.front(), targetNum_ = 1, hardestNum_ = 0;
  double best = -1;
  std::vector<double> rates;
  for (int id : order) {
    auto& w = *dict.at(id);
    auto s = bt::SimulateStage(im, *w.WorldMapStageClass, gp.Player_Level(), party, o.sim_battles, simRandom_);
    rates.push_back(s.WinRate());
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (rates[i] >= kWinTarget) hardestNum_ = static_cast<int>(i) + 1;
    if (rates[i] > best + 1e-9 && hardestNum_ == 0) best = rates[i], target_ = order[i], targetNum_ = static_cast<int>(i) + 1;
  }
  if (hardestNum_ > 0) target_ = order[hardestNum_ - 1], targetNum_ = hardestNum_;
  rates_ = rates;
  const std::size_t nextIx = std::min<std::size_t>(hardestNum_, order.size() - 1);
  next_ = order[nextIx], nextNum_ = static_cast<int>(nextIx) + 1, nextRate_ = rates[nextIx];
  battlesSinceChoice_ = 0;
}

void Player::wait_for_stamina(int need) {
  if (gp.Stamina() >= need) return;
  const double t0 = hours();
  for (int i = 0; i < 100000 && gp.Stamina() < need; ++i) game.frame(1.0);
  close_popups();
  cur.waitedHours += hours() - t0;
}

void Player::check_rules(const char* after) {
  auto broken = [&](int key, const std::string& what) {
    if (seenBroken_.insert(key).second) r.broken.push_back(fmt::format("{} (after {}, lord level {})", what, after, gp.Player_Level()));
  };
  if (gp.Glod() < 0) broken(1, fmt::format("gold below zero: {}", gp.Glod()));
  if (gp.Diamond() < 0) broken(2, fmt::format("diamonds below zero: {}", gp.Diamond()));
  if (gp.Stamina() < 0 || gp.Stamina() > gp.StaminaMax) broken(3, fmt::format("stamina out of 0-1000: {}", gp.Stamina()));
  for (auto& [id, item] : im.knapsack->KnapsackPropDict)
    if (item && item->Count_Int < 0) broken(1000 + id, fmt::format("item {} count below zero: {}", id, item->Count_Int));
}

void Player::close_level(int level) {
  cur.level = level;
  cur.hours = hours();
  cur.gold = gp.Glod();
  cur.diamonds = gp.Diamond();
  cur.diamondsIn = gp.Diamond() - diamondsAtStart_ + spentThisLevel_;
  diamondsAtStart_ = gp.Diamond();
  spentThisLevel_ = 0;
  cur.heroes = 0;
  for (auto& [id, h] : im.card_InfoWin->StaffClassDict) cur.heroes += h->Is_Have ? 1 : 0;
  cur.strength = 0;
  cur.partyLevel = 0;
  for (auto& h : bt::FormationParty(im)) {
    cur.strength += strength_of(*h.hero);
    cur.partyLevel = std::max(cur.partyLevel, h.hero->Level_Staff);
  }
  int most = 0;
  for (auto& [num, n] : foughtAt)
    if (n > most) most = n, cur.fought = num;
  cur.hardest = hardestNum_;
  cur.next = nextNum_;
  cur.nextRate = nextRate_;
  r.levels.push_back(cur);
  cur = AutoplayLevel{};
  foughtAt.clear();
  battlesSinceChoice_ = 1 << 20;
}

AutoplayResult Player::play() {
  simRandom_.seed(o.seed ^ 0x5eed);
  press("GameMain_InfoWin/StartGame_Btn");
  press("GameMain_InfoWin/Enter_Btn");
  pause(0.2);
  tutorial();
  close_popups();
  level_up();
  int guard = 0;
  while (r.stopped.empty() && gp.Player_Level() < o.until_level) {
    if (++guard > 200000) {
      r.stopped = "the run went on past 200000 steps";
      break;
    }
    claim_tasks();
    take_tasks();
    recruit(false);
    hunt_wanted();
    recruit(true);
    check_rules("a draw");
    // Gold goes to gear first, what is left to the training hall.
    arrange_formation();
    dismantle_old();
    forge();
    buy_materials();
    equip_party();
    grow_heroes();
    practice();
    if (bt::FormationParty(im).empty()) {
      r.stopped = "no hero to fight with";
      break;
    }
    climb_cave();
    if (zone_run()) continue;
    if (battlesSinceChoice_ >= 10) choose_stage();
    wait_for_stamina();
    // A task's stage first, when the party takes it at least half the time, then one that drops
    // what the forge is short of.
    int stage = target_, stageNum = targetNum_;
    if (const int t = task_stage(); t >= 0) stage = stages()[t], stageNum = t + 1;
    else if (const int m = material_stage(); m >= 0) stage = stages()[m], stageNum = m + 1;
    const auto won = fight_stage(stage);
    if (!won) {
      if (r.stopped.empty()) r.stopped = fmt::format("a fight at stage {} did not start", stageNum);
      continue;
    }
    ++cur.battles, ++r.battles, ++battlesSinceChoice_, ++foughtAt[stageNum];
    staminaSinceZone_ += kStageCost;
    if (*won) ++cur.won;
    check_rules("a battle");
    // A wall: the next stage stays out of reach battle after battle.
    lowStreak_ = nextRate_ < o.wall_rate && nextNum_ > hardestNum_ ? lowStreak_ + 1 : 0;
    if (lowStreak_ >= o.wall_tries && r.wall.empty())
      r.wall = fmt::format("lord level {}: stage {} won {:.0f} % by the party after {} battles", gp.Player_Level(), nextNum_,
                           100 * nextRate_, lowStreak_);
    level_up();
  }
  r.reached = gp.Player_Level();
  r.hours = hours();
  r.battleSeconds = std::chrono::duration<double>(battleTime_).count();
  return r;
}

}  // namespace

std::vector<std::string> target_misses(const AutoplayResult& r) {
  std::vector<std::string> out;
  if (r.reached < 60) return {fmt::format("lord level 60 not reached ({})", r.reached)};
  double at60 = 0;
  for (auto& l : r.levels)
    if (l.level == 59) at60 = l.hours;
  if (at60 < 25 || at60 > 60) out.push_back(fmt::format("lord level 60 after {:.1f} game hours (target 25-60)", at60));
  int outside = 0;
  std::string first;
  for (auto& l : r.levels)
    if (l.next > l.hardest && (l.nextRate < 0.4 || l.nextRate > 0.9)) {
      if (first.empty()) first = fmt::format("{} ({:.0f} %)", l.level, 100 * l.nextRate);
      ++outside;
    }
  if (outside) out.push_back(fmt::format("the next stage outside 40-90 % at {} lord levels, first at {}", outside, first));
  for (std::size_t i = 0; i + 5 <= r.levels.size(); i += 5) {
    long long in = 0;
    for (std::size_t k = i; k < i + 5; ++k) in += r.levels[k].diamondsIn;
    if (in < kTenDraw) {
      out.push_back(fmt::format("lord levels {}-{}: {} diamonds came in, less than a ten-draw", r.levels[i].level,
                                r.levels[i + 4].level, in));
      break;
    }
  }
  if (!r.levels.empty() && r.levels.back().hardest < 20)
    out.push_back(fmt::format("at lord level 60 the hardest stage won >= 70 % is {}", r.levels.back().hardest));
  return out;
}

nlohmann::json to_json(const AutoplayResult& r) {
  nlohmann::json levels = nlohmann::json::array();
  for (auto& l : r.levels)
    levels.push_back({{"level", l.level}, {"hours", l.hours}, {"battles", l.battles}, {"won", l.won},
                      {"waitedHours", l.waitedHours}, {"gold", l.gold}, {"diamonds", l.diamonds}, {"diamondsIn", l.diamondsIn}, {"draws", l.draws}, {"heroes", l.heroes},
                      {"strength", l.strength}, {"partyLevel", l.partyLevel}, {"fought", l.fought},
                      {"hardest", l.hardest}, {"next", l.next}, {"nextRate", l.nextRate},
                      {"zoneRuns", l.zoneRuns}, {"zonesCleared", l.zonesCleared}, {"caveLayer", l.caveLayer},
                      {"hunts", l.hunts}, {"huntsWon", l.huntsWon}, {"forged", l.forged},
                      {"tasksTaken", l.tasksTaken}, {"tasksDropped", l.tasksDropped}, {"bought", l.bought},
                      {"stars", l.stars}, {"points", l.points}});
  return {{"reached", r.reached}, {"hours", r.hours},     {"battles", r.battles},  {"seconds", r.seconds},
          {"battleSeconds", r.battleSeconds}, {"wall", r.wall}, {"broken", r.broken}, {"stopped", r.stopped},
          {"targetMissed", target_misses(r)}, {"levels", levels}};
}

std::string to_text(const AutoplayResult& r) {
  std::string out =
      "lord | hours | battles (won) | waited h | gold | diamonds (in) | draws | heroes | party level | strength | fought | hardest >=70 % | next (win) | zones (cleared) | cave | hunts (won) | forged | tasks (given up) | bought | stars | points\n";
  for (auto& l : r.levels)
    out += fmt::format("{:4} | {:5.1f} | {:4} ({:4}) | {:8.1f} | {:8} | {:5} ({:5}) | {:5} | {:6} | {:11} | {:8.0f} | {:6} | {:14} | {:2} ({:3.0f} %) | {:2} ({:2}) | {:3} | {:2} ({:2}) | {:3} | {:2} ({:2}) | {:3} | {:2} | {:3}\n",
                       l.level, l.hours, l.battles, l.won, l.waitedHours, l.gold, l.diamonds, l.diamondsIn, l.draws, l.heroes, l.partyLevel,
                       l.strength, l.fought, l.hardest, l.next, 100 * l.nextRate, l.zoneRuns, l.zonesCleared, l.caveLayer, l.hunts, l.huntsWon, l.forged, l.tasksTaken, l.tasksDropped, l.bought, l.stars, l.points);
  out += fmt::format("reached lord level {} in {:.1f} game hours, {} battles; {:.1f} s real ({:.1f} s in battles)\n", r.reached,
                     r.hours, r.battles, r.seconds, r.battleSeconds);
  if (!r.wall.empty()) out += "wall: " + r.wall + "\n";
  for (auto& b : r.broken) out += "broken rule: " + b + "\n";
  if (!r.stopped.empty()) out += "stopped: " + r.stopped + "\n";
  if (r.reached >= 60)
    for (auto& m : target_misses(r)) out += "balance target missed: " + m + "\n";
  return out;
}

AutoplayResult autoplay(const AutoplayOptions& o, const std::string& data_dir) {
  const auto t0 = std::chrono::steady_clock::now();
  GameOptions go;
  go.data_dir = data_dir;
  go.seed = o.seed;
  Game game(std::move(go));
  Player p(game, o);
  auto r = p.play();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

int run_autoplay(const AutoplayOptions& o, const std::string& data_dir) {
  spdlog::set_level(spdlog::level::warn);  // not every draw and save
  try {
    auto r = autoplay(o, data_dir);
    std::fputs(to_text(r).c_str(), stdout);
    if (!o.report_path.empty()) {
      std::ofstream f(o.report_path);
      f << to_json(r).dump(1) << "\n";
      if (!f) throw std::runtime_error(o.report_path + ": cannot write the report");
    }
    return r.ok() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace sky
