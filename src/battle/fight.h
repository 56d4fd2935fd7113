#pragma once
// The battle controller: the common start, the round loop (command phase, action phase, buff
// phase, round advance), the win check, the end of a battle and its teardown, and the battle
// screen's controls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_log.h"
#include "battle/battle_places.h"
#include "battle/battle_rules.h"
#include "battle/battle_types.h"
#include "core/data/game_dictionary.h"
#include "core/instance_manager.h"

namespace sky {
class Widget;
struct Platform;
}  // namespace sky

class Fight {
 public:
  Fight(InstanceManager& im, BattlePlaces& places);
  ~Fight();
  Fight(const Fight&) = delete;
  Fight& operator=(const Fight&) = delete;

  // ---- set-up ----
  void SetScenceState(const std::string& scene, std::shared_ptr<StageClass> stage);
  void SetFightScence(const std::string& scenceName);
  void StartFight();
  void SetEnemyProperty(StaffProp& unit, const StaffClass& record);
  // The common start sequence after a place's own checks: scene and stage, the enemies from the
  // place's lists (the record list itself, not a copy), the formation, the units shown, the
  // backdrop, StartFight, and the camera to the battlefield.
  void StartBattle(const std::string& scene, std::shared_ptr<StageClass> stage, const StaffClassList& enemyClasses,
                   const StaffPropList& enemyUnits);

  // ---- the battle screen's controls ----
  void HandAttack();
  void HandSkill_1();
  void HandSkill_2();
  void ExitSkill();
  void ShowFightKnapsack_UI();
  void ExitProp();
  void NextAutoFight();
  void NextExitAutoFight();
  void EscapeFight();
  void OpenSelectTrans(const std::string& grounp);
  void CloseSelectTrans();
  void PlayerSkill_UI();
  void Click_UseBtn(const std::shared_ptr<KnapsackClass>& item);
  void UpdatePropID();

  // ---- command phase ----
  void StartAnim();
  // A tap on a unit's target marker while the command phase takes input.
  void ChooseTarget(StaffProp& unit);
  void Leftover_Prop();
  void EnemyAutoAttackWay(StaffProp& enemy);
  StaffProp* GetDamageCard(const BattleUnit& actor);

  // ---- the rest of the round ----
  void PlayAnim();
  void ExecuteAllBuff();
  void Next_HuiHe();
  void NextRound();
  void Check_LoseOrWin();
  void EndFight(const std::string& result);
  void IntFightScence();

  // What the zone, the wanted list and the mine cave fill in when they join the game.
  BattlePlaces& Places() { return places; }
  // The last battles' logs (the one running last).
  sky::battle::BattleLog& Log() { return log_; }
  bool InBattle() const { return battleOn_; }
  bool TakesInput() const { return inputId_ != 0; }
  // The skill of the battle's table by name, or null.
  const SkillClass* Skill(const std::string& name) const;

  // ---- state ----
  const StaffClassList* FriendFightGroup = nullptr;
  const StaffClassList* EnemyFightGroup = nullptr;
  StaffPropList FriendStaffList;
  StaffPropList EnemyStaffList;
  std::string CurrentScence;
  std::shared_ptr<StageClass> CurrentStage;
  int CurrentStageNum = 0;
  GameDictionary::NameDict<SkillClass> SaveSkillDict;

  StaffPropList Friend_OperateList;
  int FriendOperate_Num = -1;
  StaffPropList All_LiveStaffList;
  StaffPropList Friend_Live;
  StaffPropList Enemy_Live;
  std::vector<std::shared_ptr<BattleAnimClass>> AnimClassList;
  int huihe_Time = 1;
  enum AutoFightState : int { NoBattle = -1, ByHand = 0, OnAuto = 1 };
  enum FightState : int { Fighting = 1, FightOver = 2 };
  AutoFightState AutoFight_State = NoBattle;
  FightState FifhtState = FightOver;
  bool Is_AnimClassPlay = false;
  int ClearBuffNum = 0;

  // The pending command.
  sky::battle::Command BC;
  std::shared_ptr<SkillClass> CurrentSkill;
  std::shared_ptr<KnapsackClass> CurrentKnapsack;
  StaffProp* CurrentActUnit = nullptr;
  std::string TargetSelectGroup;
  StaffProp* EnemyTarget = nullptr;
  std::vector<std::shared_ptr<SkillClass>> LS_SkillList;

  // ---- the battle screen ----
  sky::Widget& root;
  sky::Widget& HuiHeText;
  sky::Widget& HelpTrans;
  sky::Widget& MaskTrans;
  sky::Widget& SkillTrans;  // the command panel
  sky::Widget& StaffNameText;
  sky::Widget& AttackBtn;
  sky::Widget& Skill1Btn;
  sky::Widget& Skill2Btn;
  sky::Widget& PropBtn;
  sky::Widget& ExitSkillBtn;
  sky::Widget& ExitPropBtn;
  sky::Widget& AutoBtn;
  sky::Widget& ExitAutoBtn;
  sky::Widget& EscapeBtn;
  sky::Widget& LogBtn;  // in the command panel: opens the battle log

 private:
  void init_friend(StaffProp& u, const std::shared_ptr<StaffClass>& h);
  void init_enemy(StaffProp& u, const std::shared_ptr<StaffClass>& e);
  void rebuild_live();
  void play_next();
  void wait_action();
  void end_action_phase();
  void count_buffs();
  void stop_input();
  void finish_teardown();
  sky::battle::BattleReport* report() { return log_.Current(); }
  void show_skill_button(sky::Widget& btn, const SkillClass& skill, const StaffProp& hero);
  StaffProp* first_waiting() const { return Friend_OperateList.empty() ? nullptr : Friend_OperateList.front(); }

  InstanceManager& im;
  sky::Platform& pf;
  BattlePlaces& places;
  bool battleOn_ = false;
  std::uint64_t inputId_ = 0;
  bool teardownPending_ = false;
  std::shared_ptr<BattleAnimClass> waiting_;  // the action whose end the action phase waits for
  StaffProp* actMarked_ = nullptr;           // the hero whose panel shows it is choosing
  std::string attackIcon_;
  std::uint64_t teardownId_ = 0;
  sky::battle::BattleLog log_;
  bool escaped_ = false;
};
