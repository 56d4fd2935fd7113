#pragma once
// The full save under the fixed keys, and the load in its fixed order.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/instance_manager.h"
#include "core/save_steps.h"

class Game_Save final : public SaveSteps {
 public:
  explicit Game_Save(InstanceManager& im) : im(im) {}
  void SaveGame() override;
  void ExitGameSaveGame() override;
  void JudgeSaveGame() override;

  void SaveCardStaffClass() override;
  void SaveStaffChipClass() override;
  void SaveEquipClass() override;
  void SaveGemClass() override;
  void SaveKnapsackClass() override;
  void SaveTreasureMap() override;
  void SaveGrounds() override;
  void SaveFightGroup() override;
  void SaveGameTime() override;
  void SaveTaskList() override;
  void SaveGamePlayerInfo() override;
  void SaveGlodAndDiamond() override;
  void SaveHelpConctrlCenter() override;
  void SavePracticeClass() override;

  void WatchChanges() override;
  void MarkChanged() override { changed_ = true; }
  void WriteChanged() override;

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

class Game_Load final : public LoadSteps {
 public:
  explicit Game_Load(InstanceManager& im);
  ~Game_Load() override;
  bool ReadSave(std::string& problem) override;
  void LoadGame() override;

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
  void LoadPracticeClass();

 private:
  struct Read;
  InstanceManager& im;
  std::unique_ptr<Read> read_;
};
