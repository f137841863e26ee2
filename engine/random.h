// Seeded random numbers. Our own generator and range mapping, so the same seed gives the
// same draws on every platform and standard library.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint32_t NextU32();
  // Integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
  int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  float value();

 private:
  uint64_t seed_ = 0;
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace engine
