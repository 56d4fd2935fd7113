/*
 * Implements the grade colours, the message box, the save warning and the gain notices. A notice
 * starts in ShowMessages, which adds a cell to the list, fills it from the dictionary record that
 * the id's range selects, and schedules its removal. Icon frames come from PublicFontColor through
 * the registry, so the dictionary and the colour helper must be bound before a notice is raised.
 */
#include "core/messages.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/texts.h"

namespace {
// The tag is just the opening half; SetEquipColor appends the closing one.
struct Grade {
  const char* frame;
  const char* tag;
};
// Ordered by grade and indexed by grade minus one: grade 3 reads entry 2, the frame Wupink_Lan
// with #00B6FF.
constexpr Grade kGrades[5] = {{"Wupink_Hui", "<color=#FFFFFF>"},
                              {"Wupink_Lv", "<color=#86E55C>"},
                              {"Wupink_Lan", "<color=#00B6FF>"},
                              {"Wupink_Zi", "<color=#D006EA>"},
                              {"Wupink_Cheng", "<color=#FF5109>"}};
bool valid_grade(int g) { return g >= 1 && g <= 5; }
}  // namespace

std::string PublicFontColor::SetIconBg(int tempColor) const {
  return valid_grade(tempColor) ? kGrades[tempColor - 1].frame : "";
}

std::string PublicFontColor::SetEquipColor(int tempColor, const std::string& equipName) const {
  if (!valid_grade(tempColor)) return "";
  return std::string(kGrades[tempColor - 1].tag) + equipName + "</color>";
}

std::string PublicFontColor::SetPropColor(int tempColor, const std::string& propName) const {
  return SetEquipColor(tempColor, propName);
}

void PublicFontColor::SetIcon(sky::Widget& icon, const std::string& path, const std::string& name, int grade) const {
  // A grade outside 1 to 5, such as 0 for a record without one, gives an empty style and so no
  // frame.
  icon.set_image(path);
  icon.set_text(name);
  icon.set_style(SetIconBg(grade));
}

// ---- Tip ----

Tip::Tip(InstanceManager& im)
    : WindowBase(im, "Tip", sky::Layer::Message),
      Content(root.add_text("Content")),
      CloseBtn(root.add_button("CloseBtn", "确定", [this] { Hide(); })) {
  root.set_active(false);
}

void Tip::ShowContent(const std::string& str) {
  Content.set_text(str);
  show_window();
}

void Tip::Hide() { hide_window(); }

// ---- save warning ----

SaveWarning_InfoWin::SaveWarning_InfoWin(InstanceManager& im)
    : WindowBase(im, "SaveWarning_InfoWin", sky::Layer::Notice),
      WarningText(root.add_text("WarningText", sky::text::SaveFailed)) {
  WarningText.set_style("warning");
  root.set_active(false);
}

void SaveWarning_InfoWin::Refresh(bool writing_ok) {
  // The window is out of step exactly when both values are equal: shown though writing works, or
  // hidden though it fails. Otherwise nothing is touched, so this can be called repeatedly.
  if (root.active() == writing_ok) root.set_active(!writing_ok);
}

// ---- gain notices ----

PromptMessage_InFoGrid::PromptMessage_InFoGrid(InstanceManager& im, sky::Widget& c)
    : cell(c), MessageIcon(c.add_image("MessageIcon")), MessageContent(c.add_text("MessageContent")), im(im) {}

void PromptMessage_InFoGrid::UpdateShowProp(int propId, int count) {
  auto& dict = *im.gameDictionary;
  std::string icon, name;
  int grade = 0;
  // Works for any of the record maps: get copies the record's fields into the locals above, then
  // the bare icon name is turned into a resource path.
  auto pick = [&](auto& map, const char* folder, auto get) {
    auto it = map.find(propId);
    if (it == map.end()) {
      spdlog::error("notice for id {}: no such record", propId);
      return false;
    }
    get(*it->second);
    icon = sky::resource_path(folder, icon);
    return true;
  };
  bool found = false;
  // The id's range picks the table: 3500 is equipment, 4200 a gem, 8001 a hero chip. Ids in the
  // gaps, such as 4500 or 7000, match no branch and leave found false. Gems and treasure maps set
  // no grade, so it stays 0.
  if (propId < 3000) {
    found = pick(dict.KnapsackDict, "Icon/Knapsack_Icon", [&](auto& r) { icon = r.Icon, name = r.Name, grade = r.Color; });
  } else if (propId < 4000) {
    found = pick(dict.EquipDict, "Icon/Equip_Icon", [&](auto& r) { icon = r.Icon, name = r.Name, grade = r.Color_; });
  } else if (propId < 4500) {
    found = pick(dict.GemsDict, "Icon/Gem_Icon", [&](auto& r) { icon = r.B_Icon, name = r.B_Name; });
  } else if (propId >= 7001 && propId < 7500) {
    found = pick(dict.TreasureMapDict, "Icon/TreasureMap_Icon",
                 [&](auto& r) { icon = r.Treasure_Icon, name = r.Treasure_Name; });
  } else if (propId >= 8001 && propId < 8500) {
    found = pick(dict.StaffChipDict, "AllTextrue/StaffChip_T", [&](auto& r) { icon = r.Icon, name = r.Name, grade = r.StaffColor; });
  }
  if (!found) return;  // the cell stays as the template made it
  im.publicFontColor->SetIcon(MessageIcon, icon, name, grade);
  MessageContent.set_text(fmt::format("{} x {}", name, count));
}

PromptMessage_InFoWin::PromptMessage_InFoWin(InstanceManager& im)
    : WindowBase(im, "PromptMessage_InFoWin", sky::Layer::Notice), MessageTrans(root.add_list("MessageTrans")) {
  MessageTrans.set_style("notices");
  MessageTrans.set_layout(sky::Widget::Layout::Rows);
  root.set_active(false);
}

void PromptMessage_InFoWin::Show() { show_window(); }
void PromptMessage_InFoWin::Hide() { hide_window(); }

void PromptMessage_InFoWin::ShowMessages(int id, int count) {
  Show();
  MessageId = id;
  MessageCount = count;
  UpdateShowMessages();
}

void PromptMessage_InFoWin::UpdateShowMessages() {
  auto& cell = MessageTrans.add_cell();
  // The grid holds just references, so it may end with this call while the cell lives on in the
  // list.
  PromptMessage_InFoGrid grid(im, cell);
  grid.UpdateShowProp(MessageId, MessageCount);
  // Cells are renumbered as older ones go, so the sequence keeps the widget itself.
  sky::Widget* made = &cell;
  // The window closes one second after a removal if no cell is left. With notices at 0 s and 1.5
  // s, the check at 3 s still finds the second cell; that one goes at 3.5 s and the window hides
  // at 4.5 s.
  scheduler().after(this, 2.0, [this, made] {
    MessageTrans.remove_cell(made);
    scheduler().after(this, 1.0, [this] {
      if (MessageTrans.cell_count() == 0) hide_window();
    });
  });
}
