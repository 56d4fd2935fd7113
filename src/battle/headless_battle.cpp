#include "battle/headless_battle.h"

#include <algorithm>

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
  if (report) report->Begin("", "", heroes_, enemies_);
  auto over = [this](const char* result) {
    if (report) report->End(std::min(round_, kMaxRounds), result, false, 0);
    return std::string(result);
  };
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
    for (std::size_t i = 0; i < actions_.size(); ++i) {
      auto& a = actions_[i];
      if (!ReadyToAct(*a, heroes_, enemies_, rnd_)) {
        if (report) report->Skipped(round_, *a);
        continue;
      }
      if (HasRoutine(a->AnimType)) {
        SetTargets(*a, heroes_, enemies_);
        Resolve(im, *a, skill(a->SkillName), HitMoments(layout_, *a), carry_, record_);
        if (onAction) onAction(record_);
        if (report) report->Action(round_, record_);
      } else if (report) {
        report->Skipped(round_, *a);
      }
      if (*Outcome(heroes_, enemies_)) {
        // The actions still queued drew their rolls too.
        if (report)
          for (std::size_t j = i + 1; j < actions_.size(); ++j) report->Skipped(round_, *actions_[j], kDecidedBefore);
        return over(Outcome(heroes_, enemies_));
      }
    }
    // The buff phase of everyone standing, and the MP it brings.
    lastAlive = LivingOf(heroes_);
    for (auto* u : LivingOf(enemies_)) lastAlive.push_back(u);
    for (auto* u : lastAlive) {
      const int mp = u->currentMp;
      BuffPhase(im, *u, phase_);
      scratch_.clear();
      ChangeMp(*u, kBuffPhaseMp, scratch_);
      if (report) report->Phase(round_, *u, phase_, mp);
    }
    if (*Outcome(heroes_, enemies_)) return over(Outcome(heroes_, enemies_));
    ++round_;
    RoundStart(lastAlive, LivingOf(heroes_));
    if (round_ > kMaxRounds) return over(Defeat);
  }
}

}  // namespace sky::battle
