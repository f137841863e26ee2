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

  // The game's view: a press the screen UI took is not seen here, from its down frame to its
  // up frame.
  bool GetMouseButtonDown(int button) const { return button == 0 && down_ && !consumed_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && up_ && !consumed_; }
  bool GetMouseButton(int button) const { return button == 0 && held_ && !consumed_; }
  bool BackPressed() const { return back_; }
  Vector3 mousePosition() const { return position_; }

  // The screen UI's view: every press, taken or not.
  bool PointerDown() const { return down_; }
  bool PointerUp() const { return up_; }
  bool PointerHeld() const { return held_; }
  // Whether the pointer moved this frame (moves queued before it are applied together).
  bool PointerMoved() const { return moved_; }
  // The current press belongs to the screen UI: the game sees none of it.
  void ConsumePress() { consumed_ = down_ || held_ || up_; }
  bool pressConsumed() const { return consumed_; }

  // Engine side: apply queued events for the new frame.
  void BeginFrame();

 private:
  std::deque<Event> queue_;
  bool down_ = false, up_ = false, held_ = false, back_ = false, moved_ = false;
  bool consumed_ = false;
  Vector3 position_;
};

}  // namespace engine
