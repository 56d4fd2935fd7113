#pragma once
// The tutorial's step counter. Windows call SetGuideStep at fixed points; the call does nothing
// once the tutorial is over.
#include "core/instance_manager.h"

namespace sky {
class Widget;
}

class GuideController {
 public:
  explicit GuideController(InstanceManager& im) : im(im) {}
  void SetGuideStep(sky::Widget* target, int index);

  sky::Widget* RectTarget = nullptr;
  int GuideIndex = 0;
  bool OpenGuide = true;

 private:
  InstanceManager& im;
};
