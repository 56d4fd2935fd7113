#pragma once
// The strengthening furnace: one unworn piece at a time, strengthened level by level for gold and
// materials, or its entries re-rolled for gold and kept at will.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/records.h"
#include "core/window_base.h"
#include "inventory/furnace_common.h"

// Success chance in percent and gold cost of one attempt at level L.
int GetOdds(int level);
int GetCoinCost(int level);

// One value cell: label and base + strengthening.
class StrengthenProperty_InfoGrid {
 public:
  explicit StrengthenProperty_InfoGrid(sky::Widget& cell);
  void UpdateShow(const std::string& label, int value);
  sky::Widget& PropertyText;
};

class StrengthenFurnace_InfoWin : public sky::WindowBase {
 public:
  explicit StrengthenFurnace_InfoWin(InstanceManager& im);
  void Show();
  void Hide();
  // The piece chosen in the equipment list.
  void PutEquip(std::shared_ptr<EquipClass> ec);
  void UpdateShow(EquipClass& ec);
  void UpdateEquipProperty(EquipClass& ec);
  void UpdateMaterialShow(EquipClass& ec);
  void UpdateEquipXLShow(EquipClass& ec);
  void ClickStrengthenBtn();
  void SetStrenthen(int value);
  void UpdateNewShow();
  void ChangeRandomEntry(EquipClass& ec);
  void ClickSave_Btn();

  // What opens the equipment list for choosing a piece; bound when the list exists.
  std::function<void()> OpenEquipList;

  std::shared_ptr<EquipClass> CurrentEc;
  int Add_Attack = 0, Add_MagicAttack = 0, Add_Hp = 0, Add_Speed = 0;
  int Add_Defense = 0, Add_MagicDefense = 0, Add_Hit = 0, Add_HitDamage = 0;
  std::vector<EntryClass> EntryList_LS;
  int Random_Num = 0;
  int Random_Id = 0;
  std::vector<std::pair<std::string, int>> SaveEquipPropertyDict;

  sky::Widget& EquipStrengthenTog;
  sky::Widget& EquipXLTog;
  sky::Widget& EquipIcon;
  sky::Widget& AddEquipImage;
  sky::Widget& EquipName;
  sky::Widget& PutEquipBtn;
  sky::Widget& StrengthenTrans;
  sky::Widget& PropertyTrans;
  sky::Widget& CostTrans;
  sky::Widget& CostText;
  sky::Widget& OddsText;
  sky::Widget& MaterialTrans;
  sky::Widget& StrengthenBtn;
  sky::Widget& SuccessEffect;
  sky::Widget& XLTrans;
  sky::Widget& OldEntrys;
  sky::Widget& NewEntrys;
  sky::Widget& Xl_Btn;
  sky::Widget& Save_Btn;
  sky::Widget& CloseBtn;

 private:
  std::uint64_t effect_timer_ = 0;
  // Back to the empty furnace: no piece, nothing pending.
  void Clear();
  // The piece in the furnace, or nothing (with the refusal shown) when it is gone or worn.
  bool UsablePiece();
  void ShowTab(bool strengthen);
  void ChangeStrengthen(EquipClass& ec, int sign);

  std::vector<std::unique_ptr<StrengthenProperty_InfoGrid>> grids_;
  std::array<std::string, sky::furnace::kEntryRows> oldColours_, newColours_;
};
