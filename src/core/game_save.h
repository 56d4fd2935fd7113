#pragma once
// The full save under the fixed keys, and the load in its fixed order.
#include <functional>
#include <map>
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
  void SaveGameTime();
  void SaveTaskList();
  void SaveGamePlayerInfo();
  void SaveGlodAndDiamond();
  void SaveHelpConctrlCenter();

  // From the start or the continue of a game on: at the end of every frame in which something
  // was written at once, every other stored part that changed is written with it, so what the
  // store holds is always the game as it stood at the end of one frame.
  void WatchChanges();
  // Asks this frame to write all that changed although it may write no key itself (the bag's
  // gains and losses do so).
  void MarkChanged() { changed_ = true; }
  // Run by the frame just before its commit.
  void WriteChanged();

  bool Is_Save = false;

 private:
  // Queues one key's value unless it is what these steps last queued for it (or a full save
  // is running, which writes every key).
  void put(const char* key, const char* type, std::string json);
  void write_sections();
  InstanceManager& im;
  bool watching_ = false;
  bool full_ = false;
  bool changed_ = false;
  std::map<std::string, std::string, std::less<>> written_;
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
  void LoadGameTime();
  void LoadTaskListClass();
  void LoadGamePlayerInfo();
  void LoadHelpConctrlCenter();

 private:
  struct Read;
  InstanceManager& im;
  std::unique_ptr<Read> read_;
};
