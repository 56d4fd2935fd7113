/*
 * Builds the whole game, drives it and answers for it to the outside. The constructor creates the
 * parts in dependency order, puts them in the registry and wires them together with callbacks that
 * look their targets up when they fire. After that, frame() is the one step that moves time, saves
 * and refreshes the warning, and the run functions are loops over it. Input calls find a widget or
 * world object, check it and act on it, returning an ApiResult; picture() and the JSON functions
 * read the state back.
 */
#include "game/game.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>

#include "core/camera_pos.h"
#include "core/core_save.h"
#include "core/click_control.h"
#include "core/data/game_dictionary.h"
#include "core/dialogs.h"
#include "core/game_main.h"
#include "core/game_player.h"
#include "core/game_set.h"
#include "core/guide_controller.h"
#include "core/messages.h"
#include "core/scene_data.h"
#include "core/shrink_menu.h"
#include "core/texts.h"
#include "core/time_and_weather.h"
#include "core/timer_feed.h"
#include "battle/battle_module.h"
#include "battle/fight.h"
#include "battle/formation_save.h"
#include "heroes/hero_save.h"
#include "inventory/bag_save.h"
#include "inventory/market_save.h"
#include "heroes/card_info_win.h"
#include "heroes/equip_win.h"
#include "heroes/hero_texts.h"
#include "heroes/heroes_module.h"
#include "heroes/practice.h"
#include "heroes/practice_save.h"
#include "inventory/furnaces_module.h"
#include "inventory/gem_windows.h"
#include "inventory/strengthen_furnace.h"
#include "inventory/knapsack.h"
#include "inventory/knapsack_win.h"
#include "kingdom/economy_module.h"
#include "inventory/treasure_map.h"
#include "kingdom/get_fish.h"
#include "kingdom/kingdom_module.h"
#include "kingdom/land_control.h"
#include "kingdom/land_save.h"
#include "kingdom/ground_propers.h"
#include "inventory/marke_win.h"
#include "tasks/get_task.h"
#include "tasks/task_manager.h"
#include "tasks/task_save.h"
#include "world/transfer.h"
#include "world/world_map.h"
#include "world/world_module.h"
#include "world/arrest_save.h"
#include "world/zones_module.h"
#include "game/game_save.h"

namespace sky {

// Everything the registry points at, owned here and created in the start-up order.
struct Game::Parts {
  // Members are destroyed from last to first, so the dictionary outlives the windows and modules
  // that read it. A new part belongs below whatever it still needs while it is being destroyed.
  std::unique_ptr<GameDictionary> gameDictionary;
  std::unique_ptr<GetFish_InfoWin> getFish;
  std::unique_ptr<PublicFontColor> publicFontColor;
  std::unique_ptr<Tip> tip;
  std::unique_ptr<SaveWarning_InfoWin> saveWarning;
  std::unique_ptr<PromptMessage_InFoWin> promptMessage;
  std::unique_ptr<Dialog_InfoWin> dialog;
  std::unique_ptr<GuideController> guide;
  std::unique_ptr<ShrinkMenu_InfoWin> shrinkMenu;
  std::unique_ptr<GamePlayer_InfoWin> playerWin;
  std::unique_ptr<GamePlayer_ControlCenter> player;
  std::unique_ptr<TimeAndWeather> clock;
  std::unique_ptr<GameTime_InfoWin> timeWin;
  std::unique_ptr<Feed_InfoWin> feed;
  std::unique_ptr<SpeedUp> speedUp;
  std::unique_ptr<ChangeSceneEffect> banner;
  std::unique_ptr<CameraPos> cameraPos;
  std::unique_ptr<Help_ConctrlCenter> help;
  std::unique_ptr<Knapsack_ConctrlCenter> knapsack;
  std::unique_ptr<TaskManager> tasks;
  std::unique_ptr<GameSet_InfoWin> gameSet;
  std::unique_ptr<AD_InfoWin> ad;
  // Stands above the save and load objects because both are built on a reference to it, so it must
  // outlive them.
  SaveSections saveSections;
  std::unique_ptr<Game_Save> save;
  std::unique_ptr<Game_Load> load;
  std::unique_ptr<Click_ControlCenter> click;
  std::unique_ptr<GameMain_InfoWin> gameMain;
  std::unique_ptr<HeroesModule> heroes;
  std::unique_ptr<BattleModule> battle;
  std::unique_ptr<KingdomModule> kingdom;
  std::unique_ptr<WorldModule> world;
  std::unique_ptr<ZonesModule> zones;
  std::unique_ptr<TreasureMap_InfoWin> treasureMap;
  std::unique_ptr<LookTreasureMap_InfoWin> lookTreasureMap;
  std::unique_ptr<FurnacesModule> furnaces;
  std::unique_ptr<EconomyModule> economy;
  std::unique_ptr<GetTask_InfoWin> getTask;
};

namespace {
// A file that does not exist leaves its values alone; a key left out of an existing file gets the
// fallback written here, such as 60 for Max_exp. The fields are set directly, so the caller
// refreshes the display afterwards.
void apply_authored_defaults(InstanceManager& im, const std::string& scenes) {
  auto file = [&](const char* name) { return scenes + "/" + name; };
  if (std::filesystem::exists(file("clock.json"))) {
    auto c = read_json_file(file("clock.json"));
    auto& t = *im.timeAndWeather;
    t.Day = c.value("Day", 0), t.Hour = c.value("Hour", 0), t.Minute = c.value("Minute", 0), t.Second = c.value("Second", 0);
  }
  if (std::filesystem::exists(file("player.json"))) {
    auto p = read_json_file(file("player.json"));
    auto& gp = *im.gamePlayer_ControlCenter;
    gp.Current_Exp = p.value("Current_Exp", 0);
    gp.Max_exp = p.value("Max_exp", 60);
    gp.GroundCount = p.value("GroundCount", 0);
    im.gamePlayer_InfoWin->NameText.set_text(p.value("Name", std::string("领主")));
  }
}
// The feed's taps lead where the player would go by hand, but never out of a zone run, the mine
// or a battle.
void bind_feed(InstanceManager& im) {
  using Kind = Feed_InfoWin::Kind;
  auto& feed = *im.feed_InfoWin;
  // Tells the player why when it refuses, so callers simply return. Each opener keeps its own
  // copy, since the openers outlive this function.
  auto free_to_go = [&im] {
    const auto& scene = im.cameraPos->CurrentScene();
    if (scene != text::ZoneScene && scene != text::MiningCave && scene != text::FightScene) return true;
    im.tip->ShowContent("请先结束当前的冒险");
    return false;
  };
  feed.SetOpener(Kind::Product, [&im, free_to_go](const Feed_InfoWin::Entry& e) {
    // The plot is looked up at the tap, not when the entry was posted. If it is not found, the
    // test stops before free_to_go and no tip appears.
    auto* gp = im.land_ConctrlCenter->FindGround(e.plot);
    if (!gp || !free_to_go()) return;
    // The camera moves first, and only when the player is elsewhere, so the building's window
    // opens over the farm.
    if (im.cameraPos->CurrentScene() != text::Farm) im.cameraPos->SetBulidPos();
    im.land_ConctrlCenter->OpenGround(*gp);
  });
  feed.SetOpener(Kind::Stall, [&im, free_to_go](const Feed_InfoWin::Entry& e) {
    // The entry carries the stall's name rather than a pointer, so a name that no longer matches a
    // stall just ends the tap.
    auto* stall = im.marke_InfoWin->Stall(e.stall);
    if (!stall || !free_to_go()) return;
    if (im.cameraPos->CurrentScene() != text::Market) im.cameraPos->SetMarketPos();
    im.marke_InfoWin->Show(*stall);
  });
  // Stamina is spent on the world map's stages.
  feed.SetOpener(Kind::Stamina, [&im, free_to_go](const Feed_InfoWin::Entry&) {
    // Opens no window: on the world map already, the tap does nothing more than close the list.
    if (free_to_go() && im.cameraPos->CurrentScene() != text::WorldMap) im.cameraPos->SetWorldMapPos();
  });
  // The zone's clock and the dig are where the player already is: the list only closes.
}

// The feed is not saved: a loaded game's ready products and rents are its entries again.
void restore_feed(InstanceManager& im) {
  auto& feed = *im.feed_InfoWin;
  // Entries left from the game played before the load would otherwise stay beside the rebuilt
  // ones.
  feed.Clear();
  for (auto& gp : im.land_ConctrlCenter->Grounds) {
    auto* build = gp->Build();
    // The tests run from the outside in, each guarding the pointer the next one follows. A plot
    // without a building, without a current product or with one that is not ready posts nothing.
    if (!build || !build->CurrentBpc || !build->CurrentBpc->Is_Product || !gp->CurrentBc()) continue;
    feed.PostProduct(gp->GroundPropersID, gp->CurrentBc()->Bulid_Type, build->CurrentBpc->BuildPrefab_Name);
  }
}
}  // namespace

// The options come by value so that the save backend and the table reader can be moved out of
// them. Without a backend the game runs on a MemorySaveBackend, which is how the data check starts
// it.
Game::Game(GameOptions options)
    : data_dir_(options.data_dir),
      platform_(options.backend ? std::move(options.backend) : std::make_unique<MemorySaveBackend>(), options.seed),
      im_(std::make_unique<InstanceManager>(platform_)),
      parts_(std::make_unique<Parts>()) {
  auto& im = *im_;
  auto& p = *parts_;

  // 1. The registry exists first (it is im_). 2. The tables are read before anything copies them.
  p.getFish = std::make_unique<GetFish_InfoWin>(im);
  im.getFish_InfoWin = p.getFish.get();
  // On threads the tables are read while the areas and the first windows, which do not look at
  // them, are made here; a faulty table is still the error the start reports. The registry gets
  // the dictionary only once it is read, so nothing made before can reach it.
  // The battle's layout and the other parts' scene files need no table: they are read there too.
  BattleLayout battleLayout;
  // Declared out here rather than in the branch so that it lives until the constructor ends, past
  // build_after_tables, which reads clock.json and player.json through apply_authored_defaults.
  SceneFilesReadAhead ahead;
  // The reader is moved into a local that doubles as the switch: with one, the tables are
  // collected after the other work; with none, everything below is read in turn.
  if (auto tables = std::move(options.tables)) {
    try {
      load_areas(platform_.world, data_dir_ + "/scenes/areas.json");
      build_before_tables();
      battleLayout = load_battle_layout(data_dir_ + "/scenes");
      for (auto* file : {"land.json", "market.json", "lucky_spin.json", "fishing.json", "settings.json", "zone.json",
                         "treasure_map.json", "clock.json", "player.json"})
        ahead.read(data_dir_ + "/scenes/" + file);
    } catch (...) {
      // The reader is finished before the error goes on. If finish() itself throws, that table
      // error replaces the one caught here, so a bad table is reported first even when a scene
      // file fails too.
      tables->finish();
      throw;
    }
    p.gameDictionary = tables->finish();
  } else {
    p.gameDictionary = std::make_unique<GameDictionary>();
    // The tables are bound to their directory before ReadAll. A throw here leaves the constructor
    // at once, so neither the areas nor any further window are made.
    p.gameDictionary->bind_from_directory(data_dir_ + "/tables");
    p.gameDictionary->ReadAll();
    load_areas(platform_.world, data_dir_ + "/scenes/areas.json");
    build_before_tables();
    battleLayout = load_battle_layout(data_dir_ + "/scenes");
  }
  im.gameDictionary = p.gameDictionary.get();
  // The fishing window was made before the tables existed, so its map can be filled only from here
  // on.
  for (auto& [id, fish] : p.gameDictionary->FishDict) p.getFish->SaveFishDic[id] = fish;  // the fishing window's own map
  build_after_tables(options.dev, std::move(battleLayout));
}

// 3. Every other object's creation step, each after the ones it reaches.
void Game::build_before_tables() {
  // Each part is put in the registry right after it is made, so the next constructor can already
  // reach it. Keep those pairs together when adding one. The dictionary pointer is not set yet, so
  // a part that reads a table while being built belongs in build_after_tables.
  auto& im = *im_;
  auto& p = *parts_;
  p.publicFontColor = std::make_unique<PublicFontColor>();
  im.publicFontColor = p.publicFontColor.get();
  p.tip = std::make_unique<Tip>(im);
  im.tip = p.tip.get();
  // Has no registry entry: the constructor and frame() refresh it straight from the parts.
  p.saveWarning = std::make_unique<SaveWarning_InfoWin>(im);
  p.promptMessage = std::make_unique<PromptMessage_InFoWin>(im);
  im.promptMessage_InFoWin = p.promptMessage.get();
  p.dialog = std::make_unique<Dialog_InfoWin>(im);
  im.dialog_InfoWin = p.dialog.get();
  p.guide = std::make_unique<GuideController>(im);
  im.guideController = p.guide.get();
  p.shrinkMenu = std::make_unique<ShrinkMenu_InfoWin>(im);
  im.shrinkMenu_InfoWin = p.shrinkMenu.get();
  p.playerWin = std::make_unique<GamePlayer_InfoWin>(im);
  im.gamePlayer_InfoWin = p.playerWin.get();
  p.player = std::make_unique<GamePlayer_ControlCenter>(im);
  im.gamePlayer_ControlCenter = p.player.get();
  p.clock = std::make_unique<TimeAndWeather>(im);
  im.timeAndWeather = p.clock.get();
  p.speedUp = std::make_unique<SpeedUp>(im);
  im.speedUp = p.speedUp.get();
  p.timeWin = std::make_unique<GameTime_InfoWin>(im);
  im.gameTime_InfoWin = p.timeWin.get();
  p.feed = std::make_unique<Feed_InfoWin>(im);
  im.feed_InfoWin = p.feed.get();
  p.banner = std::make_unique<ChangeSceneEffect>(im);
  im.changeSceneEffect = p.banner.get();
  p.cameraPos = std::make_unique<CameraPos>(im);
  im.cameraPos = p.cameraPos.get();
  p.help = std::make_unique<Help_ConctrlCenter>(im);
  im.help_ConctrlCenter = p.help.get();
}

void Game::build_after_tables(bool dev, BattleLayout battleLayout) {
  auto& im = *im_;
  auto& p = *parts_;
  p.knapsack = std::make_unique<Knapsack_ConctrlCenter>(im);
  im.knapsack = p.knapsack.get();
  // Runs before the heroes module and the other later parts are built, so they find the knapsack's
  // dictionary already made.
  p.knapsack->CreateNewDictionary();
  // The modules have no registry line of their own here. Windows used further down, such as
  // im.equip_InfoWin, have to be in the registry once their module is built, so the wiring must
  // stay below the modules.
  p.heroes = std::make_unique<HeroesModule>(im);
  p.tasks = std::make_unique<TaskManager>(im);
  im.taskManager = p.tasks.get();
  p.gameSet = std::make_unique<GameSet_InfoWin>(im);
  im.gameSet_InfoWin = p.gameSet.get();
  p.ad = std::make_unique<AD_InfoWin>(im);
  im.aD_InfoWin = p.ad.get();
  // Save and load get the same list by reference while it is still empty; the sections added
  // further down reach both.
  p.save = std::make_unique<Game_Save>(im, p.saveSections);
  im.game_Save = p.save.get();
  p.load = std::make_unique<Game_Load>(im, p.saveSections);
  im.game_Load = p.load.get();
  p.click = std::make_unique<Click_ControlCenter>(im);
  im.click_ControlCenter = p.click.get();
  p.gameMain = std::make_unique<GameMain_InfoWin>(im);
  im.gameMain_InfoWin = p.gameMain.get();
  p.battle = std::make_unique<BattleModule>(im, std::move(battleLayout));
  p.kingdom = std::make_unique<KingdomModule>(im);
  p.world = std::make_unique<WorldModule>(im);
  p.zones = std::make_unique<ZonesModule>(im, data_dir_ + "/scenes");
  p.treasureMap = std::make_unique<TreasureMap_InfoWin>(im);
  im.treasureMap_InfoWin = p.treasureMap.get();
  p.lookTreasureMap = std::make_unique<LookTreasureMap_InfoWin>(im, load_treasure_map_layout(data_dir_ + "/scenes"));
  im.lookTreasureMap_InfoWin = p.lookTreasureMap.get();
  p.furnaces = std::make_unique<FurnacesModule>(im);
  p.economy = std::make_unique<EconomyModule>(im, data_dir_ + "/scenes");
  p.getTask = std::make_unique<GetTask_InfoWin>(im);
  im.getTask_InfoWin = p.getTask.get();
  // The handler asks the registry for the window at the click, so it holds no pointer of its own.
  p.click->Register("Task_NPC", [&im](sky::WorldObject&) { im.getTask_InfoWin->Show(); });
  p.click->Register("Practice_NPC", [&im](sky::WorldObject&) { im.practiceInfoWin->Show(); });
  // The strengthening furnace and the inlay take their piece from the equipment list.
  auto& equipList = *im.equip_InfoWin;
  // A round trip: the furnace asks for a piece, the list opens under the StrengthenScene key, and
  // the choice comes back through the handler registered under that same key. If the two keys
  // differed, the chosen piece would not reach the furnace. The inlay below works the same way
  // with InlayScene.
  im.strengthenFurnace_InfoWin->OpenEquipList = [&im] { im.equip_InfoWin->Show(text::None, text::StrengthenScene); };
  equipList.SetSelectHandler(text::StrengthenScene,
                             [&im](const std::shared_ptr<EquipClass>& ec) { im.strengthenFurnace_InfoWin->PutEquip(ec); });
  im.xiangQian_InfoWin->OpenEquipList = [&im] { im.equip_InfoWin->Show(text::None, text::InlayScene); };
  equipList.SetSelectHandler(text::InlayScene,
                             [&im](const std::shared_ptr<EquipClass>& ec) { im.xiangQian_InfoWin->Show_Gems(ec); });

  // The tutorial dialogs' gifts, the tutorial's steps and the scene switcher's calls, answered by
  // the parts built above.
  auto& help = *p.help;
  // The gift hangs on the closing of the dialog with this id, so it is given when the player has
  // read it and not when it opens.
  help.OnClosed(90001, [&im] { im.knapsack->AddKnapsackList(2062, 1); });
  help.OnClosed(90002, [&im] {
    auto& roster = im.card_InfoWin->StaffClassDict;
    // The hero is already in the roster and is only switched to owned; an absent one is logged and
    // the game goes on.
    if (auto it = roster.find(210); it != roster.end()) it->second->Is_Have = true;
    else spdlog::error("dialog 90002: the roster has no hero 210");
    // Is_Have is a plain field written from outside, so the change has to be marked by hand.
    im.card_InfoWin->heroesChanged.mark();
  });
  help.OnClosed(90003, [&im] { im.knapsack->AddKnapsackList(2428, 10); });
  help.OnClosed(90005, [&im] {
    for (int id : {2019, 2029, 2045}) im.knapsack->AddKnapsackList(id, 100);
  });
  auto& guide = *p.guide;
  // Steps are matched by number alone, so renumbering the tutorial means changing these lines with
  // it.
  guide.OnStep(5, [&im] { im.knapsackWin->Hide(); });
  guide.OnStep(12, [&im] { im.card_InfoWin->Hide(); });
  guide.OnStep(16, [&im] { im.knapsackWin->Hide(); });
  guide.OnStep(23, [&im] { im.transfer_InfoWin->Show(); });
  guide.OnStep(25, [&im] { im.worldMapConfirm_InfoWin->GuideShow(); });
  // The scene switcher reaches the land, the tasks and the world map only through these hooks, so
  // it needs none of their types.
  im.sceneHooks.open_land_click = [&im] { im.land_ConctrlCenter->OpenLandClick(); };
  im.sceneHooks.monitor_task = [&im](const std::string& type, int id) { im.taskManager->MonitorTask(type, id); };
  im.sceneHooks.world_map_guide_target = [&im] { return &im.worldMapConfirm_InfoWin->root_widget(); };

  // The feed itself was made before the tables; its openers are set here, and they look up the
  // land and market windows at the tap.
  bind_feed(im);

  // The save's sections, in the order the full save writes them and the load puts them back.
  auto& saves = p.saveSections;
  // Each section is tied to this registry. The order matters to both directions: moving a line
  // changes what has already been put back when a later section loads.
  saves.add(heroes_section(im));
  saves.add(hero_chips_section(im));
  saves.add(equips_section(im));
  saves.add(gems_section(im));
  saves.add(items_section(im, saves));
  saves.add(treasure_maps_section(im));
  saves.add(land_section(im));
  saves.add(formation_section(im));
  saves.add(clock_section(im));
  saves.add(tasks_section(im));
  saves.add(lord_section(im));
  saves.add(purse_section(im));
  saves.add(guide_section(im));
  saves.add(market_section(im, saves));
  saves.add(arrest_section(im));
  saves.add(practice_section(im));
  // The land and the roster may have been stored at different moments.
  saves.after_load([&im] { settle_workers(im); });
  // Tied to the load because the entries are read off the plots, which hold the saved buildings
  // only once the land section is back.
  saves.after_load([&im] { restore_feed(im); });
  saves.check = dev;

  // The menu buttons whose windows exist.
  p.shrinkMenu->SetOpener(p.shrinkMenu->TaskBtn, [&im] { im.taskManager->Show(); });
  p.shrinkMenu->SetOpener(p.shrinkMenu->GameSetBtn, [&im] { im.gameSet_InfoWin->Show(); });
  p.shrinkMenu->SetOpener(p.shrinkMenu->TreasureMapBtn, [&im] { im.treasureMap_InfoWin->Show(); });

  // Paths find widgets by name: a name used twice in one window would answer for the wrong one.
  // The names are the code's own, never the data's, so the tests check every window; a player's
  // start does not pay for it again.
  if (dev) platform_.ui.check_names();

  apply_authored_defaults(im, data_dir_ + "/scenes");
  // The authored defaults and the starting values went into fields without any display update, so
  // each line the player sees is refreshed once before the title appears.
  p.player->RefreshLevelLine();
  p.playerWin->UpdateGlodUI();
  p.playerWin->UpdateDiamondUI();
  p.playerWin->UpdateStaminaUI();
  p.timeWin->UpdateTimeUI();
  // Without a king city area in the data the view simply stays where it was.
  if (auto* city = platform_.world.area(text::KingCity)) platform_.world.set_view(city->camera_x, city->camera_y);

  // 4. Once all objects exist, the title comes up.
  p.gameMain->InitGameScence();
  // The flush comes first so that the warning already reflects whether the start-up's own writes
  // worked.
  platform_.save.flush();
  p.saveWarning->Refresh(platform_.save.writing_ok());
}

// Defined here because Parts is complete only in this source file, and a unique_ptr needs the
// complete type to delete it.
Game::~Game() = default;

SaveSections& Game::save_sections() { return parts_->saveSections; }

// The order matters. Timed work runs first, then WriteChanged picks up what it altered, then the
// writes that are due go out by real time, and the warning shows the outcome of that same flush.
void Game::frame(double real_dt) {
  platform_.scheduler.advance(real_dt);
  im_->game_Save->WriteChanged();
  platform_.save.flush_due(platform_.scheduler.real_time());
  parts_->saveWarning->Refresh(platform_.save.writing_ok());
}

// Covers a span of game time in ordinary frames, so timers fire and saves happen along the way as
// in play. It can stop short of the target when time stands still.
void Game::run_game_seconds(double game_seconds) {
  double target = platform_.scheduler.game_time() + game_seconds;
  // The small margin ends the loop when rounding leaves a sliver of time that would otherwise cost
  // another, nearly empty frame.
  while (platform_.scheduler.game_time() + 1e-9 < target) {
    // Read again on every pass, since a frame can change the speed or pause the game.
    double scale = platform_.scheduler.time_scale();
    // At scale 0 game time would never reach the target, and the division below would be by zero.
    if (scale <= 0) break;
    // frame() takes real seconds, so the remaining game time is divided by the scale: 1 game
    // second left at scale 2 is a step of at most 0.5. The last step is cut to fit and does not
    // overshoot.
    double step = std::min(frame_seconds(), (target - platform_.scheduler.game_time()) / scale);
    frame(step);
  }
}

// Real time needs no conversion and no pause test, so this also carries on while game time stands
// still.
void Game::run_real_seconds(double real_seconds) {
  double target = platform_.scheduler.real_time() + real_seconds;
  while (platform_.scheduler.real_time() + 1e-9 < target)
    frame(std::min(frame_seconds(), target - platform_.scheduler.real_time()));
}

// ---- input ----

namespace {
// Returns the reason for a refusal, or null when the widget can be used. Being hidden is reported
// before being disabled.
const char* need_shown(const Widget& w) {
  if (!w.shown()) return "这个控件现在没有显示";
  if (!w.interactable()) return "这个控件现在不能使用";
  return nullptr;
}
}  // namespace

// The refusals run from the general to the particular: unknown path, hidden or disabled, not a
// button, covered by another window, forbidden by the tutorial. The button's action runs only
// after all of them pass, so a refused press changes nothing.
ApiResult Game::press(const std::string& path) {
  auto* w = platform_.ui.find(path);
  if (!w) return ApiResult::fail(404, "找不到控件 " + path);
  if (auto* why = need_shown(*w)) return ApiResult::fail(409, why);
  if (w->kind() != WidgetKind::Button) return ApiResult::fail(400, "只有按钮可以按下");
  // A tap lands on the window on top; so does a press from outside.
  if (auto* cover = platform_.ui.covering_window(*w)) return ApiResult::fail(409, "covered by " + cover->name());
  if (auto* why = im_->guideController->TouchRefusal(*w)) return ApiResult::fail(409, why);
  w->press();
  return ApiResult::ok();
}

ApiResult Game::set(const std::string& path, const nlohmann::json& value) {
  auto* w = platform_.ui.find(path);
  if (!w) return ApiResult::fail(404, "找不到控件 " + path);
  if (auto* why = need_shown(*w)) return ApiResult::fail(409, why);
  if (auto* why = im_->guideController->TouchRefusal(*w)) return ApiResult::fail(409, why);
  // Every branch tests the JSON type before reading the value, because get() throws on a mismatch
  // where the caller expects a 400. The notify calls and setters are reached only with a value of
  // the right type.
  switch (w->kind()) {
    case WidgetKind::Slider:
      if (!value.is_number()) return ApiResult::fail(400, "滑块的值必须是数字");
      w->set_value_notify(value.get<double>());
      return ApiResult::ok();
    case WidgetKind::Toggle:
      if (!value.is_boolean()) return ApiResult::fail(400, "开关的值必须是 true 或 false");
      w->set_on(value.get<bool>());
      return ApiResult::ok();
    case WidgetKind::Input:
      if (!value.is_string()) return ApiResult::fail(400, "输入框的值必须是文字");
      // The size is in bytes of UTF-8, so 256 leaves room for about 85 Chinese characters of three
      // bytes each.
      if (value.get_ref<const std::string&>().size() > 256) return ApiResult::fail(400, "输入的文字太长");
      w->set_text_notify(value.get<std::string>());
      return ApiResult::ok();
    case WidgetKind::Dropdown: {
      if (!value.is_number_integer()) return ApiResult::fail(400, "下拉框的值必须是选项序号");
      // Read as 64 bits so that a huge number is refused by the range test instead of wrapping
      // into a valid index. With three options, 0 to 2 are accepted.
      auto i = value.get<std::int64_t>();
      if (i < 0 || i >= static_cast<std::int64_t>(w->options().size())) return ApiResult::fail(400, "没有这个选项");
      w->set_value_notify(static_cast<double>(i));
      return ApiResult::ok();
    }
    case WidgetKind::List: {
      if (!value.is_number_integer() || value.get<std::int64_t>() < 0) return ApiResult::fail(400, "列表的值必须是页码");
      auto page = value.get<std::int64_t>();
      // Pages count from 0, so with 3 pages the last is 2; a list reporting no pages refuses every
      // number.
      if (page >= static_cast<std::int64_t>(w->page_count())) return ApiResult::fail(400, "没有这一页");
      w->set_page(static_cast<std::size_t>(page));
      return ApiResult::ok();
    }
    default:
      return ApiResult::fail(400, "这个控件不能设置数值");
  }
}

// A tap that hits nothing is still a success; the answer then carries null in place of the
// object's id.
ApiResult Game::tap_point(double x, double y) {
  auto* hit = im_->click_ControlCenter->ClickCollider(x, y);
  return ApiResult::ok({{"ok", true}, {"hit", hit ? nlohmann::json(hit->id) : nlohmann::json(nullptr)}});
}

// Only finds the object's position and taps there, so whatever lies at that point takes the tap.
// Compare the returned hit with the id asked for to know which object it was.
ApiResult Game::tap_object(const std::string& id) {
  auto visible = platform_.world.visible();
  for (auto* o : visible)
    if (o->id == id) return tap_point(o->x, o->y);
  return ApiResult::fail(404, "当前场景里没有这个物体 " + id);
}

ApiResult Game::drag(double dx) {
  // A drag blocked by the interface is dropped without an error, so the answer is the same whether
  // or not the camera moved.
  if (!im_->click_ControlCenter->CheckGuiRaycasObjects()) im_->cameraPos->cameraMove.Drag(dx);
  return ApiResult::ok();
}

// Describes a widget without asking whether it is shown, so hidden ones can be read too.
ApiResult Game::widget(const std::string& path) {
  auto* w = platform_.ui.find(path);
  if (!w) return ApiResult::fail(404, "找不到控件 " + path);
  return ApiResult::ok(w->describe());
}

// ---- development ----

ApiResult Game::dev_advance(double seconds) {
  // Written as a negated comparison so that NaN, which fails every comparison, is refused as well.
  // The upper limit is seven days, 604800 seconds.
  if (!(seconds >= 0) || seconds > 7 * 24 * 3600) return ApiResult::fail(400, "seconds 必须在 0 到 604800 之间");
  run_game_seconds(seconds);
  return ApiResult::ok();
}

ApiResult Game::dev_give(int id, int count) {
  if (count <= 0 || count > 100000) return ApiResult::fail(400, "count 必须在 1 到 100000 之间");
  auto& kn = *im_->knapsack;
  auto& dict = *im_->gameDictionary;
  // The id alone decides the kind, and the first match wins. An item id of 2900 or more is not
  // given as an item and goes on to the gem, equipment and map tests.
  if (dict.KnapsackDict.count(id) && id < 2900) {
    kn.AddKnapsackList(id, count);
  } else if (dict.GemsDict.count(id)) {
    kn.AddGems(id, count);
  } else if (dict.EquipDict.count(id)) {
    // Pieces are made one at a time, each a separate object, so the number is capped: a count of
    // 1000 gives 200 pieces and still answers ok. Treasure maps below stop at 100 in the same way.
    for (int i = 0; i < count && i < 200; ++i) kn.AddEquips(id);
  } else if (id == 7001) {
    for (int i = 0; i < count && i < 100; ++i) kn.AddTreasureMap();
  } else {
    return ApiResult::fail(400, "没有这个物品 " + std::to_string(id));
  }
  return ApiResult::ok();
}

ApiResult Game::dev_set(const std::string& field, int value) {
  if (value < 0) return ApiResult::fail(400, field + " 不能小于 0");
  auto& gp = *im_->gamePlayer_ControlCenter;
  // Money, stamina and level go through their setter functions. Level and experience also redraw
  // the level line, which shows both. For OpenGuide, 0 ends the tutorial properly, while any other
  // value just raises the flag.
  if (field == "Glod") gp.Glod(value);
  else if (field == "Diamond") gp.Diamond(value);
  else if (field == "Stamina") gp.Stamina(value);
  else if (field == "Player_Level") gp.Player_Level(value), gp.RefreshLevelLine();
  else if (field == "Current_Exp") gp.Current_Exp = value, gp.RefreshLevelLine();
  else if (field == "OpenGuide" && value == 0) im_->guideController->EndGuide();
  else if (field == "OpenGuide") im_->guideController->OpenGuide = true;
  else if (field == "GuideIndex") im_->guideController->GoToStep(value);  // a test starts at a step
  else if (field == "BattleResult") {
    // A test decides the running battle: 1 a victory, 0 a defeat, ended the way a battle ends.
    if (!im_->fight->InBattle()) return ApiResult::fail(409, "没有进行中的战斗");
    // Ends the fight through EndFight rather than by setting a result, so what follows a battle
    // runs as usual. Any value above 0 is a victory.
    im_->fight->EndFight(value ? "胜利" : "失败");
  }
  else return ApiResult::fail(400, "不能设置 " + field);
  return ApiResult::ok();
}

// ---- snapshot ----

std::uint64_t Game::revision() const {
  // A sum of the separate counters, so a step in any one of them changes the number; a quit
  // request adds 1 because it touches none of them.
  return platform_.ui.revision() + platform_.world.revision() + platform_.audio.revision() +
         (platform_.quit_requested ? 1 : 0);
}

// Collects what the page draws. The objects are kept as a shared piece between calls and rebuilt
// only when one of them differs, while the smaller top part is written anew each time.
Picture Game::picture() const {
  auto& w = platform_.world;
  const auto& scene = im_->cameraPos->CurrentScene();
  const auto* area = w.area(scene);
  Picture p;
  auto& top = p.top;
  auto shown = w.visible();
  // Equal numbers that a text would write otherwise (0 and -0) count as a change.
  auto same_number = [](double a, double b) { return a == b && std::signbit(a) == std::signbit(b); };
  // Compares every field that goes into the JSON. A field added there must be added here and to
  // the stored copy too, or its changes would never reach the page.
  auto still_drawn = [&](const DrawnObject& d, const WorldObject& o) {
    return d.id == o.id && d.tag == o.tag && d.label == o.label && d.image == o.image && d.style == o.style &&
           d.note == o.note && same_number(d.x, o.x) && same_number(d.y, o.y) && same_number(d.w, o.w) &&
           same_number(d.h, o.h) && d.z == o.z;
  };
  // On the first call there is no piece yet, so it is built even for an empty scene. Objects are
  // compared place by place, which makes a mere change of order count as a change.
  bool same = objects_piece_ && shown.size() == drawn_objects_.size();
  for (std::size_t i = 0; same && i < shown.size(); ++i) same = still_drawn(drawn_objects_[i], *shown[i]);
  if (!same) {
    drawn_objects_.clear();
    auto objects = nlohmann::json::array();
    for (auto* o : shown) {
      // Stores copies of the values, not the pointers: the world alters its objects in place, and
      // a pointer would always compare equal to itself.
      drawn_objects_.push_back({o->id, o->tag, o->label, o->image, o->style, o->note, o->x, o->y, o->w, o->h, o->z});
      auto& j = objects.emplace_back();
      j["id"] = o->id;
      j["tag"] = o->tag;
      j["label"] = o->label;
      j["image"] = o->image;
      j["x"] = o->x;
      j["y"] = o->y;
      j["w"] = o->w;
      j["h"] = o->h;
      j["z"] = o->z;
      // Style and note are written only when they hold something, so the reader has to treat an
      // absent key as empty.
      if (!o->style.empty()) j["s"] = o->style;
      if (!o->note.empty()) j["note"] = o->note;
    }
    // A new piece replaces the old one instead of being edited, so a Picture handed out earlier
    // keeps the objects it was made with.
    objects_piece_ = std::make_shared<const Piece>(std::move(objects));
  }
  p.objects = objects_piece_;
  auto& music = top["music"] = nlohmann::json::array();
  for (auto* a : platform_.audio.playing()) {
    auto& j = music.emplace_back();
    j["name"] = a->name;
    j["volume"] = a->volume;
  }
  top["version"] = revision();
  top["scene"] = scene;
  auto& view = top["view"];
  view["x"] = w.view_x();
  view["y"] = w.view_y();
  view["w"] = w.view_width;
  view["h"] = w.view_height;
  // A scene without an area of its own still gets the key, with an empty background.
  top["background"] = area ? area->background : "";
  // The sound slider's volume, so the page plays its effects as loud as the settings say.
  top["sound"]["volume"] = im_->gameSet_InfoWin->GameSoundEffectsVolume;
  // The text size chosen in the settings, as a factor the page scales its texts by.
  top["ui"] = ui_json();
  top["quit"] = platform_.quit_requested;
  p.windows = platform_.ui.pieces();
  return p;
}

// Goes through picture(), so it uses and renews the same stored objects piece.
nlohmann::json Game::snapshot() const { return snapshot_of(picture()); }

nlohmann::json Game::ui_json() const {
  // Shared by everything under the "ui" key; the feed goes in whole, with serials by which the
  // page can tell new entries from those it has seen.
  nlohmann::json ui = {{"text_scale", im_->gameSet_InfoWin->TextScale()}};
  // What the feed holds, for the page's system notifications (left out while it is empty).
  if (!im_->feed_InfoWin->Entries().empty()) ui["feed"] = im_->feed_InfoWin->to_json();
  return ui;
}

nlohmann::json Game::battle_log() const { return im_->fight->Log().ToJson(*im_->gameDictionary); }

nlohmann::json Game::world_json() const {
  // Built afresh from the visible objects on each call, with fewer fields than the picture and
  // without touching its stored piece.
  nlohmann::json objects = nlohmann::json::array();
  for (auto* o : platform_.world.visible())
    objects.push_back({{"id", o->id}, {"tag", o->tag}, {"x", o->x}, {"y", o->y}, {"label", o->label}});
  return {{"scene", im_->cameraPos->CurrentScene()}, {"objects", std::move(objects)}};
}

}  // namespace sky
