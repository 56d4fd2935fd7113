#pragma once
// The game's one random source. Whole-number ranges exclude the upper bound; real ranges include
// both ends. Tests can script the next values of either kind.
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace sky {

class Random {
 public:
  explicit Random(std::uint64_t seed = 20261223) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }

  // A whole number in [lo, hi); lo when hi <= lo.
  int range(int lo, int hi);
  // A real number in [lo, hi].
  double range_real(double lo, double hi);

  // Scripted values are handed out first, in order; a scripted whole number outside the asked
  // range is clamped into it so a script can never produce an impossible draw.
  void script(std::initializer_list<int> values) { ints_.insert(ints_.end(), values); }
  void script_real(std::initializer_list<double> values) { reals_.insert(reals_.end(), values); }
  std::size_t scripted_left() const { return ints_.size() + reals_.size(); }
  // Every value drawn from now on is also appended to `out` (null: no longer): a test can see
  // each draw a piece of play made.
  void watch(std::vector<double>* out) { watch_ = out; }

 private:
  std::mt19937_64 engine_;
  std::deque<int> ints_;
  std::deque<double> reals_;
  std::vector<double>* watch_ = nullptr;
};

}  // namespace sky
