#pragma once
// The forging furnace: a tier and a slot choose a recipe; gold and materials make a new random
// piece of equipment from the recipe's range.
#include <array>
#include <cstdint>
#include <memory>

#include "core/data/records.h"
#include "core/window_base.h"

class ForgingFurnace_InfoWin : public sky::WindowBase {
 public:
  static constexpr int TierCount = 7;
  explicit ForgingFurnace_InfoWin(InstanceManager& im);
  void Show();
  void Hide();
  void InitShow();
  // Tier `num` (0-6): its level, its cost and its six recipes.
  void GetLevelAndClass(int num);
  void GetDropdown(int index);
  void GetForgingClass(bool isOn, const std::shared_ptr<ForgingClass>& fc);
  void UpdateMaterial(const std::shared_ptr<ForgingClass>& fc);
  void ClickMake();

  // The six slot toggles with their level texts, filled while the widgets are made (so first).
 private:
  std::uint64_t effect_timer_ = 0;
  struct Slot {
    sky::Widget* toggle = nullptr;
    sky::Widget* level = nullptr;
    std::shared_ptr<ForgingClass> ForgingFurnace_InfoWin::*recipe = nullptr;
  };
  std::array<Slot, 6> slots_{};

 public:
  int CurrentMakeLevel = 0;
  int CostGlod = 0;
  std::shared_ptr<ForgingClass> WeaponFc, ClothesFc, ShoesFc, HelmetFc, PantsFc, GloveFc, CurrentFc;
  int Clicknum = 0;

  sky::Widget& WeaponTog;
  sky::Widget& PantsTog;
  sky::Widget& GloveTog;
  sky::Widget& HelmetTog;
  sky::Widget& ShoesTog;
  sky::Widget& ClothesTog;
  sky::Widget& MakeDropdown;
  sky::Widget& CostGlodText;
  sky::Widget& Consume_infoGrid;
  sky::Widget& MakeBtn;
  sky::Widget& ForgingEffect;
  sky::Widget& CloseBtn;

 private:
  sky::Widget& slot(const char* name, const char* label, int index);
};
