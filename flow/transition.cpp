// The fade between scenes.
#include "flow/transition.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_template.h"

namespace {

// Over every screen of any scene.
constexpr int kOverlayOrder = 1000;
constexpr const char* kLoadingTemplate = "LoadingImage";

void SetAlpha(engine::Object* o, float alpha) {
  if (!o) return;
  if (auto* group = o->GetComponent<engine::CanvasGroup>()) group->alpha = alpha;
}

}  // namespace

bool TransitionRunning() { return static_cast<bool>(Transition::m_canvas); }

void Transition::LoadLevel(const std::string& level, float duration, engine::Color color) {
  if (TransitionRunning()) {
    // One fade at a time: a second press of a scene-change button during a fade is dropped.
    engine::Log("Transition: a scene change is already running; " + level + " is not loaded");
    return;
  }
  engine::Engine& eng = engine::E();
  engine::Object* holder = eng.CreateObject("Transition");
  auto* transition = holder->AddComponent<Transition>();
  transition->StartFade(level, duration, color);
  holder->SetParent(m_canvas.get(), /*keepWorld=*/false);
}

void Transition::Awake() {
  engine::Engine& eng = engine::E();
  engine::Object* canvas = eng.CreateObject("TransitionCanvas");
  canvas->dontDestroyOnLoad = true;
  engine::AddRect(canvas)->Stretch();
  auto* c = canvas->AddComponent<engine::Canvas>();
  c->sortingOrder = kOverlayOrder;
  m_canvas = canvas;
}

void Transition::StartFade(const std::string& level, float duration, engine::Color fadeColor) {
  StartCoroutine(RunFade(level, duration, fadeColor));
}

engine::Routine Transition::RunFade(std::string level, float duration, engine::Color fadeColor) {
  engine::Engine& eng = engine::E();
  engine::Ref<engine::Object> canvas = m_canvas;
  // The colour layer, behind everything else on the overlay; it takes every press during the
  // fade so nothing of either scene can be tapped half-hidden.
  engine::Object* layer = eng.CreateObject("Background Layer", canvas.get());
  engine::AddRect(layer)->Stretch();
  auto* image = layer->AddComponent<engine::Image>();
  image->color = fadeColor;
  layer->AddComponent<engine::CanvasGroup>()->alpha = 0;
  m_overlay = layer;
  std::string error;
  engine::Ref<engine::Object> loading = engine::InstantiateTemplate(kLoadingTemplate, canvas.get(), &error);
  if (!loading) engine::Log("Transition: " + error);
  SetAlpha(loading.get(), 0);

  const float half = std::max(0.0f, duration * 0.5f);
  float time = 0;
  while (time < half) {
    time += eng.clock.deltaTime();
    const float a = std::clamp(half > 0 ? time / half : 1.0f, 0.0f, 1.0f);
    SetAlpha(m_overlay.get(), a);
    SetAlpha(loading.get(), a);
    co_await engine::EndOfFrame();
  }
  SetAlpha(m_overlay.get(), 1);
  SetAlpha(loading.get(), 1);
  co_await engine::EndOfFrame();
  // The next scene's files may still be on their way (a browser's first visit): the spinner
  // stays up until they are there.
  while (engine::files::StillArriving()) co_await engine::EndOfFrame();

  eng.LoadScene(level);
  time = 0;
  while (time < half) {
    time += eng.clock.deltaTime();
    const float a = std::clamp(1.0f - (half > 0 ? time / half : 1.0f), 0.0f, 1.0f);
    SetAlpha(m_overlay.get(), a);
    SetAlpha(loading.get(), a);
    co_await engine::EndOfFrame();
  }
  SetAlpha(m_overlay.get(), 0);
  co_await engine::EndOfFrame();
  if (canvas) eng.Destroy(canvas.get());
  m_canvas = nullptr;
}

void SceneTransition::PerformTransition() { Transition::LoadLevel(scene, duration, color); }
