#include "core/data/records.h"

#include "core/data/record_layout.h"

namespace sky {

// Each copy takes the fields the table fills, as the record's layout lists them; the rest stay as
// a new record has them.

std::shared_ptr<SkillClass> new_skill_copy(const SkillClass& row) {
  auto s = std::make_shared<SkillClass>();
  layout::copy_table_fields(row, *s);
  s->CD_Active = true;
  s->CD_Num = row.Skill_CD;
  return s;
}

StaffClass new_staff_from_row(const StaffClass& row) {
  StaffClass h;
  layout::copy_table_fields(row, h);  // the normal attack stays the table's own, shared
  h.SkillList.clear();
  for (auto& s : row.SkillList)
    if (s) h.SkillList.push_back(new_skill_copy(*s));
  stat::copy(h, stat::kStaffTotal, h, stat::kStaffBase);
  return h;
}

EquipClass new_equip_from_row(const EquipClass& row) {
  EquipClass e;
  layout::copy_table_fields(row, e);
  return e;
}

BuildPrefabClass new_build_prefab_from_row(const BuildPrefabClass& row) {
  BuildPrefabClass b;
  layout::copy_table_fields(row, b);
  return b;
}

std::shared_ptr<TaskTagetClass> new_taget_copy(const TaskTagetClass& row) {
  auto t = std::make_shared<TaskTagetClass>();
  layout::copy_table_fields(row, *t);
  return t;
}

TaskClass copy_task(const TaskClass& row) {
  TaskClass t;
  layout::copy_table_fields(row, t);
  t.TaskTarget.clear();
  for (auto& target : row.TaskTarget)
    if (target) t.TaskTarget.push_back(new_taget_copy(*target));
  return t;
}

}  // namespace sky
