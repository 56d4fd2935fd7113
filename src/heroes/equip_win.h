#pragma once
// The equipment list (pieces no hero wears, in one of five modes), its dismantle mode, and the
// piece view with the action of the mode it was opened from.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/window_base.h"

struct EquipClass;

// One listed piece.
class Equip_InfoGrid {
 public:
  Equip_InfoGrid(InstanceManager& im, sky::Widget& cell, std::shared_ptr<EquipClass> ec);

  std::shared_ptr<EquipClass> CurrentEquip;
  bool is_Select = true;  // true while the piece is not marked for dismantling
  sky::Widget& Current_ClikBtn;
  sky::Widget& Icon;
  sky::Widget& SelectMark;
};

class Equip_InfoWin : public sky::WindowBase {
 public:
  // What the piece view's select button does with a piece in a mode the list does not handle
  // itself (the furnace and the inlay register theirs).
  using SelectHandler = std::function<void(const std::shared_ptr<EquipClass>& ec)>;

  explicit Equip_InfoWin(InstanceManager& im);
  ~Equip_InfoWin() override;

  // type "无" lists every unworn piece, otherwise the unworn pieces of that slot type.
  void Show(const std::string& type, const std::string& scene);
  void Hide();
  void DefaultUpdateShow();
  void EquipUpdateShow(const std::string& type);
  void OpenResolve();
  void ExitResolve();
  void InitSelect();
  void AddEquip(Equip_InfoGrid& grid);
  void RemoveEquip(Equip_InfoGrid& grid);
  void JudgeUiState(Equip_InfoGrid& grid);
  void ResolveSelectEquip();
  void SetSelectHandler(const std::string& scene, SelectHandler h);
  const SelectHandler* select_handler(const std::string& scene) const;

  std::string CurrentScene;
  std::string CurrentType;  // the slot type listed, or "无"
  std::string UIState;
  std::vector<std::shared_ptr<EquipClass>> SelectEquip_Save;
  std::vector<Equip_InfoGrid*> EquipGrid_List;
  std::vector<std::unique_ptr<Equip_InfoGrid>> grids;

  sky::Widget& DimBg;
  sky::Widget& EquipContent;
  sky::Widget& OpenResolve_Btn;
  sky::Widget& ExitResolve_Btn;
  sky::Widget& Resolve_Btn;
  sky::Widget& CloseBtn;

 private:
  void list(const std::string& type);
  void resolve_next();
  void dismantle(const std::shared_ptr<EquipClass>& ec);
  void finish_resolve();
  void finish_resolve_now();
  std::vector<std::shared_ptr<EquipClass>> resolving_;  // the pieces still to take apart
  bool resolve_running_ = false;
  std::map<std::string, SelectHandler> handlers_;
};

class LookEquip_InfoWin : public sky::WindowBase {
 public:
  explicit LookEquip_InfoWin(InstanceManager& im);

  // A worn piece clicked in the hero view: change or take off.
  void ChangeEquipShow(const std::shared_ptr<EquipClass>& ec);
  // Only the close button (a piece marked for dismantling).
  void DefaultShow(const std::shared_ptr<EquipClass>& ec);
  // A listed piece: the select button of the list's mode ("装备", "更换", "放入").
  void OtherEquipShow(const std::shared_ptr<EquipClass>& ec);
  void Hide();
  void UpdateShow(const EquipClass& ec);
  void SelectEquip();

  std::shared_ptr<EquipClass> Current_LookEquip;
  std::shared_ptr<EquipClass> Old_Equip;
  bool Is_SetEquip = false;
  int Suits_Num = 0;

  sky::Widget& NameText;
  sky::Widget& Icon;
  sky::Widget& GradeText;
  sky::Widget& ValueContent;
  sky::Widget& EntryContent;
  sky::Widget& GemTrans;
  std::vector<sky::Widget*> GemIcons;
  sky::Widget& SuitTrans;
  sky::Widget& Content_One;
  sky::Widget& Content_Two;
  sky::Widget& Select_Btn;
  sky::Widget& GH_Btn;
  sky::Widget& TX_Btn;
  sky::Widget& CloseBtn;

 private:
  void open(const std::shared_ptr<EquipClass>& ec);
};

namespace sky {
// Materials one dismantled piece of a grade gives: item 2054 and item 2060.
struct ResolveYield {
  int parts = 0;
  int essence = 0;
};
ResolveYield resolve_yield(int color);
}  // namespace sky
