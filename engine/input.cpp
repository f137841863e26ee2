// Pointer input: queued events become per-frame button states.
#include "engine/input.h"

namespace engine {

void Input::Push(EventType type, Vector3 screen) { queue_.push_back({type, screen}); }

void Input::BeginFrame() {
  down_ = up_ = back_ = false;
  // Moves are applied freely; at most one press and one release change state per frame.
  while (!queue_.empty()) {
    Event e = queue_.front();
    if (e.type == EventType::Move) {
      position_ = e.screen;
      queue_.pop_front();
      continue;
    }
    if (e.type == EventType::Back) {
      back_ = true;
      queue_.pop_front();
      continue;
    }
    if (e.type == EventType::Down) {
      if (down_ || up_) break;  // next frame
      down_ = held_ = true;
      position_ = e.screen;
      queue_.pop_front();
      continue;
    }
    // Up
    if (up_ || down_) break;  // a release is seen on a frame after its press
    up_ = true;
    held_ = false;
    position_ = e.screen;
    queue_.pop_front();
  }
}

}  // namespace engine
