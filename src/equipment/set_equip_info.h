#pragma once
// The equipment generator: makes a freshly copied piece individual (quality, sockets, entries,
// rolled values). It keeps no state; the randomness is the game's one random source.
#include <array>

#include "core/instance_manager.h"

struct EquipClass;

class SetEquipInfo {
 public:
  explicit SetEquipInfo(InstanceManager& im) : im(im) {}

  // Quality, sockets and entries first, then the rolled values.
  void UpdateShow(EquipClass& ec);
  void SetEquipColor(EquipClass& ec);
  // Draws Entry_Num entries and rolls the value of every entry in the list.
  void AddEntry(EquipClass& ec);
  // Weighted choice of an index 0-3 by percentages: r in 1..100 picks the first index whose
  // running sum exceeds r; 0 when none does.
  int Rand_Odds(int num1, int num2, int num3, int num4);
  // The index Rand_Odds gives for the draw r; the published odds count it over r = 1..100.
  static int OddsIndex(int r, const std::array<int, 4>& weights);
  // The chance of each index, counted over every r the draw can give.
  static std::array<double, 4> OddsChances(const std::array<int, 4>& weights);
  void SetEquipNum(EquipClass& ec);
  // Each base value v becomes a whole number in [(int)(v*min), (int)(v*max)), single precision.
  void SetAttributesNum(EquipClass& ec, float min, float max);

 private:
  InstanceManager& im;
};
