#pragma once
// The registry: one reference to every manager and window of the game, bound when the game is
// assembled. A reference stays null until the part of the game it belongs to exists.

namespace sky {
struct Platform;
}

class GameDictionary;
class CameraPos;
class GamePlayer_ControlCenter;
class Knapsack_ConctrlCenter;
class Land_ConctrlCenter;
class Help_ConctrlCenter;
class GuideController;
class TimeAndWeather;
class ChangeHpFloat;
class ChangeSceneEffect;
class GetTask_InfoWin;
class TaskManager;
class ZoneManager;
class WorldMapManager;
class ArrestManager;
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
class FactoryInfoWin;
class Arrest_InfoWin;
class House_InfoWin;
class Card_InfoWin;
class Recruit_InfoWin;
class PracticeInfoWin;
class RecruitConfirm_InfoWin;
class FightConfirm_InfoWin;
class WorldMapConfirm_InfoWin;
class FightGroup_InfoWin;
class MiningCave_InfoWin;
class Zone_InfoWin;
class SetEquipInfo;
class ForgingFurnace_InfoWin;
class StaffProp_InfoWin;
class PropertyPoints_InfoWin;
class Equip_InfoWin;
class StrengthenFurnace_InfoWin;
class Dialog_InfoWin;
class LookKnapsack_InfoWin;
class LookEquip_InfoWin;
class LookGems_InfoWin;
class Gem_InfoWin;
class ShopMall_InfoWin;
class XiangQian_InfoWin;
class UpGrade_InfoWin;
class PromptMessage_InFoWin;
class Marke_InfoWin;
class GetFish_InfoWin;
class ForceBar_Slider;
class TreasureMap_InfoWin;
class LuckySpin_InfoWin;
class LookTreasureMap_InfoWin;
class VictoryOrDeath_InfoWin;
class Transfer_InfoWin;
class ShrinkMenu_InfoWin;
class GameSet_InfoWin;
class GameMain_InfoWin;
class InputCDkey_InfoWin;
class AD_InfoWin;
class Game_Save;
class Game_Load;
class Tip;
class BattleGrid;
class Fight;
class FightAnim;
// Two more the game reaches the same way.
class Click_ControlCenter;
class SpeedUp;

class InstanceManager {
 public:
  explicit InstanceManager(sky::Platform& p) : platform(p) {}
  InstanceManager(const InstanceManager&) = delete;
  InstanceManager& operator=(const InstanceManager&) = delete;

  // The machine this game runs on (scheduler, save store, interface, world, random source).
  sky::Platform& platform;

  // Managers and controllers.
  GameDictionary* gameDictionary = nullptr;
  CameraPos* cameraPos = nullptr;
  GamePlayer_ControlCenter* gamePlayer_ControlCenter = nullptr;
  Knapsack_ConctrlCenter* knapsack = nullptr;
  Land_ConctrlCenter* land_ConctrlCenter = nullptr;
  Help_ConctrlCenter* help_ConctrlCenter = nullptr;
  GuideController* guideController = nullptr;
  TimeAndWeather* timeAndWeather = nullptr;
  ChangeHpFloat* changeHpFloat = nullptr;
  ChangeSceneEffect* changeSceneEffect = nullptr;
  GetTask_InfoWin* getTask_InfoWin = nullptr;
  TaskManager* taskManager = nullptr;
  ZoneManager* zoneManager = nullptr;
  WorldMapManager* worldMapManager = nullptr;
  ArrestManager* arrestManager = nullptr;
  PublicFontColor* publicFontColor = nullptr;

  // Windows and views.
  ChooseNum_InfoWin* chooseNum_InfoWin = nullptr;
  GamePlayer_InfoWin* gamePlayer_InfoWin = nullptr;
  GameTime_InfoWin* gameTime_InfoWin = nullptr;
  Information_Chip_InfoWin* information_Chip_InfoWin = nullptr;
  FightKnapsack_InfoWin* fightKnapsack_InfoWin = nullptr;
  KnapsackWin* knapsackWin = nullptr;
  Build_InfoWin* build_InfoWin = nullptr;
  BuyGround_InfoWin* buyGround_InfoWin = nullptr;
  FarmInfoWin* farmInfoWin = nullptr;
  PastrueInfoWin* pastrueInfoWin = nullptr;
  FactoryInfoWin* factoryInfoWin = nullptr;
  Arrest_InfoWin* arrest_InfoWin = nullptr;
  House_InfoWin* house_InfoWin = nullptr;
  Card_InfoWin* card_InfoWin = nullptr;
  Recruit_InfoWin* recruit_InfoWin = nullptr;
  PracticeInfoWin* practiceInfoWin = nullptr;
  RecruitConfirm_InfoWin* recruitConfirm_InfoWin = nullptr;
  FightConfirm_InfoWin* fightConfirm_InfoWin = nullptr;
  WorldMapConfirm_InfoWin* worldMapConfirm_InfoWin = nullptr;
  FightGroup_InfoWin* fightGroup_InfoWin = nullptr;
  MiningCave_InfoWin* miningCave_InfoWin = nullptr;
  Zone_InfoWin* zone_InfoWin = nullptr;
  SetEquipInfo* setEquipInfo = nullptr;
  ForgingFurnace_InfoWin* forgingFurnace_InfoWin = nullptr;
  StaffProp_InfoWin* staffProp_InfoWin = nullptr;
  PropertyPoints_InfoWin* propertyPoints_InfoWin = nullptr;
  Equip_InfoWin* equip_InfoWin = nullptr;
  StrengthenFurnace_InfoWin* strengthenFurnace_InfoWin = nullptr;
  Dialog_InfoWin* dialog_InfoWin = nullptr;
  LookKnapsack_InfoWin* lookKnapsack_InfoWin = nullptr;
  LookEquip_InfoWin* lookEquip_InfoWin = nullptr;
  LookGems_InfoWin* lookGems_InfoWin = nullptr;
  Gem_InfoWin* gem_InfoWin = nullptr;
  ShopMall_InfoWin* shopMall_InfoWin = nullptr;
  XiangQian_InfoWin* xiangQian_InfoWin = nullptr;
  UpGrade_InfoWin* upGrade_InfoWin = nullptr;
  PromptMessage_InFoWin* promptMessage_InFoWin = nullptr;
  Marke_InfoWin* marke_InfoWin = nullptr;
  GetFish_InfoWin* getFish_InfoWin = nullptr;
  ForceBar_Slider* forceBar_Slider = nullptr;
  TreasureMap_InfoWin* treasureMap_InfoWin = nullptr;
  LuckySpin_InfoWin* luckySpin_InfoWin = nullptr;
  LookTreasureMap_InfoWin* lookTreasureMap_InfoWin = nullptr;
  VictoryOrDeath_InfoWin* victoryOrDeath_InfoWin = nullptr;
  Transfer_InfoWin* transfer_InfoWin = nullptr;
  ShrinkMenu_InfoWin* shrinkMenu_InfoWin = nullptr;
  GameSet_InfoWin* gameSet_InfoWin = nullptr;
  GameMain_InfoWin* gameMain_InfoWin = nullptr;
  InputCDkey_InfoWin* inputCDkey_InfoWin = nullptr;
  AD_InfoWin* aD_InfoWin = nullptr;

  // Save, load and battle.
  Game_Save* game_Save = nullptr;
  Game_Load* game_Load = nullptr;
  Tip* tip = nullptr;
  BattleGrid* battleGrid = nullptr;
  Fight* fight = nullptr;
  FightAnim* fightAnim = nullptr;

  // The world tap dispatcher and the time-scale test button.
  Click_ControlCenter* click_ControlCenter = nullptr;
  SpeedUp* speedUp = nullptr;
};
