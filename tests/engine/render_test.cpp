// The size ladder that growing and shrinking sprites are drawn on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/render.h"

namespace {

TEST(LadderPixels, SmallSizesAreExactAndLargerOnesStayCloseOnFewRungs) {
  // Up to 16 pixels: the exact size, rounded up like any other sprite.
  const struct {
    float pixels;
    int expected;
  } exact[] = {{0.0f, 1}, {-5.0f, 1}, {0.4f, 1}, {1.0f, 1}, {1.2f, 2}, {7.0f, 7}, {15.5f, 16}, {16.0f, 16}};
  for (const auto& c : exact) EXPECT_EQ(engine::LadderPixels(c.pixels), c.expected) << c.pixels;
  EXPECT_EQ(engine::LadderPixels(std::numeric_limits<float>::quiet_NaN()), 1);

  std::set<int> rungs;
  int previous = 0;
  for (float p = 16.0f; p <= 1024.0f; p += 0.25f) {
    const int r = engine::LadderPixels(p);
    EXPECT_GE(r, previous) << "not monotonic at " << p;
    // Half the 6% step, plus rounding to a whole pixel.
    EXPECT_LE(std::fabs(static_cast<float>(r) - p), 0.031f * p + 0.55f) << p << " drawn at " << r;
    previous = r;
    rungs.insert(r);
  }
  // 16..1024 pixels is a factor of 64: about 71 rungs of 6%, rather than 1009 sizes.
  EXPECT_LE(rungs.size(), 75u);
}

}  // namespace
