#pragma once
// A battle unit as the rules see it: stats, skills, suits, buffs and skill effects, and nothing of
// the screen. The screen's unit (StaffProp) is one of these with its pictures and panel on top;
// a battle without a screen uses these alone.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/records.h"

struct BattleUnit {
  int Group = 1;  // 1 the heroes' side, 2 the enemies'
  int Id = 0;
  int StaffStance = 0;
  std::string icon;
  std::string staffName;
  int speed = 0;
  int attack = 0;
  int magicAttack = 0;
  int currentHp = 0;
  int currentMp = 0;
  int MaxHp = 0;
  int MaxMp = 100;
  int defense = 0;
  int magicDefense = 0;
  int hit = 0;
  int hitDamage = 0;
  std::string StaffType;
  sky::Point2i grid_Vec;  // the unit's cell: column x, row y
  std::shared_ptr<SkillClass> current_NormalAttack;
  std::vector<std::shared_ptr<SkillClass>> current_SkillList;
  std::shared_ptr<StaffClass> current_StaffClass;
  // The hero's suits (the record's own map, read only); none for enemies.
  const std::map<std::string, SuitClass>* saveSuitDict = nullptr;
  std::map<std::string, SkillEffectClass> saveSkillEffectDict;
  // The item shapes this unit has taken that act once per battle.
  std::vector<std::string> saveKnapsackList;
  // What an enemy's set-up drew: the multiplier of its stats (-1 when none was drawn) and
  // whether its hit chance was drawn (`hit` is then the draw).
  double scaleDraw = -1;
  bool hitDrawn = false;
  bool Ss_SuitOpen = true;  // the holy suit's one revival is still to come
  // The unit's own copy of every buff of the buff table, each active or not, by id.
  std::map<int, BuffClass> m_Buffs;

  bool Alive() const { return currentHp > 0; }
  // True when the five-piece bonus of the suit `name` is active on this unit.
  bool HasSuit5(const char* name) const {
    if (!saveSuitDict) return false;
    auto it = saveSuitDict->find(name);
    return it != saveSuitDict->end() && it->second.Suit5_Open;
  }
  bool BuffActive(int id) const {
    auto it = m_Buffs.find(id);
    return it != m_Buffs.end() && it->second.Is_Have;
  }
};
