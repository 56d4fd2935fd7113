#pragma once
// The game clock: counts game seconds and raises Perminute every 60 of them.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/window_base.h"

class TimeAndWeather {
 public:
  using PerminuteDelegate = std::function<void()>;
  using Handle = std::uint64_t;

  explicit TimeAndWeather(InstanceManager& im) : im(im) {}
  // The clock's sequence; started once when a game is started or continued.
  void UpdateGameTime();
  std::string ReturnTimeStr() const;

  // Handlers run in the order they were added; the list is taken when the event is raised.
  Handle AddPerminute(PerminuteDelegate fn);
  void RemovePerminute(Handle h);
  std::size_t PerminuteCount() const { return Perminute.size(); }

  int Second = 0;
  int Minute = 0;
  int Hour = 0;
  int Day = 0;
  bool Is_OpenTime = false;

 private:
  void step();
  InstanceManager& im;
  std::vector<std::pair<Handle, PerminuteDelegate>> Perminute;
  Handle next_handle_ = 1;
};

class GameTime_InfoWin : public sky::WindowBase {
 public:
  explicit GameTime_InfoWin(InstanceManager& im);
  void Show();
  void Hide();
  void UpdateTimeUI();
  sky::Widget& TimeText;
};

// The time-scale test button: 1 <-> 30.
class SpeedUp : public sky::WindowBase {
 public:
  explicit SpeedUp(InstanceManager& im);
  void ClickTestBtn();
  sky::Widget& TestBtn;
};
