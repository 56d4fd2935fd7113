#pragma once
// The equipment generator, the hero roster, recruiting and the knapsack's windows, assembled
// and bound into the registry. Create it after the knapsack has copied its tables.
#include <memory>

#include "core/instance_manager.h"

class ChangeName_InfoWin;

struct HeroesModule {
  explicit HeroesModule(InstanceManager& im);
  ~HeroesModule();
  HeroesModule(const HeroesModule&) = delete;
  HeroesModule& operator=(const HeroesModule&) = delete;

  std::unique_ptr<SetEquipInfo> setEquipInfo;
  std::unique_ptr<Information_Chip_InfoWin> chipWin;
  std::unique_ptr<ChangeName_InfoWin> changeName;
  std::unique_ptr<Card_InfoWin> card;
  std::unique_ptr<RecruitConfirm_InfoWin> recruitConfirm;
  std::unique_ptr<Recruit_InfoWin> recruit;
  std::unique_ptr<ChooseNum_InfoWin> chooseNum;
  std::unique_ptr<LookKnapsack_InfoWin> lookKnapsack;
  std::unique_ptr<KnapsackWin> knapsackWin;
  std::unique_ptr<StaffProp_InfoWin> staffProp;
  std::unique_ptr<Equip_InfoWin> equipWin;
  std::unique_ptr<LookEquip_InfoWin> lookEquip;
  std::unique_ptr<PracticeInfoWin> practice;
};
