// The order of the random draws behind one particle (or one event), checked without replaying
// everything drawn before it: the values rand() gives after srand(seed) are searched for a run of
// consecutive draws that gives the particle each of its random values, in the order the values are
// listed. A particle whose values were drawn in another order has no such run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "board/effects_manager.h"

namespace random_draws {

// One random value of a T: what a draw r makes of it (empty: a draw whose value is not looked
// at), and where the T keeps it.
template <class T>
struct ValueOf {
  const char* name;
  std::function<float(float r)> fromDraw;
  std::function<float(const T&)> kept;
};
using Value = ValueOf<SpriteParticle>;

// The first n results of rand() after srand(seed), as floats; the generator is seeded with seed
// again afterwards.
inline std::vector<float> Stream(unsigned seed, int n) {
  std::srand(seed);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (float& r : out) r = static_cast<float>(std::rand());
  std::srand(seed);
  return out;
}

inline bool Same(float a, float b) {
  return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(b));
}

// The index of the first draw of a run that gives the T all its values in order; -1 when there
// is none.
template <class T>
int Locate(const std::vector<float>& stream, const T& t, const std::vector<ValueOf<T>>& values) {
  const std::size_t n = values.size();
  for (std::size_t i = 0; i + n <= stream.size(); ++i) {
    std::size_t k = 0;
    while (k < n && (!values[k].fromDraw || Same(values[k].fromDraw(stream[i + k]), values[k].kept(t)))) ++k;
    if (k == n) return static_cast<int>(i);
  }
  return -1;
}

template <class T>
std::string Order(const std::vector<ValueOf<T>>& values) {
  std::string order;
  for (const ValueOf<T>& v : values) order += std::string(order.empty() ? "" : ", ") + v.name;
  return order;
}

// Every particle of `animation` has its values from consecutive draws in the listed order; the
// number of such particles.
inline int ExpectDrawnInOrder(const std::vector<float>& stream, int animation,
                              const std::vector<Value>& values) {
  int seen = 0;
  for (const auto& p : g_effectsManager.SpriteParticles()) {
    if (p->sprite.animation != animation) continue;
    ++seen;
    EXPECT_GE(Locate(stream, *p, values), 0) << "particle " << seen << " of animation " << animation
                                             << ": no run of draws gives " << Order(values);
  }
  return seen;
}

}  // namespace random_draws
