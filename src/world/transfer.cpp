/*
 * A window of three destinations, where each button first moves the camera to its place and then
 * hides the window; the close button leaves the camera alone.
 */
#include "world/transfer.h"

#include "core/camera_pos.h"
#include "core/guide_controller.h"

Transfer_InfoWin::Transfer_InfoWin(InstanceManager& im)
    : WindowBase(im, "Transfer_InfoWin", sky::Layer::Window),
      BuildScenceBtn(root.add_button("BuildScenceBtn", "领地", [this] {
        this->im.cameraPos->SetBulidPos();
        Hide();
      })),
      MarkeScenceBtn(root.add_button("MarkeScenceBtn", "集贸市场", [this] {
        this->im.cameraPos->SetMarketPos();
        Hide();
      })),
      WorldMapScenceBtn(root.add_button("WorldMapScenceBtn", "世界地图", [this] {
        this->im.cameraPos->SetWorldMapPos();
        Hide();
      })),
      CloseBtn(root.add_button("CloseBtn", "关闭", [this] { Hide(); })) {
  root.add_text("TitleText", "飞船").set_style("title");
  root.set_active(false);
}

void Transfer_InfoWin::Show() {
  show_window();
  // Sent on each opening, after the window is shown, with the world map button as the step's
  // target.
  im.guideController->SetGuideStep(&WorldMapScenceBtn, 24);
}

void Transfer_InfoWin::Hide() { hide_window(); }
