// Scene changes. Every change of scene goes through LoadLevel, so the fade between scenes is
// one thing in one place.
#pragma once

#include <string>

#include "engine/math.h"

class Transition {
 public:
  // Changes to `scene`, fading through `color` over `duration` seconds.
  static void LoadLevel(const std::string& scene, float duration, engine::Color color);
};
