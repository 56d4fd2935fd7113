/*
 * Fills a skill cell's button with a skill's icon and name, and passes the skill to the view on a
 * click.
 */
#include "battle/skill_grid.h"

#include "core/data/records.h"
#include "platform/ui.h"
#include "platform/media.h"

Skill_Grid::Skill_Grid(sky::Widget& cell, Describe describe)
    : SkillBtn(cell.add_button("SkillBtn", "", {})), describe_(std::move(describe)) {
  // Looks the skill up at click time, so UpdateGrid need not rebind the handler.
  SkillBtn.set_on_click([this] {
    if (CurrentSkill && describe_) describe_(*CurrentSkill);
  });
}

void Skill_Grid::UpdateGrid(const std::shared_ptr<SkillClass>& skill) {
  CurrentSkill = skill;
  if (!skill) return;
  SkillBtn.set_image(sky::resource_path("Icon/Skill_Icon", skill->Skill_Icon));
  SkillBtn.set_text(skill->Skill_Name);
}
