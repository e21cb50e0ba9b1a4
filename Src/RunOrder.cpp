// Shuffling a run's cases reproducibly.
#include "RunOrder.h"

#include <utility>

namespace Vorn {
namespace {

// SplitMix64: a small generator whose every output bit depends on every bit of the seed, so
// that neighbouring seeds give unrelated orders. Written out, unlike the standard library's
// distributions, so that an order is the same wherever it is drawn.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Returns a number from 0 to bound - 1, each as likely as the others.
  std::uint64_t Below(std::uint64_t bound) {
    // Drawing again above the largest multiple of bound keeps the remainders even.
    const std::uint64_t rejected = (0 - bound) % bound;
    std::uint64_t drawn = Next();
    while (drawn < rejected) drawn = Next();
    return drawn % bound;
  }

 private:
  std::uint64_t state_;
};

}  // namespace

void Shuffle(RunOrder& order, std::uint64_t seed) {
  SplitMix64 generator(seed);
  // Fisher and Yates: every order as likely as every other.
  for (std::size_t i = order.cases.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(generator.Below(i));
    std::swap(order.cases[i - 1], order.cases[j]);
    std::swap(order.names[i - 1], order.names[j]);
  }
}

}  // namespace Vorn
