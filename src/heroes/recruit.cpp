/*
 * Takes payment for a recruitment, draws the heroes, books the results and shows them. OneCost and
 * TenCost charge the diamonds and hand over to Recruit_InfoWin, where CreatRandom picks a grade
 * for each draw and CreatStaffClass picks the hero and updates the roster. The result ids collect
 * in Recruit_LS, which the single view reads at once and the ten-draw window reads cell by cell on
 * a timer. Odds computes the published chances from the same weights, pools and DrawnGrade rule,
 * so a change to the draw has to be followed there.
 */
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
// Both ends are included: ids(111, 121) gives eleven ids.
std::vector<int> ids(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

// Shards a duplicate gives, by quality 1-5; any other quality gives none.
int chips_for_quality(int color) {
  constexpr std::array<int, 5> kChips = {10, 8, 6, 5, 3};
  // Quality counts from 1 and the array from 0, so quality 1 reads the first entry, 10 shards, and
  // quality 5 the last, 3.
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
  // Hero ids and shard ids share one result list, and this limit alone tells them apart. A hero
  // numbered above 1000 would be looked up among the shards.
  if (id <= 1000) {
    auto it = roster.StaffClassDict.find(id);
    if (it == roster.StaffClassDict.end()) {
      spdlog::error("recruit result: no hero {}", id);
      return;
    }
    // The two pointers exclude each other: setting one clears the other, so a reused cell never
    // holds both a hero and a shard kind.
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
  // The number shown comes from the shard's StaffColor, while CreatStaffClass grants by the hero's
  // Color_Prop; the cell is right as long as both tables give the same quality.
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
      MaskCloseBtn(OneRecruitTrans.add_button("MaskCloseBtn", "点击关闭", [this] { OneRecruitTrans.set_active(false); })),
      OddsBtn(root.add_button("OddsBtn", "概率公示", [this] { ShowOdds(); })),
      OddsTrans(root.add_panel("OddsTrans")),
      OddsList(OddsTrans.add_list("OddsList")),
      OddsCloseBtn(OddsTrans.add_button("OddsCloseBtn", "关闭", [this] { OddsTrans.set_active(false); })) {
  root.add_text("TitleText", "英雄招募").set_style("title");
  root.add_text("TipText", "招募到已拥有的英雄时，将转化为该英雄的碎片");
  OneRecruitTrans.set_style("mask");
  // The buttons charge OnePrice and TenPrice, but the amounts in their captions are plain text, so
  // a new price has to be entered in both places.
  Cost2000Btn.set_spends(true);
  Cost20000Btn.set_spends(true);
  OneRecruitGrid.set_layout(sky::Widget::Layout::Grid);
  OneRecruitTrans.set_shows_result(true);
  OneRecruitTrans.set_active(false);
  OddsTrans.add_text("OddsTitle", "概率公示").set_style("title");
  OddsTrans.set_style("mask");
  OddsList.set_layout(sky::Widget::Layout::Rows);
  OddsTrans.set_active(false);
  root.set_active(false);
}

void RecruitConfirm_InfoWin::Show() {
  show_window();
  // Both overlays are closed on opening, so a result or odds page left from the last visit does
  // not cover the price list.
  OneRecruitTrans.set_active(false);
  OddsTrans.set_active(false);
}

namespace {
// Takes a fraction, not a percentage: 0.01 shared by six heroes is about 0.00167 and prints as
// 0.17%.
std::string percent(double p) { return fmt::format("{:.2f}%", p * 100); }
}  // namespace

void RecruitConfirm_InfoWin::ShowOdds() {
  auto odds = im.recruit_InfoWin->Odds();
  OddsList.clear_cells();
  auto row = [this](const std::string& text) { OddsList.add_cell().add_text("Text", text); };
  row("单次招募（每一次抽取）：");
  // From the top grade down, as a player reads them.
  for (auto g = odds.grades.rbegin(); g != odds.grades.rend(); ++g)
    row(fmt::format("{}（{}名）：{}，其中每名 {}", g->name, g->heroes, percent(g->perDraw), percent(g->perHero)));
  row("十连招募（十次抽取）：");
  for (auto g = odds.grades.rbegin(); g != odds.grades.rend(); ++g)
    row(fmt::format("{}：至少一名 {}，平均 {:.2f} 名", g->name, percent(g->tenAtLeast), g->tenMean));
  // Index 3 is the top grade and index 2 the one it falls back to, matching DrawnGrade; the
  // sentence below describes that rule to the player.
  auto& top = odds.grades[3];
  row(fmt::format("同一次招募中{}不会重复：抽到的{}不再参与本次招募；{}名都已抽出时，该次改为{}。", top.name, top.name,
                  top.heroes, odds.grades[2].name));
  row("抽到已拥有的英雄时，转化为该英雄的碎片。");
  OddsTrans.set_active(true);
}

void RecruitConfirm_InfoWin::Hide() { hide_window(); }

void RecruitConfirm_InfoWin::OneCost(int num) {
  auto& gp = *im.gamePlayer_ControlCenter;
  if (gp.Diamond() < num) {
    im.tip->ShowContent("钻石不足！");
    return;
  }
  // The price is taken before the draw, and the draw methods do not check the balance themselves,
  // so they must be reached through this test.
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
  // The list stays empty when the drawn id has no hero record, so it is tested before its first
  // entry is read. The grid object can be temporary because the widgets it fills belong to the
  // cell.
  if (!Recruit_LS.empty()) Recruit_InfoGrid(im, confirm.OneRecruitGrid.add_cell()).UpdateGrid(Recruit_LS[0]);
  im.game_Save->Save(sky::save_key::Heroes);
  im.game_Save->Save(sky::save_key::HeroChips);
  refresh_roster();
}

// Pending reveal steps index Recruit_LS when they fire, so they have to be cancelled before the
// list is emptied and refilled.
void Recruit_InfoWin::ShowRecruitWin(int count) {
  // A reveal still running from an earlier draw stops here, so cells never mix.
  scheduler().cancel_owner(this);
  RecruitContent.clear_cells();
  Recruit_LS.clear();
  Recruit_Num = 0;
  show_window();
  CloseBtn.set_active(false);
  // All draws are finished before the first cell appears; the reveal only replays Recruit_LS.
  // Saving below therefore does not wait for the animation.
  CreatRandom(count);
  UpdateRecruitWin(0);
  // One recruitment can bring both new heroes and shards, so both keys are written.
  im.game_Save->Save(sky::save_key::Heroes);
  im.game_Save->Save(sky::save_key::HeroChips);
  refresh_roster();
}

void Recruit_InfoWin::refresh_roster() {
  auto& roster = *im.card_InfoWin;
  // A closed roster needs no redraw. An open one has only its visible page redrawn, heroes or
  // shards.
  if (!roster.is_shown()) return;
  if (roster.StaffContent.active()) roster.Staff_UpdateWin();
  else roster.Chips_UpdateWin();
}

// Each step adds one cell and schedules the next, so ten results take about a second. The close
// button, hidden by ShowRecruitWin, comes back once ten cells have been counted.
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

int Recruit_InfoWin::DrawnGrade(int dieIndex, bool topPoolEmpty) {
  return dieIndex == 3 && topPoolEmpty ? 2 : dieIndex;
}

void Recruit_InfoWin::CreatRandom(int count) {
  // The working pools are refilled for every recruitment, so the ban on repeating a top hero lasts
  // for one call only.
  A_Nums = A;
  B_Nums = B;
  C_Nums = C;
  D_Nums = D;
  auto& odds = *im.setEquipInfo;
  // Ordered by die index, common first, which is the reverse of the A to D naming.
  std::array<std::vector<int>*, 4> pools = {&D_Nums, &C_Nums, &B_Nums, &A_Nums};
  for (int i = 0; i < count; ++i) {
    int die = odds.Rand_Odds(GradeWeights[0], GradeWeights[1], GradeWeights[2], GradeWeights[3]);
    int grade = DrawnGrade(die, A_Nums.empty());
    // Every top-grade hero came out already in this recruitment: the draw falls to the next grade
    // instead of repeating one.
    if (grade != die) spdlog::info("recruit draw: {} (all drawn, {} instead)", GradeNames[3], GradeNames[2]);
    else spdlog::info("recruit draw: {}", GradeNames[static_cast<std::size_t>(grade)]);
    auto& pool = *pools[static_cast<std::size_t>(grade)];
    CreatStaffClass(pool, static_cast<int>(pool.size()));
    // Random_ID still holds the index CreatStaffClass just used, so the erase must follow that
    // call directly. Only the top pool shrinks; heroes of the other grades can come up again in
    // the same ten-draw.
    if (grade == 3) A_Nums.erase(A_Nums.begin() + Random_ID);
  }
}

RecruitOdds Recruit_InfoWin::Odds() const {
  RecruitOdds out;
  auto chances = SetEquipInfo::OddsChances(GradeWeights);
  std::array<std::size_t, 4> sizes = {D.size(), C.size(), B.size(), A.size()};
  for (std::size_t g = 0; g < 4; ++g) {
    auto& grade = out.grades[g];
    grade.name = GradeNames[g];
    grade.heroes = static_cast<int>(sizes[g]);
    grade.perDraw = chances[g];
    // The chance of a grade is split evenly over its pool, and an empty pool gives 0 instead of a
    // division by zero.
    grade.perHero = sizes[g] ? chances[g] / static_cast<double>(sizes[g]) : 0;
  }
  // A ten-draw, followed exactly: the state is how many top heroes are still in the pool and which
  // grades have come out so far; each draw goes through DrawnGrade as a real one does.
  const int top = static_cast<int>(A.size());
  std::vector<std::array<double, 16>> state(static_cast<std::size_t>(top) + 1);  // [top left][grades seen]
  // Before the first draw it is certain that all six top heroes remain and no grade has been seen.
  // The second index is a bit mask: 9, for example, means common (1) and top (8) have come out.
  state[static_cast<std::size_t>(top)][0] = 1;
  for (int draw = 0; draw < 10; ++draw) {
    // Results go into a fresh table, so a draw builds only on the state before it and is not
    // counted twice.
    std::vector<std::array<double, 16>> next(state.size());
    for (int left = 0; left <= top; ++left)
      for (int seen = 0; seen < 16; ++seen) {
        double p = state[static_cast<std::size_t>(left)][static_cast<std::size_t>(seen)];
        if (p == 0) continue;
        for (int die = 0; die < 4; ++die) {
          double q = p * chances[static_cast<std::size_t>(die)];
          if (q == 0) continue;
          int grade = DrawnGrade(die, left == 0);
          // Adding the probability of each draw landing in a grade gives the expected number of
          // its heroes over ten draws.
          out.grades[static_cast<std::size_t>(grade)].tenMean += q;
          // With no top hero left DrawnGrade cannot return 3, so the count never falls below 0. A
          // top draw from 6 left with mask 1 leads to 5 left with mask 9.
          int after = grade == 3 ? left - 1 : left;
          next[static_cast<std::size_t>(after)][static_cast<std::size_t>(seen | (1 << grade))] += q;
        }
      }
    state = std::move(next);
  }
  // The final states do not overlap, so the chance of seeing a grade at least once is the sum over
  // the masks that contain its bit.
  for (auto& by_seen : state)
    for (int seen = 0; seen < 16; ++seen)
      for (std::size_t g = 0; g < 4; ++g)
        if (seen & (1 << g)) out.grades[g].tenAtLeast += by_seen[static_cast<std::size_t>(seen)];
  return out;
}

void Recruit_InfoWin::CreatStaffClass(const std::vector<int>& pool, int size) {
  // Set before the lookup, so CreatRandom has a valid index to erase even when the hero table
  // lacks the id. The pool must not be empty.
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
    // The flag changes at once, so the same hero drawn again later in this ten-draw already counts
    // as a duplicate.
    hero.Is_Have = true;
    roster.heroesChanged.mark();
    Recruit_LS.push_back(hero.Id);
    return;
  }
  int chips = chips_for_quality(hero.Color_Prop);
  if (chips > 0) roster.AddStaffChips(hero.StaffChipsID, chips);
  // A duplicate is listed under its shard id, which makes UpdateGrid draw a shard cell. A quality
  // 3 hero has added 6 shards by then.
  Recruit_LS.push_back(hero.StaffChipsID);
}
