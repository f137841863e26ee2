// A button that gives under the finger: a press plays its "Pressed" animation and calls its
// listeners 0.1 s later, in order. Not interactable (itself or through a CanvasGroup): a press
// does nothing, though it still lands on the button rather than the board.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui/event_system.h"

namespace engine {

class AnimatedButton : public Component, public PointerHandler {
 public:
  struct Binding {
    std::string name;  // "Class.Operation", for scripted sessions and dumps
    std::function<void()> call;
  };

  bool interactable = true;
  std::vector<Binding> onClick;
  static constexpr float kClickDelay = 0.1f;
  // The game's buttons act on the press. A button inside a scrolling list may instead wait
  // for a release over it that ends no drag; its listeners then run 0.1 s after the press,
  // or at once when the finger lifts later than that.
  bool clickOnRelease = false;

  void AddListener(std::string name, std::function<void()> call);
  // What a press does, for scripted sessions that press a button by name: false when the
  // button is not interactable or not active.
  bool Press();
  bool IsInteractable() const;

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;

 private:
  void PlayPressed();
  void Invoke(float delay);
  float pressTime_ = -1;
};

}  // namespace engine
