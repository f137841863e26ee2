// Game time. Time advances in whole frames of 1/60 s; the fixed step is 0.02 s. Both are
// exact multiples of a 1/300 s unit, so the window and the headless run agree to the unit.
#pragma once

#include <cstdint>

namespace engine {

constexpr int64_t kUnitsPerSecond = 300;
constexpr int64_t kFrameUnits = 5;  // 1/60 s
constexpr int64_t kFixedUnits = 6;  // 0.02 s

inline double UnitsToSeconds(int64_t u) { return static_cast<double>(u) / kUnitsPerSecond; }
// Seconds to units, rounded up (a wait of s seconds never ends early).
int64_t SecondsToUnits(double seconds);

struct Clock {
  int64_t nowUnits = 0;
  int64_t frameCount = 0;
  int64_t nextFixedUnits = 0;
  // Game time run ahead of what was shown, by frames run without being shown (a hurried
  // end-of-level show). What the player lives through is the shown time: the session's and
  // the player's date and time follow it; the game's routines and animations follow nowUnits.
  int64_t aheadUnits = 0;
  int64_t shownUnits() const { return nowUnits - aheadUnits; }
  float shownTime() const { return static_cast<float>(UnitsToSeconds(shownUnits())); }
  float time() const { return static_cast<float>(UnitsToSeconds(nowUnits)); }
  float deltaTime() const { return static_cast<float>(UnitsToSeconds(kFrameUnits)); }
  float fixedDeltaTime() const { return static_cast<float>(UnitsToSeconds(kFixedUnits)); }
};

}  // namespace engine
