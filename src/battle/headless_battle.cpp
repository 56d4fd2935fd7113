#include "battle/headless_battle.h"

#include "battle/battle_texts.h"
#include "core/data/game_dictionary.h"
#include "platform/random.h"

namespace sky::battle {

HeadlessBattle::HeadlessBattle(InstanceManager& im, const sky::BattleLayout& layout, sky::Random& rnd,
                               std::vector<BattleUnit*> heroes, std::vector<BattleUnit*> enemies)
    : im(im), layout_(layout), rnd_(rnd), heroes_(std::move(heroes)), enemies_(std::move(enemies)) {}

const SkillClass* HeadlessBattle::skill(const std::string& name) const {
  auto& table = im.gameDictionary->SkillDict;
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second.get();
}

std::string HeadlessBattle::Run() {
  // The units standing at the start (and later at each buff phase), heroes first.
  auto lastAlive = LivingOf(heroes_);
  for (auto* u : LivingOf(enemies_)) lastAlive.push_back(u);
  for (;;) {
    // The command phase: every hero standing on automatic fight, then every enemy standing.
    actions_.clear();
    AutoCommands(LivingOf(heroes_), enemies_, pending_, rnd_, actions_);
    for (auto* e : LivingOf(enemies_)) {
      auto* target = EnemyCommand(*e, heroes_, pending_, chosen_, affordable_, rnd_);
      actions_.push_back(QueueAction(e, target, pending_, rnd_));
    }
    OrderBySpeed(actions_);
    // The action phase; the battle ends after the action that decides it.
    for (auto& a : actions_) {
      if (!ReadyToAct(*a, heroes_, enemies_, rnd_)) continue;
      if (HasRoutine(a->AnimType)) {
        SetTargets(*a, heroes_, enemies_);
        Resolve(im, *a, skill(a->SkillName), HitMoments(layout_, *a), carry_, record_);
        if (onAction) onAction(record_);
      }
      if (*Outcome(heroes_, enemies_)) return Outcome(heroes_, enemies_);
    }
    // The buff phase of everyone standing, and the MP it brings.
    lastAlive = LivingOf(heroes_);
    for (auto* u : LivingOf(enemies_)) lastAlive.push_back(u);
    for (auto* u : lastAlive) {
      BuffPhase(im, *u, phase_);
      scratch_.clear();
      ChangeMp(*u, kBuffPhaseMp, scratch_);
    }
    if (*Outcome(heroes_, enemies_)) return Outcome(heroes_, enemies_);
    ++round_;
    RoundStart(lastAlive, LivingOf(heroes_));
    if (round_ > kMaxRounds) return Defeat;
  }
}

}  // namespace sky::battle
