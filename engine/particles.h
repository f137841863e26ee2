// The effect pool: hands out the next pooled, activated instance of an effect template, and
// takes it back when its effect has played.
#pragma once

#include <cstdint>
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
  // Which hand-out of the pool this play is (set by the pool): later plays have larger ones.
  uint64_t playIndex = 0;
};

class EffectPool {
 public:
  // Off: Spawn hands out nothing. Effects never change the game, so a bot that plays
  // thousands of levels without a screen turns them off.
  static inline thread_local bool enabled = true;
  // At most this many instances of one effect play at once; one more takes over the instance
  // that has played longest, by then mostly faded. A long chain pops dozens of pieces of one
  // colour within a few frames: past a handful, more bursts of a kind only blur into each
  // other (and cost the software renderer a blend per shard), while the newest ones, where
  // the eye is, must still show. 0: no limit.
  static inline thread_local int maxPlayingPerEffect = 4;
  // An active instance of the effect template at the world position, or nullptr (and one log
  // line) when there is no such template. Instances live under the scene object "EffectPool"
  // and go with the scene.
  static Object* Spawn(const std::string& templatePath, Vector3 worldPosition);
  // Instances of the template that exist (active or waiting), for tests.
  static int Count(const std::string& templatePath);
};

// Effects off on this thread for as long as it lives, then as they were: for a game played
// with no one watching (the bots).
struct EffectsOff {
  bool was = EffectPool::enabled;
  EffectsOff() { EffectPool::enabled = false; }
  ~EffectsOff() { EffectPool::enabled = was; }
  EffectsOff(const EffectsOff&) = delete;
  EffectsOff& operator=(const EffectsOff&) = delete;
};

}  // namespace engine
