// Pointer input: queued events become per-frame button states.
#include "engine/input.h"

namespace engine {

void Input::Push(EventType type, Vector3 screen) {
  queue_.push_back({type, screen});
}

void Input::BeginFrame() {
  // A press the UI took ends with its release frame.
  if (up_ || !held_) consumed_ = false;
  down_ = up_ = back_ = moved_ = false;
  // Moves up to the next press or release are applied together (the latest wins); at most one
  // press or release changes state per frame, and moves queued after it wait for the next
  // frame, so the press is seen where it happened and a drag moves frame by frame.
  while (!queue_.empty()) {
    Event e = queue_.front();
    if (e.type == EventType::Move) {
      if (down_ || up_) break;
      moved_ = moved_ || !(e.screen == position_);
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
      consumed_ = false;  // a new press is the game's until the UI takes it
      moved_ = moved_ || !(e.screen == position_);
      position_ = e.screen;
      queue_.pop_front();
      continue;
    }
    // Up
    if (up_ || down_) break;  // a release is seen on a frame after its press
    up_ = true;
    held_ = false;
    moved_ = moved_ || !(e.screen == position_);
    position_ = e.screen;
    queue_.pop_front();
  }
}

}  // namespace engine
