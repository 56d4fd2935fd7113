#pragma once
// The battle log's window (战斗记录): one of the last battles, a group of lines a round, with a
// filter by unit. Opened from the result window and from the battle's command panel; it shows the
// battle running, or the last one, and follows it while open.
#include <cstdint>
#include <vector>

#include "battle/battle_log.h"
#include "core/window_base.h"

class BattleLog_InfoWin : public sky::WindowBase {
 public:
  BattleLog_InfoWin(InstanceManager& im, sky::battle::BattleLog& log);
  ~BattleLog_InfoWin() override;

  // Opens on the newest battle, every unit shown.
  void Show();
  void Hide();
  void ChooseBattle(int index);  // in the battle list, newest first
  void ChooseUnit(int index);    // 0 every unit, then the units in the battle's order

  sky::Widget& TitleText;
  sky::Widget& BattleDrop;
  sky::Widget& UnitDrop;
  sky::Widget& EmptyText;
  sky::Widget& RoundList;
  sky::Widget& CloseBtn;

 private:
  const sky::battle::BattleReport* shown_report() const;
  void draw();
  sky::battle::BattleLog& log_;
  std::uint64_t battle_ = 0;  // the report shown, by id
  int unit_ = -1;
};
