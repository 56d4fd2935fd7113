#pragma once
// The lists a battle is set up from, and one queued action.
#include <memory>
#include <string>
#include <vector>

struct StaffClass;
struct BattleUnit;
class StaffProp;

using StaffClassList = std::vector<std::shared_ptr<StaffClass>>;
using StaffPropList = std::vector<StaffProp*>;

// One queued action of a round: actor, chosen target, what is used, and the three rolls drawn
// when it was queued (shared by every target and every hit of the action).
class BattleAnimClass {
 public:
  BattleAnimClass(BattleUnit* self, BattleUnit* target) : SelfStaff(self), TargetStaff(target) {}

  BattleUnit* SelfStaff;
  BattleUnit* TargetStaff;
  std::vector<BattleUnit*> nTargetList;
  std::string SkillName;
  std::string AttackType;  // "普通攻击", "技能1", "技能2" or "使用物品"
  std::string AnimType;    // target shape
  int HitNumber1 = 0;      // crit roll 1..1000
  int HitNumber2 = 0;      // chance roll 1..100
  int HitNumber3 = 0;      // spread roll 80..400
  // The other draws of the action, -1 when none was made: the target drawn from its side (its
  // place in the side's list), the enemy's skill drawn from those it could pay for, and the new
  // target drawn when the chosen one had fallen by its turn.
  int TargetDraw = -1;
  int SkillDraw = -1;
  int RetargetDraw = -1;
  int Anim_Num = 0;        // running parts of the action's routine; 0 when finished
};
