/*
 * Holds the platform, the event and scene hooks, and one raw pointer slot per manager or window,
 * so that parts of the game reach each other through one object instead of knowing how the others
 * are built. A part receives this object by reference and looks up a slot when it needs it, as the
 * settings window does with tip. The slots start null and are filled during assembly, so code that
 * runs in a constructor can rely just on what was bound before it. The pointers own nothing: there
 * is no destructor that deletes what they point to.
 */
#pragma once
// The registry: one reference to every manager and window of the game, bound when the game is
// assembled. A part of the game joins with its own slot when it is built; a reference stays null
// only until its part's step in the assembly.

#include "core/events.h"
#include "core/scene_hooks.h"

namespace sky {
// A declaration is enough because the registry keeps a reference to the platform and calls nothing
// on it.
struct Platform;
}

// These names are declared and not included, since a pointer needs no complete type. That keeps
// this header light and lets the windows' own headers refer back to the registry without an
// include cycle. A source file that calls through a slot must include the header of that class
// itself.
class GameDictionary;
class CameraPos;
class GamePlayer_ControlCenter;
class Knapsack_ConctrlCenter;
class Land_ConctrlCenter;
class Help_ConctrlCenter;
class GuideController;
class TimeAndWeather;
class Feed_InfoWin;
class ChangeHpFloat;
class ChangeSceneEffect;
class GetTask_InfoWin;
class TaskManager;
class WorldMapManager;
class PublicFontColor;
class ChooseNum_InfoWin;
class GamePlayer_InfoWin;
class GameTime_InfoWin;
class Information_Chip_InfoWin;
class FightKnapsack_InfoWin;
class KnapsackWin;
class Build_InfoWin;
class BuyGround_InfoWin;
class FarmInfoWin;
class PastrueInfoWin;
class House_InfoWin;
class Card_InfoWin;
class Recruit_InfoWin;
class RecruitConfirm_InfoWin;
class FightConfirm_InfoWin;
class WorldMapConfirm_InfoWin;
class FightGroup_InfoWin;
class SetEquipInfo;
class Dialog_InfoWin;
class LookKnapsack_InfoWin;
class PromptMessage_InFoWin;
class GetFish_InfoWin;
class VictoryOrDeath_InfoWin;
class BattleLog_InfoWin;
class Transfer_InfoWin;
class ShrinkMenu_InfoWin;
class GameSet_InfoWin;
class GameMain_InfoWin;
class AD_InfoWin;
class StaffProp_InfoWin;
class UpGrade_InfoWin;
class PropertyPoints_InfoWin;
class PracticeInfoWin;
class Equip_InfoWin;
class LookEquip_InfoWin;
class StrengthenFurnace_InfoWin;
class ForgingFurnace_InfoWin;
class XiangQian_InfoWin;
class Gem_InfoWin;
class LookGems_InfoWin;
class FactoryInfoWin;
class Marke_InfoWin;
class ShopMall_InfoWin;
class LuckySpin_InfoWin;
class InputCDkey_InfoWin;
class ForceBar_Slider;
class SaveSteps;
class LoadSteps;
class Tip;
class BattleGrid;
class Fight;
class FightAnim;
// Two more the game reaches the same way.
class Zone_InfoWin;
// A new part needs two entries here: its class name in this list and a null-initialised slot in
// the registry below.
class ZoneManager;
class MiningCave_InfoWin;
class Arrest_InfoWin;
class ArrestManager;
class TreasureMap_InfoWin;
class LookTreasureMap_InfoWin;
class Click_ControlCenter;
class SpeedUp;

// One object is meant to be shared by reference: windows and controllers keep an InstanceManager&
// for their whole life, so it must outlive them.
class InstanceManager {
 public:
  // Binds just the platform, which must outlive the registry; the pointer slots keep their null
  // initialisers until assembly sets them.
  explicit InstanceManager(sky::Platform& p) : platform(p) {}
  // A copy would carry its own events and scene hooks while pointing at the same windows, so
  // listeners on one would miss what is raised on the other.
  InstanceManager(const InstanceManager&) = delete;
  InstanceManager& operator=(const InstanceManager&) = delete;

  // The machine this game runs on (scheduler, save store, interface, world, random source).
  sky::Platform& platform;
  // What happened in the game, for the parts that listen (see core/events.h).
  sky::Events events;
  // Held by value like the events, which is why their two headers are included in full above.
  sky::SceneHooks sceneHooks;

  // Managers and controllers.
  GameDictionary* gameDictionary = nullptr;
  CameraPos* cameraPos = nullptr;
  GamePlayer_ControlCenter* gamePlayer_ControlCenter = nullptr;
  Knapsack_ConctrlCenter* knapsack = nullptr;
  Land_ConctrlCenter* land_ConctrlCenter = nullptr;
  // The tutorial opens dialogs through this slot at steps 5, 12 and 16 without a null check, so it
  // must be bound before a guided game gets that far.
  Help_ConctrlCenter* help_ConctrlCenter = nullptr;
  GuideController* guideController = nullptr;
  TimeAndWeather* timeAndWeather = nullptr;
  ChangeHpFloat* changeHpFloat = nullptr;
  ChangeSceneEffect* changeSceneEffect = nullptr;
  GetTask_InfoWin* getTask_InfoWin = nullptr;
  TaskManager* taskManager = nullptr;
  WorldMapManager* worldMapManager = nullptr;
  // Gain notices take their icon frames from here, also without a null check, so bind it before
  // the first notice is shown.
  PublicFontColor* publicFontColor = nullptr;

  // Windows and views.
  ChooseNum_InfoWin* chooseNum_InfoWin = nullptr;
  GamePlayer_InfoWin* gamePlayer_InfoWin = nullptr;
  GameTime_InfoWin* gameTime_InfoWin = nullptr;
  Feed_InfoWin* feed_InfoWin = nullptr;
  Information_Chip_InfoWin* information_Chip_InfoWin = nullptr;
  FightKnapsack_InfoWin* fightKnapsack_InfoWin = nullptr;
  KnapsackWin* knapsackWin = nullptr;
  Build_InfoWin* build_InfoWin = nullptr;
  BuyGround_InfoWin* buyGround_InfoWin = nullptr;
  FarmInfoWin* farmInfoWin = nullptr;
  PastrueInfoWin* pastrueInfoWin = nullptr;
  House_InfoWin* house_InfoWin = nullptr;
  Card_InfoWin* card_InfoWin = nullptr;
  Recruit_InfoWin* recruit_InfoWin = nullptr;
  RecruitConfirm_InfoWin* recruitConfirm_InfoWin = nullptr;
  FightConfirm_InfoWin* fightConfirm_InfoWin = nullptr;
  WorldMapConfirm_InfoWin* worldMapConfirm_InfoWin = nullptr;
  FightGroup_InfoWin* fightGroup_InfoWin = nullptr;
  SetEquipInfo* setEquipInfo = nullptr;
  Dialog_InfoWin* dialog_InfoWin = nullptr;
  LookKnapsack_InfoWin* lookKnapsack_InfoWin = nullptr;
  PromptMessage_InFoWin* promptMessage_InFoWin = nullptr;
  GetFish_InfoWin* getFish_InfoWin = nullptr;
  VictoryOrDeath_InfoWin* victoryOrDeath_InfoWin = nullptr;
  BattleLog_InfoWin* battleLog_InfoWin = nullptr;
  Transfer_InfoWin* transfer_InfoWin = nullptr;
  ShrinkMenu_InfoWin* shrinkMenu_InfoWin = nullptr;
  GameSet_InfoWin* gameSet_InfoWin = nullptr;
  GameMain_InfoWin* gameMain_InfoWin = nullptr;
  AD_InfoWin* aD_InfoWin = nullptr;
  Zone_InfoWin* zone_InfoWin = nullptr;
  ZoneManager* zoneManager = nullptr;
  MiningCave_InfoWin* miningCave_InfoWin = nullptr;
  Arrest_InfoWin* arrest_InfoWin = nullptr;
  ArrestManager* arrestManager = nullptr;
  TreasureMap_InfoWin* treasureMap_InfoWin = nullptr;
  LookTreasureMap_InfoWin* lookTreasureMap_InfoWin = nullptr;
  StaffProp_InfoWin* staffProp_InfoWin = nullptr;
  UpGrade_InfoWin* upGrade_InfoWin = nullptr;  // a tab of the hero view
  PropertyPoints_InfoWin* propertyPoints_InfoWin = nullptr;  // a tab of the hero view
  PracticeInfoWin* practiceInfoWin = nullptr;
  Equip_InfoWin* equip_InfoWin = nullptr;
  LookEquip_InfoWin* lookEquip_InfoWin = nullptr;
  StrengthenFurnace_InfoWin* strengthenFurnace_InfoWin = nullptr;
  ForgingFurnace_InfoWin* forgingFurnace_InfoWin = nullptr;
  XiangQian_InfoWin* xiangQian_InfoWin = nullptr;
  Gem_InfoWin* gem_InfoWin = nullptr;
  LookGems_InfoWin* lookGems_InfoWin = nullptr;
  FactoryInfoWin* factoryInfoWin = nullptr;
  Marke_InfoWin* marke_InfoWin = nullptr;
  ShopMall_InfoWin* shopMall_InfoWin = nullptr;
  LuckySpin_InfoWin* luckySpin_InfoWin = nullptr;
  InputCDkey_InfoWin* inputCDkey_InfoWin = nullptr;
  ForceBar_Slider* forceBar_Slider = nullptr;

  // Save, load and battle.
  SaveSteps* game_Save = nullptr;
  LoadSteps* game_Load = nullptr;
  // The shared message box: one text at a time, so a caller that shows a second message replaces
  // the first.
  Tip* tip = nullptr;
  BattleGrid* battleGrid = nullptr;
  Fight* fight = nullptr;
  FightAnim* fightAnim = nullptr;

  // The world tap dispatcher and the time-scale test button.
  Click_ControlCenter* click_ControlCenter = nullptr;
  SpeedUp* speedUp = nullptr;
};
