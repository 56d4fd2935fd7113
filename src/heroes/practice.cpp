/*
 * Builds the training window and turns gold or training items into experience for the discipline
 * on show. A tab looks its record up by name and passes it to UpdateShow, which makes it
 * CurrentPc; UseGold and UseProp then charge the player, add experience to that record and end in
 * UpdateLevel. A level gained also changes the hero records held by card_InfoWin, so practice and
 * heroes are marked and saved as a pair. With no discipline selected, the spending methods return
 * at once.
 */
#include "heroes/practice.h"

#include <fmt/format.h>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/scene_hooks.h"
#include "core/texts.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"

namespace {
constexpr const char* kCapMessage = "已经达到了强化的最高级别，无法再加强了！";
// The total a discipline raises, by its practice table id.
int* practice_total(StaffClass& sc, int id) {
  // The pointer leads straight into the hero record, so the caller adds through it. An id outside
  // 1 to 5 gives nullptr, which has to be tested before use.
  switch (id) {
    case 1: return &sc.Z_Attack;
    case 2: return &sc.Z_MagicAttack;
    case 3: return &sc.Z_Defense;
    case 4: return &sc.Z_MagicDefense;
    case 5: return &sc.Z_Hp;
    default: return nullptr;
  }
}
}  // namespace

// Members are initialised in the header's declaration order, and this list depends on it: ExpText
// creates the ExpTrans panel that ExpSlider then fetches with field(). GlodText and PropText need
// ConsumeText first in the same way, and the later buttons need Learn1Btn.
PracticeInfoWin::PracticeInfoWin(InstanceManager& im)
    : WindowBase(im, "PracticeInfoWin", sky::Layer::Window),
      TabTrans(root.add_panel("TabTrans")),
      NameText(root.add_text("NameText")),
      ExpText(root.add_panel("ExpTrans").add_text("ExpText")),
      ExpSlider(root.field("ExpTrans").add_slider("ExpSlider", 0, 1, 0, {})),
      TitleText(root.add_text("TitleText")),
      InformationText(root.add_text("InformationText")),
      ConsumeText(root.add_panel("ConsumeTrans").add_text("ConsumeText")),
      GlodText(root.field("ConsumeTrans").add_text("GlodText")),
      PropText(root.field("ConsumeTrans").add_text("PropText")),
      ValueText(root.add_text("ValueText")),
      LevelsText(root.add_text("LevelsText")),
      Learn1Btn(root.add_panel("ButtonTrans").add_button("Learn1Btn", "修炼1次", [this] { UseGold(1); })),
      Learn10Btn(root.field("ButtonTrans").add_button("Learn10Btn", "修炼10次", [this] { UseGold(10); })),
      UsePropBtn(root.field("ButtonTrans").add_button("UsePropBtn", "使用修炼秘籍", [this] { UseProp(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("HeadText", "修炼馆").set_style("title");
  ExpSlider.set_style("bar");
  ExpSlider.set_interactable(false);
  // One tab per table row, in table order; the toggles are made once, the records they show are
  // looked up by name each time (a continue replaces them).
  for (auto& [id, row] : im.gameDictionary->PracticeDict) {
    std::string name = row->Name;
    auto& t = TabTrans.add_toggle("Tab" + std::to_string(id), name, [this, name](bool on) {
      if (!on) return;
      auto it = SavePracticeClassDict.find(name);
      if (it != SavePracticeClassDict.end()) UpdateShow(it->second);
    });
    t.set_toggle_group("practice_tab");
    t.set_style("tab");
    tabs_.emplace_back(&t, name);
  }
  // The records do not exist until the next call, so a tab callback run here would find nothing to
  // show.
  if (!tabs_.empty()) tabs_.front().first->set_on_silent(true);
  CreatePracticeDict();
  root.set_active(false);
}

PracticeInfoWin::~PracticeInfoWin() = default;

// Each record is a copy of its table row, so training never alters the table. CurrentPc is dropped
// because it would keep an old record alive, and gold spent on that one would be missing from the
// new map.
void PracticeInfoWin::CreatePracticeDict() {
  SavePracticeClassDict.clear();
  for (auto& [id, row] : im.gameDictionary->PracticeDict)
    SavePracticeClassDict[row->Name] = std::make_shared<PracticeClass>(*row);
  CurrentPc.reset();
}

void PracticeInfoWin::Show() {
  sky::hooks::monitor_task(im, "其他", 200015);
  show_window();
  if (tabs_.empty()) return;
  // Always on the first discipline ("物攻强化"), shown once.
  auto* first = tabs_.front().first;
  // A first tab that is already on gets its record drawn by hand; otherwise set_on leaves the
  // drawing to the tab's callback.
  if (first->is_on()) {
    if (auto it = SavePracticeClassDict.find(tabs_.front().second); it != SavePracticeClassDict.end())
      UpdateShow(it->second);
  } else {
    first->set_on(true);
  }
  write_levels();
}

void PracticeInfoWin::Hide() { hide_window(); }

int PracticeInfoWin::held_items() const {
  auto& items = im.knapsack->KnapsackPropDict;
  auto it = items.find(TrainingItem);
  return it == items.end() ? 0 : it->second->Count_Int;
}

void PracticeInfoWin::UpdateShow(const std::shared_ptr<PracticeClass>& pc) {
  if (!pc) return;
  CurrentPc = pc;
  NameText.set_text(fmt::format("{}  Lv.{}", pc->Name, pc->Level));
  write_exp();
  TitleText.set_text(pc->Title);
  InformationText.set_text(pc->Information);
  ConsumeText.set_text(fmt::format("每次消耗 {} 金币", pc->Consume));
  GlodText.set_text(fmt::format("金币：{}", im.gamePlayer_ControlCenter->Glod()));
  PropText.set_text(fmt::format("修炼秘籍：{}", held_items()));
  ValueText.set_text(fmt::format("每级 +{}", pc->ValueInt));
}

void PracticeInfoWin::write_exp() {
  auto& pc = *CurrentPc;
  ExpText.set_text(fmt::format("{}/{}", pc.Exp, pc.MaxExp));
  // The cast comes before the division, so 50 of 1600 gives 0.03125 rather than an integer 0. A
  // MaxExp of zero shows an empty bar instead of dividing by it.
  ExpSlider.set_value(pc.MaxExp > 0 ? static_cast<double>(pc.Exp) / pc.MaxExp : 0.0);
}

void PracticeInfoWin::write_levels() {
  std::string out;
  for (auto& [toggle, name] : tabs_) {
    auto it = SavePracticeClassDict.find(name);
    if (it == SavePracticeClassDict.end()) continue;
    if (!out.empty()) out += "  ";
    out += fmt::format("{} Lv.{}", name, it->second->Level);
  }
  LevelsText.set_text(out);
}

void PracticeInfoWin::refuse_at_cap() { im.tip->ShowContent(kCapMessage); }

void PracticeInfoWin::UseGold(int n) {
  if (!CurrentPc) return;
  auto& pc = *CurrentPc;
  // At the top level nothing is paid for a step that cannot count.
  if (pc.Level >= MaxLevel) return refuse_at_cap();
  auto& gp = *im.gamePlayer_ControlCenter;
  // Widened before multiplying, so ten steps at a high price cannot overflow an int.
  const std::int64_t cost = std::int64_t{n} * pc.Consume;
  if (gp.Glod() < cost) {
    im.tip->ShowContent("金币不够，去攒一些金币吧！");
    return;
  }
  // One step is worth 10 experience, so the ten-step button gives 100, as much as one training
  // item does in UseProp.
  pc.Exp += 10 * n;
  practiceChanged.mark();
  gp.AddGlod(-cost);
  GlodText.set_text(fmt::format("金币：{}", gp.Glod()));
  UpdateLevel();
}

void PracticeInfoWin::UseProp() {
  if (!CurrentPc) return;
  if (CurrentPc->Level >= MaxLevel) return refuse_at_cap();
  if (held_items() <= 0) {
    im.tip->ShowContent(sky::text::ItemShort);
    return;
  }
  CurrentPc->Exp += 100;
  practiceChanged.mark();
  im.knapsack->AddKnapsackList(TrainingItem, -1);
  PropText.set_text(fmt::format("修炼秘籍：{}", held_items()));
  UpdateLevel();
}

void PracticeInfoWin::UpdateLevel() {
  if (!CurrentPc) return;
  auto& pc = *CurrentPc;
  if (pc.Level > MaxLevel - 1) return refuse_at_cap();
  // One level per call is enough for the buttons: starting with Exp below MaxExp, a gain of at
  // most 100 leaves less than 100 over, and the next threshold is at least 400.
  if (pc.Exp >= pc.MaxExp) {
    pc.Level += 1;
    NameText.set_text(fmt::format("{}  等级：{}", pc.Name, pc.Level));
    // The old threshold has to be subtracted before it is replaced. At level 3 with 1250 of 1200,
    // the record moves to level 4 with 50 of 1600; in the reverse order Exp would become -350.
    pc.Exp -= pc.MaxExp;
    pc.MaxExp = pc.Level * 400;
    ValueText.set_text(fmt::format("每级 +{}", pc.ValueInt));
    AddPraticeProperty(pc);
    write_levels();
    // The level and the totals it raised are written together.
    im.card_InfoWin->heroesChanged.mark();
    im.game_Save->Save(sky::save_key::Practice);
    im.game_Save->Save(sky::save_key::Heroes);
  }
  write_exp();
}

// Adds the gain of a single level, so it must run exactly once per level. Heroes not yet owned are
// raised too, which means one recruited later already carries the bonus.
void PracticeInfoWin::AddPraticeProperty(const PracticeClass& pc) {
  for (auto& [id, sc] : im.card_InfoWin->StaffClassDict)
    if (auto* total = practice_total(*sc, pc.ID)) *total += pc.ValueInt;
}
