// The local date and time: ISO 8601 text both ways, texts that are no date, and a session's
// simulated clock that follows game time and can be moved by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <string>

#include "engine/clock.h"
#include "engine/local_clock.h"

namespace {

using engine::LocalClock;

TEST(LocalClock, IsoTextBothWays) {
  struct Case {
    const char* text;
    long long seconds;
  } cases[] = {
      {"1970-01-01T00:00:00", 0},
      {"2026-12-24T09:30:05", 1798104605},
      {"2024-02-29T23:59:59", 1709251199},
      {"0001-01-01T00:00:00", -62135596800},  // the never-set value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = LocalClock::FromIso(c.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, c.seconds);
    EXPECT_EQ(LocalClock::ToIso(c.seconds), c.text);
  }
  EXPECT_EQ(LocalClock::FromIso("2026-12-24T09:30:05.1234567"), 1798104605) << "fraction ignored";
}

TEST(LocalClock, TextsThatAreNoDate) {
  for (const char* text : {"", "yesterday", "2026-13-01T00:00:00", "2025-02-29T00:00:00",
                           "2026-12-24T24:00:00", "2026-12-24", "2026-12-24T09:30:05Z",
                           "2026/12/24T09:30:05", "２026-12-24T09:30:05"})
    EXPECT_FALSE(LocalClock::FromIso(text)) << text;
}

TEST(LocalClock, ASimulatedClockFollowsGameTimeAndMovesByHand) {
  engine::Clock game;
  LocalClock local;
  local.Simulate(1000, &game);
  EXPECT_EQ(local.Now(), 1000);
  game.nowUnits = 90 * engine::kUnitsPerSecond;
  EXPECT_EQ(local.Now(), 1090);
  local.Move(-2000);
  EXPECT_EQ(local.Now(), -910);
  local.Move(3600);
  EXPECT_EQ(local.Now(), 2690);
}

// The real clock: the zone moves the local time only.
TEST(LocalClock, TheSystemZoneMovesTheLocalTimeNotTheInstant) {
  const char* before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  engine::LocalClock clock;
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  const int64_t utcThere = clock.UtcNow();
  EXPECT_LE(std::llabs(clock.Now() - utcThere), 1);
  ::setenv("TZ", "EAST-9", 1);  // nine hours east
  ::tzset();
  EXPECT_LE(std::llabs(clock.UtcNow() - utcThere), 2);
  EXPECT_LE(std::llabs(clock.Now() - clock.UtcNow() - 9 * 3600), 1);
  if (before)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
