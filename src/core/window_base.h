#pragma once
// What every window shares: its root widget in the interface model and the registry it lives in.
// Hiding a window stops the timed sequences it owns, as closing a window does on the engine.
#include <string>

#include "core/instance_manager.h"
#include "platform/platform.h"

namespace sky {

class WindowBase {
 public:
  WindowBase(InstanceManager& im, const std::string& name, Layer layer)
      : im(im), pf(im.platform), root(im.platform.ui.add_window(name, layer)) {}
  virtual ~WindowBase() = default;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  bool is_shown() const { return root.active(); }
  Widget& widget(const std::string& field) { return root.field(field); }
  Widget& root_widget() { return root; }

 protected:
  void show_window() { root.set_active(true); }
  void hide_window() {
    pf.scheduler.cancel_owner(this);
    root.set_active(false);
  }
  Scheduler& scheduler() { return pf.scheduler; }

  InstanceManager& im;
  Platform& pf;
  Widget& root;
};

}  // namespace sky
