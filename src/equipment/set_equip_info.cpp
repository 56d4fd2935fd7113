/*
 * Rolls a piece in two passes over the same record. The first settles quality, sockets and
 * entries; the second scales the table values by a span chosen from that quality, then copies them
 * to the current values. All draws come from the platform's one random source, so adding, dropping
 * or moving a draw changes every later result for a given seed.
 */
#include "equipment/set_equip_info.h"

#include <spdlog/spdlog.h>

#include "core/data/game_dictionary.h"
#include "core/data/record_layout.h"
#include "core/texts.h"
#include "equipment/equip_class.h"
#include "platform/platform.h"

namespace {
constexpr int kFirstEntry = 6501;
// Inclusive, which is why the draw in AddEntry passes one more as its exclusive upper bound.
constexpr int kLastEntry = 6511;
constexpr int kTripledEntry = 6510;

bool is_suit_piece(const EquipClass& ec) { return ec.SuitName != sky::text::None; }
}  // namespace

void SetEquipInfo::UpdateShow(EquipClass& ec) {
  SetEquipColor(ec);
  SetEquipNum(ec);
}

void SetEquipInfo::SetEquipColor(EquipClass& ec) {
  auto& rnd = im.platform.random;
  if (is_suit_piece(ec)) {
    // A suit piece has a fixed quality and socket count, so it skips the weighted draw; only its
    // entry count, 0 to 4, is random.
    ec.Color_ = 2;
    ec.GemKong = 4;
    ec.Entry_Num = rnd.range(0, 5);
    AddEntry(ec);
    return;
  }
  // The draws go in this order: quality, sockets, entry count, then the entries.
  switch (Rand_Odds(60, 25, 10, 5)) {
    // With 60, 25, 10, 5 the draws 1-59 and 100 land here, 60-84 on case 1, 85-94 on case 2 and
    // 95-99 on the default.
    case 0:
      ec.Color_ = 1;
      ec.Entry_Num = rnd.range(0, 1);  // always 0, but still a draw
      break;
    case 1:
      ec.Color_ = 3;
      ec.GemKong = rnd.range(0, 3);
      ec.Entry_Num = rnd.range(0, 2);
      AddEntry(ec);
      break;
    case 2:
      ec.Color_ = 4;
      ec.GemKong = rnd.range(0, 5);
      ec.Entry_Num = rnd.range(0, 3);
      AddEntry(ec);
      break;
    default:
      ec.Color_ = 5;
      ec.GemKong = 4;
      ec.Entry_Num = rnd.range(0, 5);
      AddEntry(ec);
      break;
  }
}

void SetEquipInfo::AddEntry(EquipClass& ec) {
  auto& rnd = im.platform.random;
  auto& entries = im.gameDictionary->EntryDict;
  for (int i = 0; i < ec.Entry_Num; ++i) {
    int id = rnd.range(kFirstEntry, kLastEntry + 1);
    auto row = entries.find(id);
    if (row == entries.end()) {
      spdlog::error("equipment {}: entry {} is not in the entry table", ec.Id, id);
      // The failed draw is not repeated, so the list can end up shorter than Entry_Num.
      continue;
    }
    EntryClass e = *row->second;  // the piece's own record of the row
    e.EntryValue = 0;
    ec.EntryList.push_back(std::move(e));
  }
  // This covers entries that were in the list before the call too, so a second call rerolls their
  // values as well.
  for (auto& e : ec.EntryList) {
    // A grade of 1 or less leaves nothing to draw from; the source then gives the lower bound.
    int a = rnd.range(1, ec.Grade);
    // At grade 10 the draw is 1 to 9, and the tripled entry reaches 27.
    int v = e.Id == kTripledEntry ? a * 3 : a;
    e.EntryValue = v < 2 ? 1 : v;
  }
  UpdateEntrys(ec);
}

int SetEquipInfo::Rand_Odds(int num1, int num2, int num3, int num4) {
  return OddsIndex(im.platform.random.range(1, 101), {num1, num2, num3, num4});
}

int SetEquipInfo::OddsIndex(int r, const std::array<int, 4>& weights) {
  int sum = 0;
  for (int i = 0; i < 4; ++i) {
    sum += weights[i];
    if (sum > r) return i;
  }
  return 0;
}

std::array<double, 4> SetEquipInfo::OddsChances(const std::array<int, 4>& weights) {
  std::array<int, 4> hits{};
  // Draw 100 exceeds no running sum when the weights total 100 and so counts for index 0, which
  // makes 60, 25, 10, 5 come out as exactly those percentages.
  for (int r = 1; r <= 100; ++r) ++hits[static_cast<std::size_t>(OddsIndex(r, weights))];
  std::array<double, 4> chances{};
  for (std::size_t i = 0; i < 4; ++i) chances[i] = hits[i] / 100.0;
  return chances;
}

void SetEquipInfo::SetEquipNum(EquipClass& ec) {
  if (ec.Grade > 0) {
    // The suit test comes before the quality tests and needs no Color_; the others rely on
    // SetEquipColor having run.
    if (is_suit_piece(ec)) SetAttributesNum(ec, 0.5f, 1.2f);
    else if (ec.Color_ == 1) SetAttributesNum(ec, 0.5f, 0.6f);
    else if (ec.Color_ == 3) SetAttributesNum(ec, 0.6f, 0.8f);
    else if (ec.Color_ == 4) SetAttributesNum(ec, 0.8f, 1.0f);
    else if (ec.Color_ == 5) SetAttributesNum(ec, 1.0f, 1.5f);
    // quality 2 without a suit keeps the table values
  }
  // Done for grade 0 as well, where the unrolled table values are what gets copied.
  sky::stat::copy(ec, sky::stat::kEquipCurrent, ec, sky::stat::kEquipBase);
}

void SetEquipInfo::SetAttributesNum(EquipClass& ec, float min, float max) {
  auto& rnd = im.platform.random;
  auto roll = [&](int& v) {
    // Single-precision products, truncated toward zero by the conversion.
    float plo = static_cast<float>(v) * min;
    float phi = static_cast<float>(v) * max;
    int lo = static_cast<int>(plo);
    int hi = static_cast<int>(phi);
    // A 10 with 1.0 and 1.5 draws from 10 to 14. A 1 with 0.5 and 0.6 gives 0 for both bounds, so
    // it becomes 0 without using a draw. The result overwrites the value, so a second roll would
    // scale the first one.
    v = hi <= lo ? lo : rnd.range(lo, hi);
  };
  roll(ec.Attack);
  roll(ec.MagicAttack);
  roll(ec.Hp);
  roll(ec.Defense);
  roll(ec.MagicDefense);
  roll(ec.Speed);
  roll(ec.Hit);
  roll(ec.HitDamage);
}
