/*
 * Moves gems between the bag's counts and the four sockets of a piece of equipment, and sells
 * them. The inlay window holds the chosen piece; pressing a filled socket opens the gem view,
 * pressing an empty one opens the gem list for its colour. The list remembers the scene it was
 * opened for, and the gem view reads that scene to decide whether its select button sockets or
 * swaps. Since other windows can change the piece or the bag meanwhile, each socket change checks
 * both again before it touches anything.
 */
#include "inventory/gem_windows.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_keys.h"
#include "core/save_steps.h"
#include "core/scene_hooks.h"
#include "core/texts.h"
#include "equipment/equip_class.h"
#include "inventory/furnace_common.h"
#include "inventory/knapsack.h"

namespace {
constexpr const char* kInlayScene = "镶嵌场景";
constexpr const char* kSwapScene = "换石场景";
constexpr const char* kEmptyPicture = "Icon/Other_Icon/Alpha0_Image";
constexpr const char* kAddPicture = "Icon/Other_Icon/Add_Equip";
constexpr const char* kEmptySocket = "Icon/Other_Icon/C_Gem_K";
// Socket colours: Kong1 red, Kong2 yellow, Kong3 blue, Kong4 green.
constexpr std::array<const char*, 4> kColours = {"红宝石", "黄宝石", "蓝宝石", "绿宝石"};

std::string gem_icon(const GemsClass& g) { return sky::resource_path("Icon/Gem_Icon", g.B_Icon); }

// The bag's counted record of a gem kind, or null.
std::shared_ptr<GemsClass> held(InstanceManager& im, int id) {
  // The map keeps records for kinds with a count of 0 too, so a result that is not null does not
  // mean a gem is held; callers check Count as well.
  auto& dict = im.knapsack->KnapsackGemsDict;
  auto it = dict.find(id);
  return it == dict.end() ? nullptr : it->second;
}
}  // namespace

namespace sky::gems {
// Level 1 reads index 0, so level 3 sells for 1000 and level 7 for 50000. Levels 0 and 8 give 0,
// which ResolveEquip takes as not for sale.
int sale_price(int level) {
  static constexpr std::array<int, 7> kPrice = {200, 500, 1000, 3000, 10000, 30000, 50000};
  return level >= 1 && level <= 7 ? kPrice[static_cast<std::size_t>(level - 1)] : 0;
}

// Returns a reference to the piece's own pointer, so callers can fill or empty the socket through
// it. An index outside 0 to 2 lands on the fourth socket, so the range has to be checked before
// the call.
std::shared_ptr<GemsClass>& kong(EquipClass& ec, int i) {
  switch (i) {
    case 0: return ec.Kong1;
    case 1: return ec.Kong2;
    case 2: return ec.Kong3;
    default: return ec.Kong4;
  }
}

// The cast only lets both overloads share one switch: nothing is written, and the result is handed
// back as const.
const std::shared_ptr<GemsClass>& kong(const EquipClass& ec, int i) { return kong(const_cast<EquipClass&>(ec), i); }

int socket_of(const std::string& colour) {
  // The position in kColours is the socket number, so that table and the switch in kong() must
  // keep the same order: the second colour gives 1, which is Kong2.
  for (std::size_t i = 0; i < kColours.size(); ++i)
    if (colour == kColours[i]) return static_cast<int>(i);
  return -1;
}
}  // namespace sky::gems

// ---- inlay ----

XiangQian_InfoWin::XiangQian_InfoWin(InstanceManager& im)
    : WindowBase(im, "XiangQian_InfoWin", sky::Layer::Window),
      EquipIcon(root.add_panel("EquipTrans").add_image("EquipIcon")),
      AddEquipImage(root.field("EquipTrans").add_image("AddEquipImage", kAddPicture)),
      EquipName(root.field("EquipTrans").add_text("EquipName")),
      DKXQBB_Btn(root.field("EquipTrans").add_button("DKXQBB_Btn", "放入装备", [this] { OpenBB(); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "镶嵌").set_style("title");
  auto& kongs = root.add_panel("KongTrans");
  for (int i = 0; i < 4; ++i) {
    auto& b = kongs.add_button("Kong" + std::to_string(i + 1) + "Btn", kColours[static_cast<std::size_t>(i)], [this, i] { Show_Kong(i); });
    // UpdateKongImages finds this picture again by the same built name, so the two must change
    // together.
    b.add_image("Kong" + std::to_string(i + 1) + "Image", kEmptySocket);
    KongBtns[static_cast<std::size_t>(i)] = &b;
  }
  // Without the equipment list there is no way to choose a piece.
  DKXQBB_Btn.set_active(false);
  root.set_active(false);
}

void XiangQian_InfoWin::Show() {
  sky::hooks::monitor_task(im, "其他", 200017);
  show_window();
  InitShow();
}

void XiangQian_InfoWin::Hide() {
  im.lookGems_InfoWin->Hide();
  im.gem_InfoWin->Hide();
  hide_window();
}

// Goes back to having no piece: the socket buttons stay hidden until Show_Gems receives one. The
// choose button is decided anew each time, because OpenEquipList can be bound after this window
// was built.
void XiangQian_InfoWin::InitShow() {
  CurrentEquip.reset();
  EquipIcon.set_image(kEmptyPicture);
  EquipIcon.set_text("");
  EquipIcon.set_style("");
  EquipName.set_text("");
  AddEquipImage.set_active(true);
  DKXQBB_Btn.set_active(static_cast<bool>(OpenEquipList));
  for (auto* b : KongBtns) b->set_active(false);
}

void XiangQian_InfoWin::OpenBB() {
  if (OpenEquipList) OpenEquipList();
}

// On failure this empties CurrentEquip and closes both gem windows, so callers return at once and
// take references into the piece only after it gave true.
bool XiangQian_InfoWin::UsablePiece() {
  if (sky::furnace::in_bag_unworn(im, CurrentEquip)) return true;
  InitShow();
  im.gem_InfoWin->Hide();
  im.lookGems_InfoWin->Hide();
  return false;
}

void XiangQian_InfoWin::Show_Gems(std::shared_ptr<EquipClass> ec) {
  CurrentEquip = std::move(ec);
  if (!UsablePiece()) return;
  auto& e = *CurrentEquip;
  AddEquipImage.set_active(false);
  im.publicFontColor->SetIcon(EquipIcon, sky::resource_path("Icon/Equip_Icon", e.Icon), e.Name, e.Color_);
  EquipName.set_text(sky::furnace::piece_title(im, e));
  // GemKong counts usable sockets from the first one: with 2, the red and yellow buttons show and
  // the blue and green ones stay hidden.
  for (int i = 0; i < 4; ++i) KongBtns[static_cast<std::size_t>(i)]->set_active(i < e.GemKong);
  UpdateKongImages();
}

void XiangQian_InfoWin::UpdateKongImages() {
  if (!CurrentEquip) return;
  for (int i = 0; i < 4; ++i) {
    auto& gem = sky::gems::kong(*CurrentEquip, i);
    auto& image = KongBtns[static_cast<std::size_t>(i)]->field("Kong" + std::to_string(i + 1) + "Image");
    image.set_image(gem ? gem_icon(*gem) : kEmptySocket);
    image.set_text(gem ? gem->B_Name : "");
  }
}

void XiangQian_InfoWin::Show_Kong(int index) {
  // UsablePiece has to be tested first, because GemKong is read through CurrentEquip, which is
  // null when no piece is usable.
  if (!UsablePiece() || index < 0 || index >= CurrentEquip->GemKong) return;
  auto& gem = sky::gems::kong(*CurrentEquip, index);
  if (gem) {
    // ChangeGemShow also stores this gem as Old_Gc, the one that a later swap takes out.
    im.lookGems_InfoWin->ChangeGemShow(gem);
    im.gem_InfoWin->Hide();
  } else {
    im.lookGems_InfoWin->Hide();
    im.gem_InfoWin->GemsShow(kColours[static_cast<std::size_t>(index)], kInlayScene);
  }
}

void XiangQian_InfoWin::SetGemWearBtn(std::shared_ptr<GemsClass> gem) {
  if (!gem || !UsablePiece()) return;
  int socket = sky::gems::socket_of(gem->B_Type);
  auto bag = held(im, gem->B_Id);
  // The list may be stale: the gem must still be held, and its socket usable and empty.
  if (socket < 0 || socket >= CurrentEquip->GemKong || sky::gems::kong(*CurrentEquip, socket) || !bag || bag->Count <= 0) {
    im.gem_InfoWin->Hide();
    im.lookGems_InfoWin->Hide();
    return;
  }
  sky::hooks::monitor_task(im, "其他", 200006);
  // The socket keeps its own copy of the gem's row, not the bag's counted record.
  auto& row = im.gameDictionary->GemsDict.at(gem->B_Id);
  auto copy = std::make_shared<GemsClass>(*row);
  // Counting is the bag's business; a socketed gem stands for one just by being there.
  copy->Count = 0;
  sky::gems::kong(*CurrentEquip, socket) = copy;
  im.knapsack->AddGems(gem->B_Id, -1);
  // The piece gets the values of the very copy that sits in the socket, so that TX_Gem can later
  // hand the same record to TakeGems.
  SetGems(*CurrentEquip, *copy);
  im.knapsack->equipsChanged.mark();
  im.gem_InfoWin->Hide();
  // Draws the piece again from scratch. The argument is passed by value, so the piece stays alive
  // while Show_Gems moves it back into CurrentEquip.
  Show_Gems(CurrentEquip);
  im.lookGems_InfoWin->Hide();
}

// The argument only tells which socket is meant, through its colour. What comes out is whatever
// that socket holds now, and a second press on an emptied socket gives nothing back.
void XiangQian_InfoWin::TX_Gem(std::shared_ptr<GemsClass> gem) {
  if (!gem || !UsablePiece()) return;
  int socket = sky::gems::socket_of(gem->B_Type);
  if (socket < 0) return;
  auto& slot = sky::gems::kong(*CurrentEquip, socket);
  if (!slot) {  // already taken out
    im.lookGems_InfoWin->Hide();
    return;
  }
  // This second pointer also keeps the record alive after the socket is reset, since TakeGems
  // still reads it.
  auto out = slot;  // the values that went in are the ones that come off
  im.knapsack->AddGems(out->B_Id, 1);
  slot.reset();
  TakeGems(*CurrentEquip, *out);
  im.knapsack->equipsChanged.mark();
  UpdateKongImages();
  im.lookGems_InfoWin->Hide();
}

void XiangQian_InfoWin::ChangeGemBtn(std::shared_ptr<GemsClass> gem) {
  // Set when the filled socket was pressed; Current_Gc of the gem view has moved on to the gem
  // picked from the list by now.
  auto old = im.lookGems_InfoWin->Old_Gc;
  if (!gem || !old || !UsablePiece()) return;
  auto bag = held(im, gem->B_Id);
  // Refused before the old gem comes out, so a stale choice changes nothing.
  if (gem->B_Type != old->B_Type || !bag || (bag->Count <= 0 && gem->B_Id != old->B_Id)) {
    im.gem_InfoWin->Hide();
    im.lookGems_InfoWin->Hide();
    return;
  }
  // Taking out must come first, because SetGemWearBtn refuses a filled socket. It also returns the
  // old gem to the bag, so swapping a gem for its own kind works from a count of 0: the count goes
  // to 1 and then back to 0. Both calls meet the same socket, as the colours were found equal
  // above.
  TX_Gem(old);
  SetGemWearBtn(gem);
}

// ---- gem list ----

Gem_InfoGrid::Gem_InfoGrid(InstanceManager& im, sky::Widget& cell)
    : Gem_Btn(cell.add_button("Gem_Btn", "", {})), Icon(Gem_Btn.add_image("Icon")), Count(Gem_Btn.add_text("Count")), im(im) {
  Icon.set_picture_role(sky::Widget::PictureRole::Named);
  Gem_Btn.set_on_click([this] {
    auto gc = Current_Gc;  // the cells are rebuilt by what the gem view does
    if (gc) this->im.gem_InfoWin->OtherGemShow(gc);
  });
}

// Keeps a pointer to the record it is given, which must not be null. The count text is only what
// was true at this call, so the list has to be built again after a change.
void Gem_InfoGrid::UpdateShow(std::shared_ptr<GemsClass> gc) {
  Current_Gc = std::move(gc);
  Icon.set_image(gem_icon(*Current_Gc));
  Icon.set_text(Current_Gc->B_Name);
  Count.set_text(std::to_string(Current_Gc->Count));
}

Gem_InfoWin::Gem_InfoWin(InstanceManager& im)
    : WindowBase(im, "Gem_InfoWin", sky::Layer::Window),
      GemTrans(root.add_list("GemTrans")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] {
        this->im.lookGems_InfoWin->Hide();
        Hide();
      })) {
  root.add_text("TitleText", "宝石").set_style("title");
  GemTrans.set_layout(sky::Widget::Layout::Grid);
  root.set_active(false);
}

void Gem_InfoWin::GemsShow(const std::string& type, const std::string& scene) {
  show_window();
  CurrentScene = scene;
  CurrentType = type;
  // A list for one colour is a choice for a socket, so the gem view closes until a cell is tapped.
  // Hiding it leaves Old_Gc in place, which a swap still needs.
  if (type != sky::text::None) im.lookGems_InfoWin->Hide();
  // Cells and grids are dropped together: the grids hold references to widgets in the cells, and
  // the click handlers of the cells point back at the grids.
  GemTrans.clear_cells();
  grids_.clear();
  for (auto& [id, gc] : im.knapsack->KnapsackGemsDict) {
    // Kinds that ran out stay in the map with a count of 0, so they are skipped here.
    if (gc->Count <= 0 || (type != sky::text::None && gc->B_Type != type)) continue;
    auto grid = std::make_unique<Gem_InfoGrid>(im, GemTrans.add_cell());
    grid->UpdateShow(gc);
    grids_.push_back(std::move(grid));
  }
}

void Gem_InfoWin::Hide() { hide_window(); }

void Gem_InfoWin::OtherGemShow(std::shared_ptr<GemsClass> gem) {
  auto& view = *im.lookGems_InfoWin;
  // All buttons go off first, so that none is left from the gem shown before. A scene that matches
  // no branch below shows the gem without any action.
  view.HideButtons();
  if (CurrentScene == sky::text::DefaultScene) {
    view.ResBtn.set_active(true);
  } else if (CurrentScene == kSwapScene) {
    view.SelectBtn.set_text("更换");
    view.SelectBtn.set_active(true);
  } else if (CurrentScene == kInlayScene) {
    view.SelectBtn.set_text("镶嵌");
    view.SelectBtn.set_active(true);
  }
  view.UpdateGemsShow(std::move(gem));
}

// ---- gem view ----

LookGems_InfoWin::LookGems_InfoWin(InstanceManager& im)
    : WindowBase(im, "LookGems_InfoWin", sky::Layer::Window),
      Icon(root.add_image("Icon")),
      NameText(root.add_text("NameText")),
      ValueTrans(root.add_panel("ValueTrans")),
      DescriptionText(root.add_text("DescriptionText")),
      SelectBtn(root.add_panel("BtnTrans").add_button("SelectBtn", "镶嵌", [this] { SelectGem(); })),
      ResBtn(root.field("BtnTrans").add_button("ResBtn", "出售", [this] { ResolveEquip(); })),
      GH_Btn(root.field("BtnTrans").add_button("GH_Btn", "更换", [this] {
        // Only the same colour is offered, because a colour fits just one socket and ChangeGemBtn
        // refuses a different one.
        if (Current_Gc) this->im.gem_InfoWin->GemsShow(Current_Gc->B_Type, kSwapScene);
      })),
      TX_Btn(root.field("BtnTrans").add_button("TX_Btn", "取下", [this] {
        if (Current_Gc) this->im.xiangQian_InfoWin->TX_Gem(Current_Gc);
      })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  for (auto* name : {"HpText", "AttackText", "MagicAttackText", "DefenseText", "MagicDefenseText", "SpeedText", "HitText",
                     "HitDamageText"})
    ValueTrans.add_text(name);
  SelectBtn.set_spends(true);
  HideButtons();
  root.set_active(false);
}

void LookGems_InfoWin::Hide() { hide_window(); }

void LookGems_InfoWin::HideButtons() {
  for (auto* b : {&SelectBtn, &ResBtn, &GH_Btn, &TX_Btn}) b->set_active(false);
}

// Fills in the picture and values but leaves the buttons alone; the caller sets them beforehand to
// suit where the gem came from. The gem must not be null.
void LookGems_InfoWin::UpdateGemsShow(std::shared_ptr<GemsClass> gem) {
  show_window();
  Current_Gc = std::move(gem);
  auto& g = *Current_Gc;
  Icon.set_image(gem_icon(g));
  Icon.set_text(g.B_Name);
  NameText.set_text(g.B_Name);
  // A row shows only for a value above 0, so a gem with 20 attack and nothing else has a single
  // row.
  auto line = [this](const char* field, const char* label, int v) {
    auto& t = ValueTrans.field(field);
    t.set_text(label + std::to_string(v));
    t.set_active(v > 0);
  };
  line("HpText", "生命上限 + ", g.B_Hp);
  line("AttackText", "物理攻击 + ", g.B_Attack);
  line("MagicAttackText", "魔法攻击 + ", g.B_MagicAttack);
  line("DefenseText", "物理防御 + ", g.B_Defense);
  line("MagicDefenseText", "魔法防御 + ", g.B_MagicDefense);
  line("SpeedText", "速度 + ", g.B_Speed);
  line("HitText", "暴击 + ", g.B_Hit);
  line("HitDamageText", "暴击伤害 + ", g.B_HitDamage);
  DescriptionText.set_text(g.Description);
}

void LookGems_InfoWin::ChangeGemShow(std::shared_ptr<GemsClass> gem) {
  // Must be copied before the pointer is moved away below.
  Old_Gc = gem;
  HideButtons();
  GH_Btn.set_active(true);
  TX_Btn.set_active(true);
  UpdateGemsShow(std::move(gem));
}

// Goes by the scene of the list, not by the text on the button. In the default scene it does
// nothing.
void LookGems_InfoWin::SelectGem() {
  auto& list = *im.gem_InfoWin;
  if (list.CurrentScene == kSwapScene) im.xiangQian_InfoWin->ChangeGemBtn(Current_Gc);
  else if (list.CurrentScene == kInlayScene) im.xiangQian_InfoWin->SetGemWearBtn(Current_Gc);
}

void LookGems_InfoWin::ResolveEquip() {
  if (!Current_Gc) return;
  auto bag = held(im, Current_Gc->B_Id);
  int price = sky::gems::sale_price(Current_Gc->B_Level);
  // Nothing to sell (sold out meanwhile) or no price for its level: nothing changes.
  if (!bag || bag->Count <= 0 || price <= 0) {
    Hide();
    im.gem_InfoWin->GemsShow(sky::text::None, im.gem_InfoWin->CurrentScene);
    return;
  }
  GlodNum = price;
  im.gamePlayer_ControlCenter->AddGlod(GlodNum);
  im.promptMessage_InFoWin->ShowMessages(2901, GlodNum);
  // AddGems shows no message for a loss, so the player sees the gold message from above and no
  // second one for the gem.
  im.knapsack->AddGems(bag->B_Id, -1);
  // Keeps the scene but goes back to all colours. Listing all colours does not close the gem view,
  // so Hide is still needed at the end.
  im.gem_InfoWin->GemsShow(sky::text::None, im.gem_InfoWin->CurrentScene);
  // Comes after AddGems so that the lowered count is what gets saved.
  im.game_Save->Save(sky::save_key::Gems);
  Hide();
}
