// Camera conversions and the 2D hit test.
#include "engine/render.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/engine.h"

namespace engine {

namespace {
thread_local Camera* g_main = nullptr;
thread_local std::vector<BoxCollider2D*> g_colliders;  // in the order they were added
thread_local size_t g_liveColliders = 0;                // entries of g_colliders not null
}

// Sizes up to 16 round up to a whole pixel; larger ones snap to the nearest rung of 16 * 1.06^n,
// so close sizes share one value. For 100 the rung is 31 and the result 97.
int LadderPixels(float pixels) {
  constexpr float kExactBelow = 16.0f, kStep = 1.06f;
  // Written as a negation so that NaN also gives 1.
  if (!(pixels > 1.0f)) return 1;
  if (!std::isfinite(pixels)) return std::numeric_limits<int>::max();
  // The small slack keeps a size such as 12.0005 at 12 instead of 13.
  if (pixels <= kExactBelow) return static_cast<int>(std::ceil(pixels - 1e-3f));
  const float rung = std::round(std::log(pixels / kExactBelow) / std::log(kStep));
  return static_cast<int>(std::lround(kExactBelow * std::pow(kStep, rung)));
}

Camera* Camera::main() { return g_main; }
// The first camera to wake stays the main one; once it is destroyed there is none until another
// wakes.
void Camera::Awake() {
  if (!g_main) g_main = this;
}
void Camera::OnDestroy() {
  if (g_main == this) g_main = nullptr;
}

// orthographicSize is half the visible height in world units: a 1920 pixel high screen at size 5
// gives 192 pixels per unit.
float Camera::PixelsPerUnit() const {
  const Engine& e = Engine::current();
  return static_cast<float>(e.screenHeight) / (2.0f * orthographicSize);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const Engine& e = Engine::current();
  float ppu = PixelsPerUnit();
  Vector3 c = gameObject()->position();
  // Screen y grows downward and world y upward, hence the minus sign.
  return {c.x + (screen.x - e.screenWidth * 0.5f) / ppu, c.y - (screen.y - e.screenHeight * 0.5f) / ppu,
          0};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Engine& e = Engine::current();
  float ppu = PixelsPerUnit();
  Vector3 c = gameObject()->position();
  return {(world.x - c.x) * ppu + e.screenWidth * 0.5f, (c.y - world.y) * ppu + e.screenHeight * 0.5f,
          0};
}

bool BoxCollider2D::Contains(const Vector3& world) const {
  const Object* o = gameObject();
  Vector3 s = o->lossyScale();
  Vector3 c = o->position() + offset;
  // Without fabs a mirrored object, with a negative scale, would have a negative half size and
  // never be hit.
  float hw = std::fabs(size.x * s.x) * 0.5f, hh = std::fabs(size.y * s.y) * 0.5f;
  return std::fabs(world.x - c.x) <= hw && std::fabs(world.y - c.y) <= hh;
}

void BoxCollider2D::Awake() {
  listIndex_ = g_colliders.size();
  g_colliders.push_back(this);
  ++g_liveColliders;
}

void BoxCollider2D::OnDestroy() {
  if (listIndex_ < g_colliders.size() && g_colliders[listIndex_] == this) {
    // Leaves a hole instead of erasing, so the indexes the other colliders hold stay right.
    g_colliders[listIndex_] = nullptr;
    --g_liveColliders;
  }
  listIndex_ = SIZE_MAX;
  // Compact once the list is mostly holes (counted as they come, not by a pass over the list
  // for each collider: a board's teardown removes hundreds).
  if (g_liveColliders * 2 < g_colliders.size()) {
    // Closes the holes in place, keeping the order and renewing each index. With 10 entries this
    // happens once 4 are live, not at 5.
    size_t out = 0;
    for (BoxCollider2D* c : g_colliders)
      if (c) {
        c->listIndex_ = out;
        g_colliders[out++] = c;
      }
    g_colliders.resize(out);
  }
}

BoxCollider2D* OverlapPoint(const Vector3& world) {
  BoxCollider2D* best = nullptr;
  float bestDist = std::numeric_limits<float>::max();
  for (BoxCollider2D* col : g_colliders) {
    if (!col || !col->enabled) continue;
    const Object& o = *col->gameObject();
    if (o.destroyed() || !col->Contains(world) || !o.activeInHierarchy()) continue;
    float d = Vector3::Distance(o.position() + col->offset, world);
    // The nearest centre wins, z included in the distance; on a tie the strict comparison keeps
    // the collider added first.
    if (d < bestDist) {
      bestDist = d;
      best = col;
    }
  }
  return best;
}
}  // namespace engine
