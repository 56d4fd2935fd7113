/*
 * Loads the plots from the land scene file and turns taps on them into the right window. A tap is
 * stored by PointerDown and taken up by a per-frame loop, which finds the topmost plot under it;
 * OpenGround then closes the open windows and chooses one by the plot's state and building type.
 * The loop ends itself when the farm is not the current scene, so OpenLandClick has to be called
 * again on return. One highlight object is shared by the plots and moved to the one being offered
 * for sale.
 */
#include "kingdom/land_control.h"

#include <fmt/format.h>

#include <filesystem>

#include "core/camera_pos.h"
#include "core/data/records.h"
#include "core/data/table_reader.h"
#include "core/scene_data.h"
#include "core/texts.h"
#include "kingdom/build_win.h"
#include "kingdom/buy_ground.h"
#include "kingdom/farm_win.h"
#include "kingdom/ground_propers.h"
#include "kingdom/house_win.h"
#include "platform/platform.h"

namespace {
constexpr const char* kSelectId = "land_select";

// Reads a required field and names the place in the error, such as plots[2] and the key w. A
// fractional number asked for as an int is cut, not refused: 2.7 gives 2.
template <class T>
T need(const nlohmann::json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key)) throw sky::DataError(fmt::format("{}: \"{}\" is missing", where, key));
  try {
    return j.at(key).get<T>();
  } catch (const nlohmann::json::exception&) {
    throw sky::DataError(fmt::format("{}: \"{}\" has the wrong type", where, key));
  }
}
}  // namespace

Land_ConctrlCenter::Land_ConctrlCenter(InstanceManager& im, const std::string& landFile) : im(im) {
  auto& world = im.platform.world;
  const sky::Area* area = world.area(sky::text::Farm);
  // A file that does not exist is no error: the land has no plots, but the highlight and the tap
  // loop are still set up.
  if (std::filesystem::exists(landFile)) {
    auto doc = sky::read_json_file(landFile);
    GroundPicture = doc.value("image", GroundPicture);
    MarkPicture = doc.value("mark", MarkPicture);
    SelectPicture = doc.value("select", SelectPicture);
    auto plots = doc.contains("plots") ? doc["plots"] : nlohmann::json::array();
    if (!plots.is_array()) throw sky::DataError(landFile + ": \"plots\" must be a list");
    for (std::size_t i = 0; i < plots.size(); ++i) {
      std::string where = fmt::format("{}: plots[{}]", landFile, i);
      auto& p = plots[i];
      int id = need<int>(p, "GroundPropersID", where);
      // Looks through the plots loaded so far. The id must be unique because the world object's
      // name is built from it.
      if (FindGround(id)) throw sky::DataError(fmt::format("{}: the plot id {} is used twice", where, id));
      sky::WorldObject o;
      o.id = fmt::format("ground_{}", id);
      o.tag = "Ground";
      o.image = GroundPicture;
      // Positions in the file are relative to the area's camera: camera_x 40 with x -3 gives 37.
      // Without the area they are taken as they are.
      o.x = (area ? area->camera_x : 0) + need<double>(p, "x", where);
      o.y = (area ? area->camera_y : 0) + need<double>(p, "y", where);
      o.w = need<double>(p, "w", where);
      o.h = need<double>(p, "h", where);
      if (o.w <= 0 || o.h <= 0) throw sky::DataError(where + ": the size must be positive");
      o.z = 1;
      o.data = {{"GroundPropersID", id}};
      std::string objectId = o.id;
      // Placed before the plot is made, because the plot's constructor looks this object up to
      // write its label.
      world.place(std::move(o));
      Grounds.push_back(
          std::make_unique<GroundPropers>(im, objectId, id, need<int>(p, "OrderinLayer", where), MarkPicture));
    }
  }

  sky::WorldObject select;
  select.id = kSelectId;
  select.tag = "LandSelect";
  select.image = SelectPicture;
  select.active = false;
  world.place(std::move(select));
  OpenLandClick();
}

// The frame callback captures this, so it must not outlive the controller.
Land_ConctrlCenter::~Land_ConctrlCenter() { im.platform.scheduler.cancel_owner(this); }

void Land_ConctrlCenter::OpenLandClick() {
  // A tap left from before is dropped even when the loop is already running.
  pointerDown_.reset();
  if (loop_) return;
  loop_ = im.platform.scheduler.every_frame(this, [this] {
    if (im.cameraPos->CurrentScene() != sky::text::Farm) {
      im.platform.scheduler.cancel(loop_);
      loop_ = 0;
      pointerDown_.reset();
      return;
    }
    ClickLand();
  });
}

void Land_ConctrlCenter::PointerDown(double x, double y) {
  // Taps are ignored while the loop is off, and a second tap before the next frame replaces the
  // first.
  if (loop_) pointerDown_ = {x, y};
}

void Land_ConctrlCenter::ClickLand() {
  if (!pointerDown_) return;
  auto [x, y] = *pointerDown_;
  // Cleared before the checks below, so a tap that fell on a covering window is not replayed once
  // that window closes.
  pointerDown_.reset();
  if (im.platform.ui.covers_world() || im.cameraPos->CurrentScene() != sky::text::Farm) return;
  // Only the plots take the ray: the marks and buildings drawn over them do not.
  GroundPropers* hit = nullptr;
  const sky::WorldObject* hitObject = nullptr;
  for (auto& gp : Grounds) {
    auto* o = im.platform.world.object(gp->ObjectId());
    if (!o || !o->active || !o->contains(x, y)) continue;
    // The higher z wins, then the higher order. Plots are placed with z 1, so between overlapping
    // ones the order decides.
    if (!hitObject || o->z > hitObject->z || (o->z == hitObject->z && o->order > hitObject->order)) {
      hit = gp.get();
      hitObject = o;
    }
  }
  if (hit) OpenGround(*hit);
}

void Land_ConctrlCenter::OpenGround(GroundPropers& gp) {
  GroundPropers* hit = &gp;
  // Must run before a Show below, or the hooks would close the window just opened.
  for (auto& hide : hideAll_InfoWin) hide();
  CurrentClickGroundProp = hit;
  switch (hit->Ground_State()) {
    case GroundPropers::Built:
      HideSelect();
      // A built plot without a building record opens nothing.
      if (!hit->CurrentBc()) break;
      switch (hit->CurrentBc()->Bulid_Type) {
        case BuildClass::House: im.house_InfoWin->Show(*hit); break;
        case BuildClass::Pastrue: im.pastrueInfoWin->Show(*hit); break;
        case BuildClass::Farm: im.farmInfoWin->Show(*hit); break;
        default: break;
      }
      break;
    case GroundPropers::Bought:
      HideSelect();
      im.build_InfoWin->Show(*hit);
      break;
    case GroundPropers::ForSale:
      ShowSelect(*hit);
      im.buyGround_InfoWin->Show(*hit);
      break;
    default:
      break;
  }
}

GroundPropers* Land_ConctrlCenter::FindGround(int id) const {
  for (auto& gp : Grounds)
    if (gp->GroundPropersID == id) return gp.get();
  return nullptr;
}

// The state has to be tested as well as the record: ChaiChuBulid sets a plot back to Bought
// without itself clearing CurrentBc.
bool Land_ConctrlCenter::AnyBuildingOfType(int bulidType) const {
  for (auto& gp : Grounds)
    if (gp->Ground_State() >= GroundPropers::Built && gp->CurrentBc() && gp->CurrentBc()->Bulid_Type == bulidType)
      return true;
  return false;
}

// Moves the single highlight, so showing it on one plot takes it off another. A plot 3 wide gets a
// highlight 3.4 wide.
void Land_ConctrlCenter::ShowSelect(const GroundPropers& gp) {
  auto& world = im.platform.world;
  auto* plot = world.object(gp.ObjectId());
  auto* mark = world.object(kSelectId);
  if (!plot || !mark) return;
  // Drawn behind the plot as a glow a little larger than it.
  mark->x = plot->x, mark->y = plot->y, mark->w = plot->w + 0.4, mark->h = plot->h + 0.4;
  mark->z = plot->z - 1;  // behind the plot
  mark->data = {{"GroundPropersID", gp.GroundPropersID}};
  mark->active = true;
  world.touch();
}

void Land_ConctrlCenter::HideSelect() {
  auto& world = im.platform.world;
  auto* mark = world.object(kSelectId);
  // Already hidden means no change, so the world is not touched.
  if (!mark || !mark->active) return;
  mark->active = false;
  world.touch();
}

bool Land_ConctrlCenter::SelectShown() const {
  auto* mark = im.platform.world.object(kSelectId);
  return mark && mark->active;
}
