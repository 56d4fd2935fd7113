#pragma once
// The land scene's tap handling: a tap on a plot closes the building windows and opens the buy,
// build, farm, pasture or inn window for it. The plots are authored in land.json and placed in
// the land area as world objects tagged "Ground", in file order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/instance_manager.h"

class GroundPropers;

class Land_ConctrlCenter {
 public:
  // Places the plots of `landFile` (none when the file is not there); a malformed file is a
  // DataError naming the file and the field.
  Land_ConctrlCenter(InstanceManager& im, const std::string& landFile);
  ~Land_ConctrlCenter();

  // Starts the per-frame tap handling; it ends by itself once the scene is not the land.
  void OpenLandClick();
  // What a tap on the plot opens: its building's window, the build list or the purchase.
  void OpenGround(GroundPropers& gp);
  // One frame of tap handling.
  void ClickLand();
  // A tap that reached the world this frame (the interface did not take it).
  void PointerDown(double x, double y);
  bool IsLandClickRunning() const { return loop_ != 0; }

  GroundPropers* FindGround(int id) const;
  bool AnyBuildingOfType(int bulidType) const;
  void ShowSelect(const GroundPropers& gp);
  void HideSelect();
  bool SelectShown() const;

  // The farm, pasture and inn windows attach their hide action.
  void AddHideAll(std::function<void()> hide) { hideAll_InfoWin.push_back(std::move(hide)); }

  GroundPropers* CurrentClickGroundProp = nullptr;
  std::string GroundPicture = "Land/Ground";
  std::string MarkPicture = "Land/BoughtMark";
  std::string SelectPicture = "Land/SelectMark";
  std::vector<std::unique_ptr<GroundPropers>> Grounds;  // scene order
  std::vector<std::function<void()>> hideAll_InfoWin;

 private:
  InstanceManager& im;
  std::uint64_t loop_ = 0;
  std::optional<std::pair<double, double>> pointerDown_;
};
