#pragma once
// The hero view: one hero of the roster with its totals, attributes, skills and six equipment
// slots; its tabs hold the star upgrade and the attribute points. Putting pieces on and taking
// them off happens here, with the suit bonuses that follow.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/window_base.h"

struct StaffClass;
struct EquipClass;
struct SkillClass;
class UpGrade_InfoWin;
class PropertyPoints_InfoWin;

class StaffProp_InfoWin : public sky::WindowBase {
 public:
  explicit StaffProp_InfoWin(InstanceManager& im);
  ~StaffProp_InfoWin() override;

  void Show(const std::shared_ptr<StaffClass>& hero);
  void Hide();
  void UpdatePropertyShow(StaffClass& sc);
  void UpdateStaffLevel(StaffClass& sc);
  void UpdateEquipImage(StaffClass& sc);
  void UpdatePropertyAndEquipShow(StaffClass& sc);
  void SkillIntroduceShow(const SkillClass& skill);
  // Experience was added to `sc` elsewhere (a battle, through HeroExpChanged): the level texts
  // follow when it is shown.
  void StaffExpChanged(const StaffClass& sc);

  // A slot button: a filled slot opens the piece view, an empty one the list of its type.
  void Show_Equips(const std::shared_ptr<EquipClass>& ec, const std::string& type);
  // Puts an unworn bag piece on the hero shown (a filled slot of its type is emptied first).
  void SetWearBtn(const std::shared_ptr<EquipClass>& ec);
  // Takes `ec` off, only when the hero shown wears it.
  void TX_EquipBtn(const std::shared_ptr<EquipClass>& ec);
  // Takes `old` off and puts `ec` on; a failed level check leaves the old piece off.
  void ChangeWearBtn(const std::shared_ptr<EquipClass>& old, const std::shared_ptr<EquipClass>& ec);

  // Suits.
  void CompareTZ(StaffClass& sc);
  int GetNumberOfComponentForSuit(const std::string& name) const;
  void UpdateAddSuit(const EquipClass& ec);
  void UpdateSubSuit(const EquipClass& ec);

  std::shared_ptr<StaffClass> CurrentStaff;
  // The five armour slots ("衣服", "鞋子", "头盔", "裤子", "手套") of the hero shown.
  std::map<std::string, std::shared_ptr<EquipClass>> EquipsPosition_Save;

  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& LevelText;
  sky::Widget& ExpText;
  sky::Widget& ExpSlider;
  sky::Widget& PropertyTrans;
  sky::Widget& NormalAttackBtn;
  sky::Widget& SkillContent;
  sky::Widget& SkillIntroduce;
  sky::Widget& SkillNameText;
  sky::Widget& IntroduceText;
  // The slot buttons in the order of sky::kSlotTypes.
  std::vector<sky::Widget*> SlotBtns;
  sky::Widget& PropertyTog;
  sky::Widget& UpGradeTog;
  sky::Widget& AddPointTog;
  sky::Widget& CloseBtn;

  std::unique_ptr<UpGrade_InfoWin> upGrade;
  std::unique_ptr<PropertyPoints_InfoWin> points;

 private:
  void refresh(StaffClass& sc);
  void write_values(StaffClass& sc);
  void write_skills(StaffClass& sc);
  bool wears(StaffClass& sc, const EquipClass& ec);
  std::vector<sky::Widget*> valueTexts_;  // in the order of the values rows
  std::vector<sky::Widget*> slotIcons_;
};
