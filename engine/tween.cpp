// Tween playback. Values depend only on elapsed game time, so a tween looks the same whether
// it is stepped every frame or jumped over; completion runs on the first frame at or after
// its end.
#include "engine/tween.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/clock.h"

namespace engine {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - std::pow(2 * t, 2.0f))) / 2
                      : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutSine:
      return -(std::cos(3.14159265f * t) - 1) / 2;
  }
  return t;
}

// The delay counts from the time of the last Advance. The target's starting value is not read here
// but in Begin, so a delayed tween leaves from wherever the object is once the delay is over. A
// negative duration becomes 0, which finishes on the first Advance at or after the start; loops of
// 0 means one pass, and a negative count repeats until killed.
uint64_t TweenManager::Start(Object* target, TweenSpec spec) {
  if (spec.duration < 0) spec.duration = 0;
  if (spec.loops == 0) spec.loops = 1;
  Tween& t = tweens_.emplace_back();
  t.id = nextId_++;
  t.target = target;
  t.startUnits = nowUnits_ + SecondsToUnits(spec.delay);
  t.loopUnits = SecondsToUnits(spec.duration);
  t.spec = std::move(spec);
  return t.id;
}

static bool Matches(const Object* target, const std::string& name, const Ref<Object>& t,
                    const std::string& tweenName) {
  // An empty name matches every tween of the target.
  return t.get() == target && (name.empty() || name == tweenName);
}

// Only marks tweens dead; Advance erases them later. Without complete the object keeps its last
// applied value and no callback runs. With complete it jumps to its final value and onComplete
// runs, but a tween that had not begun never gets its onStart.
void TweenManager::Kill(Object* target, const std::string& name, bool complete) {
  std::vector<std::function<void()>> callbacks;
  for (auto& t : tweens_) {
    if (t.dead || !Matches(target, name, t.target, t.spec.name)) continue;
    t.dead = true;
    if (complete) {
      if (!t.started) Begin(t);
      // The last loop's index matters for PingPong: with 2 loops the index is 1, progress 1 turns
      // into 0, and the object ends where it began. Endless tweens have negative loops and use
      // index 0, the far end.
      Apply(t, 1.0f, std::max(0, t.spec.loops - 1));
      if (t.spec.onComplete) callbacks.push_back(t.spec.onComplete);
    }
  }
  // Run after the loop because a callback may call Start, which appends to the list being walked.
  for (auto& cb : callbacks) cb();
}

// Unlike in Kill, an empty name here selects only unnamed tweens.
void TweenManager::KillByName(const std::string& name, bool complete) {
  std::vector<std::function<void()>> callbacks;
  for (auto& t : tweens_) {
    if (t.dead || t.spec.name != name) continue;
    t.dead = true;
    if (complete && t.target) {
      if (!t.started) Begin(t);
      Apply(t, 1.0f, std::max(0, t.spec.loops - 1));
      if (t.spec.onComplete) callbacks.push_back(t.spec.onComplete);
    }
  }
  for (auto& cb : callbacks) cb();
}

// Tweens still waiting out their delay count too.
bool TweenManager::IsTweening(Object* target, const std::string& name) const {
  for (auto& t : tweens_)
    if (!t.dead && Matches(target, name, t.target, t.spec.name)) return true;
  return false;
}

// Captures the value that Apply blends from, so it must run once, before the first Apply.
void TweenManager::Begin(Tween& t) {
  t.started = true;
  Object* o = t.target.get();
  if (!o) return;
  using K = TweenSpec::Kind;
  switch (t.spec.kind) {
    case K::MoveLocal: t.from = o->localPosition; break;
    case K::MoveWorld: t.from = o->position(); break;
    case K::Path: t.from = o->position(); break;
    case K::Scale: t.from = o->localScale; break;
    case K::Rotate: t.from = o->localEulerAngles; break;
    case K::ShakeRotation: t.from = o->localEulerAngles; break;
    case K::ShakePosition: t.from = o->localPosition; break;
  }
}

static Vector3 PathPoint(const std::vector<Vector3>& pts, const Vector3& start, float p) {
  // Way points joined by straight segments, travelled at constant speed. Point 0 is the
  // start, point k the way point k - 1.
  const size_t count = pts.size() + 1;
  auto at = [&](size_t k) -> const Vector3& { return k == 0 ? start : pts[k - 1]; };
  if (count == 1) return start;
  float total = 0;
  for (size_t i = 1; i < count; ++i) total += Vector3::Distance(at(i - 1), at(i));
  if (total <= 0) return at(count - 1);
  float want = p * total;
  for (size_t i = 1; i < count; ++i) {
    float seg = Vector3::Distance(at(i - 1), at(i));
    // With segments 3 and 1 long and p = 0.875, want is 3.5; the first segment takes 3 and the
    // remaining 0.5 lands halfway along the second. The last segment accepts whatever is left, so
    // rounding or an overshooting ease stops at the final point.
    if (want <= seg || i + 1 == count)
      return seg > 0 ? Vector3::Lerp(at(i - 1), at(i), std::min(1.0f, want / seg)) : at(i);
    want -= seg;
  }
  return at(count - 1);
}

void TweenManager::Apply(Tween& t, float loopProgress, int loopIndex) {
  Object* o = t.target.get();
  if (!o) return;
  float p = loopProgress;
  if (t.spec.loopType == LoopType::PingPong && (loopIndex % 2) == 1) p = 1 - p;
  float e = Evaluate(t.spec.ease, p);
  using K = TweenSpec::Kind;
  switch (t.spec.kind) {
    case K::MoveLocal: o->localPosition = Vector3::Lerp(t.from, t.spec.to, e); break;
    case K::MoveWorld: o->SetPosition(Vector3::Lerp(t.from, t.spec.to, e)); break;
    case K::Path: o->SetPosition(PathPoint(t.spec.path, t.from, e)); break;
    case K::Scale: o->localScale = Vector3::Lerp(t.from, t.spec.to, e); break;
    case K::Rotate: o->localEulerAngles = Vector3::Lerp(t.from, t.spec.to, e); break;
    case K::ShakeRotation:
    case K::ShakePosition: {
      // A decaying oscillation that ends exactly where it began.
      float decay = 1 - Evaluate(t.spec.ease == Ease::Linear ? Ease::Linear : Ease::OutQuad, p);
      if (p >= 1) decay = 0;
      float wave = std::sin(p * 3.14159265f * 2 * static_cast<float>(std::max(1, t.spec.vibrato)));
      Vector3 off = t.spec.to * (wave * decay);
      if (t.spec.kind == K::ShakeRotation)
        o->localEulerAngles = t.from + off;
      else
        o->localPosition = t.from + off;
      break;
    }
  }
}

void TweenManager::Advance(int64_t nowUnits) {
  nowUnits_ = nowUnits;
  // The call-backs of this pass. The list's room is kept for the next pass; a call-back that
  // advances the tweens again gets a list of its own.
  std::vector<std::function<void()>> callbacks;
  callbacks.swap(spareCallbacks_);
  bool anyDead = false;
  // Index loop: call-backs run after the pass, but Begin may not add tweens, so this is safe.
  for (auto& t : tweens_) {
    if (t.dead) {
      anyDead = true;
      continue;
    }
    // A tween whose target is gone is dropped without its onComplete.
    if (!t.target) {
      t.dead = anyDead = true;
      continue;
    }
    if (nowUnits < t.startUnits) continue;
    if (!t.started) {
      Begin(t);
      if (t.spec.onStart) callbacks.push_back(std::move(t.spec.onStart));  // runs once
    }
    const int64_t loopUnits = t.loopUnits;
    int64_t elapsed = nowUnits - t.startUnits;
    if (loopUnits <= 0) {
      Apply(t, 1.0f, std::max(0, t.spec.loops - 1));
      t.dead = anyDead = true;
      if (t.spec.onComplete) callbacks.push_back(std::move(t.spec.onComplete));
      continue;
    }
    int64_t loopIndex = elapsed / loopUnits;
    // Tested before the modulo below, which would wrap a finished tween back to progress 0.
    if (t.spec.loops > 0 && loopIndex >= t.spec.loops) {
      Apply(t, 1.0f, t.spec.loops - 1);
      t.dead = anyDead = true;
      if (t.spec.onComplete) callbacks.push_back(std::move(t.spec.onComplete));
      continue;
    }
    // With loops of 100 units, an elapsed 250 is loop index 2 at progress 0.5.
    float p = static_cast<float>(elapsed % loopUnits) / static_cast<float>(loopUnits);
    Apply(t, p, static_cast<int>(loopIndex));
  }
  if (anyDead)
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.dead; }),
        tweens_.end());
  // Dead tweens are already erased and every value applied, so callbacks see this pass's final
  // state and may start or kill tweens.
  for (auto& cb : callbacks) cb();
  callbacks.clear();
  if (callbacks.capacity() > spareCallbacks_.capacity()) spareCallbacks_.swap(callbacks);
}

// Earliest time at which a callback or an ending is due, INT64_MAX if none. A start of 50 with 3
// loops of 100 units ends at 350; endless tweens count only for a pending onStart.
int64_t TweenManager::NextEventUnits() const {
  int64_t best = INT64_MAX;
  for (auto& t : tweens_) {
    if (t.dead) continue;
    if (!t.started && t.spec.onStart) best = std::min(best, t.startUnits);
    if (t.spec.loops > 0)
      best = std::min(best, t.startUnits + t.loopUnits * t.spec.loops);
  }
  return best;
}

}  // namespace engine
