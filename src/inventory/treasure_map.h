#pragma once
// Treasure maps: the list of maps held, and the dig — twenty seconds and three pickaxes to find
// the spot the map hides, opposite the hint it shows. A map opened is used up.
#include <memory>
#include <string>
#include <vector>

#include "core/window_base.h"

struct TreasureMapClass;

// Where the dig window draws the map (data/scenes/treasure_map.json).
struct TreasureMapLayout {
  int MapWidth = 760;
  int MapHeight = 560;
  int SpotSize = 80;
  int HintSize = 60;
  std::string picture = "TreasureMap/MapBg";
};
// Reads <scenes>/treasure_map.json; a missing file gives the layout above.
TreasureMapLayout load_treasure_map_layout(const std::string& scenes_dir);

// One map of the list.
class TreasureMap_InfoGrid {
 public:
  TreasureMap_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<TreasureMapClass> tmc);
  void UpdateGemShow();

  std::shared_ptr<TreasureMapClass> CurrentTmc;
  sky::Widget& Icon;
  sky::Widget& OpenBtn;

 private:
  InstanceManager& im;
};

class TreasureMap_InfoWin : public sky::WindowBase {
 public:
  explicit TreasureMap_InfoWin(InstanceManager& im);
  ~TreasureMap_InfoWin() override;
  void Show();
  void UpdateShow_TreasureMap();
  // A map's dig window opens, if the map is still held.
  void OpenMap(const std::shared_ptr<TreasureMapClass>& tmc);
  void Hide();

  sky::Widget& MapList;
  sky::Widget& EmptyText;
  sky::Widget& CloseBtn;

 private:
  std::vector<std::unique_ptr<TreasureMap_InfoGrid>> grids_;
};

class LookTreasureMap_InfoWin : public sky::WindowBase {
 public:
  static constexpr int Seconds = 20;
  static constexpr int Pickaxes = 3;
  static constexpr int TimeLow = 5;  // seconds left when the dig is said to be nearly out

  LookTreasureMap_InfoWin(InstanceManager& im, TreasureMapLayout layout);
  ~LookTreasureMap_InfoWin() override;
  void Show(const std::shared_ptr<TreasureMapClass>& tmc);
  void CountDownTime();
  // A dig anywhere but the spot.
  void ClickNumCheck();
  // A dig at the spot.
  void AddTreasure();
  void ExitRemoveMap();

  std::shared_ptr<TreasureMapClass> CurrentTmc;
  int TimeNum = Seconds;
  int ClickNum = Pickaxes;  // -1 once the dig is over
  bool Is_OpenTime = false;
  int RewardOddNum = 0;
  int RandomCount = 0;
  sky::Widget& TimeText;
  sky::Widget& ClickNumText;
  sky::Widget& MapBtn;
  sky::Widget& PromptBg;
  sky::Widget& MapTransBtn;
  sky::Widget& Pickaxe;
  sky::Widget& CloseBtn;

 private:
  void over_and_close(const char* tip);
  // The dig's clock stops for good (found, out of pickaxes, out of time or left).
  void end_dig();
  std::string at(int x, int y, int size) const;
  TreasureMapLayout layout_;
};
