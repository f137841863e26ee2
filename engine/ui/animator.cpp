// Animator states played by trigger, one frame at a time while they run.
#include "engine/ui/animator.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Interpolates an object's scale, alpha and offset from one named state at a time, once a frame.
// SetTrigger looks the state up, raises generation_ and starts the Play coroutine, which calls
// ApplyAt until the duration has passed. The coroutines share generation_: one whose number is no
// longer current stops without clearing playing_ or calling onStateEnd. A state added under an
// existing name replaces it, so each name has one entry.
void Animator::AddState(AnimState state) {
  for (AnimState& s : states_)
    if (s.name == state.name) {
      s = std::move(state);
      return;
    }
  states_.push_back(std::move(state));
}

const AnimState* Animator::FindState(const std::string& name) const {
  for (const AnimState& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::AddOpenClose() {
  AnimState open;
  open.name = "Open";
  open.duration = 0.3f;
  open.scaleFrom = {0.6f, 0.6f, 1};
  open.scaleTo = Vector3::one();
  open.animateAlpha = true;
  open.alphaFrom = 0;
  open.alphaTo = 1;
  open.ease = Ease::OutBack;
  AnimState close = open;
  close.name = "Close";
  close.duration = 0.2f;
  std::swap(close.scaleFrom, close.scaleTo);
  std::swap(close.alphaFrom, close.alphaTo);
  close.ease = Ease::InQuad;
  AddState(std::move(open));
  AddState(std::move(close));
}

void Animator::AddPressed() {
  AnimState pressed;
  pressed.name = "Pressed";
  pressed.duration = 0.15f;
  pressed.scaleFrom = Vector3::one();
  pressed.scaleTo = {0.9f, 0.9f, 1};
  pressed.pingPong = true;
  pressed.ease = Ease::OutQuad;
  AddState(std::move(pressed));
}

void Animator::Start() {
  // A state triggered before Start runs is kept; the default does not replace it.
  if (!defaultState.empty() && current_.empty()) SetTrigger(defaultState);
}

void Animator::SetTrigger(const std::string& name) {
  const AnimState* state = FindState(name);
  if (!state) {
    Log("Animator on " + gameObject()->name + " has no state \"" + name + "\"");
    return;
  }
  current_ = name;
  playing_ = true;
  StartCoroutine(Play(state, ++generation_));
}

void Animator::ApplyAt(const AnimState& s, float t) {
  float k = std::clamp(t, 0.0f, 1.0f);
  // Folds progress for a press: t of 0.25 gives 0.5, 0.5 gives 1, and 1 gives 0 again.
  if (s.pingPong) k = k < 0.5f ? k * 2 : (1 - k) * 2;
  const float e = Evaluate(s.ease, k);
  Object* o = gameObject();
  if (s.animateScale) o->localScale = s.scaleFrom + (s.scaleTo - s.scaleFrom) * e;
  if (s.animateAlpha) {
    auto* group = o->GetComponent<CanvasGroup>();
    if (!group) group = o->AddComponent<CanvasGroup>();
    const float ea = Evaluate(s.alphaEase, k);
    group->alpha = std::clamp(s.alphaFrom + (s.alphaTo - s.alphaFrom) * ea, 0.0f, 1.0f);
  }
  if (s.animateOffset) AddRect(o)->animatedOffset = s.offsetFrom + (s.offsetTo - s.offsetFrom) * e;
}

Routine Animator::Play(const AnimState* state, uint64_t generation) {
  // States live in a vector that AddState may grow: hold a copy.
  const AnimState s = *state;
  const float start = Time();
  ApplyAt(s, 0);
  // Every frame while it runs, so the window and a headless run see the same values.
  while (generation == generation_) {
    co_await NextFrame();
    // A trigger set during the wait has begun a newer run, whose values this one would overwrite.
    if (generation != generation_) co_return;
    const float t = s.duration > 0 ? (Time() - start) / s.duration : 1.0f;
    ApplyAt(s, t);
    if (t >= 1) break;
  }
  if (generation != generation_) co_return;
  // Cleared before the call-back, so a state triggered from onStateEnd leaves playing_ true.
  playing_ = false;
  if (onStateEnd) onStateEnd(s.name);
}

}  // namespace engine
