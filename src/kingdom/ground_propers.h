#pragma once
// A land plot of the land scene and the building standing on it. The plot is an authored world
// object tagged "Ground"; its bought-land mark and its building are drawn as objects of their own
// over it. The building object is the plot's child named "Build", by which the building windows
// find it.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/instance_manager.h"
#include "core/time_and_weather.h"

struct BuildClass;
struct BuildPrefabClass;
class GroundPropers;

namespace sky {
// Whether the knapsack holds the building's feed for one more minute.
bool food_enough(InstanceManager& im, const BuildPrefabClass& b);
}  // namespace sky

class BuildPrefab_InfoGrid {
 public:
  explicit BuildPrefab_InfoGrid(InstanceManager& im);
  ~BuildPrefab_InfoGrid();
  BuildPrefab_InfoGrid(const BuildPrefab_InfoGrid&) = delete;
  BuildPrefab_InfoGrid& operator=(const BuildPrefab_InfoGrid&) = delete;

  // Takes the record, hands it to the plot, shows the picture and starts counting minutes.
  void UpdateBuildPrefabGrid(std::shared_ptr<BuildPrefabClass> bpc, GroundPropers& gp);
  void AddTurnDayListener();
  void RemoveTurnDayListener();
  bool IsListening() const { return listener_ != 0; }
  // One game minute of production and upkeep.
  void TurnMinute();
  // Puts the building's name, and "可收获" while its product is ready, on its world object.
  void RefreshLabel();
  // Pulls the building down; the object itself is gone when this returns.
  void ChaiChuBulid(GroundPropers& gp);

  std::string name = "Build";
  std::shared_ptr<BuildPrefabClass> CurrentBpc;
  GroundPropers* Ground = nullptr;

 private:
  void draw();
  std::string label() const;
  InstanceManager& im;
  TimeAndWeather::Handle listener_ = 0;
  std::string objectId_;
};

class GroundPropers {
 public:
  GroundPropers(InstanceManager& im, std::string objectId, int id, int orderInLayer, std::string markPicture);
  ~GroundPropers();
  GroundPropers(const GroundPropers&) = delete;
  GroundPropers& operator=(const GroundPropers&) = delete;

  int Ground_State() const { return groundState; }
  void Ground_State(int state);
  const std::shared_ptr<BuildClass>& CurrentBc() const { return currentBc; }
  void CurrentBc(std::shared_ptr<BuildClass> bc) { currentBc = std::move(bc); }
  const std::shared_ptr<BuildPrefabClass>& CurrentBpc() const { return currentBpc; }
  void CurrentBpc(std::shared_ptr<BuildPrefabClass> bpc) { currentBpc = std::move(bpc); }

  // Places the bought-land mark (once).
  void CreateLand();
  bool HasLandMark() const { return landMark_; }

  // The child named `childName` ("Build" is the only child a plot has), or null.
  BuildPrefab_InfoGrid* Find(const std::string& childName) const;
  BuildPrefab_InfoGrid* Build() const { return Find("Build"); }
  BuildPrefab_InfoGrid& AttachBuild(std::unique_ptr<BuildPrefab_InfoGrid> build);
  void DestroyBuild();

  // The authored world object of the plot.
  const std::string& ObjectId() const { return objectId_; }
  bool Contains(double x, double y) const;
  // Redraws the plot's label after a change of state or building.
  void Redraw();

  // The stored form: id, drawing order, state, building record and production record.
  nlohmann::json ToJson() const;

  int GroundPropersID = 0;
  int OrderinLayer = 0;
  // A plot's state; stored as its number.
  enum GroundState : int { ForSale = 0, Bought = 1, Built = 2 };
  int groundState = ForSale;
  std::shared_ptr<BuildClass> currentBc;
  std::shared_ptr<BuildPrefabClass> currentBpc;

 private:
  InstanceManager& im;
  std::string objectId_;
  std::string markPicture_;
  bool landMark_ = false;
  std::unique_ptr<BuildPrefab_InfoGrid> build_;
};
