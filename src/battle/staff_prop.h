#pragma once
// A battle unit and the small panel that floats over it. One unit object per battle-grid cell,
// made with the battle screen and reused by every battle; a battle shows and fills the units it
// places and resets them when it ends.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layout.h"
#include "battle/battle_rules.h"
#include "battle/battle_unit.h"
#include "battle/world_refs.h"
#include "core/data/records.h"
#include "core/instance_manager.h"

namespace sky {
class Widget;
struct Platform;
}  // namespace sky
class Buff_Manager;

// The number styles of the floating numbers: colour and size by style 1-6.
class ChangeHpFloat {
 public:
  struct Look {
    const char* color;
    int size;
    bool critical;
  };
  // The look of a style; style 1 for one outside 1-6.
  static const Look& LookOf(int floatType);
  // The number as the panel shows it, in its colour.
  static std::string Text(int value, int floatType);
  static void Text(int value, int floatType, std::string& out);
};

// The floating panel (`FightFollowFloat`): name, rank badge, HP and MP texts and bars, the
// trailing HP bar, buff icons and floating numbers. It is one cell of the battle's panel layer.
class FightFollowFloat {
 public:
  // One buff of the table as its icon shows it, worked out once for all the panels.
  struct BuffIcon {
    int id;
    std::string picture;
    const std::string* name;
  };
  static std::vector<BuffIcon> BuffIcons(InstanceManager& im);

  FightFollowFloat(InstanceManager& im, sky::Widget& cell, const std::string& followId,
                   const std::vector<BuffIcon>& icons);
  ~FightFollowFloat();
  FightFollowFloat(const FightFollowFloat&) = delete;
  FightFollowFloat& operator=(const FightFollowFloat&) = delete;

  void Attach();  // taken from the pool: shown, emptied
  void Return();  // back to the pool: hidden, its sequences stopped
  void SetName(const std::string& name);
  // The rank badge: hidden for heroes; set from the rank for enemies (an unknown rank leaves it).
  void SetType(int group, const std::string& staffType);
  void SetHp(int current, int max);
  void SetMp(int current, int max);
  // The trailing bar jumps to the HP bar.
  void InitHpLastValue();
  // After an HP change the trailing bar steps down toward the HP bar.
  void StartHpLast();
  void ShowFloat(int value, int floatType);
  // The hit reaction: the panel (and the unit under it) flinches for a moment.
  void Flinch();
  // Number popups on show now.
  int FloatsShown() const;
  // Shows the icons of the active buffs of a unit's set.
  void SetBuffIcons(const std::map<int, BuffClass>& buffs);
  void SetBuffIcon(int id, bool on);

  sky::Widget& cell;
  sky::Widget& NameText;
  sky::Widget& TypeImage;
  sky::Widget& HpText;
  sky::Widget& HpSlider;
  sky::Widget& HpLastSlider;
  sky::Widget& MpText;
  sky::Widget& MpSlider;
  sky::Widget& BuffTrans;
  sky::Widget& FloatTrans;
  sky::Widget& SelectBtn;  // the target marker, pressable as well as tappable
  sky::Widget& ActMark;    // the hero whose command is being chosen

  double HpLastValue = 100;  // percent
  const std::string& FollowStyle() const { return followStyle_; }

 private:
  void want_tick();
  void tick();
  void stop_tick();
  void hide_floats();
  InstanceManager& im;
  std::string followStyle_, hitStyle_, textBuffer_;
  int nextFloat_ = 0;
  struct FloatSlot {
    sky::Widget* cell;
    sky::Widget* text;
    sky::Widget* crit;
    double until;  // game time the number goes
  };
  std::vector<FloatSlot> floats_;
  std::vector<std::pair<int, sky::Widget*>> buffCells_;  // by id, as the table orders them
  bool hpLastRunning_ = false;
  double hpLastTime_ = 0;  // game time of the trailing bar's last step
  double hitUntil_ = -1;   // the flinch ends then; below 0 when there is none
  std::uint64_t tickId_ = 0;
  int shownHp_[2] = {-1, -1};
  int shownMp_[2] = {-1, -1};
};

// A unit on the battle screen: the rules' unit with its picture, panel and buff icons.
class StaffProp : public BattleUnit {
 public:
  StaffProp(InstanceManager& im, sky::WorldRefs& refs, int group, int column, int row,
            const sky::BattleCellPlace& place, sky::BattlePoint areaCentre, sky::Widget& panelCell,
            const std::vector<FightFollowFloat::BuffIcon>& buffIcons);
  ~StaffProp();
  StaffProp(const StaffProp&) = delete;
  StaffProp& operator=(const StaffProp&) = delete;

  // The unit's screen parts.
  Buff_Manager* buff_Manager = nullptr;
  FightFollowFloat* UiFollow = nullptr;
  bool IsMove = false;
  double WidthRat = 1;

  // ---- properties with side effects ----
  void Current_StaffClass(std::shared_ptr<StaffClass> sc);
  void CurrentHp(int v);
  void CurrentMp(int v);
  void Icon(const std::string& v);
  void StaffName(const std::string& v);

  // ---- operations ----
  // The rule's HP and MP changes, decided and shown at once.
  void ChangeHp(int hpValue, const std::string& attackType, int floatType);
  void ChangeMp(int mpValue);
  // Shows what the rules decided happened to this unit.
  void Play(const sky::battle::UnitEvent& e);
  void InitHpLastValue();
  void ResetUnit();

  // ---- on the screen ----
  bool IsShown() const { return shown_; }
  void Show(bool on);
  // The unit's cell on the screen (its home point) and where it stands now.
  sky::BattlePoint Home() const { return home_; }
  sky::BattlePoint Position() const { return pos_; }
  void SetPosition(sky::BattlePoint p);
  // Where an attacker aims at this unit.
  sky::BattlePoint AttackPositon() const;
  void SetDrawOrderBoost(bool front);
  // Shows or hides the target marker; `now` false leaves the world object to a later
  // BattleGrid::SyncSelect (several markers change at once).
  void SetSelect(bool on, bool now = true);
  bool SelectShown() const { return selectShown_; }
  // The marker's world object follows SelectShown.
  void SyncSelect();
  void HitReaction();
  void PlayEffect(const std::string& name);
  void SetStunMark(bool on);

  const std::string& ModelId() const { return modelId_; }
  const std::string& SelectId() const { return selectId_; }
  int Column() const { return column_; }
  int Row() const { return row_; }

 private:
  void refresh_model();
  InstanceManager& im;
  sky::Platform& pf;
  sky::WorldRefs& refs_;
  sky::WorldRefs::Ref modelRef_, selectRef_, effectRef_, stunRef_;
  int column_, row_;
  sky::BattlePoint home_, pos_;
  std::string modelId_, selectId_, stunId_, effectId_, modelImage_;
  std::uint64_t effectGen_ = 0;
  bool shown_ = false, selectShown_ = false, front_ = false, dead_ = false, stunShown_ = false;
  std::unique_ptr<FightFollowFloat> panel_;
  std::unique_ptr<Buff_Manager> buffs_;
};

namespace sky::battle {
// Plays decided events on the screen's units (every unit of a shown battle is one).
inline void Play(const UnitEvents& events) {
  for (auto& e : events) static_cast<StaffProp*>(e.unit)->Play(e);
}
}  // namespace sky::battle
