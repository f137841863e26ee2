// The effect pool: hands out the next pooled, activated instance of an effect template, and
// takes it back when its effect has played.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

// On an effect template's root: how long one play lasts. The pool deactivates the instance
// (returning it for reuse) when that time has passed.
class ParticleEffect : public Component {
 public:
  float duration = 1.0f;
  // Called each time the instance is handed out (start its tweens here).
  virtual void Play() {}
};

class EffectPool {
 public:
  // Off: Spawn hands out nothing. Effects never change the game, so a bot that plays
  // thousands of levels without a screen turns them off.
  static inline thread_local bool enabled = true;
  // An active instance of the effect template at the world position, or nullptr (and one log
  // line) when there is no such template. Instances live under the scene object "EffectPool"
  // and go with the scene.
  static Object* Spawn(const std::string& templatePath, Vector3 worldPosition);
  // Instances of the template that exist (active or waiting), for tests.
  static int Count(const std::string& templatePath);
};

}  // namespace engine
