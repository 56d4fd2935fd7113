#pragma once
// A started game with the tutorial off, heroes placed in the formation and battles started on
// hand-made stages; time is advanced by the scheduler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_grid.h"
#include "battle/battle_texts.h"
#include "battle/buff_manager.h"
#include "battle/fight.h"
#include "battle/fight_anim.h"
#include "battle/fight_group.h"
#include "battle/staff_prop.h"
#include "core/data/game_dictionary.h"
#include "core/camera_pos.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/texts.h"
#include "fixtures/game_fixture.h"
#include "heroes/card_info_win.h"

namespace sky::test {

class BattleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    new_game_without_tutorial();
    // At level 2 world-map enemies have exactly their table values.
    gp().Player_Level(2);
  }

  GamePlayer_ControlCenter& gp() { return *im().gamePlayer_ControlCenter; }
  Fight& fight() { return *im().fight; }
  FightAnim& anim() { return *im().fightAnim; }
  BattleGrid& grid() { return *im().battleGrid; }
  FightGroup_InfoWin& formation() { return *im().fightGroup_InfoWin; }

  std::shared_ptr<StaffClass> own(int id) {
    auto& h = im().card_InfoWin->StaffClassDict.at(id);
    h->Is_Have = true;
    return h;
  }
  // Puts hero `id` on formation cell `cell` (1-6: cells 1-3 the front column, 4-6 the back).
  void place(int id, int cell) {
    formation().AddGroupStaff(own(id), cell);
    formation().GetFriendStaffPropAndClass();
  }
  static MonsterInt slot(const std::string& rank, int enemy, int column, int row) {
    MonsterInt m;
    m.MonsterType = rank;
    m.Monster_Id = enemy;
    m.Monster_Location = {column, row};
    return m;
  }
  std::shared_ptr<StageClass> stage_of(std::vector<MonsterInt> slots, std::vector<RewardClass> rewards = {}) {
    auto s = std::make_shared<StageClass>();
    s->StageID = 10001;
    s->StageName = "测试关卡";
    s->StageScence = "Scence_Grass";
    s->MonsterIDAndVec2 = std::move(slots);
    s->StageReward = std::move(rewards);
    return s;
  }
  // A fresh game at lord level `level` with `heroes` on cells 1, 2, ... and the slots of `foes`
  // (enemy ids, three to a column, front column first) for stage_of.
  std::vector<MonsterInt> fresh_party_against(int level, const std::vector<int>& heroes, const std::vector<int>& foes) {
    restart();
    new_game_without_tutorial();
    gp().Player_Level(level);
    for (std::size_t i = 0; i < heroes.size(); ++i) place(heroes[i], static_cast<int>(i) + 1);
    std::vector<MonsterInt> slots;
    for (std::size_t i = 0; i < foes.size(); ++i)
      slots.push_back(slot("Clear", foes[i], static_cast<int>(i / 3), static_cast<int>(i % 3)));
    return slots;
  }
  static RewardClass reward(int id, int count) {
    RewardClass r;
    r.RewardID = id;
    r.RewardCount = count;
    r.Reward_Odds = 100;
    return r;
  }
  void start(const std::string& scene, std::shared_ptr<StageClass> st) {
    grid().GetEnemyStaffPropAndClass(*st, enemies, units);
    fight().StartBattle(scene, st, enemies, units);
  }
  // The usual battle: heroes 1 and 2 on cells 1 and 2 against two slimes.
  void start_simple() {
    place(1, 1);
    place(2, 2);
    start(text::WorldMap, stage_of({slot("Clear", 1001, 0, 0), slot("Clear", 1001, 0, 1)}));
  }
  StaffProp& hero(int column, int row) { return *grid().Unit(1, column, row); }
  StaffProp& enemy(int column, int row) { return *grid().Unit(2, column, row); }

  // Live values for a unit in a running battle; no crits unless `hit` says so.
  static void stats(StaffProp& u, int hp, int attack, int defense, int speed, int hit = 0) {
    u.MaxHp = hp;
    u.CurrentHp(hp);
    u.attack = attack;
    u.magicAttack = attack;
    u.defense = defense;
    u.magicDefense = defense;
    u.speed = speed;
    u.hit = hit;
    u.hitDamage = 200;
  }
  void tap(StaffProp& u) {
    auto* o = pf().world.object(u.SelectId());
    ASSERT_NE(o, nullptr);
    game->tap_point(o->x, o->y);
  }
  // A command through the battle screen: attack (0), skill 1 or 2, on `target`.
  void command(int button, StaffProp& target) {
    static const char* paths[] = {"Fight_InfoWin/AttackBtn", "Fight_InfoWin/Skill1Btn", "Fight_InfoWin/Skill2Btn"};
    press(paths[button]);
    tap(target);
  }
  // Frames of 0.1 s until the battle is over (the result window is up) or `seconds` have passed.
  void run_until_over(double seconds = 3000) {
    for (double t = 0; t < seconds && fight().InBattle(); t += 0.1) game->frame(0.1);
  }
  // Frames of 0.05 s until the command phase takes input again.
  void run_to_commands(double seconds = 60) {
    for (double t = 0; t < seconds && !(fight().TakesInput() && fight().FriendOperate_Num > 0); t += 0.05)
      game->frame(0.05);
  }

  StaffClassList enemies;
  StaffPropList units;
};

}  // namespace sky::test
