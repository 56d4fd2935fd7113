#include "platform/random.h"

#include <algorithm>

namespace sky {

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  if (!ints_.empty()) {
    int v = std::clamp(ints_.front(), lo, hi - 1);
    ints_.pop_front();
    if (watch_) watch_->push_back(v);
    return v;
  }
  // Rejection sampling keeps the draw unbiased and the same on every standard library.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t x;
  do x = engine_(); while (x >= limit);
  const int v = static_cast<int>(lo + static_cast<std::int64_t>(x % span));
  if (watch_) watch_->push_back(v);
  return v;
}

double Random::range_real(double lo, double hi) {
  if (!reals_.empty()) {
    double v = std::clamp(reals_.front(), std::min(lo, hi), std::max(lo, hi));
    reals_.pop_front();
    if (watch_) watch_->push_back(v);
    return v;
  }
  // 53 random bits over [0, 1], both ends reachable.
  double u = static_cast<double>(engine_() >> 11) / static_cast<double>((1ULL << 53) - 1);
  const double v = lo + (hi - lo) * u;
  if (watch_) watch_->push_back(v);
  return v;
}

}  // namespace sky
