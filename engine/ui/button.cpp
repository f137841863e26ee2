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
Routine InvokeOnClickAction(std::vector<std::function<void()>> calls) {
  co_await Wait(AnimatedButton::kClickDelay);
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
  std::vector<std::function<void()>> calls;
  calls.reserve(onClick.size());
  for (const Binding& b : onClick) calls.push_back(b.call);
  StartCoroutine(InvokeOnClickAction(std::move(calls)));
  return true;
}

void AnimatedButton::OnPointerDown(const PointerEvent&) { Press(); }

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
  TweenSpec spec;
  spec.kind = TweenSpec::Kind::Scale;
  spec.to = {0.9f, 0.9f, 1};
  spec.duration = 0.075f;
  spec.loops = 2;
  spec.loopType = LoopType::PingPong;
  spec.ease = Ease::OutQuad;
  spec.name = "Pressed";
  tweens.Start(gameObject(), std::move(spec));
}

}  // namespace engine
