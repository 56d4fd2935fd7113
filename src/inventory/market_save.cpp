#include "inventory/market_save.h"

#include "core/save_keys.h"
#include "inventory/marke_win.h"

namespace sky {
namespace {
constexpr const char* kMarketMap = "MarketMap";
}  // namespace

SaveSection market_section(InstanceManager& im) {
  SaveSection s;
  s.keys = {save_key::Market};
  // Saves from before the market lack it: a continue then keeps the stalls' fresh goods.
  s.required = false;
  // No change marks: the countdowns move with the clock, so it is compared at every commit.
  s.write = [&im](const SavePut& put) {
    if (im.marke_InfoWin) put(save_key::Market, kMarketMap, im.marke_InfoWin->SaveMarket());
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
