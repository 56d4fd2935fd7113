#pragma once
// A stand-alone quantity chooser: plus and minus buttons and a slider kept in step.
#include "core/window_base.h"

class ChooseNum_InfoWin : public sky::WindowBase {
 public:
  explicit ChooseNum_InfoWin(InstanceManager& im);
  // Opens the chooser for up to `chips` pieces, starting at 1.
  void ChipsShow(int chips);
  void AddNum();
  void ReduceNum();
  void ControlSliderValue();
  void EnterNum();
  void Hide();

  sky::Widget& AddBtn;
  sky::Widget& ReduceBtn;
  sky::Widget& Num_Text;
  sky::Widget& NumberSlider;
  sky::Widget& EnterBtn;
  sky::Widget& CloseBtn;
  int Current_Int = 1;
  int Max_Int = 1;
  int EnterBtnTyp = 0;

 private:
  void show_number();
};
