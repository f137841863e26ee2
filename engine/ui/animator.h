// Named animation states of a screen element (scale, alpha, offset over a duration with an
// ease), played by trigger: "Open", "Close", "Pressed" and whatever a template adds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace engine {

struct AnimState {
  std::string name;
  float duration = 0.3f;
  bool animateScale = true;
  Vector3 scaleFrom = Vector3::one(), scaleTo = Vector3::one();
  bool animateAlpha = false;  // through a CanvasGroup on the object (added when first needed)
  float alphaFrom = 1, alphaTo = 1;
  bool animateOffset = false;  // RectTransform::animatedOffset, canvas units
  Vector3 offsetFrom, offsetTo;
  Ease ease = Ease::Linear;       // scale and offset
  Ease alphaEase = Ease::Linear;  // a fade that overshoots would flash
  // Goes from -> to and back within the duration (a press).
  bool pingPong = false;
};

class Animator : public Component {
 public:
  void AddState(AnimState state);
  const AnimState* FindState(const std::string& name) const;
  // Plays the state of that name from its start; an unknown name is logged and ignored.
  void SetTrigger(const std::string& name);
  const std::string& currentState() const { return current_; }
  bool IsPlaying() const { return playing_; }
  std::function<void(const std::string&)> onStateEnd;
  // The state shown before any trigger (empty: none).
  std::string defaultState;

  // "Open": scale 0.6 -> 1 (ease out back) and alpha 0 -> 1 over 0.3 s; "Close" the reverse
  // over 0.2 s; "Pressed": scale 1 -> 0.9 -> 1 over 0.15 s.
  void AddOpenClose();
  void AddPressed();

  void Start() override;

 private:
  Routine Play(const AnimState* state, uint64_t generation);
  void ApplyAt(const AnimState& s, float t);
  std::vector<AnimState> states_;
  std::string current_;
  bool playing_ = false;
  uint64_t generation_ = 0;
};

}  // namespace engine
