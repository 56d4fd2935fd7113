#pragma once
// The tutorial's step counter. Windows call SetGuideStep at fixed points; the call does nothing
// once the tutorial is over.
#include <functional>
#include <map>
#include <vector>

#include "core/instance_manager.h"

namespace sky {
class Widget;
}

class GuideController {
 public:
  explicit GuideController(InstanceManager& im) : im(im) {}
  void SetGuideStep(sky::Widget* target, int index);
  // What a part of the game does at a step (close its window, open the next one), before the
  // step's own dialog. Registered when the game is assembled.
  void OnStep(int index, std::function<void()> action) { stepActions_[index].push_back(std::move(action)); }

  sky::Widget* RectTarget = nullptr;
  int GuideIndex = 0;
  bool OpenGuide = true;

 private:
  InstanceManager& im;
  std::map<int, std::vector<std::function<void()>>> stepActions_;
};
