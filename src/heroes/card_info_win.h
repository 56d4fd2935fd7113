#pragma once
// The hero roster: every hero of the hero table (owned or not) and every shard kind, the list of
// owned heroes and held shards, and the hero picker of the formation, the farms and the pastures.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/change_mark.h"
#include "core/window_base.h"

struct StaffClass;
struct StaffChipClass;
class ChangeName_InfoWin;

// One owned hero in the list.
class Card_InfoGrid {
 public:
  Card_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<StaffClass> sc);
  void UpdateShow();

  std::shared_ptr<StaffClass> CurrentSc;
  sky::Widget& Current_ClikBtn;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& LevelText;
  sky::Widget& FightMark;  // standing in the formation
  sky::Widget& WorkMark;   // working on a farm or pasture
  sky::Widget& ChangeNameBtn;

 private:
  InstanceManager& im;
};

// One held shard kind in the list.
class StaffChip_InfoGrid {
 public:
  StaffChip_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<StaffChipClass> chip);
  void UpdateShow();

  std::shared_ptr<StaffChipClass> CurrentChip;
  sky::Widget& Current_ClikBtn;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& CountText;

 private:
  InstanceManager& im;
};

class Card_InfoWin : public sky::WindowBase {
 public:
  // What picking a free hero does in a mode; the formation, farm, pasture and hero view register
  // theirs. `gridNumber` is the formation cell being filled (-1 outside the formation).
  using PickHandler = std::function<void(const std::shared_ptr<StaffClass>& hero, int gridNumber)>;

  explicit Card_InfoWin(InstanceManager& im);
  ~Card_InfoWin() override;

  // One record per hero-table row and per shard-table row, the roster's own copies.
  void CreateStaffDict();
  void Show(const std::string& scene, int gridNumber);
  void Hide();
  void Staff_UpdateWin();
  void Chips_UpdateWin();
  void SelectStaff(const std::shared_ptr<StaffClass>& hero);
  void AddStaffChips(int id, int count);
  void SetPickHandler(const std::string& scene, PickHandler h);

  std::map<int, std::shared_ptr<StaffClass>> StaffClassDict;
  std::map<int, std::shared_ptr<StaffChipClass>> StaffChip_Save;
  // Marked wherever a hero's or a shard's record changes without being written at once.
  sky::ChangeMark heroesChanged, chipsChanged;
  std::string CurrentScene;
  int GroupGridNum = -1;
  // The formation window's close button, which the tutorial points at once a hero is placed.
  sky::Widget* FormationGuideTarget = nullptr;
  ChangeName_InfoWin* changeName_InfoWin = nullptr;

  sky::Widget& StaffTabBtn;
  sky::Widget& ChipsTabBtn;
  sky::Widget& StaffContent;
  sky::Widget& ChipsContent;
  sky::Widget& CloseBtn;

 private:
  std::map<std::string, PickHandler> pickers_;
  std::vector<std::unique_ptr<Card_InfoGrid>> staffGrids_;
  std::vector<std::unique_ptr<StaffChip_InfoGrid>> chipGrids_;
};
