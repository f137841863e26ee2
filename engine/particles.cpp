// Effect pool.
#include "engine/particles.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {

// Remembered per thread (one running game per thread): a cascade spawns hundreds of effects,
// and finding the root by name walks the whole scene each time. The handle goes false with the
// scene that owns the root, and with the engine.
thread_local Ref<Object> cachedRoot;
thread_local const Engine* cachedEngine = nullptr;

Object* PoolRoot() {
  Engine& eng = Engine::current();
  if (Object* root = cachedRoot.get(); root && cachedEngine == &eng && !root->destroyed()) return root;
  Object* root = eng.Find("EffectPool");
  if (!root || root->destroyed()) root = eng.CreateObject("EffectPool");
  cachedRoot = root;
  cachedEngine = &eng;
  return root;
}

// An instance taken over by a later play is that play's to return.
Routine ReturnAfter(Ref<Object> instance, float seconds, uint64_t play) {
  co_await Wait(seconds);
  if (!instance) co_return;
  auto* fx = instance->GetComponent<ParticleEffect>();
  if (!fx || fx->playIndex == play) instance->SetActive(false);
}

thread_local uint64_t lastPlay = 0;

}  // namespace

Object* EffectPool::Spawn(const std::string& templatePath, Vector3 worldPosition) {
  if (!enabled) return nullptr;
  Engine& eng = Engine::current();
  if (!eng.resources.Has(templatePath)) {
    Log("Effect not found: " + templatePath);
    return nullptr;
  }
  Object* root = PoolRoot();
  const std::string name = templatePath.substr(templatePath.find_last_of('/') + 1) + "(Clone)";
  Object* idle = nullptr;
  Object* oldest = nullptr;
  uint64_t oldestPlay = UINT64_MAX;
  int playing = 0;
  for (auto& child : root->children()) {
    if (child->destroyed() || child->name != name) continue;
    if (!child->activeSelf()) {
      if (!idle) idle = child.get();
      continue;
    }
    ++playing;
    if (auto* fx = child->GetComponent<ParticleEffect>(); fx && fx->playIndex < oldestPlay) {
      oldestPlay = fx->playIndex;
      oldest = child.get();
    }
  }
  const bool full = maxPlayingPerEffect > 0 && playing >= maxPlayingPerEffect && oldest;
  Object* instance = full ? oldest : idle;
  if (!instance) instance = eng.resources.Instantiate(templatePath, root);
  if (!instance) return nullptr;
  instance->SetActive(true);
  instance->SetPosition(worldPosition);
  float duration = 1.0f;
  uint64_t play = 0;
  if (auto* fx = instance->GetComponent<ParticleEffect>()) {
    duration = fx->duration;
    fx->playIndex = play = ++lastPlay;
    fx->Play();
  }
  eng.StartRoutine(ReturnAfter(instance, duration, play), root);
  return instance;
}

int EffectPool::Count(const std::string& templatePath) {
  Object* root = Engine::current().Find("EffectPool");
  if (!root) return 0;
  const std::string name = templatePath.substr(templatePath.find_last_of('/') + 1) + "(Clone)";
  int n = 0;
  for (auto& child : root->children()) n += child->name == name;
  return n;
}

}  // namespace engine
