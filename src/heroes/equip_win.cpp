/*
 * Lists the knapsack's unworn pieces and shows a single piece in detail; the two windows reach
 * each other through the instance manager. A click on a cell goes to JudgeUiState, which either
 * marks the piece for dismantling or opens the piece view with a button chosen from the list's
 * CurrentScene. That button runs SelectEquip, which passes the piece to the hero view or to the
 * handler registered for the scene, then closes both windows. Confirmed marks are copied into
 * resolving_ and taken apart one a frame. Showing, hiding or switching mode first completes a
 * running batch, so none is left half done.
 */
#include "heroes/equip_win.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/data/game_dictionary.h"
#include "core/data/records.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/scene_hooks.h"
#include "core/texts.h"
#include "equipment/equip_class.h"
#include "heroes/hero_texts.h"
#include "heroes/staff_prop_win.h"
#include "heroes/suits.h"
#include "inventory/knapsack.h"

namespace {
constexpr int kParts = 2054;    // 装备碎片
constexpr int kEssence = 2060;  // 魔力精华
// The hex digits are the fractions times 255: 0.784 gives about 200, which is C8, and 0.086 gives
// about 22, which is 16.
constexpr const char* kGrey = "#C8C8C8";   // (0.784, 0.784, 0.784)
constexpr const char* kGreen = "#16FD00";  // (0.086, 0.992, 0)

std::string tinted(const char* color, const std::string& text) {
  return std::string("<color=") + color + ">" + text + "</color>";
}
}  // namespace

// A grade outside 1 to 5 yields 0 and 0; dismantle then adds no material but still removes the
// piece and returns its gems.
sky::ResolveYield sky::resolve_yield(int color) {
  switch (color) {
    case 1: return {10, 0};
    case 2: return {25, 10};
    case 3: return {7, 1};
    case 4: return {15, 5};
    case 5: return {40, 20};
    default: return {};
  }
}

// ---- cell ----

Equip_InfoGrid::Equip_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<EquipClass> ec)
    : CurrentEquip(std::move(ec)),
      Current_ClikBtn(cell.add_button("Current_ClikBtn", CurrentEquip->Name, {})),
      Icon(Current_ClikBtn.add_image("Icon")),
      SelectMark(Current_ClikBtn.add_image("SelectMark", "AllTextrue/Other_T/ResolveMark_UI")) {
  // Read from the member, since ec has already been moved from. CurrentEquip is declared before
  // the widgets, so it is set by the time the button takes its name.
  auto& e = *CurrentEquip;
  Icon.set_picture_role(sky::Widget::PictureRole::Named);  // the picture names the piece for the button
  im.publicFontColor->SetIcon(Icon, sky::resource_path("Icon/Equip_Icon", e.Icon), e.Name, e.Color_);
  SelectMark.set_active(false);
}

// ---- list ----

Equip_InfoWin::Equip_InfoWin(InstanceManager& im)
    : WindowBase(im, "Equip_InfoWin", sky::Layer::Window),
      CurrentScene(sky::text::DefaultScene),
      CurrentType(sky::text::None),
      UIState(sky::text::ExitResolve),
      DimBg(root.add_panel("DimBg")),
      EquipContent(root.add_list("EquipContent")),
      OpenResolve_Btn(root.add_panel("ButtonTrans").add_button("OpenResolve_Btn", "分解", [this] { OpenResolve(); })),
      ExitResolve_Btn(root.field("ButtonTrans").add_button("ExitResolve_Btn", "退出分解", [this] { ExitResolve(); })),
      Resolve_Btn(root.field("ButtonTrans").add_button("Resolve_Btn", "确认分解", [this] { ResolveSelectEquip(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] {
        // The piece view is a window of its own and would stay open over a closed list, so it is
        // hidden too.
        Hide();
        if (this->im.lookEquip_InfoWin) this->im.lookEquip_InfoWin->Hide();
      })) {
  root.add_text("TitleText", "装备").set_style("title");
  DimBg.add_text("DimText", "选择要分解的装备");
  EquipContent.set_style("grid");
  for (auto* w : {&DimBg, &OpenResolve_Btn, &ExitResolve_Btn, &Resolve_Btn}) w->set_active(false);
  root.set_active(false);
}

Equip_InfoWin::~Equip_InfoWin() = default;

void Equip_InfoWin::SetSelectHandler(const std::string& scene, SelectHandler h) { handlers_[scene] = std::move(h); }

// A scene without an entry and one registered with an empty function both give null, so a caller
// needs one test before calling. The pointer refers into handlers_ and is not a copy.
const Equip_InfoWin::SelectHandler* Equip_InfoWin::select_handler(const std::string& scene) const {
  auto it = handlers_.find(scene);
  return it == handlers_.end() || !it->second ? nullptr : &it->second;
}

void Equip_InfoWin::Show(const std::string& type, const std::string& scene) {
  finish_resolve_now();
  // The list opens in normal state: marks never carry into another mode.
  ExitResolve();
  show_window();
  // ExitResolve has just set the dismantle button from the previous scene and type, so the buttons
  // are cleared before the new mode decides.
  for (auto* w : {&DimBg, &OpenResolve_Btn, &ExitResolve_Btn, &Resolve_Btn}) w->set_active(false);
  CurrentScene = scene;
  CurrentType = type;
  if (type == sky::text::None) {
    DefaultUpdateShow();
    OpenResolve_Btn.set_active(scene == sky::text::DefaultScene);
  } else {
    EquipUpdateShow(type);
  }
  auto* guide = im.guideController;
  // Guide step 8 ends once the list is open; step 9 points at the cells, and the piece view's
  // open() carries on from there.
  if (guide->GuideIndex == 8) guide->SetGuideStep(&EquipContent, 9);
}

void Equip_InfoWin::Hide() {
  // Closing mid-way finishes the dismantling, save included.
  finish_resolve_now();
  // Marks that were not confirmed are dropped here, and their pieces stay in the bag.
  ExitResolve();
  hide_window();
}

void Equip_InfoWin::DefaultUpdateShow() { list(sky::text::None); }
void Equip_InfoWin::EquipUpdateShow(const std::string& type) { list(type); }

void Equip_InfoWin::list(const std::string& type) {
  // Must come before grids.clear(): EquipGrid_List holds raw pointers to the cells, and InitSelect
  // writes through them.
  InitSelect();
  EquipContent.clear_cells();
  grids.clear();
  auto& bag = im.knapsack->EquipList;
  // Sorts the knapsack's own list, not a copy, so the bag keeps this order afterwards. Higher
  // grades come first, and the stable sort leaves pieces of equal grade in their earlier order:
  // grades 2, 5, 2 become 5, 2, 2 with the two 2s unswapped.
  std::stable_sort(bag.begin(), bag.end(), [](const auto& a, const auto& b) { return a->Color_ > b->Color_; });
  const bool all = type == sky::text::None;
  for (auto& ec : bag) {
    if (ec->WearEquip || (!all && ec->Type_ != type)) continue;
    auto grid = std::make_unique<Equip_InfoGrid>(im, EquipContent.add_cell(), ec);
    auto* g = grid.get();
    // The raw pointer stays valid when grids grows, because each cell lives on the heap behind its
    // unique_ptr.
    grid->Current_ClikBtn.set_on_click([this, g] { JudgeUiState(*g); });
    grids.push_back(std::move(grid));
  }
}

// The confirm button is not shown yet; AddEquip brings it up with the first mark.
void Equip_InfoWin::OpenResolve() {
  finish_resolve_now();
  UIState = sky::text::EnterResolve;
  DimBg.set_active(true);
  ExitResolve_Btn.set_active(true);
  OpenResolve_Btn.set_active(false);
}

void Equip_InfoWin::ExitResolve() {
  // Leaving the mode does not call off a confirmed batch: the remaining pieces are taken apart at
  // once.
  finish_resolve_now();
  UIState = sky::text::ExitResolve;
  Resolve_Btn.set_active(false);
  DimBg.set_active(false);
  ExitResolve_Btn.set_active(false);
  // Dismantling is offered just for the unfiltered list in the default scene, the same condition
  // Show applies.
  OpenResolve_Btn.set_active(CurrentScene == sky::text::DefaultScene && CurrentType == sky::text::None);
  InitSelect();
}

// Returns marked cells to their unmarked state, then empties both selection lists. It does not
// touch the confirm button, so ExitResolve and finish_resolve hide that themselves.
void Equip_InfoWin::InitSelect() {
  for (auto* g : EquipGrid_List) {
    g->SelectMark.set_active(false);
    g->is_Select = true;
  }
  EquipGrid_List.clear();
  SelectEquip_Save.clear();
}

// SelectEquip_Save and EquipGrid_List describe the same marks, one by piece and one by cell, so
// AddEquip, RemoveEquip and InitSelect change them together.
void Equip_InfoWin::AddEquip(Equip_InfoGrid& grid) {
  grid.SelectMark.set_active(true);
  SelectEquip_Save.push_back(grid.CurrentEquip);
  EquipGrid_List.push_back(&grid);
  Resolve_Btn.set_active(!SelectEquip_Save.empty());
}

void Equip_InfoWin::RemoveEquip(Equip_InfoGrid& grid) {
  grid.SelectMark.set_active(false);
  std::erase(SelectEquip_Save, grid.CurrentEquip);
  std::erase(EquipGrid_List, &grid);
  if (SelectEquip_Save.empty()) Resolve_Btn.set_active(false);
}

void Equip_InfoWin::JudgeUiState(Equip_InfoGrid& grid) {
  if (resolve_running_) return;  // the marked pieces are being taken apart
  auto& bag = im.knapsack->EquipList;
  auto ec = grid.CurrentEquip;
  // A cell left from before the piece was worn elsewhere or taken apart does nothing.
  if (ec->WearEquip || std::find(bag.begin(), bag.end(), ec) == bag.end()) return;
  auto& look = *im.lookEquip_InfoWin;
  if (UIState == sky::text::EnterResolve) {
    // The flag reads the other way round: it starts true on an unmarked cell, so the first click
    // makes it false and marks the piece, and the second makes it true and unmarks it.
    grid.is_Select = !grid.is_Select;
    if (!grid.is_Select) {
      look.DefaultShow(ec);
      AddEquip(grid);
    } else {
      look.Hide();
      RemoveEquip(grid);
    }
  } else {
    look.OtherEquipShow(ec);
  }
}

void Equip_InfoWin::ResolveSelectEquip() {
  if (resolve_running_ || SelectEquip_Save.empty()) return;
  sky::hooks::monitor_task(im, "其他", 200022);
  // The batch works on its own copy of the marks. Setting resolve_running_ before the first frame
  // is scheduled makes JudgeUiState ignore clicks, so the selection can't change underneath it.
  resolving_ = SelectEquip_Save;
  resolve_running_ = true;
  Resolve_Btn.set_active(false);
  scheduler().next_frame(this, [this] { resolve_next(); });
}

// Takes apart one piece a frame and finishes in the same frame as the last one: three marked
// pieces use three frames, with the save on the third.
void Equip_InfoWin::resolve_next() {
  if (!resolving_.empty()) {
    // The piece is passed by reference to the front element, so it may be erased from resolving_
    // only after dismantle returns.
    dismantle(resolving_.front());
    resolving_.erase(resolving_.begin());
  }
  if (resolving_.empty()) finish_resolve();
  else scheduler().next_frame(this, [this] { resolve_next(); });
}

void Equip_InfoWin::dismantle(const std::shared_ptr<EquipClass>& ec) {
  auto& kn = *im.knapsack;
  auto it = std::find(kn.EquipList.begin(), kn.EquipList.end(), ec);
  // A piece that has left the bag or been put on since it was marked is skipped without yielding
  // anything.
  if (it == kn.EquipList.end() || ec->WearEquip) return;
  auto y = sky::resolve_yield(ec->Color_);
  if (y.parts > 0) kn.AddKnapsackList(kParts, y.parts);
  if (y.essence > 0) kn.AddKnapsackList(kEssence, y.essence);
  for (auto* socket : {&ec->Kong1, &ec->Kong2, &ec->Kong3, &ec->Kong4}) {
    if (!*socket) continue;
    // The gem goes back to the bag and is taken off the piece while the socket still points to it;
    // reset() comes last because both calls read the gem.
    kn.AddGems((*socket)->B_Id, 1);
    TakeGems(*ec, **socket);
    socket->reset();
  }
  kn.EquipList.erase(it);
  kn.equipsChanged.mark();
}

void Equip_InfoWin::finish_resolve() {
  // The flag is cleared first so that a later finish_resolve_now does nothing. UIState is left
  // alone: when a batch runs out by itself the list stays in dismantle mode, ready for new marks.
  resolve_running_ = false;
  resolving_.clear();
  // When finish_resolve_now cuts in, a resolve_next is still scheduled; left there, it would find
  // the queue empty and run this method, with its saves, a second time.
  scheduler().cancel_owner(this);
  DefaultUpdateShow();
  Resolve_Btn.set_active(false);
  // The pieces, the materials and the gems they held are written together.
  im.knapsack->equipsChanged.mark();
  im.game_Save->Save(sky::save_key::Equips);
  im.game_Save->Save(sky::save_key::Items);
  im.game_Save->Save(sky::save_key::Gems);
  im.lookEquip_InfoWin->Hide();
}

// Does the rest of the batch in one go. Without a running batch it returns at once, which is why
// the mode changes can call it freely.
void Equip_InfoWin::finish_resolve_now() {
  if (!resolve_running_) return;
  for (auto& ec : resolving_) dismantle(ec);
  finish_resolve();
}

// ---- piece view ----

LookEquip_InfoWin::LookEquip_InfoWin(InstanceManager& im)
    : WindowBase(im, "LookEquip_InfoWin", sky::Layer::Popup),
      NameText(root.add_text("NameText")),
      Icon(root.add_image("Icon")),
      GradeText(root.add_text("GradeText")),
      ValueContent(root.add_list("ValueContent")),
      EntryContent(root.add_list("EntryContent")),
      GemTrans(root.add_panel("GemTrans")),
      SuitTrans(root.add_panel("SuitTrans")),
      Content_One(SuitTrans.add_text("Content_One")),
      Content_Two(SuitTrans.add_text("Content_Two")),
      Select_Btn(root.add_panel("ButtonTrans").add_button("Select_Btn", "装备", [this] { SelectEquip(); })),
      GH_Btn(root.field("ButtonTrans").add_button("GH_Btn", "更换", [this] {
        if (!Current_LookEquip) return;
        // Listing the worn piece's own slot type offers replacements that fit the same slot.
        auto type = Current_LookEquip->Type_;
        Hide();
        this->im.equip_InfoWin->Show(type, sky::text::ChangeScene);
      })),
      TX_Btn(root.field("ButtonTrans").add_button("TX_Btn", "卸下", [this] {
        if (Current_LookEquip) this->im.staffProp_InfoWin->TX_EquipBtn(Current_LookEquip);
      })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  NameText.set_style("title");
  ValueContent.set_style("rows");
  EntryContent.set_style("rows");
  for (int i = 1; i <= 4; ++i) GemIcons.push_back(&GemTrans.add_image("Gem" + std::to_string(i)));
  root.set_active(false);
}

void LookEquip_InfoWin::open(const std::shared_ptr<EquipClass>& ec) {
  Current_LookEquip = ec;
  show_window();
  UpdateShow(*ec);
  auto* guide = im.guideController;
  if (guide->GuideIndex == 9) guide->SetGuideStep(&Select_Btn, 10);
}

void LookEquip_InfoWin::ChangeEquipShow(const std::shared_ptr<EquipClass>& ec) {
  if (!ec) return;
  // Remembers the worn piece. Choosing a replacement from the list changes Current_LookEquip but
  // not this, and SelectEquip needs both for the exchange.
  Old_Equip = ec;
  Select_Btn.set_active(false);
  GH_Btn.set_active(true);
  TX_Btn.set_active(true);
  open(ec);
}

void LookEquip_InfoWin::DefaultShow(const std::shared_ptr<EquipClass>& ec) {
  if (!ec) return;
  Select_Btn.set_active(false);
  GH_Btn.set_active(false);
  TX_Btn.set_active(false);
  open(ec);
}

void LookEquip_InfoWin::OtherEquipShow(const std::shared_ptr<EquipClass>& ec) {
  if (!ec) return;
  auto& list = *im.equip_InfoWin;
  const auto& scene = list.CurrentScene;
  GH_Btn.set_active(false);
  TX_Btn.set_active(false);
  if (scene == sky::text::PropertyScene) {
    Select_Btn.set_text("装备");
    Select_Btn.set_active(true);
  } else if (scene == sky::text::ChangeScene) {
    Select_Btn.set_text("更换");
    Select_Btn.set_active(true);
  } else {
    // The furnace and the inlay take the piece once they have said what to do with it.
    Select_Btn.set_text("放入");
    Select_Btn.set_active(scene != sky::text::DefaultScene && list.select_handler(scene));
  }
  open(ec);
}

void LookEquip_InfoWin::Hide() { hide_window(); }

void LookEquip_InfoWin::SelectEquip() {
  if (!Current_LookEquip) return;
  // Piece and scene are copied, so they hold even if a called window changes either window's
  // fields.
  auto ec = Current_LookEquip;
  auto& list = *im.equip_InfoWin;
  const std::string scene = list.CurrentScene;
  if (scene == sky::text::PropertyScene) {
    im.staffProp_InfoWin->SetWearBtn(ec);
  } else if (scene == sky::text::ChangeScene) {
    im.staffProp_InfoWin->ChangeWearBtn(Old_Equip, ec);
  } else if (auto* h = list.select_handler(scene)) {
    (*h)(ec);
  }
  list.Hide();
  Hide();
}

void LookEquip_InfoWin::UpdateShow(const EquipClass& ec) {
  auto& colors = *im.publicFontColor;
  std::string title = ec.Name;
  if (ec.StrengLevel > 0) title += fmt::format(" + {}", ec.StrengLevel);
  NameText.set_text(colors.SetEquipColor(ec.Color_, title));
  colors.SetIcon(Icon, sky::resource_path("Icon/Equip_Icon", ec.Icon), ec.Name, ec.Color_);
  GradeText.set_text(fmt::format("等级：{}", ec.Grade));

  ValueContent.clear_cells();
  const std::pair<const char*, int> values[] = {
      {"生命上限：", ec.Z_Equip_Hp},           {"物理攻击：", ec.Z_Equip_Attack}, {"魔法攻击：", ec.Z_Equip_MagicAttack},
      {"物理防御：", ec.Z_Equip_Defense},      {"魔法防御：", ec.Z_Equip_MagicDefense},
      {"速度：", ec.Z_Equip_Speed},            {"暴击：", ec.Z_Equip_Hit}};
  // Values of zero or less get no row, so the list shows just what the piece adds.
  for (auto& [label, v] : values)
    if (v > 0) ValueContent.add_cell().add_text("ValueText", label + std::to_string(v));
  if (ec.Z_Equip_HitDamage > 0)
    ValueContent.add_cell().add_text("ValueText", "暴击伤害：" + std::to_string(ec.Z_Equip_HitDamage) + "%");

  EntryContent.clear_cells();
  for (auto& e : ec.EntryList) {
    std::string line = e.Name + " + " + std::to_string(e.EntryValue);
    if (auto c = sky::entry_grade_color(e.EntryValue, ec.Grade)) line = tinted(c->hex().c_str(), line);
    EntryContent.add_cell().add_text("EntryText", line);
  }

  GemTrans.set_active(ec.GemKong > 0);
  const std::shared_ptr<GemsClass>* sockets[] = {&ec.Kong1, &ec.Kong2, &ec.Kong3, &ec.Kong4};
  for (int i = 0; i < 4; ++i) {
    auto& icon = *GemIcons[i];
    // With GemKong at 2, the first two icons show and the other two are hidden; a visible socket
    // without a gem gets the empty picture.
    icon.set_active(i < ec.GemKong);
    if (auto& gem = *sockets[i]) {
      icon.set_image(sky::resource_path("Icon/Gem_Icon", gem->B_Icon));
      icon.set_text(gem->B_Name);
    } else {
      icon.set_image("Icon/Other_Icon/C_Gem_K");
      icon.set_text("空");
    }
  }

  // Reset before the early return, so a count from the piece viewed earlier can't remain.
  Suits_Num = 0;
  if (ec.SuitName == sky::text::None) {
    SuitTrans.set_active(false);
    return;
  }
  SuitTrans.set_active(true);
  std::string one, two;
  auto& suits = im.gameDictionary->SuitDict;
  if (auto it = suits.find(ec.SuitName); it != suits.end()) one = it->second->Content_One, two = it->second->Content_Two;
  // Counted on the hero shown, only while it wears this piece.
  auto* view = im.staffProp_InfoWin;
  if (view && view->CurrentStaff) {
    auto* slot = sky::slot_of(*view->CurrentStaff, ec.Type_);
    // Matched by key, not by pointer: a piece merely listed, while the hero wears another in that
    // slot, keeps the count at 0 and both lines grey.
    if (slot && *slot && (*slot)->EquipsKey == ec.EquipsKey) {
      view->CompareTZ(*view->CurrentStaff);
      Suits_Num = view->GetNumberOfComponentForSuit(ec.SuitName);
    }
  }
  // The lines light up separately: with 4 pieces of the suit the first is green and the second
  // still grey.
  Content_One.set_text(tinted(Suits_Num >= 3 ? kGreen : kGrey, one));
  Content_Two.set_text(tinted(Suits_Num >= 5 ? kGreen : kGrey, two));
}
