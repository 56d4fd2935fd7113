/*
 * Draws the zone list with its level locks, charges stamina to enter a zone, and then drives the
 * timed run inside it. A list cell opens the detail, EnterZone checks and pays, and ZoneShow
 * resets the run and places the first markers. From there a one-second tick and the battle's
 * victories move the run on through shared state: running_, MonsterNum, CurrentMonsterCount and
 * CurrentMc. Each paid win scatters loot and advances the step, and the last one stops the clock
 * and opens the door. InitZone must come before markers are drawn, since they are filtered by the
 * step it sets.
 */
#include "world/zone.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>

#include "battle/battle_grid.h"
#include "battle/battle_texts.h"
#include "battle/fight.h"
#include "battle/fight_confirm.h"
#include "battle/fight_group.h"
#include "battle/victory_or_death.h"
#include "core/camera_pos.h"
#include "core/data/game_dictionary.h"
#include "core/data/table_reader.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/scene_data.h"
#include "core/scene_hooks.h"
#include "core/texts.h"
#include "inventory/knapsack.h"
#include "inventory/reward_grid.h"

namespace bt = sky::battle;

namespace {
// The EnterBtn label spells this number out as text, so the two have to change together.
constexpr int kZoneStamina = 100;
constexpr int kMaxStars = 5;
constexpr const char* kNoHero = "战斗队列中没有发现英雄！";

// An absent key keeps the fallback, but a key that is present with a null or a text throws.
double number(const nlohmann::json& j, const char* key, const std::string& where, double fallback) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) throw sky::DataError(fmt::format("{}: \"{}\" is not a number", where, key));
  return j[key].get<double>();
}
}  // namespace

// Every field passes its current default as the fallback, so a file may override a single number
// and leave the rest alone.
ZoneLayout load_zone_layout(const std::string& scenes_dir) {
  ZoneLayout l;
  auto path = scenes_dir + "/zone.json";
  // The empty check matters because the path would otherwise become /zone.json at the filesystem
  // root.
  if (scenes_dir.empty() || !std::filesystem::exists(path)) return l;
  auto doc = sky::read_json_file(path);
  auto part = [&](const char* key) {
    if (!doc.contains(key)) return nlohmann::json::object();
    if (!doc[key].is_object()) throw sky::DataError(fmt::format("{}: \"{}\" is not an object", path, key));
    return doc[key];
  };
  auto o = part("MonsterOrigin");
  l.originX = number(o, "x", path + ": MonsterOrigin", l.originX);
  l.originY = number(o, "y", path + ": MonsterOrigin", l.originY);
  auto m = part("MonsterSize");
  l.monsterW = number(m, "w", path + ": MonsterSize", l.monsterW);
  l.monsterH = number(m, "h", path + ": MonsterSize", l.monsterH);
  auto d = part("DropSize");
  l.dropW = number(d, "w", path + ": DropSize", l.dropW);
  l.dropH = number(d, "h", path + ": DropSize", l.dropH);
  auto door = part("TransferDoor");
  l.doorX = number(door, "x", path + ": TransferDoor", l.doorX);
  l.doorY = number(door, "y", path + ": TransferDoor", l.doorY);
  l.doorW = number(door, "w", path + ": TransferDoor", l.doorW);
  l.doorH = number(door, "h", path + ": TransferDoor", l.doorH);
  // Layer numbers are read as doubles and cut toward zero, so 2.9 becomes 2.
  l.doorZ = static_cast<int>(number(door, "z", path + ": TransferDoor", l.doorZ));
  // Unlike the numbers, an image of the wrong type is passed over and the default stays.
  if (door.contains("image") && door["image"].is_string()) l.doorImage = door["image"].get<std::string>();
  l.monsterZ = static_cast<int>(number(doc, "MonsterZ", path, l.monsterZ));
  l.dropZ = static_cast<int>(number(doc, "DropZ", path, l.dropZ));
  return l;
}

// ---- the zone list ----

Zone_InfoGrid::Zone_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<ZoneClass> zc)
    : Zc(std::move(zc)),
      CurrentZoneID(Zc->ZoneID),
      Icon(cell.add_image("Icon")),
      NameText(cell.add_text("NameText")),
      LockTrans(cell.add_panel("LockTrans")),
      LockText(LockTrans.add_text("LockText")),
      ZoneBtn(cell.add_button("ZoneBtn", "查看", [this] { this->im.zone_InfoWin->ShowDetail(Zc); })),
      im(im) {}

void Zone_InfoGrid::UpdateShow() {
  Icon.set_image(sky::resource_path("Icon/Zone_Icon", Zc->ZoneIcon));
  NameText.set_text(Zc->ZoneName);
  SetZoneLock(Zone_InfoWin::IsLocked(im.gamePlayer_ControlCenter->Player_Level(), CurrentZoneID));
}

// The flag is also written into the shared ZoneClass, so it outlives this cell.
void Zone_InfoGrid::SetZoneLock(bool locked) {
  Zc->ZoneLock = locked;
  LockTrans.set_active(locked);
  // The level shown comes from the zone's data while the lock itself comes from the thresholds in
  // IsLocked, so a change to one needs the other checked.
  auto why = fmt::format("( 解锁  Lv.{} )", Zc->ZoneLevel);
  LockText.set_text(locked ? why : "");
  ZoneBtn.set_interactable(!locked);
  ZoneBtn.set_hint(locked ? why : "");
}

Zone_InfoWin::Zone_InfoWin(InstanceManager& im)
    : WindowBase(im, "Zone_InfoWin", sky::Layer::Window),
      ZoneList(root.add_list("ZoneList")),
      DetailTrans(root.add_panel("DetailTrans")),
      StrategyText(DetailTrans.add_text("StrategyText")),
      LevelText(DetailTrans.add_text("LevelText")),
      TimeText(DetailTrans.add_text("TimeText")),
      StarTrans(DetailTrans.add_panel("StarTrans")),
      RewardTrans(DetailTrans.add_list("RewardTrans")),
      EnterBtn(DetailTrans.add_button("EnterBtn", "进入副本（体力 100）", [this] { EnterZone(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "副本").set_style("title");
  ZoneList.set_style("rows");
  RewardTrans.set_style("grid");
  StarTrans.set_style("stars");
  // ShowDetail finds these images by name, so the names must stay Star1 to Star5.
  for (int i = 1; i <= kMaxStars; ++i) StarTrans.add_image(fmt::format("Star{}", i), "AllTextrue/Other_T/Star");
  root.set_active(false);
}

// Defined here because the header only forward-declares Reward_InfoGrid, and destroying rewards_
// needs the full type.
Zone_InfoWin::~Zone_InfoWin() = default;

// From level 30, each ten levels raise the highest open id by one. At level 45 the limit is 50002,
// so 50002 is open and 50003 is locked; from 60 nothing is locked.
bool Zone_InfoWin::IsLocked(int L, int zoneId) {
  if (L < 30) return true;
  if (L < 40) return zoneId > 50001;
  if (L < 50) return zoneId > 50002;
  if (L < 60) return zoneId > 50003;
  return false;
}

void Zone_InfoWin::Show() {
  show_window();
  DetailTrans.set_active(false);
  // With no zone chosen EnterZone does nothing, so a choice from the last visit cannot be entered
  // by accident.
  CurrentZc.reset();
  UpdateShow();
}

void Zone_InfoWin::Hide() { hide_window(); }

void Zone_InfoWin::UpdateShow() {
  // The cells are cleared before their grids because each cell's button callback captures its
  // grid. grids_ then keeps the new grids alive for as long as their buttons need them.
  ZoneList.clear_cells();
  grids_.clear();
  for (auto& [id, zc] : im.gameDictionary->ZoneDict) {
    auto grid = std::make_unique<Zone_InfoGrid>(im, ZoneList.add_cell(), zc);
    grid->UpdateShow();
    grids_.push_back(std::move(grid));
  }
}

void Zone_InfoWin::ShowDetail(const std::shared_ptr<ZoneClass>& zc) {
  if (!zc) return;
  CurrentZc = zc;
  DetailTrans.set_active(true);
  StrategyText.set_text(zc->ZoneStrategy);
  LevelText.set_text(fmt::format("Lv.{}", zc->ZoneLevel));
  // Fixed text that has to agree with the starting time set in InitZoneTime.
  TimeText.set_text("10 m");
  // StarNum 3 lights Star1 to Star3 and hides the other two; anything above 5 lights all five.
  for (int i = 1; i <= kMaxStars; ++i) StarTrans.field(fmt::format("Star{}", i)).set_active(i <= zc->StarNum);
  RewardTrans.clear_cells();
  rewards_.clear();
  for (int id : zc->RewardList) {
    auto grid = std::make_unique<Reward_InfoGrid>(im, RewardTrans.add_cell());
    grid->UpdateGrid(id, 0);
    rewards_.push_back(std::move(grid));
  }
}

// All the refusals come before the stamina is taken, so a refused entry costs nothing.
void Zone_InfoWin::EnterZone() {
  if (!CurrentZc) return;
  // The level may have changed since the list was drawn: the lock is the level's.
  if (IsLocked(im.gamePlayer_ControlCenter->Player_Level(), CurrentZc->ZoneID)) return;
  auto& gp = *im.gamePlayer_ControlCenter;
  if (gp.Stamina() < kZoneStamina) {
    im.tip->ShowContent("体力不足！");
    return;
  }
  if (im.fightGroup_InfoWin->FriendStaffClass_List.empty()) {
    im.tip->ShowContent(kNoHero);
    return;
  }
  // Exactly 100 stamina is enough and leaves 0.
  gp.Stamina(gp.Stamina() - kZoneStamina);
  auto zc = CurrentZc;
  // The zone area takes the zone's own backdrop.
  if (auto* area = pf.world.area(sky::text::ZoneScene)) {
    // A copy is edited and handed back through add_area. If the area is not found, only the
    // backdrop is skipped and the entry goes on.
    auto a = *area;
    a.background = sky::resource_path("All_Prefeb/Scence_Prefeb", zc->ZoneScence);
    pf.world.add_area(std::move(a));
    pf.world.touch();
  }
  im.cameraPos->SetZone(*zc);
  im.zoneManager->ZoneShow(zc);
  im.zoneManager->OpenOrCloseTransferDoor(false);
  Hide();
}

// ---- the run ----

ZoneManager::ZoneManager(InstanceManager& im, BattlePlaces& places, ZoneLayout layout)
    : WindowBase(im, "ZoneManager", sky::Layer::Hud),
      MinuteText(root.add_text("MinuteText")),
      SecondText(root.add_text("SecondText")),
      places(places),
      layout_(std::move(layout)) {
  root.set_style("timer");
  root.set_active(false);
  sky::WorldObject door;
  door.id = DoorId;
  door.tag = "TransferDoor";
  door.label = "传送门";
  door.image = layout_.doorImage;
  // The door's place is worked out once, here, from the zone area's camera; with no such area the
  // offset counts from 0.
  door.x = area_x() + layout_.doorX;
  door.y = area_y() + layout_.doorY;
  door.w = layout_.doorW;
  door.h = layout_.doorH;
  door.z = layout_.doorZ;
  // The one door object serves every run: it starts hidden and OpenOrCloseTransferDoor only
  // switches it.
  door.active = false;
  pf.world.place(std::move(door));
}

ZoneManager::~ZoneManager() = default;

double ZoneManager::area_x() const {
  auto* a = pf.world.area(sky::text::ZoneScene);
  return a ? a->camera_x : 0;
}

double ZoneManager::area_y() const {
  auto* a = pf.world.area(sky::text::ZoneScene);
  return a ? a->camera_y : 0;
}

void ZoneManager::ZoneShow(const std::shared_ptr<ZoneClass>& zc) {
  show_window();
  InitZone(zc);
  MonsterUpdateShow();
}

void ZoneManager::InitZone(const std::shared_ptr<ZoneClass>& zc) {
  CurrentZc = zc;
  // MonsterNum counts steps up from 1 while CurrentMonsterCount counts the kills still needed down
  // to 0.
  MonsterNum = 1;
  CurrentZoneID = zc->ZoneID;
  CurrentMonsterCount = zc->ZoneMonsterNum;
  CurrentMc.reset();
  InitZoneTime();
  ClearDropProp();
}

void ZoneManager::InitZoneTime() {
  // A tick left from an earlier run would otherwise keep rescheduling itself beside the new one,
  // and the clock would run at double speed.
  scheduler().cancel_owner(this);
  FenNum = 9;
  // 9 minutes and 60 seconds make the full 600 seconds, and the first tick then shows 9m 59s
  // without a borrow.
  MiaoNum = 60;
  running_ = true;
  show_time();
  scheduler().after(this, 1.0, [this] { tick(); });
}

void ZoneManager::show_time() {
  MinuteText.set_text(fmt::format("{}m", FenNum));
  SecondText.set_text(fmt::format("{}s", MiaoNum));
}

void ZoneManager::tick() {
  if (!running_) return;
  --MiaoNum;
  // Borrows a minute: 9m 0s drops to -1 seconds and becomes 8m 59s. 0m 0s is still shown for a
  // second, and the tick after it ends the run.
  if (MiaoNum < 0) {
    if (FenNum == 0) {
      time_out();
      return;
    }
    --FenNum;
    MiaoNum = 59;
  }
  show_time();
  // The countdown passes 1m 0s once, so the warning goes out once per run, with 60 seconds left.
  if (FenNum == 1 && MiaoNum == 0) im.events.emit(sky::ZoneTimeLow{CurrentZc ? CurrentZc->ZoneName : ""});
  scheduler().after(this, 1.0, [this] { tick(); });
}

void ZoneManager::time_out() {
  // The clock stops first, so running_ is already false if ending the fight leads to Kill.
  CloseZoneTime();
  im.fightConfirm_InfoWin->Hide();
  // A battle of this run still going is ended as this defeat: one result, the normal teardown.
  auto& fight = *im.fight;
  if (fight.InBattle() && fight.CurrentScence == sky::text::ZoneScene) {
    fight.EndFight(bt::Defeat);
    return;
  }
  im.victoryOrDeath_InfoWin->Show(bt::Defeat, sky::text::ZoneScene, nullptr);
}

void ZoneManager::CloseZoneTime() {
  FenNum = -1;  // a stopped clock
  // The earlier state is kept so that a repeated call does not emit ZoneTimeStopped again.
  bool was_running = running_;
  running_ = false;
  scheduler().cancel_owner(this);
  root.set_active(false);
  if (was_running) im.events.emit(sky::ZoneTimeStopped{});
}

void ZoneManager::ClearDropProp() {
  // Removes the objects directly, since DestroyDropProp would erase from the list being walked.
  for (auto& d : SaveDropProp_List) pf.world.remove(d.ObjectId);
  SaveDropProp_List.clear();
}

void ZoneManager::MonsterUpdateShow() {
  for (auto& id : markers_) pf.world.remove(id);
  markers_.clear();
  if (!CurrentZc) return;
  for (auto& [mc, pos] : CurrentZc->MonsterDic) {
    // Only the current step's monsters get markers: at MonsterNum 2, those numbered 1 or 3 are
    // skipped.
    if (!mc || mc->MonsterNum != MonsterNum) continue;
    sky::WorldObject o;
    o.id = fmt::format("zone_monster_{}", mc->MonsterID);
    o.tag = "Monster";
    o.label = mc->MonsterStageClass ? mc->MonsterStageClass->StageName : "";
    o.image = sky::resource_path("Icon/Monster_Icon", mc->MonsterIcon);
    // With the default origin of -5 and the camera at 0, a table position of 3 lands at x = -2.
    o.x = area_x() + layout_.originX + pos.x;
    o.y = area_y() + layout_.originY + pos.y;
    o.w = layout_.monsterW;
    o.h = layout_.monsterH;
    o.z = layout_.monsterZ;
    o.data = {{"MonsterID", mc->MonsterID}};
    // The id is recorded before the object is moved into the world, which may leave o.id empty.
    markers_.push_back(o.id);
    pf.world.place(std::move(o));
  }
}

// Only selects the monster; its line-up is filled by GetZoneEnemyStaffPropAndClass. An unknown
// object leaves CurrentMc as it was.
void ZoneManager::GetMonsterGridAndClass(const std::string& objectId) {
  auto* o = pf.world.object(objectId);
  if (!o || !CurrentZc) return;
  int id = o->data.value("MonsterID", 0);
  for (auto& [mc, pos] : CurrentZc->MonsterDic)
    if (mc && mc->MonsterID == id) CurrentMc = mc;
}

void ZoneManager::GetZoneEnemyStaffPropAndClass(const std::shared_ptr<MonsterClass>& mc) {
  // Cleared before the checks, so a null monster leaves an empty line-up and not the previous
  // fight's.
  EnemyStaffClass_List.clear();
  EnemyStaffProp_List.clear();
  if (!mc || !mc->MonsterStageClass) return;
  CurrentMc = mc;
  im.battleGrid->GetEnemyStaffPropAndClass(*mc->MonsterStageClass, EnemyStaffClass_List, EnemyStaffProp_List);
}

// The pointer refers into markers_ and is good only until MonsterUpdateShow rebuilds that list.
const std::string* ZoneManager::marker_of(const MonsterClass& mc) const {
  for (auto& id : markers_)
    if (auto* o = pf.world.object(id); o && o->data.value("MonsterID", 0) == mc.MonsterID) return &id;
  return nullptr;
}

void ZoneManager::Kill() {
  // A win that comes after the run was lost or left pays nothing.
  if (!running_ || !CurrentMc) return;
  // The position is read now because KillMonster resets CurrentMc and removes the marker. Without
  // a marker the loot falls around 0, 0.
  double mx = 0, my = 0;
  if (auto* id = marker_of(*CurrentMc)) {
    auto* o = pf.world.object(*id);
    mx = o->x, my = o->y;
  }
  auto& rnd = pf.random;
  // One roll is shared by all the rewards of this win: at 40, odds of 40 or 50 drop and odds of 30
  // do not.
  const int r = rnd.range(0, 100);
  const int L = im.gamePlayer_ControlCenter->Player_Level();
  if (CurrentMc->MonsterStageClass) {
    for (auto& e : CurrentMc->MonsterStageClass->StageReward) {
      if (e.Reward_Odds < r) continue;
      int count = e.RewardCount;
      // Ids above 2900 scale with level and a second roll: a count of 10 at level 30 with a roll
      // of 2 gives 600. The product is taken in 64 bits and capped, so it cannot wrap when
      // narrowed to int.
      if (e.RewardID > 2900) count = static_cast<int>(std::min<std::int64_t>(
                                  INT32_MAX, std::int64_t{e.RewardCount} * L * rnd.range(1, 3)));
      double x = mx + rnd.range_real(-1, 1);
      double y = my + rnd.range_real(-1, 1);
      CreateDropProp(e.RewardID, count, x, y);
    }
  }
  KillMonster();
}

// One kill finishes a step. With ZoneMonsterNum 3, the third kill brings the count to 0 and ends
// the run.
void ZoneManager::KillMonster() {
  --CurrentMonsterCount;
  ++MonsterNum;
  CurrentMc.reset();
  if (CurrentMonsterCount <= 0) {
    CloseZoneTime();
    OpenOrCloseTransferDoor(true);
  }
  // Runs after the last kill too, so that the beaten monster's marker goes away.
  MonsterUpdateShow();
}

void ZoneManager::CreateDropProp(int id, int count, double x, double y) {
  auto& rewards = im.gameDictionary->RewardDict;
  auto it = rewards.find(id);
  sky::WorldObject o;
  // The serial is not reset between runs, so a drop's id is not used twice.
  o.id = fmt::format("zone_drop_{}", ++dropSerial_);
  o.tag = "DropProps";
  o.label = std::to_string(count);
  // A reward missing from RewardDict still drops, only without an image.
  o.image = it != rewards.end() ? sky::resource_path("Icon/Knapsack_Icon", it->second->RewardIcon) : "";
  o.x = x, o.y = y;
  o.w = layout_.dropW, o.h = layout_.dropH;
  o.z = layout_.dropZ;
  o.data = {{"PropId", id}, {"Count", count}};
  SaveDropProp_List.push_back({o.id, id, count});
  pf.world.place(std::move(o));
}

void ZoneManager::GetProp(const std::string& objectId) {
  auto it = std::find_if(SaveDropProp_List.begin(), SaveDropProp_List.end(),
                         [&](const DropProp_InfoGrid& d) { return d.ObjectId == objectId; });
  if (it == SaveDropProp_List.end()) return;
  // Copied out first, because DestroyDropProp erases the entry that it points to.
  const int id = it->PropId, n = it->Count;
  // Removed before it is paid, so a second tap on the same piece finds nothing to pay.
  DestroyDropProp(objectId);
  im.knapsack->AddKnapsackList(id, n);
  auto& gp = *im.gamePlayer_ControlCenter;
  // These three ids are credited to the player in addition to the knapsack call above.
  if (id == 2903) gp.AddExp(n);
  else if (id == 2902) gp.AddDiamond(n);
  else if (id == 2901) gp.AddGlod(n);
}

void ZoneManager::DestroyDropProp(const std::string& objectId) {
  std::erase_if(SaveDropProp_List, [&](const DropProp_InfoGrid& d) { return d.ObjectId == objectId; });
  pf.world.remove(objectId);
}

void ZoneManager::OpenOrCloseTransferDoor(bool open) {
  if (auto* door = pf.world.object(DoorId)) {
    door->active = open;
    door->style = open ? "opening" : "";
    pf.world.touch();
  }
}

void ZoneManager::UseTransferDoor() {
  OpenOrCloseTransferDoor(false);  // the door is taken once
  im.cameraPos->SetKingCityPos();
  UpdateTaskManager();
}

// CurrentZoneID still names the finished run here, as stopping the clock does not reset it.
void ZoneManager::UpdateTaskManager() { sky::hooks::monitor_task(im, "副本", CurrentZoneID); }
