// The effect templates: colour bursts, bomb rings, striped flashes and line sweeps, rainbow
// sparkles, obstacle crumbs, the booster and moves rings and the gold star, one per catalogue path.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/tween.h"

// One moving part of an effect: a child sprite that travels from the centre towards `to` while
// its scale goes from `fromScale` to `toScale`.
struct EffectPart {
  engine::Ref<engine::Object> object;
  engine::Vector3 to;
  engine::Vector3 fromScale = engine::Vector3::one();
  engine::Vector3 toScale;
  float duration = 0.5f;
  float delay = 0;
  float spin = 0;  // degrees turned over the duration
  engine::Ease moveEase = engine::Ease::OutQuad;
  engine::Ease scaleEase = engine::Ease::InQuad;
};

// Plays its parts from the start every time it is handed out. An instance made directly from
// the template (not through the pool) plays once when it starts.
class EffectBurst : public engine::ParticleEffect {
 public:
  std::vector<EffectPart> parts;
  float jitter = 25.0f;  // degrees by which each play turns the burst, so bursts differ
  void Play() override;
  void Start() override;
  int plays() const { return plays_; }

 private:
  int plays_ = 0;
  float playEnd_ = 0;  // game time at which the last play's slowest part ends
};

// A breaker's line sweep: the band shoots out from the piece along its line, then fades away
// (its scale across, drawn as a fade). Its owner removes it after a second.
class StripeSweep : public engine::Component {
 public:
  float growTime = 0.35f;
  float fadeDelay = 0.5f;
  float fadeTime = 0.35f;
  void Start() override;
};

// A soft pulse for markers that stay until they are removed (the armed oven booster).
class EffectPulse : public engine::Component {
 public:
  float amount = 0.12f;
  float period = 0.5f;
  void Start() override;
};

void RegisterEffectTemplates(engine::Resources& resources);
