#pragma once
// The feed of what became ready (消息): a product or rent waiting, a stall restocked, stamina
// full, a zone's last minute, a dig nearly out of time. It follows the game's events, shows a
// count on the status bar and a list; an entry taps through to its place and goes once the thing
// is dealt with. It is not saved: after a load it is built again from what the save holds.
#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/window_base.h"

class Feed_InfoWin : public sky::WindowBase {
 public:
  enum class Kind { Product, Stall, Stamina, Zone, Dig };
  struct Entry {
    int serial = 0;   // new entries count up; a page tells a new one by it
    Kind kind = Kind::Product;
    int plot = 0;     // Product: the plot
    std::string stall;  // Stall: the stall's name
    std::string text;
    std::string when;  // the game time it came, "3天 08:15"
  };
  using Opener = std::function<void(const Entry&)>;

  explicit Feed_InfoWin(InstanceManager& im);
  ~Feed_InfoWin() override;
  void Show();
  void Hide();

  // A new entry goes on top; one for the same thing replaces it (keeping its serial).
  void Post(Kind kind, int plot, const std::string& stall, const std::string& text);
  void Remove(Kind kind, int plot = 0, const std::string& stall = "");
  void Clear();
  // The tap on the entry at `index`: the list closes and the entry's place opens.
  void Open(std::size_t index);
  // Where a kind's tap leads, set at assembly; a kind without one only closes the list.
  void SetOpener(Kind kind, Opener open) { openers_[static_cast<std::size_t>(kind)] = std::move(open); }
  // A ready product of plot `plotId` (kind 1 farm, 2 pasture, 3 inn), for the events and the load.
  void PostProduct(int plotId, int bulidType, const std::string& building);

  const std::vector<Entry>& Entries() const { return entries_; }
  // The entries as the page's notifications read them: [{"id": serial, "t": text}, ...].
  nlohmann::json to_json() const;

  sky::Widget& FeedList;
  sky::Widget& EmptyText;
  sky::Widget& CloseBtn;

 private:
  void redraw();
  std::string now() const;
  std::vector<Entry> entries_;  // newest first
  std::array<Opener, 5> openers_;
  int serial_ = 0;
};
