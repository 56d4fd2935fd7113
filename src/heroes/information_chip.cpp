/*
 * Shows one hero shard in a popup: picture, coloured name, description and the number held. Show
 * copies the values into the widgets and keeps no link to the record.
 */
#include "heroes/information_chip.h"

#include <fmt/format.h>

#include "core/data/records.h"
#include "core/messages.h"

Information_Chip_InfoWin::Information_Chip_InfoWin(InstanceManager& im)
    : WindowBase(im, "Information_Chip_InfoWin", sky::Layer::Popup),
      Icon(root.add_image("Icon")),
      Name(root.add_text("Name")),
      Concontent(root.add_text("Concontent")),
      CountText(root.add_text("CountText")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.set_active(false);
}

void Information_Chip_InfoWin::Show(const StaffChipClass& chip) {
  auto& colors = *im.publicFontColor;
  colors.SetIcon(Icon, sky::resource_path("AllTextrue/StaffChip_T", chip.Icon), chip.Name, chip.StaffColor);
  Name.set_text(colors.SetPropColor(chip.StaffColor, chip.Name));
  Concontent.set_text(chip.Concontent);
  // The count is the one at opening; a later change appears after the next Show.
  CountText.set_text(fmt::format("拥有：{}", chip.Chips_Count));
  show_window();
}

void Information_Chip_InfoWin::Hide() { hide_window(); }
