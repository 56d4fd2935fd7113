#pragma once
// The trades of the king city and the market: the factory, the market stalls, the shop mall, the
// lucky spin, fishing and the gift code keeper, with their taps and menu buttons. Authored scene
// files beside the tables (market.json, lucky_spin.json, fishing.json, settings.json) set them
// up; a missing file leaves that part with its built-in defaults. Create it after the heroes and
// the kingdom.
#include <memory>
#include <string>

#include "core/instance_manager.h"

struct EconomyModule {
  EconomyModule(InstanceManager& im, const std::string& scenes_dir);
  ~EconomyModule();
  EconomyModule(const EconomyModule&) = delete;
  EconomyModule& operator=(const EconomyModule&) = delete;

  std::unique_ptr<FactoryInfoWin> factory;
  std::unique_ptr<Marke_InfoWin> market;
  std::unique_ptr<ShopMall_InfoWin> shop;
  std::unique_ptr<LuckySpin_InfoWin> spin;
  std::unique_ptr<InputCDkey_InfoWin> cdkey;
};

namespace sky {
// The gift code when settings.json does not set one.
inline constexpr const char* DefaultGiftCode = "QuillRover%&(*#^&Marbly";
}  // namespace sky
