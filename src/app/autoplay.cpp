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
#include "kingdom/ground_propers.h"
#include "kingdom/land_control.h"
#include "heroes/staff_prop_win.h"
#include "heroes/suits.h"
#include "heroes/practice.h"
#include "inventory/forging_furnace.h"
#include "inventory/furnace_common.h"
#include "inventory/gem_windows.h"
#include "inventory/knapsack.h"
#include "inventory/knapsack_win.h"
#include "inventory/marke_win.h"
#include "inventory/strengthen_furnace.h"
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
// Where the tasks open: the main line at 2, random tasks at 10 and chain tasks at 20.
constexpr int kMainLevel = 2, kRandomLevel = 10, kChainLevel = 20;
constexpr int kBoardCost = 100;
// After a zone run, as much stamina spent elsewhere before the next: half the stamina to zones.
constexpr int kStaminaPerZone = 100;
constexpr double kWinTarget = 0.7;

// The forge's tier (ten hero levels each) the formation's weakest hero has reached.
int party_tier(const std::vector<bt::SimHero>& party) {
  int low = 1 << 30;
  for (auto& m : party) low = std::min(low, m.hero->Level_Staff);
  return std::clamp(low / 10, 0, ForgingFurnace_InfoWin::TierCount - 1);
}
constexpr int kTenDraw = 900, kOneDraw = 100;
constexpr int kMaxLordLevel = 61;
constexpr int kGoldReserve = 10000;
constexpr int kStrengthenLevel = 10;  // the furnace's menu button opens here
constexpr int kRerollCost = 10000;
// The stalls restock every 30-60 minutes with a few of their goods: what the main line wants is
// looked for at each.
constexpr double kMainSupplyEveryHours = 0.25;
// From level 7 an attempt (44 %) loses a level more often than it gains one, and from 8 a
// failure breaks the piece: no sensible player goes on.
constexpr int kStrengthenCap = 7;
constexpr double kGemStallHours = 2;  // the gem trader restocks every two hours
// The land a lord keeps, plot by plot: wheat (food, and the main line's first harvest), hens (the
// main line's eggs) and corn for the hens' feed. Inns are left out: their upkeep is paid in
// diamonds, which go to draws.
constexpr int kLandPlan[] = {10001, 10101, 10002};
constexpr int kWheatFarm = 10001;
constexpr int kLandLevel = 3;  // where the main line asks for the first plot
constexpr double kLandEveryHours = 1.0 / 3;
constexpr int kFertiliser = 2019, kFeed = 2029, kWheat = 2001, kCorn = 2002, kEgg = 2022, kBread = 2401;
constexpr int kBreadStamina = 50;
constexpr int kProduceKept = 10;  // for the tasks that ask to hold some
const char* kSlotButtons[] = {"WeaponBtn", "ClothesBtn", "ShoesBtn", "HelmetBtn", "PantsBtn", "GloveBtn"};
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
  // A stage wanted by a task that the party wins at least half the time, the main line's first:
  // its place in map order, or -1; `mainOnly`: the main line's alone.
  int task_stage(bool mainOnly = false) const;
  // The hardest stage won at least 70 % of the time that drops a material the forge is short of,
  // or -1.
  int material_stage() const;
  void dismantle_old();
  void buy_materials();
  // Home, then the ship's travel button `button`; false when either could not be reached.
  bool by_ship(const char* button);
  // To the market by the ship; false when it could not be reached.
  bool to_market() { return by_ship("Transfer_InfoWin/MarkeScenceBtn"); }
  // Buys `n` of the good in `cell` of the stall on show when the gold beyond the reserve pays for
  // them: the number bought.
  int buy_goods(std::size_t cell, int n);
  // Gems the formation's sockets can use, from the gem trader.
  void buy_gems();
  int gem_demand(const GemsClass& offered) const;
  // Worn pieces strengthened with the spare gold and given the best gems held: each is
  // taken off, worked on in the furnace and the inlay, and worn again.
  void improve_gear();
  bool to_land();
  std::shared_ptr<StaffClass> idle_worker() const;
  void tend_land();
  bool make(int product, int n);
  void run_factory();
  void trade_produce();
  // A main-line task held asks for this event.
  bool main_asks(int event) const;
  // What the main-line task held asks to make or to hold: the shortfall bought at the market,
  // the factory's products made; and the re-roll it asks for.
  void supply_main();
  void reroll_for_main();
  void shop_once();
  bool take_off(const std::shared_ptr<StaffClass>& hero, std::size_t slot);
  // Chooses the piece in the equipment list a furnace or the inlay opened.
  bool choose_piece(const EquipClass& piece);
  void strengthen(const std::shared_ptr<EquipClass>& piece, int toLevel);
  void socket_gems(const std::shared_ptr<EquipClass>& piece);
  // The best gem held for each socket of the piece that beats what the socket holds.
  std::vector<std::pair<int, std::shared_ptr<GemsClass>>> gem_upgrades(const EquipClass& piece) const;
  void level_up();
  void claim_tasks();
  // Notes which kinds of task the list holds now.
  void note_tasks();
  // The main line's "look at it" tasks: the place it names is visited.
  void visit_for_tasks();
  void recruit(bool singles);
  void practice();
  void arrange_formation();
  // Simulates every stage at lord level `level` with the party standing now.
  void choose_stage(int level);
  void wait_for_stamina(int need = kStageCost);
  void eat(int need);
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
  double gemStallVisitedAt_ = -1;
  int strengthenNeed_ = 0;  // gold saved up for the next strengthening attempt
  double landVisitedAt_ = -1, marketSoldAt_ = -1;
  int landNeed_ = 0;  // gold saved up for the next plot and its building
  int hardestNum_ = 0;
  int chosenAt_ = -1;  // the lord level the stages were last simulated at
  int lowStreak_ = 0;
  int battlesSinceChoice_ = 1 << 20;
  std::set<int> seenBroken_;
  long long spentThisLevel_ = 0, diamondsAtStart_ = 0;
  sky::Random simRandom_{1};
  std::chrono::steady_clock::duration battleTime_{};
  std::map<int, int> zoneLostAt_;  // zone id → the lord level a run of it was lost at
  int staminaSinceZone_ = kStaminaPerZone;  // spent outside zones since the last zone run
  int caveClimbedAt_ = 0, boardBoughtAt_ = 0;
  double mainSuppliedAt_ = -1;  // game hours of the last market visit for the main line
  int lastMainDone_ = 0;  // the last main-line task handed in
  int randomRefusedAt_ = 0, chainRefusedAt_ = 0;  // lord levels the task NPC gave none at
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
      r.stopped = fmt::format("the ship could not be reached (scene {})", im.cameraPos->CurrentScene());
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
      press(fmt::format("StaffProp_InfoWin/{}", kSlotButtons[i]));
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
  const int tier = party_tier(party);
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
    // A piece the main line asks to forge is made anyway.
    const bool weapon = std::string(type) == sky::kSlotTypes[0];
    if ((weapon && main_asks(200020)) || (std::string(type) == "衣服" && main_asks(200002)))
      return std::max(1, need - spare);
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
  const int floor = party_tier(party) * 10;
  auto& bag = im.knapsack->EquipList;
  // A dismantling the main line asks for takes the weakest unworn piece when none is old.
  std::shared_ptr<EquipClass> weakest;
  if (main_asks(200022))
    for (auto& e : bag)
      if (!e->WearEquip && (!weakest || e->Grade < weakest->Grade)) weakest = e;
  auto old = [&](const EquipClass& e) { return !e.WearEquip && (e.Grade < floor || &e == weakest.get()); };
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
  // The task NPC gives one of each kind to a lord of its level who holds none: a refusal is a
  // task out of reach.
  if (random) {
    press("GetTask_InfoWin/RandomTaskBtn");
    if (!have(sky::text::TaskRandom)) randomRefusedAt_ = L;
  }
  close_popups();
  if (chain) {
    press("GetTask_InfoWin/ChainTaskBtn");
    if (!have(sky::text::TaskChain)) chainRefusedAt_ = L;
  }
  close_popups();
  cur.tasksTaken += static_cast<int>(list.size() - before);
  if (shown("GetTask_InfoWin/CloseBtn")) press("GetTask_InfoWin/CloseBtn");
  close_popups();
  note_tasks();
}

void Player::visit_for_tasks() {
  static const std::map<int, std::pair<const char*, const char*>> kPlaces = {
      {200016, {"factory_npc", "FactoryInfoWin/CloseBtn"}}, {200017, {"gem_npc", "XiangQian_InfoWin/CloseBtn"}},
      {200001, {"forging", "ForgingFurnace_InfoWin/CloseBtn"}}, {200015, {"practice_npc", "PracticeInfoWin/CloseBtn"}}};
  for (auto& t : im.taskManager->SaveTaskList) {
    if (t->TaskTag != sky::text::TaskMain || t->TaskType != sky::text::TypeOther) continue;
    for (auto& target : t->TaskTarget) {
      auto place = target && !target->Is_TagetFinish ? kPlaces.find(target->TagetID) : kPlaces.end();
      if (place == kPlaces.end()) continue;
      go_home();
      if (tap_in_view(place->second.first) && shown(place->second.second)) press(place->second.second);
      close_popups();
    }
  }
}

// The cheapest good of the shop, once, when the main line asks for a purchase there.
void Player::shop_once() {
  if (!main_asks(200029)) return;
  auto& goods = im.gameDictionary->ShopDict;
  std::size_t cell = 0, i = 0;
  int price = 1 << 30;
  for (auto& [key, g] : goods) {
    if (g->Goods_Price < price) price = g->Goods_Price, cell = i;
    ++i;
  }
  if (gp.Diamond() < price || !open_menu("ShopMallBtn")) return;
  if (press_cell("ShopMall_InfoWin/GoodsContent", cell, "SelectBtn")) {
    const int before = gp.Diamond();
    press("ShopMall_InfoWin/BuyBtn");
    spentThisLevel_ += before - gp.Diamond();
  }
  close_popups();
  if (shown("ShopMall_InfoWin/CloseBtn")) press("ShopMall_InfoWin/CloseBtn");
  close_popups();
  check_rules("the shop");
}

void Player::note_tasks() {
  for (auto& t : im.taskManager->SaveTaskList) {
    if (t->TaskTag == sky::text::TaskMain) cur.mainTask = t->TaskID;
    cur.randomOpen = cur.randomOpen || t->TaskTag == sky::text::TaskRandom;
    cur.chainOpen = cur.chainOpen || t->TaskTag == sky::text::TaskChain;
  }
  int last = 0;
  for (auto& [id, t] : im.gameDictionary->TaskDict)
    if (t->TaskTag == sky::text::TaskMain) last = std::max(last, id);
  if (last && lastMainDone_ == last) cur.mainDone = true, cur.mainTask = last;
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

int Player::task_stage(bool mainOnly) const {
  const auto order = stages();
  auto& dict = im.gameDictionary->WorldMapDict;
  int best = -1;
  bool bestMain = false;  // the main line's stage before a random or chain task's
  for (auto& t : im.taskManager->SaveTaskList) {
    if (t->Is_TaskFnish) continue;
    const bool main = t->TaskTag == sky::text::TaskMain;
    if ((bestMain || mainOnly) && !main) continue;
    const bool clear = t->TaskType == sky::text::TypeClear, kill = t->TaskType == sky::text::TypeKill;
    if (!clear && !kill) continue;
    for (auto& target : t->TaskTarget) {
      if (!target || target->Is_TagetFinish) continue;
      for (std::size_t i = 0; i < order.size() && i < rates_.size(); ++i) {
        auto& stage = *dict.at(order[i])->WorldMapStageClass;
        bool wants = clear && stage.StageID == target->TagetID;
        for (auto& m : stage.MonsterIDAndVec2) wants = wants || (kill && m.Monster_Id == target->TagetID);
        if (wants && rates_[i] >= 0.5 && (best < 0 || (main && !bestMain) || rates_[i] > rates_[best]))
          best = static_cast<int>(i), bestMain = main;
      }
    }
  }
  return best;
}

bool Player::by_ship(const char* button) {
  go_home();
  if (!tap_in_view("space_ship") || !press(button)) {
    close_popups();
    return false;
  }
  pause(0.1);
  return true;
}

int Player::buy_goods(std::size_t cell, int n) {
  auto& market = *im.marke_InfoWin;
  if (n <= 0 || !market.CurrentMarke || cell >= market.CurrentMarke->SaveBuyList.size()) return 0;
  if (gp.Glod() < kGoldReserve + n * market.CurrentMarke->SaveBuyList[cell]->Buy_Price) return 0;
  if (!press_cell("Marke_InfoWin/GoodsContent", cell, "SelectBtn")) return 0;
  for (int k = 1; k < n; ++k) press("Marke_InfoWin/AddBtn");
  const int before = gp.Glod();
  press("Marke_InfoWin/BuyBtn");
  close_popups();
  return gp.Glod() < before ? n : 0;
}

// What the forge is short of, from the raw-materials stall, once a restock (an hour): enough for
// three pieces of the recipe that was short, as far as the stock and the spare gold go.
void Player::buy_materials() {
  if (!shortRecipe_ || (marketVisitedAt_ >= 0 && hours() - marketVisitedAt_ < 1)) return;
  marketVisitedAt_ = hours();
  const auto need = shortRecipe_->ConsumeDic;
  if (!to_market()) return;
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
      cur.bought += buy_goods(i, n);
    }
    press("Marke_InfoWin/CloseBtn");
  }
  close_popups();
  go_home();
  check_rules("the market");
}

// Sockets of the formation's worn pieces that a gem like `offered` would fill or better, less
// the gems of its colour and at least its level already held for them.
int Player::gem_demand(const GemsClass& offered) const {
  const int socket = sky::gems::socket_of(offered.B_Type);
  if (socket < 0) return 0;
  int want = 0;
  for (auto& m : bt::FormationParty(im))
    for (const char* type : sky::kSlotTypes) {
      auto* slot = sky::slot_of(*m.hero, type);
      if (!slot || !*slot || socket >= (*slot)->GemKong) continue;
      const auto& held = gems::kong(**slot, socket);
      if (!held || held->B_Level < offered.B_Level) ++want;
    }
  for (auto& [id, g] : im.knapsack->KnapsackGemsDict)
    if (g->B_Type == offered.B_Type && g->B_Level >= offered.B_Level) want -= std::max(0, g->Count);
  return want;
}

// Once a restock, the gem trader's gems that the formation's sockets can use, the highest level
// first, with gold beyond the reserve.
void Player::buy_gems() {
  if (gemStallVisitedAt_ >= 0 && hours() - gemStallVisitedAt_ < kGemStallHours) return;
  bool sockets = false;
  for (auto& m : bt::FormationParty(im))
    for (const char* type : sky::kSlotTypes)
      if (auto* slot = sky::slot_of(*m.hero, type); slot && *slot && (*slot)->GemKong > 0) sockets = true;
  if (!sockets || gp.Glod() < 2 * kGoldReserve) return;
  gemStallVisitedAt_ = hours();
  if (!to_market()) return;
  auto& market = *im.marke_InfoWin;
  auto& gems = im.knapsack->KnapsackGemsDict;
  if (tap_in_view("marke_npc_5") && shown("Marke_InfoWin/CloseBtn") && market.CurrentMarke) {
    const auto goods = market.CurrentMarke->SaveBuyList;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < goods.size(); ++i)
      if (goods[i]->M_Goods_Typ == 6 && gems.count(goods[i]->M_Goods_Id)) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return gems.at(goods[a]->M_Goods_Id)->B_Level > gems.at(goods[b]->M_Goods_Id)->B_Level; });
    for (auto i : order) {
      cur.gemsBought += buy_goods(i, std::min(gem_demand(*gems.at(goods[i]->M_Goods_Id)), goods[i]->M_Goods_Count));
    }
    press("Marke_InfoWin/CloseBtn");
  }
  close_popups();
  go_home();
  check_rules("the gem trader");
}

std::vector<std::pair<int, std::shared_ptr<GemsClass>>> Player::gem_upgrades(const EquipClass& e) const {
  std::vector<std::pair<int, std::shared_ptr<GemsClass>>> out;
  for (int i = 0; i < std::min(e.GemKong, 4); ++i) {
    const auto& in = gems::kong(e, i);
    std::shared_ptr<GemsClass> best;
    for (auto& [id, g] : im.knapsack->KnapsackGemsDict)
      if (g->Count > 0 && sky::gems::socket_of(g->B_Type) == i && (!in || g->B_Level > in->B_Level) &&
          (!best || g->B_Level > best->B_Level))
        best = g;
    if (best) out.push_back({i, best});
  }
  return out;
}

bool Player::take_off(const std::shared_ptr<StaffClass>& hero, std::size_t slot) {
  if (!open_hero(hero)) return false;
  press(fmt::format("StaffProp_InfoWin/{}", kSlotButtons[slot]));
  const bool off = shown("LookEquip_InfoWin/TX_Btn") && press("LookEquip_InfoWin/TX_Btn");
  if (shown("LookEquip_InfoWin/CloseBtn")) press("LookEquip_InfoWin/CloseBtn");
  if (shown("StaffProp_InfoWin/CloseBtn")) press("StaffProp_InfoWin/CloseBtn");
  if (shown("Card_InfoWin/CloseBtn")) press("Card_InfoWin/CloseBtn");
  close_popups();
  return off;
}

bool Player::choose_piece(const EquipClass& piece) {
  if (!shown("Equip_InfoWin/CloseBtn")) return false;
  auto& grids = im.equip_InfoWin->grids;
  for (std::size_t j = 0; j < grids.size(); ++j)
    if (grids[j]->CurrentEquip && grids[j]->CurrentEquip->EquipsKey == piece.EquipsKey) {
      const bool put = press_cell("Equip_InfoWin/EquipContent", j, "Current_ClikBtn") && press("LookEquip_InfoWin/Select_Btn");
      if (shown("LookEquip_InfoWin/CloseBtn")) press("LookEquip_InfoWin/CloseBtn");
      if (shown("Equip_InfoWin/CloseBtn")) press("Equip_InfoWin/CloseBtn");
      return put;
    }
  press("Equip_InfoWin/CloseBtn");
  return false;
}

void Player::strengthen(const std::shared_ptr<EquipClass>& piece, int toLevel) {
  if (!open_menu("ForgingFurnaceBtn") || !shown("StrengthenFurnace_InfoWin/CloseBtn")) return;
  auto& furnace = *im.strengthenFurnace_InfoWin;
  if (press("StrengthenFurnace_InfoWin/PutEquipBtn") && choose_piece(*piece) && furnace.CurrentEc == piece) {
    for (int i = 0; i < 100 && piece->StrengLevel < toLevel; ++i) {
      const int level = piece->StrengLevel;
      auto row = im.gameDictionary->StrengthenDict.find(100001 + level);
      if (row == im.gameDictionary->StrengthenDict.end() || !sky::furnace::has_materials(im, row->second->MaterialDic) ||
          gp.Glod() < kGoldReserve + GetCoinCost(level))
        break;
      const int before = gp.Glod();
      press("StrengthenFurnace_InfoWin/StrengthenBtn");
      close_popups();
      if (gp.Glod() >= before) break;
      ++cur.strengthenTries;
      if (!sky::furnace::in_bag_unworn(im, piece)) {
        ++cur.piecesBroken;
        break;
      }
      cur.strengthened += piece->StrengLevel - level;
    }
  }
  if (shown("StrengthenFurnace_InfoWin/CloseBtn")) press("StrengthenFurnace_InfoWin/CloseBtn");
  close_popups();
}

void Player::socket_gems(const std::shared_ptr<EquipClass>& piece) {
  go_home();
  if (!tap_in_view("gem_npc") || !shown("XiangQian_InfoWin/CloseBtn")) return;
  auto& inlay = *im.xiangQian_InfoWin;
  if (press("XiangQian_InfoWin/DKXQBB_Btn") && choose_piece(*piece) && inlay.CurrentEquip == piece) {
    for (auto& [socket, gem] : gem_upgrades(*piece)) {
      const bool filled = static_cast<bool>(gems::kong(*piece, socket));
      press(fmt::format("XiangQian_InfoWin/Kong{}Btn", socket + 1));
      if (filled && !press("LookGems_InfoWin/GH_Btn")) continue;
      // The list holds the gems of the socket's colour that are held, in gem-table order.
      std::size_t cell = 0;
      for (auto& [id, g] : im.knapsack->KnapsackGemsDict) {
        if (g == gem) break;
        if (g->Count > 0 && g->B_Type == gem->B_Type) ++cell;
      }
      const int before = gem->Count;
      if (press_cell("Gem_InfoWin/GemTrans", cell, "Gem_Btn") && press("LookGems_InfoWin/SelectBtn") && gem->Count < before)
        ++cur.gemsSet;
      if (shown("LookGems_InfoWin/CloseBtn")) press("LookGems_InfoWin/CloseBtn");
      if (shown("Gem_InfoWin/CloseBtn")) press("Gem_InfoWin/CloseBtn");
    }
  }
  press("XiangQian_InfoWin/CloseBtn");
  close_popups();
}

void Player::improve_gear() {
  const auto party = bt::FormationParty(im);
  if (party.empty()) return;
  // Pieces of a lower tier are about to be replaced by the forge: not worth the gold.
  const int floor = party_tier(party) * 10;
  struct Work {
    std::shared_ptr<StaffClass> hero;
    std::size_t slot;
    std::shared_ptr<EquipClass> piece;
    int toLevel;
    bool gems;
  };
  std::vector<Work> work;
  for (auto& m : party)
    for (std::size_t i = 0; i < sky::kSlotTypes.size(); ++i)
      if (auto* slot = sky::slot_of(*m.hero, sky::kSlotTypes[i]); slot && *slot)
        work.push_back({m.hero, i, *slot, (*slot)->StrengLevel, !gem_upgrades(**slot).empty()});
  // Spare gold goes to strengthening before the training hall, each step where it adds the most
  // to the party for its gold: a level is (base / 5) of every value, and from level 3 a failure
  // takes one back, so an attempt is worth (2 × odds - 1) of a level. What the best step costs
  // is saved up for: the hall spends only what lies above it.
  strengthenNeed_ = 0;
  if (gp.Player_Level() >= kStrengthenLevel) {
    long long budget = gp.Glod() - kGoldReserve;
    std::map<int, int> stock;
    for (auto& [id, item] : im.knapsack->KnapsackPropDict) stock[id] = item->Count_Int;
    for (;;) {
      Work* best = nullptr;
      double bestScore = 0;
      for (auto& w : work) {
        if (w.piece->Grade < floor || w.toLevel >= kStrengthenCap) continue;
        auto row = im.gameDictionary->StrengthenDict.find(100001 + w.toLevel);
        if (row == im.gameDictionary->StrengthenDict.end()) continue;
        bool enough = true;
        for (auto& [id, n] : row->second->MaterialDic) enough = enough && stock[id] >= n;
        if (!enough) continue;
        EquipClass step;
        const auto& e = *w.piece;
        step.Z_Equip_Hp = static_cast<int>(e.Hp * 0.2f), step.Z_Equip_Attack = static_cast<int>(e.Attack * 0.2f);
        step.Z_Equip_MagicAttack = static_cast<int>(e.MagicAttack * 0.2f), step.Z_Equip_Defense = static_cast<int>(e.Defense * 0.2f);
        step.Z_Equip_MagicDefense = static_cast<int>(e.MagicDefense * 0.2f), step.Z_Equip_Speed = static_cast<int>(e.Speed * 0.2f);
        const double odds = GetOdds(w.toLevel) / 100.0;
        const double score = piece_value(step, *w.hero) * (w.toLevel < 3 ? 1.0 : 2 * odds - 1) / GetCoinCost(w.toLevel);
        if (score > bestScore) best = &w, bestScore = score;
      }
      if (!best) break;
      const int cost = GetCoinCost(best->toLevel);
      if (cost > budget) {
        strengthenNeed_ = cost;
        break;
      }
      auto row = im.gameDictionary->StrengthenDict.find(100001 + best->toLevel);
      for (auto& [id, n] : row->second->MaterialDic) stock[id] -= n;
      budget -= cost;
      ++best->toLevel;
    }
  }
  bool changed = false;
  for (auto& w : work) {
    if (w.toLevel == w.piece->StrengLevel && !w.gems) continue;
    if (!take_off(w.hero, w.slot)) continue;
    changed = true;
    if (w.toLevel > w.piece->StrengLevel) strengthen(w.piece, w.toLevel);
    if (sky::furnace::in_bag_unworn(im, w.piece) && !gem_upgrades(*w.piece).empty()) socket_gems(w.piece);
  }
  if (!changed) return;
  // Below level 8 the furnace never breaks a piece: every piece taken off is still the player's.
  for (auto& w : work)
    if (!std::any_of(im.knapsack->EquipList.begin(), im.knapsack->EquipList.end(),
                     [&](auto& e) { return e->EquipsKey == w.piece->EquipsKey; }) &&
        seenBroken_.insert(3000000 + static_cast<int>(w.piece->EquipsKey % 1000000)).second)
      r.broken.push_back(fmt::format("piece {} ({}) lost at strengthening level {} (lord level {})", w.piece->EquipsKey,
                                     w.piece->Name, w.piece->StrengLevel, gp.Player_Level()));
  check_rules("strengthening and gems");
  equip_party();
}

// The land scene by the ship; false when it could not be reached.
bool Player::to_land() {
  return by_ship("Transfer_InfoWin/BuildScenceBtn") && im.cameraPos->CurrentScene() == sky::text::Farm;
}

// The idle hero of the highest quality outside the formation, to work a farm or a pasture: the
// yield is multiplied by the worker's quality.
std::shared_ptr<StaffClass> Player::idle_worker() const {
  std::shared_ptr<StaffClass> best;
  for (auto& [id, h] : im.card_InfoWin->StaffClassDict)
    if (h->Is_Have && h->State == StaffClass::Free && (!best || h->Color_Prop > best->Color_Prop)) best = h;
  return best;
}

// Plots bought and built in the order of kLandPlan, products collected, an idle hero put to work
// in each; then the factory keeps the fertiliser and feed stocked, and the surplus is sold.
void Player::tend_land() {
  const int L = gp.Player_Level();
  if (L < kLandLevel) return;
  auto& land = *im.land_ConctrlCenter;
  // Beyond the plan a plot is bought when the main line asks for one (or for another farm with
  // every plot built on), and takes a wheat farm.
  std::size_t plots = std::size(kLandPlan);
  for (std::size_t i = plots; i < land.Grounds.size(); ++i)
    if (land.Grounds[i]->Ground_State() > 0) plots = i + 1;
  bool owned = plots <= land.Grounds.size(), allBuilt = owned;
  for (std::size_t i = 0; owned && i < plots; ++i) {
    owned = owned && land.Grounds[i]->Ground_State() > 0;
    allBuilt = allBuilt && land.Grounds[i]->Ground_State() == 2;
  }
  if (owned && (main_asks(200004) || (main_asks(200005) && allBuilt))) ++plots;
  plots = std::min(plots, land.Grounds.size());
  auto plan = [](std::size_t i) { return i < std::size(kLandPlan) ? kLandPlan[i] : kWheatFarm; };
  // A plot's tap is handled by the land on the next frame.
  auto tap = [&](const std::string& id) {
    if (game.tap_object(id).status != 200) return false;
    pause(0.1);
    return true;
  };
  // The next plot of the plan and its building are saved up for before the training hall.
  landNeed_ = 0;
  for (std::size_t i = 0; i < plots && !landNeed_; ++i) {
    auto bc = im.gameDictionary->BuildDict.find(plan(i));
    const int state = land.Grounds[i]->Ground_State();
    if (bc != im.gameDictionary->BuildDict.end() && state < 2) landNeed_ = (state == 0 ? gp.Price() : 0) + bc->second->Price;
  }
  if (landVisitedAt_ >= 0 && hours() - landVisitedAt_ < kLandEveryHours &&
      (!landNeed_ || gp.Glod() < kGoldReserve + landNeed_))
    return;
  landVisitedAt_ = hours();
  if (!to_land()) return;
  for (std::size_t i = 0; i < plots; ++i) {
    auto& plot = *land.Grounds[i];
    const std::string id = fmt::format("ground_{}", plot.GroundPropersID);
    auto bc = im.gameDictionary->BuildDict.find(plan(i));
    if (bc == im.gameDictionary->BuildDict.end()) continue;
    if (plot.Ground_State() == 0) {
      // Land and its building together, with the reserve left.
      if (gp.Glod() < kGoldReserve + gp.Price() + bc->second->Price) break;
      if (!tap(id)) break;
      const int before = gp.Glod();
      press("BuyGround_InfoWin/BuyBtn");
      if (shown("BuyGround_InfoWin/CloseBtn")) press("BuyGround_InfoWin/CloseBtn");
      close_popups();
      if (gp.Glod() < before) ++cur.plotsBought;
    }
    if (plot.Ground_State() == 1) {
      if (gp.Glod() < kGoldReserve + bc->second->Price || !tap(id)) continue;
      const int type = bc->second->Bulid_UIType;
      game.set(type == 1 ? "Build_InfoWin/FarmToggle" : type == 2 ? "Build_InfoWin/PastrueToggle" : "Build_InfoWin/OtherToggle", true);
      std::size_t cell = 0;
      for (auto& [bid, b] : im.gameDictionary->BuildDict) {
        if (bid == plan(i)) break;
        if (b->Bulid_UIType == type) ++cell;
      }
      press_cell("Build_InfoWin/BuildContent", cell, "BuildBtn");
      if (shown("Build_InfoWin/CloseBtn")) press("Build_InfoWin/CloseBtn");
      close_popups();
      if (plot.Ground_State() == 2) ++cur.buildings;
      pause(0.1);
    }
    if (plot.Ground_State() != 2 || !plot.CurrentBc() || !plot.CurrentBpc()) continue;
    const bool farm = plot.CurrentBc()->Bulid_Type == BuildClass::Farm;
    if (!farm && plot.CurrentBc()->Bulid_Type != BuildClass::Pastrue) continue;
    const std::string win = farm ? "FarmInfoWin/" : "PastrueInfoWin/";
    if (!tap(id) || !shown(win + "CloseBtn")) continue;
    auto bpc = plot.CurrentBpc();
    if (bpc->Is_Product && press(win + "GetProductBtn")) ++cur.harvests;
    close_popups();
    if (bpc->StaffId <= 0 && !bpc->Is_Product) {
      if (auto worker = idle_worker(); worker && press(win + "AddStaffBtn")) {
        std::size_t k = 0;
        for (auto& [hid, h] : im.card_InfoWin->StaffClassDict) {
          if (!h->Is_Have) continue;
          if (h == worker) {
            press_cell("Card_InfoWin/StaffContent", k, "Current_ClikBtn");
            break;
          }
          ++k;
        }
        if (shown("Card_InfoWin/CloseBtn")) press("Card_InfoWin/CloseBtn");
      }
    }
    if (shown(win + "CloseBtn")) press(win + "CloseBtn");
    close_popups();
  }
  go_home();
  check_rules("the land");
  run_factory();
  trade_produce();
}

// Makes `n` units of the factory recipe for `product` when the materials and the spare gold are
// there.
bool Player::make(int product, int n) {
  const FactoryClass* fc = nullptr;
  std::size_t cell = 0;
  std::string type;
  for (auto& [id, f] : im.gameDictionary->FactoryDict)
    if (f->FactoryProduct_ID == product) fc = f.get(), type = f->Factory_Type;
  if (!fc || n <= 0) return false;
  auto& items = im.knapsack->KnapsackPropDict;
  for (auto& [id, need] : fc->SaveProductDict) {
    auto it = items.find(id);
    n = std::min(n, it == items.end() ? 0 : it->second->Count_Int / std::max(1, need));
  }
  if (fc->CostMoney > 0) n = std::min<long long>(n, (gp.Glod() - kGoldReserve) / fc->CostMoney);
  if (n <= 0) return false;
  for (auto& [id, f] : im.gameDictionary->FactoryDict) {
    if (f.get() == fc) break;
    if (f->Factory_Type == type) ++cell;
  }
  if (!shown("FactoryInfoWin/CloseBtn")) {
    go_home();
    if (!tap_in_view("factory_npc") || !shown("FactoryInfoWin/CloseBtn")) return false;
  }
  static const std::map<std::string, const char*> kTabs = {{"食品", "FoodTog"}, {"药水", "PotionTog"}, {"材料", "MaterialTog"}};
  auto tab = kTabs.find(type);
  if (tab == kTabs.end()) return false;
  game.set(fmt::format("FactoryInfoWin/{}", tab->second), true);
  if (!press_cell("FactoryInfoWin/FactoryContent", cell, "SelectBtn")) return false;
  for (int k = 1; k + 10 <= n; k += 10) press("FactoryInfoWin/MaxCount");
  for (int k = 1 + (n - 1) / 10 * 10; k < n; ++k) press("FactoryInfoWin/AddCount");
  auto held = items.find(product);
  const int before = held == items.end() ? 0 : held->second->Count_Int;
  press("FactoryInfoWin/MakeBtn");
  close_popups();
  const bool made = held != items.end() && held->second->Count_Int > before;
  if (made) cur.made += held->second->Count_Int - before;
  return made;
}

// Fertiliser and feed for the next visits' minutes, from bones and corn; food from what is left
// of the wheat, for the days the stamina runs short.
void Player::run_factory() {
  auto& items = im.knapsack->KnapsackPropDict;
  auto count = [&](int id) { auto it = items.find(id); return it == items.end() ? 0 : it->second->Count_Int; };
  int farms = 0, pastures = 0;
  for (auto& plot : im.land_ConctrlCenter->Grounds)
    if (plot->Ground_State() == 2 && plot->CurrentBc()) {
      farms += plot->CurrentBc()->Bulid_Type == BuildClass::Farm;
      pastures += plot->CurrentBc()->Bulid_Type == BuildClass::Pastrue;
    }
  const int minutes = static_cast<int>(2 * 60 * kLandEveryHours);  // to the visit after next
  make(kFertiliser, farms * minutes - count(kFertiliser));
  make(kFeed, pastures * minutes - count(kFeed));
  make(kBread, (count(kWheat) - kProduceKept) / 5);
  if (shown("FactoryInfoWin/CloseBtn")) press("FactoryInfoWin/CloseBtn");
  close_popups();
  check_rules("the factory");
}

// Once an hour at the grain and the meat traders: produce beyond what the factory and the tasks
// want is sold at a price above what the bag itself pays for it; fertiliser and feed the factory
// could not make are bought; and a purchase the main line asks for is made with the cheapest good.
void Player::trade_produce() {
  auto& items = im.knapsack->KnapsackPropDict;
  auto count = [&](int id) { auto it = items.find(id); return it == items.end() ? 0 : it->second->Count_Int; };
  auto surplus = [&](int id) { return count(id) - (id == kCorn ? 2 * 60 : kProduceKept); };
  int farms = 0, pastures = 0;
  for (auto& plot : im.land_ConctrlCenter->Grounds)
    if (plot->Ground_State() == 2 && plot->CurrentBc()) {
      farms += plot->CurrentBc()->Bulid_Type == BuildClass::Farm;
      pastures += plot->CurrentBc()->Bulid_Type == BuildClass::Pastrue;
    }
  const int minutes = static_cast<int>(60 * kLandEveryHours);
  std::map<int, int> short_ = {{kFertiliser, farms * minutes - count(kFertiliser)}, {kFeed, pastures * minutes - count(kFeed)}};
  const bool purchase = main_asks(200008);
  const bool sell = surplus(kWheat) > 0 || surplus(kCorn) > 0 || surplus(kEgg) > 0;
  // A sale the main line asks for: whatever a stall takes, looked for at each restock.
  const bool mainSale = main_asks(200028) && (marketSoldAt_ < 0 || hours() - marketSoldAt_ >= kMainSupplyEveryHours);
  if (!purchase && !mainSale && ((marketSoldAt_ >= 0 && hours() - marketSoldAt_ < 1) ||
                    (!sell && short_[kFertiliser] <= 0 && short_[kFeed] <= 0)))
    return;
  marketSoldAt_ = hours();
  if (!to_market()) return;
  auto& market = *im.marke_InfoWin;
  bool bought = false;
  auto buy = [&](std::size_t i, int n) {
    const int got = buy_goods(i, n);
    cur.bought += got;
    bought = bought || got > 0;
  };
  const std::vector<const char*> stalls = {"marke_npc_1", "marke_npc_2", "marke_npc_3", "marke_npc_4"};
  for (std::size_t k = 0; k < (mainSale ? stalls.size() : 2); ++k) {
    const char* stall = stalls[k];
    if (!tap_in_view(stall) || !shown("Marke_InfoWin/CloseBtn") || !market.CurrentMarke) continue;
    const auto goods = market.CurrentMarke->SaveBuyList;
    for (std::size_t i = 0; i < goods.size(); ++i)
      if (auto it = short_.find(goods[i]->M_Goods_Id); it != short_.end()) {
        buy(i, std::min(it->second, goods[i]->M_Goods_Count));
        it->second = short_[it->first] - count(it->first);
      }
    if (purchase && !bought && !goods.empty()) {
      std::size_t cheapest = 0;
      for (std::size_t i = 1; i < goods.size(); ++i)
        if (goods[i]->M_Goods_Count > 0 && goods[i]->Buy_Price < goods[cheapest]->Buy_Price) cheapest = i;
      if (goods[cheapest]->M_Goods_Count > 0) buy(cheapest, 1);
    }
    game.set("Marke_InfoWin/OnSaleTog", true);
    const auto wanted = market.CurrentMarke->SaveSaleList;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const int id = wanted[i]->M_Goods_Id;
      const bool produce = id == kWheat || id == kCorn || id == kEgg;
      // Beyond produce, what the forge and the land do not need.
      const bool spare = mainSale && !wantItems_.count(id) && id != kFertiliser && id != kFeed;
      if (!produce && !spare) continue;
      auto item = items.find(id);
      const int n = std::min(produce ? surplus(id) : std::min(count(id), 2), wanted[i]->M_Goods_Count);
      // A sale the main line asks for is made at any price.
      if (n <= 0 || item == items.end() || (wanted[i]->Sale_Price <= item->second->Price && !main_asks(200028))) continue;
      if (!press_cell("Marke_InfoWin/GoodsContent", i, "SelectBtn")) continue;
      for (int k = 1; k < n; ++k) press("Marke_InfoWin/AddBtn");
      const int before = gp.Glod();
      press("Marke_InfoWin/SaleBtn");
      close_popups();
      if (gp.Glod() > before) cur.sold += n, cur.soldGold += gp.Glod() - before;
    }
    press("Marke_InfoWin/CloseBtn");
    close_popups();
  }
  go_home();
  check_rules("the market");
}

void Player::supply_main() {
  auto& items = im.knapsack->KnapsackPropDict;
  auto count = [&](int id) { auto it = items.find(id); return it == items.end() ? 0 : it->second->Count_Int; };
  auto recipe = [&](int product) -> const FactoryClass* {
    for (auto& [id, f] : im.gameDictionary->FactoryDict)
      if (f->FactoryProduct_ID == product) return f.get();
    return nullptr;
  };
  std::map<int, int> make_, buy;  // product → units to make; good → units to hold
  for (auto& t : im.taskManager->SaveTaskList) {
    if (t->TaskTag != sky::text::TaskMain || t->Is_TaskFnish) continue;
    const bool collect = t->TaskType == sky::text::TypeCollect, other = t->TaskType == sky::text::TypeOther;
    for (auto& target : t->TaskTarget) {
      if (!target || target->Is_TagetFinish) continue;
      // Food the factory makes counts as any food: bread, from wheat.
      const int id = other && target->TagetID == 200003 ? kBread : target->TagetID;
      const FactoryClass* fc = recipe(id);
      if (other && fc) make_[id] += target->TagetCount - target->CurrentCount;
      else if (collect && fc) make_[id] += target->TagetCount - count(id);
      else if (collect) buy[id] = target->TagetCount;
    }
  }
  for (auto& [product, n] : make_)
    if (n > 0)
      for (auto& [id, per] : recipe(product)->SaveProductDict) buy[id] += n * per;
  for (auto it = buy.begin(); it != buy.end();) it = count(it->first) >= it->second ? buy.erase(it) : std::next(it);
  if (!buy.empty() && (mainSuppliedAt_ < 0 || hours() - mainSuppliedAt_ >= kMainSupplyEveryHours) && to_market()) {
    mainSuppliedAt_ = hours();
    auto& market = *im.marke_InfoWin;
    for (const char* stall : {"marke_npc_1", "marke_npc_2", "marke_npc_3", "marke_npc_4"}) {
      if (!tap_in_view(stall) || !shown("Marke_InfoWin/CloseBtn") || !market.CurrentMarke) continue;
      const auto goods = market.CurrentMarke->SaveBuyList;
      for (std::size_t i = 0; i < goods.size(); ++i)
        if (auto want = buy.find(goods[i]->M_Goods_Id); want != buy.end())
          cur.bought += buy_goods(i, std::min(want->second - count(want->first), goods[i]->M_Goods_Count));
      press("Marke_InfoWin/CloseBtn");
      close_popups();
    }
    go_home();
    check_rules("the market");
  }
  bool made = false;
  for (auto& [product, n] : make_)
    if (n > 0) made = make(product, n) || made;
  if (shown("FactoryInfoWin/CloseBtn")) press("FactoryInfoWin/CloseBtn");
  close_popups();
  if (made) check_rules("the factory");
}

// One piece of the party's taken off and re-rolled once; the new entries are kept when they
// add up to more than the old.
void Player::reroll_for_main() {
  if (!main_asks(200011) || gp.Player_Level() < kStrengthenLevel || gp.Glod() < kGoldReserve + kRerollCost) return;
  for (auto& m : bt::FormationParty(im))
    for (std::size_t i = 0; i < sky::kSlotTypes.size(); ++i) {
      auto* slot = sky::slot_of(*m.hero, sky::kSlotTypes[i]);
      if (!slot || !*slot) continue;
      const auto piece = *slot;
      if (!take_off(m.hero, i)) return;
      if (open_menu("ForgingFurnaceBtn") && shown("StrengthenFurnace_InfoWin/CloseBtn")) {
        auto& furnace = *im.strengthenFurnace_InfoWin;
        game.set("StrengthenFurnace_InfoWin/EquipXLTog", true);
        if (press("StrengthenFurnace_InfoWin/PutEquipBtn") && choose_piece(*piece) && furnace.CurrentEc == piece &&
            press("StrengthenFurnace_InfoWin/Xl_Btn")) {
          auto sum = [](const std::vector<EntryClass>& list) {
            int v = 0;
            for (auto& e : list) v += e.EntryValue;
            return v;
          };
          if (sum(furnace.EntryList_LS) > sum(piece->EntryList)) press("StrengthenFurnace_InfoWin/Save_Btn");
        }
        if (shown("StrengthenFurnace_InfoWin/CloseBtn")) press("StrengthenFurnace_InfoWin/CloseBtn");
      }
      close_popups();
      check_rules("re-rolling");
      equip_party();
      return;
    }
}

bool Player::main_asks(int event) const {
  for (auto& t : im.taskManager->SaveTaskList)
    if (t->TaskTag == sky::text::TaskMain)
      for (auto& target : t->TaskTarget)
        if (target && !target->Is_TagetFinish && target->TagetID == event) return true;
  return false;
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
  note_tasks();  // what is handed in now was held at this level
  if (!shown(std::string(kMenu) + "TaskBtn")) press(std::string(kMenu) + "ShrinkBtn");
  if (!press(std::string(kMenu) + "TaskBtn")) return;
  for (int pass = 0; pass < 20; ++pass) {
    auto* list = game.platform().ui.find("TaskManager/TaskGridTrans");
    bool claimed = false;
    for (std::size_t i = 0; list && i < list->cell_count(); ++i) {
      press(fmt::format("TaskManager/TaskGridTrans/{}/ClickBtn", i));
      if (shown("TaskManager/FinishedBtn")) {
        auto tc = im.taskManager->ClickTc;
        press("TaskManager/FinishedBtn");
        auto& held = im.taskManager->SaveTaskList;
        if (tc && tc->TaskTag == sky::text::TaskMain && std::find(held.begin(), held.end(), tc) == held.end())
          lastMainDone_ = tc->TaskID;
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

// Gold beyond a small reserve and what the land and the next strengthening attempt are saved up
// for goes to the training hall, a step of ten at a time on the discipline with the lowest level:
// every level raises every hero.
void Player::practice() {
  auto& hall = *im.practiceInfoWin;
  const auto& rows = im.gameDictionary->PracticeDict;
  const long long keep = kGoldReserve + strengthenNeed_ + landNeed_;
  if (rows.empty() || gp.Glod() < keep + 10 * rows.begin()->second->Consume) return;
  if (!tap_in_view("practice_npc") || !shown("PracticeInfoWin/CloseBtn")) return;
  for (int step = 0; step < 2000; ++step) {
    const PracticeClass* low = nullptr;
    int lowId = 0;
    for (auto& [id, row] : rows) {
      auto it = hall.SavePracticeClassDict.find(row->Name);
      if (it == hall.SavePracticeClassDict.end() || it->second->Level >= PracticeInfoWin::MaxLevel) continue;
      if (!low || it->second->Level < low->Level) low = it->second.get(), lowId = id;
    }
    if (!low || gp.Glod() < keep + 10 * low->Consume) break;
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
void Player::choose_stage(int level) {
  const auto party = bt::FormationParty(im);
  const auto order = stages();
  auto& dict = im.gameDictionary->WorldMapDict;
  target_ = order.front(), targetNum_ = 1, hardestNum_ = 0;
  double best = -1;
  std::vector<double> rates;
  for (int id : order) {
    auto& w = *dict.at(id);
    auto s = bt::SimulateStage(im, *w.WorldMapStageClass, level, party, o.sim_battles, simRandom_);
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
  chosenAt_ = level;
}

// Bread from the factory eaten instead of waiting, one at a time while it fits under the cap.
void Player::eat(int need) {
  auto& items = im.knapsack->KnapsackPropDict;
  auto bread = items.find(kBread);
  if (bread == items.end() || bread->second->Count_Int <= 0 || !open_menu("KnapsackBtn")) return;
  for (int i = 0; i < 50 && gp.Stamina() < need && bread->second->Count_Int > 0 &&
                  gp.Stamina() + kBreadStamina <= gp.StaminaMax;
       ++i) {
    std::size_t cell = 0;
    for (auto& [id, kc] : im.knapsackWin->SortKnapsackList) {
      if (id == kBread) break;
      if (kc->Count_Int > 0) ++cell;
    }
    const int before = gp.Stamina();
    if (!press_cell("KnapsackWin/ContentTrans", cell, "Current_ClikBtn") || !press("LookKnapsack_InfoWin/Use_Btn")) break;
    close_popups();
    if (gp.Stamina() <= before) break;
    ++cur.eaten;
  }
  if (shown("LookKnapsack_InfoWin/CloseBtn")) press("LookKnapsack_InfoWin/CloseBtn");
  if (shown("KnapsackWin/CloseBtn")) press("KnapsackWin/CloseBtn");
  close_popups();
  check_rules("eating");
}

void Player::wait_for_stamina(int need) {
  if (gp.Stamina() >= need) return;
  eat(need);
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
  // A level passed in the cave or a zone had no world-map fight to measure it by.
  if (chosenAt_ != level) choose_stage(level);
  note_tasks();
  cur.level = level;
  cur.hours = hours();
  std::string missing;
  if (level >= kMainLevel && !cur.mainTask) missing += " main line";
  // None held is takeable at the NPC, unless it refused at this level.
  cur.randomOpen = cur.randomOpen || (level >= kRandomLevel && randomRefusedAt_ != level);
  cur.chainOpen = cur.chainOpen || (level >= kChainLevel && chainRefusedAt_ != level);
  if (level >= kRandomLevel && !cur.randomOpen) missing += " random";
  if (level >= kChainLevel && !cur.chainOpen) missing += " chain";
  if (!missing.empty()) r.tasksMissing.push_back(fmt::format("lord level {}:{}", level, missing));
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
  for (auto& m : im.gameDictionary->WorldMapDict.at(next_)->WorldMapStageClass->MonsterIDAndVec2)
    cur.nextBoss = cur.nextBoss || m.MonsterType == "Boss";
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
    tend_land();
    supply_main();
    reroll_for_main();
    visit_for_tasks();
    shop_once();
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
    buy_gems();
    equip_party();
    improve_gear();
    grow_heroes();
    practice();
    if (bt::FormationParty(im).empty()) {
      r.stopped = "no hero to fight with";
      break;
    }
    // A battle left on screen, or its result, is played out and left.
    if (im.fight->InBattle() || im.cameraPos->CurrentScene() == sky::text::FightScene) {
      if (im.fight->InBattle()) run_battle();
      for (int i = 0; i < 10 && !shown("VictoryOrDeath_InfoWin/BackKingScenceBtn"); ++i) pause(0.2);
      if (shown("VictoryOrDeath_InfoWin/BackKingScenceBtn")) press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
      pause(0.6);
      close_popups();
    }
    if (battlesSinceChoice_ >= 10 || chosenAt_ != gp.Player_Level()) choose_stage(gp.Player_Level());
    // A main-line stage comes before the cave and the zones, which would level the lord past it.
    const bool mainStage = task_stage(true) >= 0;
    if (!mainStage) {
      climb_cave();
      if (zone_run()) continue;
      if (battlesSinceChoice_ >= 10 || chosenAt_ != gp.Player_Level()) choose_stage(gp.Player_Level());
    }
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
  note_tasks();
  r.mainTask = cur.mainTask, r.mainDone = cur.mainDone;
  for (auto& l : r.levels) r.mainTask = std::max(r.mainTask, l.mainTask);
  if (r.reached >= 60) {
    // Lord 60 itself is not played: the party the run ended with, on the map's rule at 60.
    const auto party = bt::FormationParty(im);
    const auto order = stages();
    for (std::size_t i = 0; i < order.size(); ++i) {
      auto s = bt::SimulateStage(im, *im.gameDictionary->WorldMapDict.at(order[i])->WorldMapStageClass, 60, party,
                                 5 * o.sim_battles, simRandom_);
      if (s.WinRate() >= 0.5) r.hardestAt60 = static_cast<int>(i) + 1;
      if (i + 1 == order.size()) r.lastStageAt60 = s.WinRate();
    }
  }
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
  for (auto& l : r.levels) {
    // A boss is meant to be a harder step: 30-70 %.
    const double low = l.nextBoss ? 0.3 : 0.4, high = l.nextBoss ? 0.7 : 0.9;
    if (l.next > l.hardest && (l.nextRate < low || l.nextRate > high)) {
      if (first.empty()) first = fmt::format("{} (stage {}: {:.0f} %)", l.level, l.next, 100 * l.nextRate);
      ++outside;
    }
  }
  if (outside)
    out.push_back(fmt::format("the next stage outside 40-90 % (a boss 30-70 %) at {} lord levels, first at {}", outside, first));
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
                      {"hardest", l.hardest}, {"next", l.next}, {"nextRate", l.nextRate}, {"nextBoss", l.nextBoss},
                      {"zoneRuns", l.zoneRuns}, {"zonesCleared", l.zonesCleared}, {"caveLayer", l.caveLayer},
                      {"hunts", l.hunts}, {"huntsWon", l.huntsWon}, {"forged", l.forged},
                      {"tasksTaken", l.tasksTaken}, {"tasksDropped", l.tasksDropped}, {"bought", l.bought},
                      {"stars", l.stars}, {"points", l.points}, {"gemsBought", l.gemsBought}, {"gemsSet", l.gemsSet},
                      {"strengthenTries", l.strengthenTries}, {"strengthened", l.strengthened},
                      {"piecesBroken", l.piecesBroken}, {"mainTask", l.mainTask}, {"mainDone", l.mainDone},
                      {"randomOpen", l.randomOpen}, {"chainOpen", l.chainOpen}, {"plotsBought", l.plotsBought},
                      {"buildings", l.buildings}, {"harvests", l.harvests}, {"made", l.made}, {"sold", l.sold},
                      {"soldGold", l.soldGold}, {"eaten", l.eaten}});
  return {{"reached", r.reached}, {"hours", r.hours},     {"battles", r.battles},  {"seconds", r.seconds},
          {"battleSeconds", r.battleSeconds}, {"wall", r.wall}, {"broken", r.broken}, {"tasksMissing", r.tasksMissing}, {"stopped", r.stopped},
          {"targetMissed", target_misses(r)}, {"lastStageAt60", r.lastStageAt60}, {"hardestAt60", r.hardestAt60},
          {"mainTask", r.mainTask}, {"mainDone", r.mainDone},
          {"levels", levels}};
}

std::string to_text(const AutoplayResult& r) {
  std::string out =
      "lord | hours | battles (won) | waited h | gold | diamonds (in) | draws | heroes | party level | strength | fought | hardest >=70 % | next (win) | zones (cleared) | cave | hunts (won) | forged | tasks (given up) | bought | stars | points | gems bought (set) | strengthened (tries) | land: plots, built, harvests | made | sold (gold) | tasks: main, random, chain\n";
  for (auto& l : r.levels)
    out += fmt::format("{:4} | {:5.1f} | {:4} ({:4}) | {:8.1f} | {:8} | {:5} ({:5}) | {:5} | {:6} | {:11} | {:8.0f} | {:6} | {:14} | {:2} ({:3.0f} %) | {:2} ({:2}) | {:3} | {:2} ({:2}) | {:3} | {:2} ({:2}) | {:3} | {:2} | {:3} | {:3} ({:3}) | {:3} ({:3}) | {} {} {:3} | {:4} | {:4} ({:5}) | {} {} {}\n",
                       l.level, l.hours, l.battles, l.won, l.waitedHours, l.gold, l.diamonds, l.diamondsIn, l.draws, l.heroes, l.partyLevel,
                       l.strength, l.fought, l.hardest, l.next, 100 * l.nextRate, l.zoneRuns, l.zonesCleared, l.caveLayer, l.hunts, l.huntsWon, l.forged, l.tasksTaken, l.tasksDropped, l.bought, l.stars, l.points, l.gemsBought, l.gemsSet, l.strengthened, l.strengthenTries,
                       l.plotsBought, l.buildings, l.harvests, l.made, l.sold, l.soldGold,
                       l.mainDone ? "done" : l.mainTask ? std::to_string(l.mainTask) : "-", l.randomOpen ? "R" : "-",
                       l.chainOpen ? "C" : "-");
  out += fmt::format("reached lord level {} in {:.1f} game hours, {} battles; {:.1f} s real ({:.1f} s in battles)\n", r.reached,
                     r.hours, r.battles, r.seconds, r.battleSeconds);
  out += r.mainDone ? fmt::format("the main line finished ({})\n", r.mainTask)
                    : fmt::format("the main line got to task {}\n", r.mainTask);
  if (r.lastStageAt60 >= 0)
    out += fmt::format("at lord level 60: the last stage won {:.0f} %, the hardest won >= 50 % is stage {}\n",
                       100 * r.lastStageAt60, r.hardestAt60);
  if (!r.wall.empty()) out += "wall: " + r.wall + "\n";
  for (auto& b : r.broken) out += "broken rule: " + b + "\n";
  for (auto& t : r.tasksMissing) out += "no task within reach: " + t + "\n";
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
