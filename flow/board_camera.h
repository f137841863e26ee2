// Fits the main camera to the board on any screen: the whole board with its frame shows in
// the band between the top display and the booster bar, centred in it, as large as fits.
#pragma once

#include "engine/object.h"

class BoardCamera : public engine::Component {
 public:
  engine::Ref<engine::Object> board;      // the board's object
  engine::Ref<engine::Object> top;        // the screen element above the board (the top display)
  engine::Ref<engine::Object> bottom;     // the one below it (the booster bar)
  engine::Ref<engine::Object> background; // a full-screen picture that follows the view
  int rows = 9, columns = 9;

  void Start() override { Fit(); }
  // Fits again when the screen changes size (a window resized, a phone turned).
  void Update() override;
  void Fit();

 private:
  int fittedWidth_ = 0, fittedHeight_ = 0;
};
