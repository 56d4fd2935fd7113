/*
 * Plays the same battle many times without a screen and sums up how it went. SimulateStage builds
 * both sides once as templates, then for each battle copies them, draws the enemies' scale, runs a
 * HeadlessBattle and adds its outcome to running sums. Those sums become means, shares and a
 * win-rate interval after the last battle. Every draw comes from the caller's generator, so the
 * order of set-up and fights decides the results.
 */
#include "battle/battle_sim.h"

#include <cmath>
#include <map>

#include "battle/fight_anim.h"
#include "battle/fight_group.h"
#include "battle/headless_battle.h"
#include "core/data/game_dictionary.h"
#include "core/texts.h"
#include "platform/random.h"

namespace sky::battle {

std::vector<SimHero> FormationParty(InstanceManager& im) {
  std::vector<SimHero> out;
  for (auto& c : im.fightGroup_InfoWin->cells)
    if (c->CurrentSc) out.push_back({c->CurrentSc, c->Staff_Location});
  return out;
}

// Without battles nothing is known, so the interval is the whole 0 to 1. Otherwise 8 wins in 10
// give p = 0.8, a centre near 0.717 and a half width near 0.227, so about 0.49 to 0.94. Unlike p
// plus or minus an error, it keeps a width at 0 or n wins.
void WilsonInterval(int wins, int n, double& low, double& high) {
  if (n <= 0) {
    low = 0, high = 1;
    return;
  }
  const double z = 1.96, z2 = z * z, p = static_cast<double>(wins) / n;
  const double d = 1 + z2 / n;
  const double centre = (p + z2 / (2.0 * n)) / d;
  const double half = z / d * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n));
  low = std::max(0.0, centre - half);
  high = std::min(1.0, centre + half);
}

SimResult SimulateStage(InstanceManager& im, const StageClass& stage, int level, const std::vector<SimHero>& party,
                        int battles, sky::Random& rnd) {
  SimResult r;
  // The units as a battle starts, but for the enemies' stats, which each battle draws anew.
  std::vector<BattleUnit> heroes, foes;
  std::vector<const StaffClass*> foeRecords;
  for (auto& h : party) {
    // Skipped heroes get no name either, so names, heroes and damageShare share one index, which
    // can differ from the index in `party`.
    if (!h.hero) continue;
    BattleUnit u;
    CreateBuffs(im, u);
    SetUpHero(u, h.hero);
    u.grid_Vec = h.cell;
    heroes.push_back(std::move(u));
    r.names.push_back(h.hero->Name);
  }
  auto& table = im.gameDictionary->EnemyStaffDict;
  for (auto& m : stage.MonsterIDAndVec2) {
    auto rec = table.find(m.Monster_Id);
    if (rec == table.end()) continue;  // the data check refuses such a slot; the screen leaves it out too
    BattleUnit u;
    CreateBuffs(im, u);
    u.StaffType = m.MonsterType;
    SetUpEnemy(u, rec->second);
    u.grid_Vec = m.Monster_Location;
    foes.push_back(std::move(u));
    // Pushed together with the unit, after the skip above, so foeRecords[i] stays the record of
    // foes[i].
    foeRecords.push_back(rec->second.get());
  }
  r.damageShare.assign(heroes.size(), 0.0);
  if (heroes.empty() || foes.empty()) return r;

  EnemyScale scale;
  scale.scene = sky::text::WorldMap;
  scale.level = level;
  std::vector<double> damage(heroes.size(), 0.0);
  double rounds = 0, hpLeft = 0, fullHp = 0;
  for (auto& u : heroes) fullHp += u.MaxHp;
  std::vector<BattleUnit> h, f;
  std::vector<BattleUnit*> hp, fp;
  std::map<const BattleUnit*, std::size_t> heroIndex;
  for (int b = 0; b < battles; ++b) {
    // Addresses are taken only after both copies are complete, and the vectors must not grow while
    // the battle holds pointers into them.
    h = heroes;
    f = foes;
    hp.clear(), fp.clear(), heroIndex.clear();
    for (std::size_t i = 0; i < h.size(); ++i) hp.push_back(&h[i]), heroIndex[&h[i]] = i;
    int stageNum = 1;
    for (std::size_t i = 0; i < f.size(); ++i) {
      ScaleEnemy(f[i], *foeRecords[i], scale, stageNum, rnd);
      fp.push_back(&f[i]);
    }
    HeadlessBattle battle(im, im.fightAnim->Layout(), rnd, hp, fp);
    battle.onAction = [&](const ActionRecord& a) {
      auto it = heroIndex.find(a.actor);
      if (it == heroIndex.end()) return;
      for (auto& hit : a.hits)
        for (auto& e : hit.events)
          if (e.kind == UnitEvent::Kind::Hp && !e.heal && e.change < 0 && e.unit && e.unit->Group == 2)
            damage[it->second] += -e.change;
    };
    const std::string result = battle.Run();
    ++r.battles;
    // Capped, so a counter that has stepped past the limit counts as the limit.
    rounds += std::min(battle.Rounds(), kMaxRounds);
    for (auto& u : h) hpLeft += std::max(0, u.currentHp);
    if (result == Victory) {
      ++r.wins;
    } else if (LivingOf(hp).empty()) {
      ++r.wipeOuts;
    } else {
      ++r.roundLimits;
    }
  }
  WilsonInterval(r.wins, r.battles, r.winLow, r.winHigh);
  r.meanRounds = rounds / r.battles;
  r.meanHpLeft = fullHp > 0 ? hpLeft / (fullHp * r.battles) : 0;
  double total = 0;
  for (double d : damage) total += d;
  // Damage of 300 and 100 gives shares of 0.75 and 0.25.
  for (std::size_t i = 0; i < damage.size(); ++i) r.damageShare[i] = total > 0 ? damage[i] / total : 0;
  return r;
}

}  // namespace sky::battle
