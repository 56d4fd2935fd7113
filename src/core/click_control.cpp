/*
 * Turns a tap on the world into an action: ClickCollider() asks the interface first, then finds
 * the object at the point and runs the handler registered for its tag. Registering a tag again
 * replaces its handler.
 */
#include "core/click_control.h"

#include "core/camera_pos.h"
#include "core/game_player.h"
#include "core/game_set.h"
#include "core/messages.h"
#include "core/save_steps.h"
#include "platform/platform.h"

Click_ControlCenter::Click_ControlCenter(InstanceManager& im) : im(im) {
  Register("Ad_NPC", [&im](sky::WorldObject&) { im.aD_InfoWin->Show(); });
  Register("King", [&im](sky::WorldObject&) { im.cameraPos->SetKingCityPos(); });
  Register("SaveGame_NPC", [&im](sky::WorldObject&) { im.game_Save->SaveGame(); });
  Register("Mining_NPC", [&im](sky::WorldObject&) {
    if (im.gamePlayer_ControlCenter->Player_Level() < 20) im.tip->ShowContent("需要玩家级别 >= 20");
    // The cave itself opens with its own part of the game.
  });
}

bool Click_ControlCenter::CheckGuiRaycasObjects() const {
  return im.platform.ui.covers_world();
}

sky::WorldObject* Click_ControlCenter::ClickCollider(double x, double y) {
  // A tap taken by the interface leaves targetHit and the ray point from the previous tap.
  if (CheckGuiRaycasObjects()) return nullptr;
  targetChooseRay_x = x;
  targetChooseRay_y = y;
  targetHit = im.platform.world.hit(x, y);
  if (!targetHit) return nullptr;
  // Kept locally so that the tapped object is returned even if a handler changes targetHit.
  auto* hit = targetHit;
  auto it = handlers_.find(hit->tag);
  if (it != handlers_.end()) it->second(*hit);
  return hit;
}
