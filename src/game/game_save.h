#pragma once
// The full save and the load, walking the table of save sections in its order.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/instance_manager.h"
#include "core/save_sections.h"
#include "core/save_steps.h"

class Game_Save final : public SaveSteps {
 public:
  Game_Save(InstanceManager& im, sky::SaveSections& sections) : im(im), sections_(sections) {}
  void SaveGame() override;
  void ExitGameSaveGame() override;
  void JudgeSaveGame() override;
  void Save(const char* key) override;

  void WatchChanges() override;
  void MarkChanged() override { changed_ = true; }
  void WriteChanged() override;

  bool Is_Save = false;
  // A backup costs several full saves (a whole copy, checked and synced to disk): the first
  // full save after a start keeps one, later ones at most one every this many game minutes.
  static constexpr int kBackupMinutes = 15;

 private:
  void back_up();
  std::optional<std::int64_t> backup_minute_;
  // Queues one key's value unless it is what these steps last queued for it (or a full save
  // is running, which writes every key).
  void put(const char* key, const char* type, std::string json, int layout);
  void write_section(std::size_t i);
  void write_sections();
  // A section skipped for its unmoved marks, serialised anyway to find a change left unmarked.
  void check_section(std::size_t i);
  InstanceManager& im;
  sky::SaveSections& sections_;
  bool watching_ = false;
  bool full_ = false;
  bool changed_ = false;
  std::map<std::string, std::string, std::less<>> written_;
  // Per section: the sum of its marks at its last write (none: not written since the watch began).
  std::vector<std::optional<std::uint64_t>> counts_;
};

class Game_Load final : public LoadSteps {
 public:
  Game_Load(InstanceManager& im, sky::SaveSections& sections) : im(im), sections_(sections) {}
  bool ReadSave(std::string& problem) override;
  bool CheckSave(sky::SaveStore& store, std::string& problem) override;
  void LoadGame() override;

 private:
  std::optional<std::vector<sky::LoadStep>> read(sky::SaveStore& store, std::string& problem);
  InstanceManager& im;
  sky::SaveSections& sections_;
  std::optional<std::vector<sky::LoadStep>> steps_;
};
