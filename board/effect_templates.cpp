// Effect templates. Each effect is a root with a few child sprites whose tweens it restarts on
// every play, so a pooled instance replays from the start; pictures live under assets/art/.
#include "board/effect_templates.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "board/templates.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "foundation/configuration.h"

namespace {

using engine::Ease;
using engine::Object;
using engine::TweenSpec;
using engine::Vector3;

constexpr float kPi = 3.14159265f;
// Sweeps cross the pieces' bursts; the moves ring sits on the top line and the star's burst on
// the win popup, so each goes just above what it decorates.
constexpr int kSweepLayer = layers::kEffect + 1;
constexpr int kTopLineEffectLayer = 21;
constexpr int kPopupEffectLayer = 31;

std::string PictureOf(const std::string& path) { return "art/" + path + ".svg"; }

Object* AddSpriteChild(engine::Resources& res, Object& root, const std::string& picture, int layer,
                       int order) {
  Object* child = engine::E().CreateObject("Particle", &root);
  auto* sprite = child->AddComponent<engine::SpriteRenderer>();
  sprite->picture = PictureOf(picture);
  sprite->size = res.PictureSize(sprite->picture);
  sprite->sortingLayer = layer;
  sprite->sortingOrder = order;
  sprite->sizeLadder = true;
  return child;
}

EffectBurst* AddBurst(Object& root) { return root.AddComponent<EffectBurst>(); }

// The part's picture is rasterised once, at the largest size its play reaches.
void LargestScale(EffectPart& part, float fromScale, float toScale) {
  if (Object* o = part.object.get())
    if (auto* sprite = o->GetComponent<engine::SpriteRenderer>())
      sprite->largestScale = std::max(fromScale, toScale);
}

// The effect lasts as long as its slowest part, so the pool never hands it out mid-play. The
// parts of one effect end together with it: a headless run then has one moment to visit per
// effect rather than one per part.
void FitDuration(EffectBurst& fx) {
  float end = 0;
  for (const EffectPart& p : fx.parts) end = std::max(end, p.delay + p.duration);
  fx.duration = end;
}

struct Ray {
  int count;
  float radius, fromScale, toScale, duration, spin;
  float phase = 0;  // degrees of the first piece
};

// Pieces of art flying out evenly around the centre, shrinking as they go; the pictures are
// taken in turn. Hues come drawn into the pictures: a tinted sprite costs the software
// renderer several times an untinted one.
void AddRays(engine::Resources& res, Object& root, EffectBurst& fx,
             std::initializer_list<std::string> pictures, int layer, const Ray& ray) {
  for (int k = 0; k < ray.count; ++k) {
    const float a = (ray.phase + 360.0f * static_cast<float>(k) / static_cast<float>(ray.count)) * kPi / 180.0f;
    const std::string& picture = *(pictures.begin() + (k % static_cast<int>(pictures.size())));
    EffectPart part;
    part.object = AddSpriteChild(res, root, picture, layer, 1);
    // Every other piece flies a little shorter, so the burst is not a perfect ring.
    const float reach = ray.radius * (k % 2 == 0 ? 1.0f : 0.75f);
    part.to = {std::cos(a) * reach, std::sin(a) * reach, 0};
    part.fromScale = Vector3::one() * ray.fromScale;
    part.toScale = Vector3::one() * ray.toScale;
    LargestScale(part, ray.fromScale, ray.toScale);
    part.duration = ray.duration;
    part.spin = k % 2 == 0 ? ray.spin : -ray.spin;
    fx.parts.push_back(part);
  }
}

// A part that stays at the centre and scales (a flash, a ring).
void AddCentre(engine::Resources& res, Object& root, EffectBurst& fx, const std::string& picture,
               int layer, float fromScale, float toScale, float duration, Ease ease) {
  EffectPart part;
  part.object = AddSpriteChild(res, root, picture, layer, 0);
  part.fromScale = Vector3::one() * fromScale;
  part.toScale = Vector3::one() * toScale;
  LargestScale(part, fromScale, toScale);
  part.duration = duration;
  part.scaleEase = ease;
  fx.parts.push_back(part);
}

void RegisterCookieBurst(engine::Resources& res, const std::string& path) {
  res.Register(path, [&res, path](Object& o) {
    EffectBurst& fx = *AddBurst(o);
    AddCentre(res, o, fx, path, layers::kEffect, 1.8f, 0.0f, 0.45f, Ease::OutQuad);
    AddRays(res, o, fx, {path}, layers::kEffect, {6, 0.8f, 1.1f, 0.15f, 0.45f, 0.0f, 10.0f});
    FitDuration(fx);
  });
}

void RegisterBombBlast(engine::Resources& res, const std::string& path, const std::string& shard) {
  res.Register(path, [&res, path, shard](Object& o) {
    EffectBurst& fx = *AddBurst(o);
    // The ring opens over the 3 x 3 square the bomb clears.
    AddCentre(res, o, fx, path, layers::kEffect + 1, 0.4f, 3.4f, 0.55f, Ease::OutQuad);
    AddRays(res, o, fx, {shard}, layers::kEffect, {8, 1.7f, 1.5f, 0.1f, 0.55f, 0.0f, 22.5f});
    FitDuration(fx);
  });
}

void RegisterStripedFlash(engine::Resources& res, const std::string& path, const std::string& shard) {
  res.Register(path, [&res, path, shard](Object& o) {
    EffectBurst& fx = *AddBurst(o);
    AddCentre(res, o, fx, path, layers::kEffect + 1, 1.6f, 0.0f, 0.45f, Ease::OutQuad);
    AddRays(res, o, fx, {shard}, layers::kEffect, {6, 1.0f, 1.2f, 0.1f, 0.45f, 0.0f, 30.0f});
    FitDuration(fx);
  });
}

void RegisterSweep(engine::Resources& res, const std::string& path) {
  res.Register(path, [&res, path](Object& o) {
    auto* sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite->picture = PictureOf(path);
    sprite->size = res.PictureSize(sprite->picture);
    sprite->sortingLayer = kSweepLayer;
    // The band runs the whole line but shows only over the board. It shoots out from the
    // piece and fades, rather than stretching and thinning: drawn so, a diagonal band costs a
    // plain copy per frame instead of a turn of its picture.
    sprite->maskedBySprites = true;
    sprite->sweep = true;
    o.AddComponent<StripeSweep>();
  });
}

void RegisterPulsingSprite(engine::Resources& res, const std::string& path, int layer) {
  res.Register(path, [&res, path, layer](Object& o) {
    auto* sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite->picture = PictureOf(path);
    sprite->size = res.PictureSize(sprite->picture);
    sprite->sortingLayer = layer;
    o.AddComponent<EffectPulse>();
  });
}

}  // namespace

void EffectBurst::Start() {
  if (plays_ == 0) Play();
}

void EffectBurst::Play() {
  engine::Engine& eng = engine::E();
  // Handed out again by the pool, the last play has ended with all its tweens; only an early
  // replay has tweens to stop (looking for them costs a pass over every tween running). The
  // margin covers a replay in the very frame the last play ends, before its tweens finish.
  const bool stillPlaying = plays_ > 0 && eng.clock.time() < playEnd_ + 0.05f;
  ++plays_;
  playEnd_ = eng.clock.time();
  for (const EffectPart& p : parts) playEnd_ = std::max(playEnd_, eng.clock.time() + p.delay + p.duration);
  const float turn = jitter > 0 ? eng.cosmetic.Range(-jitter, jitter) * kPi / 180.0f : 0.0f;
  const float c = std::cos(turn), s = std::sin(turn);
  for (EffectPart& p : parts) {
    Object* o = p.object.get();
    if (!o) continue;
    // A replay starts over: the part goes back to the centre.
    if (stillPlaying) eng.tweens.Kill(o);
    o->localPosition = {};
    o->localEulerAngles = {};
    o->localScale = p.fromScale;
    if (p.to.x != 0 || p.to.y != 0) {
      TweenSpec move;
      move.kind = TweenSpec::Kind::MoveLocal;
      move.to = {p.to.x * c - p.to.y * s, p.to.x * s + p.to.y * c, 0};
      move.duration = p.duration;
      move.delay = p.delay;
      move.ease = p.moveEase;
      eng.tweens.Start(o, move);
    }
    TweenSpec scale;
    scale.kind = TweenSpec::Kind::Scale;
    scale.to = p.toScale;
    scale.duration = p.duration;
    scale.delay = p.delay;
    scale.ease = p.scaleEase;
    eng.tweens.Start(o, scale);
    if (p.spin != 0) {
      TweenSpec spin;
      spin.kind = TweenSpec::Kind::Rotate;
      spin.to = {0, 0, p.spin};
      spin.duration = p.duration;
      spin.delay = p.delay;
      eng.tweens.Start(o, spin);
    }
  }
}

void StripeSweep::Start() {
  Object* o = gameObject();
  engine::TweenManager& tweens = engine::E().tweens;
  tweens.Kill(o);
  o->localScale = {1, 0.03f, 1};
  TweenSpec grow;
  grow.kind = TweenSpec::Kind::Scale;
  grow.to = Vector3::one();
  grow.duration = growTime;
  grow.ease = Ease::OutQuad;
  tweens.Start(o, grow);
  TweenSpec thin;
  thin.kind = TweenSpec::Kind::Scale;
  thin.to = {0, 1, 1};
  thin.delay = fadeDelay;
  thin.duration = fadeTime;
  thin.ease = Ease::InQuad;
  tweens.Start(o, thin);
}

void EffectPulse::Start() {
  Object* o = gameObject();
  TweenSpec pulse;
  pulse.kind = TweenSpec::Kind::Scale;
  pulse.to = o->localScale * (1.0f + amount);
  pulse.duration = period;
  pulse.ease = Ease::InOutSine;
  pulse.loops = -1;
  pulse.loopType = engine::LoopType::PingPong;
  engine::E().tweens.Start(o, pulse);
}

void RegisterEffectTemplates(engine::Resources& res) {
  const std::string cookies[] = {Configuration::BlueBoxExplosion(),     Configuration::GreenBoxExplosion(),
                                 Configuration::OrangeCookieExplosion(), Configuration::PurpleCookieExplosion(),
                                 Configuration::RedCookieExplosion(),    Configuration::YellowCookieExplosion()};
  const std::string bombs[] = {Configuration::BreakerExplosion1(), Configuration::BreakerExplosion2(),
                               Configuration::BreakerExplosion3(), Configuration::BreakerExplosion4(),
                               Configuration::BreakerExplosion5(), Configuration::BreakerExplosion6()};
  const std::string striped[] = {Configuration::ColRowBreaker1(), Configuration::ColRowBreaker2(),
                                 Configuration::ColRowBreaker3(), Configuration::ColRowBreaker4(),
                                 Configuration::ColRowBreaker5(), Configuration::ColRowBreaker6()};
  const std::string sweeps[] = {
      Configuration::ColumnBreakerAnimation1(),    Configuration::ColumnBreakerAnimation2(),
      Configuration::ColumnBreakerAnimation3(),    Configuration::ColumnBreakerAnimation4(),
      Configuration::ColumnBreakerAnimation5(),    Configuration::ColumnBreakerAnimation6(),
      Configuration::BigColumnBreakerAnimation1(), Configuration::BigColumnBreakerAnimation2(),
      Configuration::BigColumnBreakerAnimation3(), Configuration::BigColumnBreakerAnimation4(),
      Configuration::BigColumnBreakerAnimation5(), Configuration::BigColumnBreakerAnimation6()};
  for (int k = 0; k < 6; ++k) {
    RegisterCookieBurst(res, cookies[k]);
    RegisterBombBlast(res, bombs[k], cookies[k]);
    RegisterStripedFlash(res, striped[k], cookies[k]);
  }
  for (const std::string& path : sweeps) RegisterSweep(res, path);

  // The rainbow's glow: sparkles of every hue around a bright star.
  res.Register(Configuration::RainbowExplosion(), [&res](Object& o) {
    EffectBurst& fx = *AddBurst(o);
    const std::string path = Configuration::RainbowExplosion();
    AddCentre(res, o, fx, path, layers::kEffect + 1, 3.0f, 0.0f, 0.55f, Ease::OutQuad);
    AddRays(res, o, fx,
            {"Effects/Sparkle Pink", "Effects/Sparkle Amber", "Effects/Sparkle Lemon",
             "Effects/Sparkle Mint", "Effects/Sparkle Sky", "Effects/Sparkle Lilac"},
            layers::kEffect, {6, 0.9f, 1.8f, 0.0f, 0.55f, 0.0f, 15.0f});
    FitDuration(fx);
  });

  res.Register(Configuration::BreakableExplosion(), [&res](Object& o) {
    EffectBurst& fx = *AddBurst(o);
    AddRays(res, o, fx, {Configuration::BreakableExplosion()}, layers::kEffect,
            {7, 0.7f, 1.2f, 0.2f, 0.45f, 0.0f, 20.0f});
    FitDuration(fx);
  });

  res.Register(Configuration::MineExplosion(), [&res](Object& o) {
    EffectBurst& fx = *AddBurst(o);
    AddRays(res, o, fx, {Configuration::MineExplosion()}, layers::kEffect,
            {7, 0.85f, 1.2f, 0.2f, 0.5f, 320.0f});
    FitDuration(fx);
  });

  res.Register(Configuration::RingExplosion(), [&res](Object& o) {
    EffectBurst& fx = *AddBurst(o);
    AddCentre(res, o, fx, Configuration::RingExplosion(), kTopLineEffectLayer, 0.3f, 1.5f, 0.4f,
              Ease::OutQuad);
    FitDuration(fx);
  });

  res.Register(Configuration::StarExplode(), [&res](Object& o) {
    EffectBurst& fx = *AddBurst(o);
    AddRays(res, o, fx, {Configuration::StarExplode()}, kPopupEffectLayer,
            {10, 1.0f, 1.4f, 0.0f, 0.6f, 180.0f});
    FitDuration(fx);
  });

  RegisterPulsingSprite(res, Configuration::BoosterActive(), layers::kEffect);
  RegisterPulsingSprite(res, Configuration::StarGold(), kTopLineEffectLayer);
}
