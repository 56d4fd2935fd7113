#pragma once
// Tutorial dialogs (closing one hands out its gift) and the help panels inside windows.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/window_base.h"

class Dialog_InfoWin : public sky::WindowBase {
 public:
  explicit Dialog_InfoWin(InstanceManager& im);
  void Show(const std::string& str, int id);
  void Hide();

  sky::Widget& Content;
  sky::Widget& DialogCloseBtn;  // bound by Help_ConctrlCenter
  int CurrentID = 0;
};

class Help_ConctrlCenter {
 public:
  explicit Help_ConctrlCenter(InstanceManager& im);
  void ShowDialog(int id);
  void HideDialog();
  // What closing dialog `id` hands out (items, a hero), before the tutorial moves on. Registered
  // when the game is assembled.
  void OnClosed(int id, std::function<void()> gift) { gifts_[id].push_back(std::move(gift)); }

  sky::Widget& DialogCloseBtn;

 private:
  InstanceManager& im;
  std::map<int, std::vector<std::function<void()>>> gifts_;
};

// A help button inside a window that opens and closes its own text panel.
class OhterHelpContent_InfoWin {
 public:
  OhterHelpContent_InfoWin(sky::Widget& parent, const std::string& help_text);
  void OpenHelpContent() { ContentTrans.set_active(true); }
  void CloseHelpContent() { ContentTrans.set_active(false); }

  sky::Widget& HelpBtn;
  sky::Widget& ContentTrans;
  sky::Widget& CloseHelpBtn;
};
