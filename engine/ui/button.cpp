// The animated button: press animation, then the listeners a moment later.
#include "engine/ui/button.h"

#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
// The listeners are copied before the wait: a listener that adds or removes listeners
// changes the next click, not this one.
Routine InvokeOnClickAction(std::vector<std::function<void()>> calls, float delay) {
  if (delay > 0) co_await Wait(delay);
  for (auto& call : calls)
    if (call) call();
}
}  // namespace

void AnimatedButton::AddListener(std::string name, std::function<void()> call) {
  onClick.push_back({std::move(name), std::move(call)});
}

bool AnimatedButton::IsInteractable() const {
  return interactable && enabled && gameObject()->activeInHierarchy() &&
         GroupsInteractable(*gameObject());
}

bool AnimatedButton::Press() {
  if (!IsInteractable()) return false;
  PlayPressed();
  Invoke(kClickDelay);
  return true;
}

void AnimatedButton::Invoke(float delay) {
  std::vector<std::function<void()>> calls;
  calls.reserve(onClick.size());
  for (const Binding& b : onClick) calls.push_back(b.call);
  StartCoroutine(InvokeOnClickAction(std::move(calls), delay));
}

void AnimatedButton::OnPointerDown(const PointerEvent&) {
  if (!clickOnRelease) {
    Press();
    return;
  }
  pressTime_ = -1;
  if (!IsInteractable()) return;
  PlayPressed();
  pressTime_ = Time();
}

void AnimatedButton::OnPointerClick(const PointerEvent&) {
  if (!clickOnRelease || pressTime_ < 0 || !IsInteractable()) return;
  const float left = pressTime_ + kClickDelay - Time();
  pressTime_ = -1;
  Invoke(left > 1e-4f ? left : 0.0f);
}

void AnimatedButton::PlayPressed() {
  if (auto* animator = gameObject()->GetComponent<Animator>();
      animator && animator->FindState("Pressed")) {
    animator->SetTrigger("Pressed");
    return;
  }
  // No animator of its own: the standard give, 1 -> 0.9 -> 1 over 0.15 s.
  TweenManager& tweens = Engine::current().tweens;
  tweens.Kill(gameObject(), "Pressed", true);
  gameObject()->localScale = Vector3::one();
  TweenSpec give;
  give.kind = TweenSpec::Kind::Scale;
  give.to = {0.9f, 0.9f, 1};
  give.duration = 0.075f;
  give.loops = 2;
  give.loopType = LoopType::PingPong;
  give.ease = Ease::OutQuad;
  give.name = "Pressed";
  tweens.Start(gameObject(), std::move(give));
}

}  // namespace engine
