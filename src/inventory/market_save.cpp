#include "inventory/market_save.h"

#include <spdlog/spdlog.h>

#include "core/save_keys.h"
#include "inventory/marke_win.h"

namespace sky {
namespace {
constexpr const char* kMarketMap = "MarketMap";
}  // namespace

SaveSection market_section(InstanceManager& im, SaveSections& sections) {
  SaveSection s;
  s.keys = {save_key::Market};
  // Saves from before the market lack it: a continue then keeps the stalls' fresh goods.
  s.required = false;
  // Written once a game minute at most (the countdowns); the goods' text is kept between trades.
  s.changes = [&im] { return im.marke_InfoWin ? im.marke_InfoWin->marketChanged.count() : 0; };
  s.write = [&im, &sections](const SavePut& put) {
    auto* win = im.marke_InfoWin;
    if (!win) return;
    auto text = win->SaveMarket();
    // Where skipped sections are checked, a kept goods text that a change did not renew counts
    // as a missed mark too.
    if (sections.check) {
      auto fresh = win->SaveMarket(true);
      if (fresh != text) {
        spdlog::error("save key \"{}\": a stall's goods changed without GoodsChanged", save_key::Market);
        sections.missed_marks.emplace_back(save_key::Market);
        text = std::move(fresh);
      }
    }
    put(save_key::Market, kMarketMap, std::move(text));
  };
  s.read = [&im](SaveRows& rows) -> LoadStep {
    auto* t = rows.text(save_key::Market, kMarketMap);
    if (!t || !im.marke_InfoWin) return {};
    auto j = nlohmann::json::parse(*t, nullptr, false);
    if (j.is_discarded()) throw SaveStoreError(std::string("save key \"") + save_key::Market + "\" is damaged");
    return [&im, saved = Marke_InfoWin::ReadMarket(j)] { im.marke_InfoWin->LoadMarket(saved); };
  };
  return s;
}

}  // namespace sky
