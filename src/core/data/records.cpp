#include "core/data/records.h"

namespace sky {

std::shared_ptr<SkillClass> new_skill_copy(const SkillClass& row) {
  auto s = std::make_shared<SkillClass>();
  s->Skill_ID = row.Skill_ID;
  s->Skill_Icon = row.Skill_Icon;
  s->Skill_Name = row.Skill_Name;
  s->Skill_AnimType = row.Skill_AnimType;
  s->Skill_AttackType = row.Skill_AttackType;
  s->Skill_Mp = row.Skill_Mp;
  s->Skill_CD = row.Skill_CD;
  s->CD_Active = true;
  s->CD_Num = row.Skill_CD;
  s->Grounp = row.Grounp;
  s->Introduce = row.Introduce;
  return s;
}

StaffClass new_staff_from_row(const StaffClass& row) {
  StaffClass h;
  h.Id = row.Id;
  h.Icon = row.Icon;
  h.Name = row.Name;
  h.MaxHp = row.MaxHp;
  h.Attack = row.Attack;
  h.MagicAttack = row.MagicAttack;
  h.Defense = row.Defense;
  h.MagicDefense = row.MagicDefense;
  h.Speed = row.Speed;
  h.Hit = row.Hit;
  h.HitDamage = row.HitDamage;
  h.NormalAttack = row.NormalAttack;
  for (auto& s : row.SkillList)
    if (s) h.SkillList.push_back(new_skill_copy(*s));
  h.Color_Prop = row.Color_Prop;
  h.Camp = row.Camp;
  h.StaffChipsID = row.StaffChipsID;
  h.Z_Hp = h.MaxHp;
  h.Z_Attack = h.Attack;
  h.Z_MagicAttack = h.MagicAttack;
  h.Z_Defense = h.Defense;
  h.Z_MagicDefense = h.MagicDefense;
  h.Z_Speed = h.Speed;
  h.Z_Hit = h.Hit;
  h.Z_HitDamage = h.HitDamage;
  return h;
}

EquipClass new_equip_from_row(const EquipClass& row) {
  EquipClass e;
  e.Id = row.Id;
  e.Icon = row.Icon;
  e.Name = row.Name;
  e.Type_ = row.Type_;
  e.Hp = row.Hp;
  e.Attack = row.Attack;
  e.MagicAttack = row.MagicAttack;
  e.Defense = row.Defense;
  e.MagicDefense = row.MagicDefense;
  e.Speed = row.Speed;
  e.Hit = row.Hit;
  e.HitDamage = row.HitDamage;
  e.Grade = row.Grade;
  e.SuitName = row.SuitName;
  return e;
}

BuildPrefabClass new_build_prefab_from_row(const BuildPrefabClass& row) {
  BuildPrefabClass b;
  b.BuildPrefab_ld = row.BuildPrefab_ld;
  b.BuildPrefab_Type = row.BuildPrefab_Type;
  b.BuildPrefab_Name = row.BuildPrefab_Name;
  b.BuildPrefab_Icon = row.BuildPrefab_Icon;
  b.BuildPrefabFoodDic = row.BuildPrefabFoodDic;
  b.BuildPrefabProductDict = row.BuildPrefabProductDict;
  b.ProduceTime = row.ProduceTime;
  b.DefendPrice = row.DefendPrice;
  return b;
}

std::shared_ptr<TaskTagetClass> new_taget_copy(const TaskTagetClass& row) {
  auto t = std::make_shared<TaskTagetClass>();
  t->ID = row.ID;
  t->TagetID = row.TagetID;
  t->TagetContent = row.TagetContent;
  t->TagetCount = row.TagetCount;
  return t;
}

TaskClass copy_task(const TaskClass& row) {
  TaskClass t;
  t.TaskID = row.TaskID;
  t.TaskTag = row.TaskTag;
  t.TaskType = row.TaskType;
  t.TaskTitle = row.TaskTitle;
  t.Task_Prop = row.Task_Prop;
  for (auto& target : row.TaskTarget)
    if (target) t.TaskTarget.push_back(new_taget_copy(*target));
  t.TaskInformation = row.TaskInformation;
  return t;
}

}  // namespace sky
