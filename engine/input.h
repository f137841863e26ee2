// Pointer / touch input, fed by the window or by the headless driver, read by the game
// one frame at a time. The primary button and a touch are the same thing here.
#pragma once

#include <deque>

#include "engine/math.h"

namespace engine {

class Input {
 public:
  enum class EventType { Down, Up, Move, Back };
  struct Event {
    EventType type;
    Vector3 screen;  // pixels, origin top-left
  };

  // Queues an event; it takes effect at the start of the next frame (one press or release
  // per frame at most, so a quick tap is still seen as a down frame and an up frame).
  void Push(EventType type, Vector3 screen = {});
  bool HasPending() const { return !queue_.empty(); }

  bool GetMouseButtonDown(int button) const { return button == 0 && down_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && up_; }
  bool GetMouseButton(int button) const { return button == 0 && held_; }
  bool BackPressed() const { return back_; }
  Vector3 mousePosition() const { return position_; }

  // Engine side: apply queued events for the new frame.
  void BeginFrame();

 private:
  std::deque<Event> queue_;
  bool down_ = false, up_ = false, held_ = false, back_ = false;
  Vector3 position_;
};

}  // namespace engine
