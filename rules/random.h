// Seeded random numbers as a plain value: our own PCG32 generator and range mapping, so the
// same seed gives the same draws on every platform and standard library, and a copy of a game
// draws on exactly as the original. The engine's Random is this generator.
#pragma once

#include <cstdint>

namespace rules {

struct Pcg32 {
  explicit Pcg32(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
  }
  uint64_t seed() const { return seed_; }

  uint32_t NextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
  }
  // Integer in [minInclusive, maxExclusive), unbiased; minInclusive for an empty range.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto bound = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    const uint32_t threshold = (-bound) % bound;
    for (;;) {
      const uint32_t r = NextU32();
      if (r >= threshold) return minInclusive + static_cast<int>(r % bound);
    }
  }
  // Float in [0, 1].
  float value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>(1u << 24); }
  // Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
  }

  bool operator==(const Pcg32&) const = default;

 private:
  uint64_t seed_ = 0;
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace rules
