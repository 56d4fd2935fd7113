#pragma once
// What a piece of equipment does with its own numbers: the entry sums, a socketed gem's values,
// and the colour an entry's value is listed in.
#include <optional>
#include <string>

struct EquipClass;
struct GemsClass;

// Rebuilds the eleven Entrys_* sums from the piece's entry list.
void UpdateEntrys(EquipClass& ec);
// Adds / subtracts a gem's eight values to / from the piece's current values. The socket fields
// are the inlay's business.
void SetGems(EquipClass& ec, const GemsClass& gc);
void TakeGems(EquipClass& ec, const GemsClass& gc);

namespace sky {

struct EntryColor {
  float r, g, b;
  // "#RRGGBB" for a colour tag.
  std::string hex() const;
};

// The colour an entry of value `v` is listed in on a piece of grade `grade`: grey, green, purple
// or orange by how far it goes toward the grade; nothing (keep the colour the text had) when the
// tripled entry climbs above the grade.
std::optional<EntryColor> entry_grade_color(int v, int grade);

}  // namespace sky
