// PCG32 generator with unbiased bounded draws.
#include "engine/random.h"

namespace engine {

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  // The increment must be odd for the generator to run through its full period; the seed also
  // picks the sequence this way.
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

uint32_t Random::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask keeps the left shift at 0 when rot is 0; a shift by 32 would be undefined.
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint32_t bound = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // This is 2^32 mod bound. Draws below it are thrown away so that each remainder is equally
  // likely: for bound 10 it is 6, and 0 to 5 are redrawn.
  uint32_t threshold = (-bound) % bound;
  for (;;) {
    uint32_t r = NextU32();
    if (r >= threshold) return minInclusive + static_cast<int>(r % bound);
  }
}

// 24 bits fit a float exactly, so the largest result is just under 1.
float Random::value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>(1u << 24); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
