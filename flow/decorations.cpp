// Screen decorations.
#include "flow/decorations.h"

#include <mutex>

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui/component_registry.h"

namespace {

// Shared by the single-tween decorations. The loop count of -1 repeats without end, so the callers
// keep no handle and need no Update.
void Loop(engine::Object* o, engine::TweenSpec::Kind kind, engine::Vector3 to, engine::Ease ease,
          engine::LoopType loop, float delay, float duration) {
  engine::TweenSpec spec;
  spec.kind = kind;
  spec.to = to;
  spec.duration = duration;
  spec.delay = delay;
  spec.ease = ease;
  spec.loops = -1;
  spec.loopType = loop;
  spec.name = "Decoration";
  engine::E().tweens.Start(o, std::move(spec));
}

}  // namespace

void HeartTween::Start() {
  // PingPong runs back from 1.2 to the starting scale, so the beat has no jump between rounds.
  Loop(gameObject(), engine::TweenSpec::Kind::Scale, {1.2f, 1.2f, 1}, engine::Ease::InOutQuart,
       engine::LoopType::PingPong, 0, 0.6f);
}

void ShaketweenEffect::Start() {
  Loop(gameObject(), engine::TweenSpec::Kind::ShakePosition, {0.05f, 0.05f, 0}, engine::Ease::InOutCirc,
       engine::LoopType::Restart, 0.2f, 1.0f);
}

void AddButtonRotation::Start() {
  // A plus sign looks the same after a quarter turn, which hides the jump back when Restart begins
  // the next round.
  Loop(gameObject(), engine::TweenSpec::Kind::Rotate, {0, 0, -90}, engine::Ease::InOutCirc,
       engine::LoopType::Restart, 0.4f, 1.0f);
}

void LoadingImage::Start() { StartCoroutine(Spin()); }

// One cycle lasts 1.0 + 0.4 + 0.4 = 1.8 seconds. Starting a tween does not wait for it, so each
// Wait must match the duration of the tween before it, or two steps overlap.
engine::Routine LoadingImage::Spin() {
  engine::Engine& eng = engine::E();
  for (;;) {
    engine::TweenSpec turn;
    turn.kind = engine::TweenSpec::Kind::Rotate;
    turn.to = {0, 0, 180};
    turn.duration = 1.0f;
    eng.tweens.Start(gameObject(), turn);
    co_await engine::Wait(1.0f);
    // Each cycle's turn begins from angle zero instead of where the last one ended.
    gameObject()->localEulerAngles = engine::Vector3::zero();
    engine::TweenSpec shrink;
    shrink.kind = engine::TweenSpec::Kind::Scale;
    shrink.to = engine::Vector3::zero();
    shrink.duration = 0.4f;
    eng.tweens.Start(gameObject(), shrink);
    co_await engine::Wait(0.4f);
    // Copies kind and duration from the shrink, so a new shrink time also needs the second 0.4
    // second wait changed.
    engine::TweenSpec grow = shrink;
    grow.to = engine::Vector3::one();
    eng.tweens.Start(gameObject(), grow);
    co_await engine::Wait(0.4f);
  }
}

// Repeated calls do nothing after the first, from whichever thread they come.
void RegisterDecorationClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<HeartTween>("HeartTween", {}, {});
    registry.Register<ShaketweenEffect>("ShaketweenEffect", {}, {});
    registry.Register<AddButtonRotation>("AddButtonRotation", {}, {});
    registry.Register<LoadingImage>("LoadingImage", {}, {});
  });
}
