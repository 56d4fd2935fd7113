#pragma once
// Gems: the inlay window that sockets them into an unworn piece, the list of gems held and the
// gem view that sells, sockets, swaps or takes out one gem.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/records.h"
#include "core/window_base.h"

class XiangQian_InfoWin : public sky::WindowBase {
 public:
  explicit XiangQian_InfoWin(InstanceManager& im);
  void Show();
  void Hide();
  void InitShow();
  void OpenBB();
  // The piece chosen in the equipment list.
  void Show_Gems(std::shared_ptr<EquipClass> ec);
  // Socket `index` (0-3) pressed.
  void Show_Kong(int index);
  void SetGemWearBtn(std::shared_ptr<GemsClass> gem);
  void TX_Gem(std::shared_ptr<GemsClass> gem);
  void ChangeGemBtn(std::shared_ptr<GemsClass> gem);

  // What opens the equipment list for choosing a piece; bound when the list exists.
  std::function<void()> OpenEquipList;

  std::shared_ptr<EquipClass> CurrentEquip;
  sky::Widget& EquipIcon;
  sky::Widget& AddEquipImage;
  sky::Widget& EquipName;
  std::array<sky::Widget*, 4> KongBtns{};
  sky::Widget& DKXQBB_Btn;
  sky::Widget& CloseBtn;

 private:
  // The piece still the player's and unworn; otherwise the inlay is emptied.
  bool UsablePiece();
  void UpdateKongImages();
};

// One gem cell: the whole tile is its button.
class Gem_InfoGrid {
 public:
  Gem_InfoGrid(InstanceManager& im, sky::Widget& cell);
  void UpdateShow(std::shared_ptr<GemsClass> gc);
  sky::Widget& Gem_Btn;
  sky::Widget& Icon;
  sky::Widget& Count;
  std::shared_ptr<GemsClass> Current_Gc;

 private:
  InstanceManager& im;
};

class Gem_InfoWin : public sky::WindowBase {
 public:
  explicit Gem_InfoWin(InstanceManager& im);
  // Lists the gems held of colour `type` ("无": every colour) for `scene`.
  void GemsShow(const std::string& type, const std::string& scene);
  void Hide();
  void OtherGemShow(std::shared_ptr<GemsClass> gem);

  std::string CurrentScene;
  std::string CurrentType;
  sky::Widget& GemTrans;
  sky::Widget& CloseBtn;

 private:
  std::vector<std::unique_ptr<Gem_InfoGrid>> grids_;
};

class LookGems_InfoWin : public sky::WindowBase {
 public:
  explicit LookGems_InfoWin(InstanceManager& im);
  void Hide();
  void UpdateGemsShow(std::shared_ptr<GemsClass> gem);
  // A socketed gem: only swap and take out.
  void ChangeGemShow(std::shared_ptr<GemsClass> gem);
  void HideButtons();
  void SelectGem();
  void ResolveEquip();

  std::shared_ptr<GemsClass> Current_Gc;
  std::shared_ptr<GemsClass> Old_Gc;
  int GlodNum = 0;
  sky::Widget& Icon;
  sky::Widget& NameText;
  sky::Widget& ValueTrans;
  sky::Widget& DescriptionText;
  sky::Widget& SelectBtn;
  sky::Widget& ResBtn;
  sky::Widget& GH_Btn;
  sky::Widget& TX_Btn;
  sky::Widget& CloseBtn;
};

namespace sky::gems {
// Gold one gem of level 1-7 sells for; 0 for a level without a price.
int sale_price(int level);
// The socket a gem colour goes into (0-3), or -1 for no colour of a socket.
int socket_of(const std::string& colour);
// What socket i (0-3: red, yellow, blue, green) of a piece holds.
std::shared_ptr<GemsClass>& kong(EquipClass& piece, int i);
const std::shared_ptr<GemsClass>& kong(const EquipClass& piece, int i);
}  // namespace sky::gems
