// Seeded random numbers for the engine and the game: the rules' own generator, so the board's
// draws in the window, headless and in the rules core are one sequence.
#pragma once

#include <cstdint>

#include "rules/random.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.Seed(seed); }
  uint64_t seed() const { return gen_.seed(); }

  uint32_t NextU32() { return gen_.NextU32(); }
  // Integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
  int Range(int minInclusive, int maxExclusive) { return gen_.Range(minInclusive, maxExclusive); }
  // Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive) { return gen_.Range(minInclusive, maxInclusive); }
  // Float in [0, 1].
  float value() { return gen_.value(); }
  // The generator itself, for a copy that goes on drawing where this one is.
  const rules::Pcg32& generator() const { return gen_; }
  rules::Pcg32& generator() { return gen_; }

 private:
  rules::Pcg32 gen_;
};

}  // namespace engine
