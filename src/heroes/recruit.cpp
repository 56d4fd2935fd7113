#include "heroes/recruit.h"

#include <fmt/format.h>

#include <spdlog/spdlog.h>

#include <array>

#include "core/data/records.h"
#include "core/game_player.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "core/save_keys.h"
#include "equipment/set_equip_info.h"
#include "heroes/card_info_win.h"

namespace {
std::vector<int> ids(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

// Shards a duplicate gives, by quality 1-5; any other quality gives none.
int chips_for_quality(int color) {
  constexpr std::array<int, 5> kChips = {10, 8, 6, 5, 3};
  return color >= 1 && color <= 5 ? kChips[color - 1] : 0;
}

std::string grade_background(InstanceManager& im, int color) {
  auto frame = im.publicFontColor->SetIconBg(color);
  return frame.empty() ? "" : "Icon/Other_Icon/" + frame;
}
}  // namespace

// ---- result cell ----

Recruit_InfoGrid::Recruit_InfoGrid(InstanceManager& im, sky::Widget& cell)
    : Bg(cell.add_image("Bg")),
      Icon(Bg.add_image("Icon")),
      Name(cell.add_text("Name")),
      ChipCountText(cell.add_text("ChipCount")),
      im(im) {}

void Recruit_InfoGrid::UpdateGrid(int id) {
  auto& roster = *im.card_InfoWin;
  auto& colors = *im.publicFontColor;
  if (id <= 1000) {
    auto it = roster.StaffClassDict.find(id);
    if (it == roster.StaffClassDict.end()) {
      spdlog::error("recruit result: no hero {}", id);
      return;
    }
    staffClass = it->second;
    CurrentStaffChipClass.reset();
    ChipCount = 0;
    Bg.set_image(grade_background(im, staffClass->Color_Prop));
    Bg.set_style(colors.SetIconBg(staffClass->Color_Prop));
    Icon.set_image(sky::resource_path("AllTextrue/Staff_T", staffClass->Icon));
    Icon.set_text(staffClass->Name);
    Icon.set_style("full");  // the portrait at full size
    Name.set_text(colors.SetPropColor(staffClass->Color_Prop, staffClass->Name));
    ChipCountText.set_active(false);
    return;
  }
  auto it = roster.StaffChip_Save.find(id);
  if (it == roster.StaffChip_Save.end()) {
    spdlog::error("recruit result: no shard kind {}", id);
    return;
  }
  CurrentStaffChipClass = it->second;
  staffClass.reset();
  auto& chip = *CurrentStaffChipClass;
  ChipCount = chips_for_quality(chip.StaffColor);
  Bg.set_image(grade_background(im, chip.StaffColor));
  Bg.set_style(colors.SetIconBg(chip.StaffColor));
  Icon.set_image(sky::resource_path("AllTextrue/StaffChip_T", chip.Icon));
  Icon.set_text(chip.Name);
  Icon.set_style("half");  // a shard is drawn at half size
  Name.set_text(colors.SetPropColor(chip.StaffColor, chip.Name));
  ChipCountText.set_text(std::to_string(ChipCount));
  ChipCountText.set_active(true);
}

// ---- confirmation and single result ----

RecruitConfirm_InfoWin::RecruitConfirm_InfoWin(InstanceManager& im)
    : WindowBase(im, "RecruitConfirm_InfoWin", sky::Layer::Window),
      Cost2000Btn(root.add_button("Cost2000Btn", "招募一次\n100钻石", [this] { OneCost(OnePrice); })),
      Cost20000Btn(root.add_button("Cost20000Btn", "招募十次\n900钻石", [this] { TenCost(TenPrice); })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })),
      OneRecruitTrans(root.add_panel("OneRecruitTrans")),
      OneRecruitGrid(OneRecruitTrans.add_list("OneRecruitGrid")),
      MaskCloseBtn(OneRecruitTrans.add_button("MaskCloseBtn", "点击关闭", [this] { OneRecruitTrans.set_active(false); })) {
  root.add_text("TitleText", "英雄招募").set_style("title");
  root.add_text("TipText", "招募到已拥有的英雄时，将转化为该英雄的碎片");
  OneRecruitTrans.set_style("mask");
  Cost2000Btn.set_spends(true);
  Cost20000Btn.set_spends(true);
  OneRecruitGrid.set_layout(sky::Widget::Layout::Grid);
  OneRecruitTrans.set_shows_result(true);
  OneRecruitTrans.set_active(false);
  root.set_active(false);
}

void RecruitConfirm_InfoWin::Show() {
  show_window();
  OneRecruitTrans.set_active(false);
}

void RecruitConfirm_InfoWin::Hide() { hide_window(); }

void RecruitConfirm_InfoWin::OneCost(int num) {
  auto& gp = *im.gamePlayer_ControlCenter;
  if (gp.Diamond() < num) {
    im.tip->ShowContent("钻石不足！");
    return;
  }
  gp.Diamond(gp.Diamond() - num);
  im.recruit_InfoWin->CreateOneTempStaff();
}

void RecruitConfirm_InfoWin::TenCost(int num) {
  auto& gp = *im.gamePlayer_ControlCenter;
  if (gp.Diamond() < num) {
    im.tip->ShowContent("钻石不足！");
    return;
  }
  gp.Diamond(gp.Diamond() - num);
  im.recruit_InfoWin->ShowRecruitWin(10);
}

// ---- the draws ----

Recruit_InfoWin::Recruit_InfoWin(InstanceManager& im)
    : WindowBase(im, "Recruit_InfoWin", sky::Layer::Popup),
      A(ids(1, 6)),
      B(ids(101, 110)),
      C(ids(111, 121)),
      D(ids(201, 210)),
      RecruitContent(root.add_list("RecruitContent")),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "招募结果").set_style("title");
  RecruitContent.set_layout(sky::Widget::Layout::Grid, 5);
  root.set_shows_result(true);
  root.set_active(false);
}

void Recruit_InfoWin::CreateOneTempStaff() {
  auto& confirm = *im.recruitConfirm_InfoWin;
  confirm.OneRecruitTrans.set_active(true);
  Recruit_LS.clear();
  CreatRandom(1);
  confirm.OneRecruitGrid.clear_cells();
  if (!Recruit_LS.empty()) Recruit_InfoGrid(im, confirm.OneRecruitGrid.add_cell()).UpdateGrid(Recruit_LS[0]);
  im.game_Save->Save(sky::save_key::Heroes);
  im.game_Save->Save(sky::save_key::HeroChips);
  refresh_roster();
}

void Recruit_InfoWin::ShowRecruitWin(int count) {
  // A reveal still running from an earlier draw stops here, so cells never mix.
  scheduler().cancel_owner(this);
  RecruitContent.clear_cells();
  Recruit_LS.clear();
  Recruit_Num = 0;
  show_window();
  CloseBtn.set_active(false);
  CreatRandom(count);
  UpdateRecruitWin(0);
  im.game_Save->Save(sky::save_key::Heroes);
  im.game_Save->Save(sky::save_key::HeroChips);
  refresh_roster();
}

void Recruit_InfoWin::refresh_roster() {
  auto& roster = *im.card_InfoWin;
  if (!roster.is_shown()) return;
  if (roster.StaffContent.active()) roster.Staff_UpdateWin();
  else roster.Chips_UpdateWin();
}

void Recruit_InfoWin::UpdateRecruitWin(std::size_t next) {
  if (next >= Recruit_LS.size()) {
    if (Recruit_Num > 9) {
      Recruit_Num = 0;
      CloseBtn.set_active(true);
    }
    return;
  }
  scheduler().after(this, 0.1, [this, next] {
    ++Recruit_Num;
    Recruit_InfoGrid(im, RecruitContent.add_cell()).UpdateGrid(Recruit_LS[next]);
    UpdateRecruitWin(next + 1);
  });
}

void Recruit_InfoWin::Hide() {
  RecruitContent.clear_cells();
  hide_window();
}

void Recruit_InfoWin::CreatRandom(int count) {
  A_Nums = A;
  B_Nums = B;
  C_Nums = C;
  D_Nums = D;
  auto& odds = *im.setEquipInfo;
  for (int i = 0; i < count; ++i) {
    switch (odds.Rand_Odds(50, 30, 19, 1)) {
      case 0:
        spdlog::info("recruit draw: 普通英雄");
        CreatStaffClass(D_Nums, static_cast<int>(D_Nums.size()));
        break;
      case 1:
        spdlog::info("recruit draw: 中级英雄");
        CreatStaffClass(C_Nums, static_cast<int>(C_Nums.size()));
        break;
      case 2:
        spdlog::info("recruit draw: 高级英雄");
        CreatStaffClass(B_Nums, static_cast<int>(B_Nums.size()));
        break;
      default:
        if (A_Nums.empty()) {
          // Every top-grade hero came out already in this recruitment: the draw falls to the
          // next grade instead of repeating one.
          spdlog::info("recruit draw: 特级英雄 (all drawn, 高级英雄 instead)");
          CreatStaffClass(B_Nums, static_cast<int>(B_Nums.size()));
          break;
        }
        spdlog::info("recruit draw: 特级英雄");
        CreatStaffClass(A_Nums, static_cast<int>(A_Nums.size()));
        A_Nums.erase(A_Nums.begin() + Random_ID);
        break;
    }
  }
}

void Recruit_InfoWin::CreatStaffClass(const std::vector<int>& pool, int size) {
  Random_ID = im.platform.random.range(0, size);
  auto& roster = *im.card_InfoWin;
  auto it = roster.StaffClassDict.find(pool[static_cast<std::size_t>(Random_ID)]);
  if (it == roster.StaffClassDict.end()) {
    spdlog::error("recruit pool names hero {}, which the hero table lacks", pool[static_cast<std::size_t>(Random_ID)]);
    return;
  }
  CurrentSc = it->second;
  auto& hero = *CurrentSc;
  if (!hero.Is_Have) {
    hero.Is_Have = true;
    roster.heroesChanged.mark();
    Recruit_LS.push_back(hero.Id);
    return;
  }
  int chips = chips_for_quality(hero.Color_Prop);
  if (chips > 0) roster.AddStaffChips(hero.StaffChipsID, chips);
  Recruit_LS.push_back(hero.StaffChipsID);
}
