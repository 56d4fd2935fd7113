/*
 * Runs a land plot and the building on it: what they draw in the world, the minute clock of
 * production, and pulling the building down. The plot owns the building, and both share one
 * production record, which UpdateBuildPrefabGrid hands over before it draws the building and
 * subscribes it to the game minute. TurnMinute then advances the record until a product is ready
 * and unsubscribes; AddTurnDayListener must be called again to resume. Attach a building to its
 * plot before updating it, so that the plot's label can read the record.
 */
#include "kingdom/ground_propers.h"

#include <spdlog/spdlog.h>

#include "core/data/records.h"
#include "core/data/records_json.h"
#include "core/game_player.h"
#include "heroes/card_info_win.h"
#include "inventory/knapsack.h"
#include "kingdom/farm_win.h"
#include "kingdom/house_win.h"
#include "kingdom/kingdom_texts.h"
#include "kingdom/land_rules.h"
#include "platform/platform.h"

namespace {
constexpr const char* kBuildFolder = "Build";
}  // namespace

// ---- the building ----

BuildPrefab_InfoGrid::BuildPrefab_InfoGrid(InstanceManager& im) : im(im) {}

BuildPrefab_InfoGrid::~BuildPrefab_InfoGrid() {
  // The minute callback holds a raw pointer to this object, so the subscription must end before
  // the object does.
  RemoveTurnDayListener();
  if (!objectId_.empty()) im.platform.world.remove(objectId_);
}

void BuildPrefab_InfoGrid::UpdateBuildPrefabGrid(std::shared_ptr<BuildPrefabClass> bpc, GroundPropers& gp) {
  CurrentBpc = std::move(bpc);
  Ground = &gp;
  gp.CurrentBpc(CurrentBpc);
  draw();
  AddTurnDayListener();
}

void BuildPrefab_InfoGrid::draw() {
  auto& world = im.platform.world;
  auto* plot = world.object(Ground->ObjectId());
  if (!plot) return;
  sky::WorldObject o;
  o.id = Ground->ObjectId() + "/" + name;
  o.tag = "Build";
  o.image = sky::resource_path(kBuildFolder, CurrentBpc->BuildPrefab_Icon);
  o.label = label();
  o.x = plot->x, o.y = plot->y, o.w = plot->w, o.h = plot->h;
  o.z = Ground->OrderinLayer;
  o.data = {{"GroundPropersID", Ground->GroundPropersID}};
  // Copied before o is moved away; the plot ground_3 gives ground_3/Build. If the plot had no
  // world object, the early return leaves this empty on a new building and the destructor removes
  // nothing.
  objectId_ = o.id;
  world.place(std::move(o));
  Ground->Redraw();
}

// The building's name, and a mark once its product waits to be collected.
std::string BuildPrefab_InfoGrid::label() const {
  if (!CurrentBpc) return "";
  return CurrentBpc->Is_Product ? CurrentBpc->BuildPrefab_Name + " · " + sky::text::ReadyToCollect : CurrentBpc->BuildPrefab_Name;
}

void BuildPrefab_InfoGrid::RefreshLabel() {
  auto* o = im.platform.world.object(objectId_);
  if (!o) return;
  std::string want = label();
  // TurnMinute comes here every minute, so touch() is kept for a label that really changed.
  if (o->label == want) return;
  o->label = std::move(want);
  im.platform.world.touch();
}

void BuildPrefab_InfoGrid::AddTurnDayListener() {
  RefreshLabel();  // a collected product takes its mark away
  // One subscription at a time: a second one would count every minute twice.
  if (listener_) return;
  listener_ = im.timeAndWeather->AddPerminute([this] { TurnMinute(); });
}

// Compares without taking anything. A building that needs no feed passes, and an item absent from
// the knapsack fails: for a need of 3, holding 3 is enough and 2 is not.
bool sky::food_enough(InstanceManager& im, const BuildPrefabClass& b) {
  auto& items = im.knapsack->KnapsackPropDict;
  for (auto& [id, need] : b.BuildPrefabFoodDic) {
    auto it = items.find(id);
    if (it == items.end() || it->second->Count_Int < need) return false;
  }
  return true;
}

void BuildPrefab_InfoGrid::RemoveTurnDayListener() {
  if (!listener_) return;
  im.timeAndWeather->RemovePerminute(listener_);
  listener_ = 0;
}

// Needs a record in CurrentBpc, which UpdateBuildPrefabGrid sets before it subscribes.
void BuildPrefab_InfoGrid::TurnMinute() {
  auto& b = *CurrentBpc;
  // A ready product waits to be collected: the clock stops counting for it.
  if (sky::land::ProduceMinute(im, b).ready) {
    RemoveTurnDayListener();
    int kind = Ground && Ground->CurrentBc() ? Ground->CurrentBc()->Bulid_Type : 0;
    im.events.emit(sky::ProductReady{Ground ? Ground->GroundPropersID : 0, kind, b.BuildPrefab_Name});
  }
  // Reached on the ready minute too, so an open window shows the finished product at once. Type 1
  // refreshes the farm and the pasture window alike.
  if (b.BuildPrefab_Type == 2) {
    im.house_InfoWin->UpdateHouseShow();
  } else if (b.BuildPrefab_Type == 1) {
    im.farmInfoWin->UpdateFarmShow();
    im.pastrueInfoWin->UpdatePastrueShow();
  }
  RefreshLabel();
}

void BuildPrefab_InfoGrid::ChaiChuBulid(GroundPropers& gp) {
  RemoveTurnDayListener();
  // The worker goes home with the building: nobody stays at work in a building that is gone.
  if (CurrentBpc && CurrentBpc->StaffId > 0) {
    auto& roster = *im.card_InfoWin;
    auto it = roster.StaffClassDict.find(CurrentBpc->StaffId);
    // A worker in another state keeps it, while StaffId is reset either way.
    if (it != roster.StaffClassDict.end() && it->second->State == StaffClass::Working)
      it->second->State = StaffClass::Free;
    roster.heroesChanged.mark();
    CurrentBpc->StaffId = -1;
  }
  gp.Ground_State(GroundPropers::Bought);
  // This object goes with the building: what follows uses only copies.
  InstanceManager& game = im;
  int plot = gp.GroundPropersID;
  gp.DestroyBuild();
  game.events.emit(sky::ProductTaken{plot});
}

// ---- the plot ----

GroundPropers::GroundPropers(InstanceManager& im, std::string objectId, int id, int orderInLayer, std::string markPicture)
    : GroundPropersID(id), OrderinLayer(orderInLayer), im(im), objectId_(std::move(objectId)), markPicture_(std::move(markPicture)) {
  Redraw();
}

// Takes down what was drawn over the plot; the plot's own world object stays in the world.
GroundPropers::~GroundPropers() {
  build_.reset();
  if (landMark_) im.platform.world.remove(objectId_ + "/LandMark");
}

void GroundPropers::Ground_State(int state) {
  groundState = state;
  Redraw();
}

// The flag is set after the mark is placed, so a call that finds no plot object can be repeated
// later.
void GroundPropers::CreateLand() {
  if (landMark_) return;
  auto& world = im.platform.world;
  auto* plot = world.object(objectId_);
  if (!plot) return;
  sky::WorldObject mark;
  mark.id = objectId_ + "/LandMark";
  mark.tag = "LandMark";
  mark.image = markPicture_;
  mark.x = plot->x, mark.y = plot->y, mark.w = plot->w, mark.h = plot->h;
  mark.z = plot->z + 1;
  mark.data = {{"GroundPropersID", GroundPropersID}};
  world.place(std::move(mark));
  landMark_ = true;
  Redraw();
}

BuildPrefab_InfoGrid* GroundPropers::Find(const std::string& childName) const {
  return build_ && build_->name == childName ? build_.get() : nullptr;
}

// Expects a non-null building. One already attached is destroyed by the assignment, and its
// destructor ends its subscription and removes its drawing.
BuildPrefab_InfoGrid& GroundPropers::AttachBuild(std::unique_ptr<BuildPrefab_InfoGrid> build) {
  build_ = std::move(build);
  build_->Ground = this;
  return *build_;
}

void GroundPropers::DestroyBuild() {
  // Moved out first, so the plot no longer has the child while it is being destroyed.
  auto gone = std::move(build_);
  gone.reset();
  Redraw();
}

bool GroundPropers::Contains(double x, double y) const {
  auto* o = im.platform.world.object(objectId_);
  return o && o->active && o->contains(x, y);
}

void GroundPropers::Redraw() {
  auto& world = im.platform.world;
  auto* o = world.object(objectId_);
  if (!o) return;
  std::string label = "待售土地";
  if (groundState == Bought) label = "空地";
  else if (groundState == Built) label = build_ && build_->CurrentBpc ? build_->CurrentBpc->BuildPrefab_Name : "";
  if (o->label != label) {
    o->label = label;
    world.touch();
  }
}

// Writes the plot's own two records, not the attached building, and null for one that is not set.
nlohmann::json GroundPropers::ToJson() const {
  return {{"GroundPropersID", GroundPropersID},
          {"OrderinLayer", OrderinLayer},
          {"groundState", groundState},
          {"CurrentBc", currentBc ? nlohmann::json(*currentBc) : nlohmann::json(nullptr)},
          {"CurrentBpc", currentBpc ? nlohmann::json(*currentBpc) : nlohmann::json(nullptr)}};
}
