#pragma once
// The full save under the fixed keys, and the load in its fixed order.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/instance_manager.h"

class Game_Save {
 public:
  explicit Game_Save(InstanceManager& im) : im(im) {}
  void SaveGame();
  void ExitGameSaveGame();
  void JudgeSaveGame();

  void SaveCardStaffClass();
  void SaveStaffChipClass();
  void SaveEquipClass();
  void SaveGemClass();
  void SaveKnapsackClass();
  void SaveTreasureMap();
  void SaveGrounds();
  void SaveFightGroup();
  void SaveMarket();
  void SaveGameTime();
  void SaveTaskList();
  void SaveArrestList();
  void SaveGamePlayerInfo();
  void SavePracticeClass();
  void SaveGlodAndDiamond();
  void SaveHelpConctrlCenter();

  bool Is_Save = false;

 private:
  InstanceManager& im;
};

class Game_Load {
 public:
  explicit Game_Load(InstanceManager& im);
  ~Game_Load();
  // Reads and checks every key before anything changes; false (with the reason) when the save
  // cannot be read.
  bool ReadSave(std::string& problem);
  // Replaces the live state with what ReadSave read, step by step in the fixed order.
  void LoadGame();

  void LoadCardStaffClass();
  void LoadStaffChipClass();
  void LoadEquipClass();
  void LoadGemClass();
  void LoadKnapsackClass();
  void LoadTreasureMapClass();
  void LoadGrounds();
  void LoadFightGroup();
  void LoadMarket();
  void LoadGameTime();
  void LoadTaskListClass();
  void LoadArrestList();
  void LoadGamePlayerInfo();
  void LoadPracticeClass();
  void LoadHelpConctrlCenter();

 private:
  struct Read;
  InstanceManager& im;
  std::unique_ptr<Read> read_;
};
