#include "platform/random.h"

#include <algorithm>

namespace sky {

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  if (!ints_.empty()) {
    int v = ints_.front();
    ints_.pop_front();
    return std::clamp(v, lo, hi - 1);
  }
  // Rejection sampling keeps the draw unbiased and the same on every standard library.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t x;
  do x = engine_(); while (x >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(x % span));
}

double Random::range_real(double lo, double hi) {
  if (!reals_.empty()) {
    double v = reals_.front();
    reals_.pop_front();
    return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
  }
  // 53 random bits over [0, 1], both ends reachable.
  double u = static_cast<double>(engine_() >> 11) / static_cast<double>((1ULL << 53) - 1);
  return lo + (hi - lo) * u;
}

}  // namespace sky
