#pragma once
// The formation: which hero stands on which cell, kept between sessions ("战斗队列"). The two
// lists a battle starts from are rebuilt only when the window closes and after a load.
#include <map>
#include <memory>
#include <vector>

#include "battle/battle_layout.h"
#include "battle/battle_types.h"
#include "core/change_mark.h"
#include "core/window_base.h"

// One formation cell.
class FightGroup_Grid {
 public:
  FightGroup_Grid(InstanceManager& im, sky::Widget& cell, const sky::FormationCellLayout& place);
  void UpdateGrid(const std::shared_ptr<StaffClass>& hero);
  void ClickRemoveBtn();
  // Empty without touching any hero record.
  void Clear();
  void Redraw();

  int GridNumber = 0;
  sky::Point2i Staff_Location;
  int Key = -1;
  std::shared_ptr<StaffClass> CurrentSc;

  sky::Widget& cell;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& AddBtn;
  sky::Widget& RemoveBtn;

 private:
  void changed();  // the formation and the heroes' places are stored
  InstanceManager& im;
};

class FightGroup_InfoWin : public sky::WindowBase {
 public:
  FightGroup_InfoWin(InstanceManager& im, const sky::BattleLayout& layout);
  ~FightGroup_InfoWin() override;

  void Show();
  void Hide();
  void GetFriendStaffPropAndClass();
  void SaveGroup() { GetFriendStaffPropAndClass(); }
  void InitGroupStaff();
  void AddGroupStaff(const std::shared_ptr<StaffClass>& hero, int groupNumber);
  // The cells holding a hero: cell number → hero ("战斗队列").
  std::map<int, std::shared_ptr<StaffClass>> StandingHeroes() const;
  // Puts the saved formation in place: each cell number → the roster's hero of that id.
  void LoadGroup(const std::map<int, int>& cellToHeroId);

  StaffClassList FriendStaffClass_List;
  StaffPropList FriendStaffProp_List;
  std::vector<std::unique_ptr<FightGroup_Grid>> cells;
  // Marked when a cell gains or loses its hero.
  sky::ChangeMark formationChanged;

  sky::Widget& GroupTrans;
  sky::Widget& CloseBtn;
};
