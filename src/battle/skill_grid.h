#pragma once
// One skill cell of the hero view: the skill's icon; a click asks the view to show the skill's
// description.
#include <functional>
#include <memory>

#include "core/instance_manager.h"

namespace sky {
class Widget;
}
struct SkillClass;

class Skill_Grid {
 public:
  using Describe = std::function<void(const SkillClass&)>;
  // Works on a cell of the caller's list; `describe` is the view's description call.
  Skill_Grid(sky::Widget& cell, Describe describe);
  void UpdateGrid(const std::shared_ptr<SkillClass>& skill);

  std::shared_ptr<SkillClass> CurrentSkill;
  sky::Widget& SkillBtn;

 private:
  Describe describe_;
};
