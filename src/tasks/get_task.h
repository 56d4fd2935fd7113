#pragma once
// The task NPC's window: a random task from level 10 and a quest chain from level 20, one of
// each kind at a time.
#include "core/window_base.h"

class GetTask_InfoWin : public sky::WindowBase {
 public:
  explicit GetTask_InfoWin(InstanceManager& im);
  void Show();
  void Hide();
  void JudgeTaskBtnState();
  void RandomTask();
  void ChainTask();
  void Explain();
  void ExplainHide();

  int Random_TaskID = 0;
  sky::Widget& ExplainBg;
  sky::Widget& ExplainBtn;
  sky::Widget& CloseExplainBtn;
  sky::Widget& RandomTaskBtn;
  sky::Widget& ChainTaskBtn;
  sky::Widget& CloseBtn;
  sky::Widget& RandomTaskState;
  sky::Widget& ChainTaskState;
};
