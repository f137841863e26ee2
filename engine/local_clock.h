// The local date and time (the player's wall clock, no time zone), as the game reads it for
// lives and other real-time refills. A window reads the system clock; a scripted session
// follows its own simulated time from a fixed start, so its output repeats byte for byte. Both
// can be moved by hand (`clock +S`), as a player who changes the phone's clock would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct Clock;

class LocalClock {
 public:
  // Seconds since 1970-01-01T00:00:00 of the local calendar.
  int64_t Now() const;
  // Seconds since 1970-01-01T00:00:00 UTC: the same instant whatever the time zone, so a
  // player crossing zones (or the end of daylight saving) neither gains nor loses time.
  // Moved by Move like the local time (a phone's clock set by hand), not by SetZone.
  int64_t UtcNow() const;
  // Simulated runs: the local time's distance east of UTC in seconds (0 at the start): a
  // trip across time zones. A real clock follows the system's zone instead.
  void SetZone(int64_t secondsEastOfUtc) { zone_ = secondsEastOfUtc; }
  // Follow the game clock from `start` (local seconds) instead of the system clock.
  void Simulate(int64_t start, const Clock* game);
  void Move(int64_t seconds) { offset_ += seconds; }
  bool simulated() const { return game_ != nullptr; }

  // "2026-12-24T09:30:00"; and back. A text that is not such a date gives nullopt.
  static std::string ToIso(int64_t localSeconds);
  static std::optional<int64_t> FromIso(const std::string& text);

 private:
  const Clock* game_ = nullptr;
  int64_t start_ = 0;
  int64_t offset_ = 0;
  int64_t zone_ = 0;
};

}  // namespace engine
