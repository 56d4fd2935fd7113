#pragma once
// A started game on the shipped data with six heroes in the formation and potions in the bag,
// and thirty-round battles fought in it: shared by the battle benches and the browser build's.
#include <algorithm>
#include <memory>
#include <string>

#include "battle/battle_grid.h"
#include "battle/battle_texts.h"
#include "battle/fight.h"
#include "battle/fight_group.h"
#include "battle/staff_prop.h"
#include "battle/victory_or_death.h"
#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/guide_controller.h"
#include "core/texts.h"
#include "game/game.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"

namespace bench {

namespace bt = sky::battle;

constexpr double kCityFrame = 1.0 / 60;
constexpr int kPotion = 2201;  // 药草泥, a heal for the own side
inline constexpr int kEnemies[6] = {1003, 1005, 1010, 1013, 1021, 1023};  // each with a skill

struct Arena {
  std::unique_ptr<sky::Game> game;
  std::shared_ptr<StageClass> stage = std::make_shared<StageClass>();
  StaffClassList enemies;
  StaffPropList units;
  int commands = 0;

  explicit Arena(const std::string& data_dir = SKYCITY_SOURCE_DIR "/data") {
    game = std::make_unique<sky::Game>(sky::GameOptions{data_dir, nullptr, 7, false});
    game->press("GameMain_InfoWin/StartGame_Btn");
    game->press("GameMain_InfoWin/Enter_Btn");
    game->press("Dialog_InfoWin/DialogCloseBtn");
    auto& im = game->im();
    im.guideController->EndGuide();
    im.gamePlayer_ControlCenter->Player_Level(30);
    for (int id = 1; id <= 6; ++id) {
      auto& h = im.card_InfoWin->StaffClassDict.at(id);
      h->Is_Have = true;
      im.fightGroup_InfoWin->AddGroupStaff(h, id);
    }
    im.fightGroup_InfoWin->GetFriendStaffPropAndClass();
    im.knapsack->AddKnapsackList(kPotion, 1000000);
    stage->StageID = 40001;
    stage->StageScence = "Grassland";
    for (int i = 0; i < 6; ++i) {
      MonsterInt m;
      m.MonsterType = i == 4 ? bt::RankBoss : bt::RankClear;
      m.Monster_Id = kEnemies[i];
      m.Monster_Location = {i / 3, i % 3};
      stage->MonsterIDAndVec2.push_back(m);
    }
    game->frame(kCityFrame);
  }

  Fight& fight() { return *game->im().fight; }

  void start() {
    auto& im = game->im();
    im.battleGrid->GetEnemyStaffPropAndClass(*stage, enemies, units);
    fight().StartBattle(sky::text::WorldMap, stage, enemies, units);
    // Nobody falls: the battle lasts its thirty rounds.
    for (auto* list : {&fight().FriendStaffList, &fight().EnemyStaffList})
      for (auto* u : *list) {
        u->MaxHp = 1000000000;
        u->CurrentHp(u->MaxHp);
      }
  }

  // The player's commands: a skill when it is affordable, every fourth command a potion,
  // otherwise the normal attack.
  void command() {
    auto& f = fight();
    auto& im = game->im();
    if (f.TakesInput() && f.FriendOperate_Num > 0) {
      // Burns and bleeds take a share of the maximum each phase: everyone is healed up at every
      // round's commands so that the battle runs its thirty rounds.
      for (auto* list : {&f.FriendStaffList, &f.EnemyStaffList})
        for (auto* u : *list) u->CurrentHp(u->MaxHp);
    }
    while (f.TakesInput() && f.FriendOperate_Num > 0 && !f.Friend_OperateList.empty()) {
      auto* hero = f.Friend_OperateList.front();
      StaffProp* target = nullptr;
      auto first_enemy = [&]() -> StaffProp* {
        for (auto* e : f.EnemyStaffList)
          if (e->currentHp > 0) return e;
        return nullptr;
      };
      ++commands;
      const auto& skills = hero->current_SkillList;
      if (commands % 4 == 0) {
        f.Click_UseBtn(im.knapsack->KnapsackPropDict.at(kPotion));
        target = hero;
      } else if (!skills.empty() && skills[0]->Skill_Mp <= hero->currentMp) {
        f.HandSkill_1();
        target = skills[0]->Grounp == bt::OwnSide ? hero : first_enemy();
      } else {
        f.HandAttack();
        target = first_enemy();
      }
      if (!target) return;
      f.ChooseTarget(*target);
    }
  }

  // One whole battle in frames of `dt`; the number of frames it took.
  int battle(double dt) {
    start();
    int frames = 0;
    lastRound = 0;
    while (fight().InBattle()) {
      command();
      game->frame(dt);
      ++frames;
      lastRound = std::max(lastRound, fight().huihe_Time);
    }
    game->press("VictoryOrDeath_InfoWin/BackKingScenceBtn");
    return frames;
  }
  // The rounds the last battle played: a 31st round is never played.
  int rounds_played() const { return lastRound > 30 ? 30 : lastRound; }
  int lastRound = 0;
};

}  // namespace bench
