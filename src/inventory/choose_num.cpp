/*
 * Lets the player pick a whole number from 1 up to the limit given to ChipsShow. Current_Int holds
 * the choice: the buttons step it and push it to the slider, while a drag comes back through
 * ControlSliderValue, and both ways end in show_number.
 */
#include "inventory/choose_num.h"

#include <string>

ChooseNum_InfoWin::ChooseNum_InfoWin(InstanceManager& im)
    : WindowBase(im, "ChooseNum_InfoWin", sky::Layer::Popup),
      AddBtn(root.add_button("AddBtn", "+", [this] { AddNum(); })),
      ReduceBtn(root.add_button("ReduceBtn", "-", [this] { ReduceNum(); })),
      Num_Text(root.add_text("Num_Text", "1")),
      NumberSlider(root.add_slider("NumberSlider", 1, 1, 1, [this](double) { ControlSliderValue(); })),
      EnterBtn(root.add_button("EnterBtn", "确定", [this] { EnterNum(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "选择数量").set_style("title");
  NumberSlider.set_style("slider");
  root.set_active(false);
}

void ChooseNum_InfoWin::ChipsShow(int chips) {
  show_window();
  Max_Int = chips;
  EnterBtnTyp = 1;
  Current_Int = 1;
  // The range goes first, so that the value 1 is set against the new limits and not those of the
  // previous opening.
  NumberSlider.set_range(1, chips);
  NumberSlider.set_value(1);
  show_number();
}

void ChooseNum_InfoWin::AddNum() {
  if (Current_Int >= Max_Int) return;
  ++Current_Int;
  NumberSlider.set_value(Current_Int);
  show_number();
}

void ChooseNum_InfoWin::ReduceNum() {
  if (Current_Int <= 1) return;
  --Current_Int;
  NumberSlider.set_value(Current_Int);
  show_number();
}

void ChooseNum_InfoWin::ControlSliderValue() {
  // The cast drops any fraction: 3.7 becomes 3.
  Current_Int = static_cast<int>(NumberSlider.value());
  show_number();
}

// Nothing in the game reads the chosen number yet; confirming just closes the chooser.
void ChooseNum_InfoWin::EnterNum() { Hide(); }

void ChooseNum_InfoWin::Hide() { hide_window(); }

void ChooseNum_InfoWin::show_number() { Num_Text.set_text(std::to_string(Current_Int)); }
