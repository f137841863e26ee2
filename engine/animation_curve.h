// Animation curves: keyframes joined by cubic Hermite segments, evaluated at any time. The
// flying goal pieces steer along two of them (x and y).
#pragma once

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key (value per unit of time)
  float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Inserts the key in time order and returns its index. A key at the time of an existing
  // key replaces it; a key whose time is not a finite number is refused (-1).
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }

  // Gives key `index` the slope through its neighbours (value change over time change from
  // the previous key to the next); a key at either end becomes flat. Out-of-range: nothing.
  void SmoothTangents(int index);

  // The value at `time`; before the first key the first value, after the last the last
  // value, and 0 for a curve without keys.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
