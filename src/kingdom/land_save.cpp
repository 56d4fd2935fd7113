/*
 * Stores the land and brings it back. land_section bundles the steps: write_land turns the plots
 * into three texts, LandChanges tells whether a new write is due, read_land checks the stored
 * texts into a LandRead, and put_land moves that into the existing plots. Checking is finished
 * before placing starts, so a bad save throws while the world is still untouched. settle_workers
 * needs the buildings that put_land makes, so it has to run after it.
 */
#include "kingdom/land_save.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/data/records_json.h"
#include "core/game_player.h"
#include "core/save_keys.h"
#include "heroes/card_info_win.h"
#include "kingdom/build_win.h"
#include "kingdom/ground_propers.h"
#include "kingdom/land_control.h"
#include "platform/save_store.h"

namespace sky {

namespace {
constexpr const char* kGroundList = "GroundList";
constexpr const char* kBuildMap = "BuildPrefabMap";

// The index names the plot's place in the stored list, since its id may not have been read yet
// when this throws.
int need_int(const nlohmann::json& j, const char* field, std::size_t index) {
  if (!j.contains(field) || !j[field].is_number_integer())
    throw SaveFormatError(fmt::format("save key \"土地\": plot {} has no whole number {}", index, field));
  // Read as 64 bits first, so that 3000000000 is reported as out of range instead of being cut
  // down to some other int.
  auto v = j[field].get<std::int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) throw SaveFormatError(fmt::format("save key \"土地\": plot {}: {} is out of range", index, field));
  return static_cast<int>(v);
}

// A missing field and a null both mean no record and give a null pointer; a value that is there
// but is not an object is an error.
template <class T>
std::shared_ptr<T> maybe_record(const nlohmann::json& j, const char* field) {
  if (!j.contains(field) || j[field].is_null()) return nullptr;
  if (!j[field].is_object()) throw SaveFormatError(fmt::format("save key \"土地\": {} is not a record", field));
  return std::make_shared<T>(j[field].get<T>());
}
}  // namespace

namespace {
// What write_land reads, kept as plain values: the land's clock changes buildings every game
// minute from many places, so rather than marking each of them the section compares the land
// with the copy taken at its last write, which costs a small part of writing it out.
struct PlotCopy {
  int id = 0;
  int order = 0;
  int state = 0;
  // Held by value, not by pointer: a shared record would change together with the live one, and
  // the comparison would never see a difference.
  std::optional<BuildClass> bc;
  std::optional<BuildPrefabClass> bpc;
  bool operator==(const PlotCopy&) const = default;
};
struct LandCopy {
  int groundCount = 0;
  std::vector<PlotCopy> plots;
  bool operator==(const LandCopy&) const = default;
};

void copy_land(InstanceManager& im, LandCopy& out) {
  out.groundCount = im.gamePlayer_ControlCenter->GroundCount;
  auto& grounds = im.land_ConctrlCenter->Grounds;
  // The vector is reused from call to call, so a steady number of plots needs no new list.
  out.plots.resize(grounds.size());
  for (std::size_t i = 0; i < grounds.size(); ++i) {
    auto& gp = *grounds[i];
    auto& p = out.plots[i];
    p.id = gp.GroundPropersID;
    p.order = gp.OrderinLayer;
    p.state = gp.Ground_State();
    // The reset matters because the slot still holds an older copy; without it a plot that lost
    // its building would keep the old record here. The next line does the same for the production
    // record.
    if (gp.CurrentBc()) p.bc = *gp.CurrentBc(); else p.bc.reset();
    if (gp.CurrentBpc()) p.bpc = *gp.CurrentBpc(); else p.bpc.reset();
  }
}

// Moves its count when the land differs from the copy of the previous call.
class LandChanges {
 public:
  // The first call compares with an empty copy, so the count goes to 1 as soon as there is a plot
  // or a bought count other than 0. Calls on an unchanged land return the same number.
  std::uint64_t operator()(InstanceManager& im) {
    copy_land(im, now_);
    if (!(now_ == kept_)) {
      // After the swap kept_ holds the fresh state and now_ the outdated one, which the next
      // copy_land overwrites; swapping spares a second deep copy.
      std::swap(now_, kept_);
      ++count_;
    }
    return count_;
  }

 private:
  LandCopy kept_, now_;
  std::uint64_t count_ = 0;
};
}  // namespace

SaveSection land_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::GroundCount, save_key::Grounds, save_key::Buildings};
  s.write = [&im](const SavePut& put) { write_land(im, put); };
  // The shared pointer makes copies of this lambda work on one LandChanges, so they agree on the
  // last state seen. Like the other steps it holds im by reference, so im must outlive the
  // section.
  s.changes = [&im, changes = std::make_shared<LandChanges>()] { return (*changes)(im); };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    // read_land runs here, while the capture is made, so its errors are thrown before a step is
    // returned. Running the returned step only does the placing.
    return [&im, land = read_land(rows.store())]() mutable { put_land(im, land); };
  };
  return s;
}

void write_land(InstanceManager& im, const SavePut& put) {
  nlohmann::json plots = nlohmann::json::array();
  nlohmann::json builds = nlohmann::json::object();
  for (auto& gp : im.land_ConctrlCenter->Grounds) {
    plots.push_back(gp->ToJson());
    // JSON object keys are texts, so the plot id is written as one and read_land turns it back
    // into a number.
    if (gp->Ground_State() == GroundPropers::Built && gp->CurrentBpc())
      builds[std::to_string(gp->GroundPropersID)] = *gp->CurrentBpc();
  }
  // An indent of -1 puts the text on one line, and the replace handler swaps bytes that are not
  // UTF-8 for a substitute character where dump would otherwise throw.
  auto text = [](const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
  put(save_key::GroundCount, "int", std::to_string(im.gamePlayer_ControlCenter->GroundCount));
  put(save_key::Grounds, kGroundList, text(plots));
  put(save_key::Buildings, kBuildMap, text(builds));
}

LandRead read_land(SaveStore& store) {
  LandRead land;
  land.GroundCount = store.get_int(save_key::GroundCount);
  auto plots = store.get_json(save_key::Grounds, kGroundList);
  if (!plots.is_array()) throw SaveFormatError("save key \"土地\" is not a list");
  // The buildings are read before the plots because the check of a built plot looks its id up in
  // land.Builds.
  auto builds = store.get_json(save_key::Buildings, kBuildMap);
  if (!builds.is_object()) throw SaveFormatError("save key \"建筑属性\" is not a map");
  for (auto& [key, value] : builds.items()) {
    std::size_t used = 0;
    int id = 0;
    try {
      // stoi stops at the first character that is no digit: "12ab" gives 12 with used at 2, and
      // the comparison with the key's length 4 refuses it. A key without a number, or one too
      // large for int, throws and leaves used at 0; the empty key has length 0 too, hence its own
      // test.
      id = std::stoi(key, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != key.size() || key.empty()) throw SaveFormatError("save key \"建筑属性\" has a bad plot id " + key);
    if (!value.is_object()) throw SaveFormatError("save key \"建筑属性\": plot " + key + " is not a record");
    land.Builds[id] = std::make_shared<BuildPrefabClass>(value.get<BuildPrefabClass>());
  }
  std::set<int> seen;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    auto& p = plots[i];
    if (!p.is_object()) throw SaveFormatError(fmt::format("save key \"土地\": plot {} is not a record", i));
    StoredGround g;
    g.GroundPropersID = need_int(p, "GroundPropersID", i);
    g.OrderinLayer = need_int(p, "OrderinLayer", i);
    g.groundState = need_int(p, "groundState", i);
    if (g.groundState < GroundPropers::ForSale || g.groundState > GroundPropers::Built)
      throw SaveFormatError(fmt::format("save key \"土地\": plot {} has the state {}", g.GroundPropersID, g.groundState));
    // Two entries with one id would both be put on the same plot, the later over the earlier.
    if (!seen.insert(g.GroundPropersID).second)
      throw SaveFormatError(fmt::format("save key \"土地\": plot {} is stored twice", g.GroundPropersID));
    g.CurrentBc = maybe_record<BuildClass>(p, "CurrentBc");
    g.CurrentBpc = maybe_record<BuildPrefabClass>(p, "CurrentBpc");
    // Guarantees the entry that put_land fetches with Builds.at for a built plot.
    if (g.groundState == GroundPropers::Built && (!g.CurrentBc || !land.Builds.count(g.GroundPropersID)))
      throw SaveFormatError(fmt::format("save key \"土地\": built plot {} has no building", g.GroundPropersID));
    land.Grounds.push_back(std::move(g));
  }
  return land;
}

// Works in two passes: the first gives the plots their stored fields, the second creates what
// stands on them. By the time anything is created, the matched plots already hold their loaded
// state.
void put_land(InstanceManager& im, LandRead& land) {
  auto* lc = im.land_ConctrlCenter;
  im.gamePlayer_ControlCenter->GroundCount = land.GroundCount;
  std::vector<GroundPropers*> placed;
  for (auto& g : land.Grounds) {
    auto* gp = lc->FindGround(g.GroundPropersID);
    if (!gp) {
      // A plot the land no longer has: nothing to put it on.
      spdlog::warn("the save holds plot {}, which the land does not have", g.GroundPropersID);
      // The null keeps placed in step with land.Grounds, as the second pass uses one index for
      // both.
      placed.push_back(nullptr);
      continue;
    }
    gp->OrderinLayer = g.OrderinLayer;
    gp->CurrentBc(g.CurrentBc);
    gp->CurrentBpc(g.CurrentBpc);
    gp->Ground_State(g.groundState);
    placed.push_back(gp);
  }
  for (std::size_t i = 0; i < land.Grounds.size(); ++i) {
    auto* gp = placed[i];
    if (!gp) continue;
    int state = land.Grounds[i].groundState;
    // With the states 0, 1 and 2 on three plots, the first is left as it is, the second gets
    // CreateLand only, and the third gets CreateLand and then its building from the stored
    // production record.
    if (state == 0) continue;
    gp->CreateLand();
    if (state == 2) im.build_InfoWin->LoadBiuldGrids(land.Builds.at(gp->GroundPropersID), *gp);
  }
}

// The first pass lets the buildings claim their workers in scene order, the second frees heroes
// that nobody claimed.
void settle_workers(InstanceManager& im) {
  auto* lc = im.land_ConctrlCenter;
  auto* roster = im.card_InfoWin;
  // The land and the roster are stored at different moments, so after a continue they can
  // disagree about who works where; the buildings decide, the formation comes first.
  std::set<int> working;
  for (auto& gp : lc->Grounds) {
    auto* build = gp->Build();
    if (gp->Ground_State() != GroundPropers::Built || !build || !build->CurrentBpc) continue;
    auto& bpc = *build->CurrentBpc;
    if (bpc.StaffId <= 0) continue;
    auto it = roster->StaffClassDict.find(bpc.StaffId);
    // A claim fails when the hero is not on the roster, is not owned, stands in the formation or
    // was claimed by an earlier plot. If two plots name hero 7, the first keeps him and the second
    // is set to -1, which counts as no worker.
    if (it == roster->StaffClassDict.end() || !it->second->Is_Have || it->second->State == StaffClass::InFormation ||
        working.count(bpc.StaffId)) {
      bpc.StaffId = -1;
      continue;
    }
    it->second->State = StaffClass::Working;
    working.insert(bpc.StaffId);
  }
  // Has to wait until working is complete; a hero claimed by a later plot would otherwise be freed
  // too early.
  for (auto& [id, hero] : roster->StaffClassDict)
    if (hero->State == StaffClass::Working && !working.count(id)) hero->State = StaffClass::Free;
}

}  // namespace sky
