#pragma once
// Dungeon zones: the zone list with its level locks and detail, and the zone run — a ten-minute
// countdown, the monsters of the current step as world markers, the loot they drop and the door
// home once the last step is beaten.
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_places.h"
#include "battle/battle_types.h"
#include "core/window_base.h"

struct ZoneClass;
struct MonsterClass;
class Reward_InfoGrid;

// Where the zone's world objects go (data/scenes/zone.json); the table's whole-number positions
// count from MonsterOrigin, relative to the zone area's camera.
struct ZoneLayout {
  double originX = -5, originY = -8.75;
  double monsterW = 1.8, monsterH = 1.8;
  int monsterZ = 1;
  double dropW = 0.9, dropH = 0.9;
  int dropZ = 3;
  double doorX = 0, doorY = -4.5, doorW = 2.2, doorH = 2.8;
  int doorZ = 2;
  std::string doorImage = "Zone/TransferDoor";
};
// Reads <scenes>/zone.json; a missing file gives the layout above, a bad field names the file.
ZoneLayout load_zone_layout(const std::string& scenes_dir);

// One cell of the zone list.
class Zone_InfoGrid {
 public:
  Zone_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<ZoneClass> zc);
  void UpdateShow();
  // Locked by the player's level: the button cannot be pressed and the lock text says why.
  void SetZoneLock(bool locked);

  std::shared_ptr<ZoneClass> Zc;
  int CurrentZoneID = 0;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& LockTrans;
  sky::Widget& LockText;
  sky::Widget& ZoneBtn;

 private:
  InstanceManager& im;
};

class Zone_InfoWin : public sky::WindowBase {
 public:
  explicit Zone_InfoWin(InstanceManager& im);
  ~Zone_InfoWin() override;
  void Show();
  void Hide();
  void UpdateShow();
  // The detail panel of one zone.
  void ShowDetail(const std::shared_ptr<ZoneClass>& zc);
  void EnterZone();
  // Whether the player's level keeps this zone shut.
  static bool IsLocked(int playerLevel, int zoneId);

  std::shared_ptr<ZoneClass> CurrentZc;
  sky::Widget& ZoneList;
  sky::Widget& DetailTrans;
  sky::Widget& StrategyText;
  sky::Widget& LevelText;
  sky::Widget& TimeText;
  sky::Widget& StarTrans;
  sky::Widget& RewardTrans;
  sky::Widget& EnterBtn;
  sky::Widget& CloseBtn;

 private:
  std::vector<std::unique_ptr<Zone_InfoGrid>> grids_;
  std::vector<std::unique_ptr<Reward_InfoGrid>> rewards_;
};

// A piece of loot lying in the zone.
struct DropProp_InfoGrid {
  std::string ObjectId;
  int PropId = 0;
  int Count = 0;
};

class ZoneManager : public sky::WindowBase {
 public:
  ZoneManager(InstanceManager& im, BattlePlaces& places, ZoneLayout layout);
  ~ZoneManager() override;

  // The run starts: timer panel, the run's state, the markers of step 1, the door hidden.
  void ZoneShow(const std::shared_ptr<ZoneClass>& zc);
  void InitZone(const std::shared_ptr<ZoneClass>& zc);
  void InitZoneTime();
  // The clock stops (and its panel goes); called on every way home and when the last step falls.
  void CloseZoneTime();
  bool TimeRunning() const { return running_; }
  void ClearDropProp();
  void MonsterUpdateShow();
  // A marker was tapped: its monster becomes the current one and its line-up is built.
  void GetMonsterGridAndClass(const std::string& objectId);
  void GetZoneEnemyStaffPropAndClass(const std::shared_ptr<MonsterClass>& mc);
  // After a zone victory: the loot, then the next step.
  void Kill();
  void KillMonster();
  void CreateDropProp(int id, int count, double x, double y);
  // A piece of loot was tapped: it is paid and removed.
  void GetProp(const std::string& objectId);
  void DestroyDropProp(const std::string& objectId);
  void OpenOrCloseTransferDoor(bool open);
  // The door was taken: home, then the zone's event.
  void UseTransferDoor();
  void UpdateTaskManager();

  std::shared_ptr<ZoneClass> CurrentZc;
  int CurrentZoneID = 0;
  int MonsterNum = 1;
  int CurrentMonsterCount = 0;
  std::shared_ptr<MonsterClass> CurrentMc;
  StaffClassList EnemyStaffClass_List;
  StaffPropList EnemyStaffProp_List;
  std::vector<DropProp_InfoGrid> SaveDropProp_List;
  int FenNum = 9;
  int MiaoNum = 60;
  sky::Widget& MinuteText;
  sky::Widget& SecondText;

  static constexpr const char* DoorId = "zone_transfer_door";

 private:
  void tick();
  void time_out();
  void show_time();
  double area_x() const;
  double area_y() const;
  const std::string* marker_of(const MonsterClass& mc) const;

  BattlePlaces& places;
  ZoneLayout layout_;
  bool running_ = false;
  int dropSerial_ = 0;
  std::vector<std::string> markers_;  // object ids of the shown markers
};
