#include "core/time_and_weather.h"

#include <charconv>
#include <string>

void TimeAndWeather::UpdateGameTime() {
  Is_OpenTime = true;
  im.platform.scheduler.cancel_owner(this);  // one clock sequence, however often it is started
  im.platform.scheduler.after(this, 1.0, [this] { step(); });
}

void TimeAndWeather::step() {
  if (!Is_OpenTime) return;
  ++Second;
  if (Second >= 60) {
    Second = 0;
    ++Minute;
    // Handlers see Minute = 60 during the last minute of an hour.
    auto handlers = Perminute;
    for (auto& [h, fn] : handlers)
      if (fn) fn();
    if (Minute >= 60) {
      Minute = 0;
      ++Hour;
      if (Hour > 23) {
        Hour = 0;
        ++Day;
      }
    }
  }
  im.gameTime_InfoWin->UpdateTimeUI();
  if (Is_OpenTime) im.platform.scheduler.after(this, 1.0, [this] { step(); });
}

// Made every game second, so put together by hand rather than through a format.
std::string TimeAndWeather::ReturnTimeStr() const {
  std::string s;
  s.reserve(40);
  auto num = [&s](int v) {
    char buf[12];
    s.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  };
  num(Day);
  s += " 天    ";
  num(Hour);
  s += " : ";
  num(Minute);
  s += " : ";
  num(Second);
  return s;
}

TimeAndWeather::Handle TimeAndWeather::AddPerminute(PerminuteDelegate fn) {
  Handle h = next_handle_++;
  Perminute.emplace_back(h, std::move(fn));
  return h;
}

void TimeAndWeather::RemovePerminute(Handle h) {
  std::erase_if(Perminute, [h](auto& p) { return p.first == h; });
}

GameTime_InfoWin::GameTime_InfoWin(InstanceManager& im)
    : WindowBase(im, "GameTime_InfoWin", sky::Layer::Hud), TimeText(root.add_text("TimeText")) {}

// The time-scale test button sits with the clock and comes and goes with it.
void GameTime_InfoWin::Show() {
  show_window();
  im.speedUp->root_widget().set_active(true);
  UpdateTimeUI();
}
void GameTime_InfoWin::Hide() {
  hide_window();
  im.speedUp->root_widget().set_active(false);
}
void GameTime_InfoWin::UpdateTimeUI() {
  auto& t = *im.timeAndWeather;
  TimeText.set_text(t.ReturnTimeStr());
  // The page counts the seconds on from here by itself.
  TimeText.set_clock(sky::ClockReading{t.Day, t.Hour, t.Minute, t.Second, t.Is_OpenTime, pf.scheduler.time_scale()});
}

SpeedUp::SpeedUp(InstanceManager& im)
    : WindowBase(im, "SpeedUp", sky::Layer::Hud), TestBtn(root.add_button("TestBtn", "时间 x1", [this] { ClickTestBtn(); })) {}

void SpeedUp::ClickTestBtn() {
  auto& s = pf.scheduler;
  s.set_time_scale(s.time_scale() == 1.0 ? 30.0 : 1.0);
  TestBtn.set_text(s.time_scale() == 1.0 ? "时间 x1" : "时间 x30");
  // The clock's pace changed: the page must learn it now, not at the next second.
  im.gameTime_InfoWin->UpdateTimeUI();
}
