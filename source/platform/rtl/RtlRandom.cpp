// The process-wide pseudo-random generator: one Mersenne twister behind a
// mutex.
#include "platform/rtl/RtlRandom.h"

#include <mutex>
#include <random>

namespace rtl {

namespace {

struct Generator {
  std::mutex Lock;
  std::mt19937 Engine{std::random_device{}()};
};

Generator& TheGenerator() {
  static Generator g;
  return g;
}

}  // namespace

void Randomize() {
  auto& g = TheGenerator();
  std::lock_guard lock(g.Lock);
  g.Engine.seed(std::random_device{}());
}

void SetRandSeed(Cardinal seed) {
  auto& g = TheGenerator();
  std::lock_guard lock(g.Lock);
  g.Engine.seed(seed);
}

Integer Random(Integer range) {
  if (range <= 0) return 0;
  auto& g = TheGenerator();
  std::lock_guard lock(g.Lock);
  return std::uniform_int_distribution<Integer>(0, range - 1)(g.Engine);
}

double Random() {
  auto& g = TheGenerator();
  std::lock_guard lock(g.Lock);
  // 53 random bits, so the result is never 1.
  const auto a = g.Engine() >> 5, b = g.Engine() >> 6;
  return (double(a) * 67108864.0 + double(b)) / 9007199254740992.0;
}

}  // namespace rtl
