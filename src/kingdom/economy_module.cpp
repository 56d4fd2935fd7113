/*
 * Builds the trade windows at start and wires them to the scene and the menu. The readers at the
 * top turn each authored JSON file into plain data and throw DataError on a bad value, so the
 * constructor passes on checked data. For each window it makes, the constructor publishes a raw
 * pointer in the InstanceManager and then registers a tap or menu opener that looks the pointer up
 * when used. The item and market tables, the world objects, the click control, the menu and the
 * fishing window must exist beforehand.
 */
#include "kingdom/economy_module.h"

#include <fmt/format.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <set>

#include "core/click_control.h"
#include "core/data/game_dictionary.h"
#include "core/data/table_reader.h"
#include "core/scene_data.h"
#include "core/shrink_menu.h"
#include "core/texts.h"
#include "heroes/cdkey_win.h"
#include "heroes/shop_mall.h"
#include "inventory/factory_win.h"
#include "inventory/lucky_spin.h"
#include "inventory/marke_win.h"
#include "kingdom/get_fish.h"
#include "platform/platform.h"

namespace {
using nlohmann::json;

// A whole number field `key` of an authored file; anything else stops the start naming the file
// and the field (`at`, the path of the object holding it).
int whole(const json& j, const std::string& file, const std::string& at, const char* key, std::optional<int> fallback = {}) {
  // The fallback covers only an absent key: a key that is present with a text, a null or 1.5 still
  // throws. The value is read as 64 bits first so that the range test happens before it is
  // narrowed to int.
  auto it = j.find(key);
  if (it == j.end() && fallback) return *fallback;
  if (it == j.end() || !it->is_number_integer() || it->get<std::int64_t>() < INT_MIN || it->get<std::int64_t>() > INT_MAX)
    throw sky::DataError(fmt::format("{}: {}{} must be a whole number", file, at.empty() ? "" : at + ".", key));
  return it->get<int>();
}

// A missing file gives no stalls; a file that exists must hold a stalls list, though that list may
// be empty. Ranges are checked against MarkeDict, so the market table has to be loaded before this
// runs.
std::vector<MarkeStallData> read_stalls(InstanceManager& im, const std::string& path) {
  std::vector<MarkeStallData> out;
  if (!std::filesystem::exists(path)) return out;
  auto j = sky::read_json_file(path);
  const std::string file = std::filesystem::path(path).filename().string();
  if (!j.contains("stalls") || !j["stalls"].is_array()) throw sky::DataError(file + ": stalls must be a list");
  std::set<std::string> names;
  auto& table = im.gameDictionary->MarkeDict;
  for (std::size_t i = 0; i < j["stalls"].size(); ++i) {
    auto& s = j["stalls"][i];
    std::string at = fmt::format("stalls[{}]", i);
    if (!s.is_object() || !s.contains("MarkeNpcName") || !s["MarkeNpcName"].is_string() ||
        s["MarkeNpcName"].get_ref<const std::string&>().empty())
      throw sky::DataError(fmt::format("{}: {}.MarkeNpcName must be a name", file, at));
    MarkeStallData d;
    d.MarkeNpcName = s["MarkeNpcName"].get<std::string>();
    d.RenewTime = whole(s, file, at, "RenewTime");
    d.MinKey = whole(s, file, at, "MinKey");
    d.MaxKey = whole(s, file, at, "MaxKey");
    // Stalls are looked up by name when an object is tapped, so a name may occur once only.
    if (!names.insert(d.MarkeNpcName).second)
      throw sky::DataError(fmt::format("{}: {}.MarkeNpcName \"{}\" names a second stall", file, at, d.MarkeNpcName));
    if (d.RenewTime < 1) throw sky::DataError(fmt::format("{}: {}.RenewTime must be at least 1", file, at));
    int keys = 0;
    // Counts goods only up to three, which is enough for the test below. A range of two goods ends
    // with 2, and a reversed one such as 5..4 runs neither loop and ends with 0; both are refused.
    for (int k = d.MinKey; k <= d.MaxKey && keys < 3; ++k) keys += table.count(k) ? 1 : 0;
    // Every key of the range a row of the market table, and room for three different goods.
    for (int k = d.MinKey; k <= d.MaxKey; ++k)
      if (!table.count(k)) throw sky::DataError(fmt::format("{}: {} MinKey..MaxKey holds {}, not in the market table", file, at, k));
    if (keys < 3) throw sky::DataError(fmt::format("{}: {} MinKey..MaxKey must hold at least 3 goods", file, at));
    out.push_back(std::move(d));
  }
  return out;
}

// Prizes are required once the file exists, while curves are optional. Each prize must name an
// item of KnapsackDict, so that table has to be loaded first.
std::pair<std::vector<LuckySpinReward>, std::vector<SpinCurve>> read_spin(InstanceManager& im, const std::string& path) {
  std::vector<LuckySpinReward> prizes;
  std::vector<SpinCurve> curves;
  if (!std::filesystem::exists(path)) return {prizes, curves};
  auto j = sky::read_json_file(path);
  const std::string file = std::filesystem::path(path).filename().string();
  if (!j.contains("prizes") || !j["prizes"].is_array() || j["prizes"].empty())
    throw sky::DataError(file + ": prizes must be a list of at least one prize");
  for (std::size_t i = 0; i < j["prizes"].size(); ++i) {
    auto& p = j["prizes"][i];
    std::string at = fmt::format("prizes[{}]", i);
    if (!p.is_object()) throw sky::DataError(fmt::format("{}: {} must be an object", file, at));
    prizes.push_back({whole(p, file, at, "RewardID"), whole(p, file, at, "RewardCount")});
    if (prizes.back().RewardCount < 1) throw sky::DataError(fmt::format("{}: {}.RewardCount must be at least 1", file, at));
    if (!im.gameDictionary->KnapsackDict.count(prizes.back().RewardID))
      throw sky::DataError(fmt::format("{}: {}.RewardID {} is not in the item table", file, at, prizes.back().RewardID));
  }
  if (j.contains("curves")) {
    if (!j["curves"].is_array()) throw sky::DataError(file + ": curves must be a list");
    for (std::size_t i = 0; i < j["curves"].size(); ++i) {
      SpinCurve c;
      auto& keys = j["curves"][i];
      bool ok = keys.is_array() && !keys.empty();
      // A curve that is no list, or is empty, is replaced by an empty array here: the loop is
      // skipped and the throw below reports it, without indexing into a wrong type.
      for (auto& k : ok ? keys : json::array()) {
        ok = ok && k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number();
        if (!ok) break;
        double t = k[0].get<double>();
        // Times must rise strictly, so keys at 0, 0.5 and 0.5 fail on the third. The first key has
        // no predecessor and needs only to lie within 0 to 1.
        ok = t >= 0 && t <= 1 && (c.empty() || t > c.back().first);
        c.emplace_back(t, k[1].get<double>());
      }
      if (!ok) throw sky::DataError(fmt::format("{}: curves[{}] must be [time, value] keys, times rising from 0 to 1", file, i));
      curves.push_back(std::move(c));
    }
  }
  return {prizes, curves};
}

// Starts from the built-in layout and overwrites only the fields the file gives, so a file may set
// ZoneWidth alone. The checks come last because they compare the merged result, not single fields.
ForceBarLayout read_fishing(const std::string& path) {
  ForceBarLayout l;
  if (!std::filesystem::exists(path)) return l;
  auto j = sky::read_json_file(path);
  const std::string file = std::filesystem::path(path).filename().string();
  if (j.contains("ForceBar")) {
    auto& b = j["ForceBar"];
    if (!b.is_object()) throw sky::DataError(file + ": ForceBar must be an object");
    l.SliderMin = whole(b, file, "ForceBar", "SliderMin", l.SliderMin);
    l.SliderMax = whole(b, file, "ForceBar", "SliderMax", l.SliderMax);
    l.HandleMin = whole(b, file, "ForceBar", "HandleMin", l.HandleMin);
    l.HandleMax = whole(b, file, "ForceBar", "HandleMax", l.HandleMax);
  }
  l.ZoneWidth = whole(j, file, "", "ZoneWidth", l.ZoneWidth);
  // Both spans are used as divisors in ForceBar_Slider, one for the marker's position and one for
  // the zone's percentages, so neither may be zero or negative.
  if (l.SliderMax <= l.SliderMin || l.HandleMax <= l.HandleMin)
    throw sky::DataError(file + ": ForceBar needs SliderMin < SliderMax and HandleMin < HandleMax");
  // Each pull draws a zone width from 40 up to ZoneWidth and places it inside the handle range. A
  // smaller ZoneWidth would turn the draw's limits round, and one wider than the bar would leave
  // no place for the zone.
  if (l.ZoneWidth < 40 || l.ZoneWidth > l.HandleMax - l.HandleMin)
    throw sky::DataError(file + ": ZoneWidth must lie between 40 and the bar's width");
  return l;
}

// The gift code; the file's value is never written anywhere (nor into the message of a fault).
std::string read_gift_code(const std::string& path) {
  if (!std::filesystem::exists(path)) return sky::DefaultGiftCode;
  auto j = sky::read_json_file(path);
  auto it = j.find("GiftCode");
  if (it == j.end()) return sky::DefaultGiftCode;
  // The size counts bytes, not characters: a code of 100 Chinese characters takes 300 bytes in
  // UTF-8 and is refused.
  if (!it->is_string() || it->get_ref<const std::string&>().empty() || it->get_ref<const std::string&>().size() > 256)
    throw sky::DataError("settings.json: GiftCode must be a text of 1 to 256 bytes");
  return it->get<std::string>();
}
}  // namespace

// The module owns the windows it makes and the manager only borrows them. The registered callbacks
// hold the manager by reference, so it must outlive them.
EconomyModule::EconomyModule(InstanceManager& im, const std::string& scenes_dir) {
  // An empty scenes_dir yields an empty path, which never exists on disk, so every reader falls
  // back to its default.
  auto file = [&](const char* name) { return scenes_dir.empty() ? std::string() : scenes_dir + "/" + name; };
  auto& click = *im.click_ControlCenter;
  auto& menu = *im.shrinkMenu_InfoWin;

  factory = std::make_unique<FactoryInfoWin>(im);
  im.factoryInfoWin = factory.get();
  click.Register("Factory_NPC", [&im](sky::WorldObject&) { im.factoryInfoWin->Show(); });

  market = std::make_unique<Marke_InfoWin>(im);
  im.marke_InfoWin = market.get();
  auto stalls = read_stalls(im, file("market.json"));
  // Every tagged object must name a stall of the file, checked before any stall is created.
  // Without a market file the list is empty, so even one tagged object stops the start. A stall
  // that no object names is accepted.
  for (auto* o : im.platform.world.with_tag("Mark_NPC")) {
    auto name = o->data.value("MarkeNpcName", std::string());
    bool known = false;
    for (auto& s : stalls) known = known || s.MarkeNpcName == name;
    if (!known)
      throw sky::DataError(fmt::format("areas.json: object {} names the stall \"{}\", which market.json does not have", o->id, name));
  }
  market->CreateStalls(stalls);
  click.Register("Mark_NPC", [&im](sky::WorldObject& o) {
    auto name = o.data.value("MarkeNpcName", std::string());
    auto* stall = im.marke_InfoWin->Stall(name);
    if (!stall) return;
    // Set before Show, so that code run by the opening window already finds the tapped stall's
    // name.
    im.click_ControlCenter->CurrentClickMarke = name;
    im.marke_InfoWin->Show(*stall);
  });

  shop = std::make_unique<ShopMall_InfoWin>(im);
  im.shopMall_InfoWin = shop.get();
  menu.SetOpener(menu.ShopMallBtn, [&im] { im.shopMall_InfoWin->Show(); });

  auto [prizes, curves] = read_spin(im, file("lucky_spin.json"));
  // Only a missing file leads here with no prizes, since read_spin throws on an empty list. Both
  // results are then moved into the window and are empty afterwards.
  if (prizes.empty()) prizes = {{2901, 12000}, {2902, 30}};  // a wheel with no file still pays
  spin = std::make_unique<LuckySpin_InfoWin>(im, std::move(prizes), std::move(curves));
  im.luckySpin_InfoWin = spin.get();
  menu.SetOpener(menu.LuckySpin_Btn, [&im] { im.luckySpin_InfoWin->Show(); });

  // The fishing window is not made here; only its bar's layout is replaced. That works after
  // construction because the bar reads Layout anew on each pull.
  im.getFish_InfoWin->forceBar_Slider->Layout = read_fishing(file("fishing.json"));
  im.forceBar_Slider = im.getFish_InfoWin->forceBar_Slider.get();
  menu.SetOpener(menu.GetFish_Btn, [&im] { im.getFish_InfoWin->Show(); });

  cdkey = std::make_unique<InputCDkey_InfoWin>(im, read_gift_code(file("settings.json")));
  im.inputCDkey_InfoWin = cdkey.get();
  click.Register("CDkey_NPC", [&im](sky::WorldObject&) { im.inputCDkey_InfoWin->Show(); });
}

// Kept out of the header so that the unique_ptr members are destroyed where the includes above
// supply the complete window types.
EconomyModule::~EconomyModule() = default;
