// Cubic Hermite evaluation of animation curves.
#include "engine/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Adds the keys one by one through AddKey, so they may come in any order. Of two keys at the same
// time the later one in the list wins, and refused ones are left out, so keys_ can end up shorter
// than the input.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  for (const Keyframe& k : keys) AddKey(k);
}

int AnimationCurve::AddKey(const Keyframe& key) {
  if (!std::isfinite(key.time)) return -1;  // would break the time order
  // Finds the first key not earlier than the new one: either the key to replace or the place to
  // insert. With keys at 0, 1 and 2, a key at 1.5 lands before the 2 and gets index 2.
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (at != keys_.end() && at->time == key.time) {
    *at = key;
  } else {
    at = keys_.insert(at, key);
  }
  return static_cast<int>(at - keys_.begin());
}

void AnimationCurve::SmoothTangents(int index) {
  if (index < 0 || static_cast<size_t>(index) >= keys_.size()) return;
  Keyframe& k = keys_[static_cast<size_t>(index)];
  if (index == 0 || static_cast<size_t>(index) + 1 == keys_.size()) {
    k.inTangent = k.outTangent = 0;
    return;
  }
  const Keyframe& prev = keys_[static_cast<size_t>(index) - 1];
  const Keyframe& next = keys_[static_cast<size_t>(index) + 1];
  float span = next.time - prev.time;  // > 0: keys are kept strictly ordered
  k.inTangent = k.outTangent = (next.value - prev.value) / span;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // NaN fails both range checks below, and the search would then return end().
  if (std::isnan(time)) return keys_.front().value;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The time now lies strictly between the first and last key, so hi is neither begin() nor end().
  // A time exactly on a key makes that key `a`, with s = 0.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *hi;
  const Keyframe& a = *(hi - 1);
  const float dt = b.time - a.time;
  const float s = (time - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, while s runs from 0 to 1, hence the factor dt. Halfway
  // (s = 0.5) the weights are 0.5, 0.125, 0.5 and -0.125.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
