// The notice that progress cannot be saved: shown once a run over whatever screen is up,
// it takes no touch and goes by itself, so play goes on under it.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"

class SaveNotice : public engine::Component {
 public:
  static constexpr const char* kTemplate = "SaveNotice";
  static constexpr float kSeconds = 4.0f;

  // Places the notice (surviving scene changes until it goes).
  static void Show();

  void Start() override;

 private:
  engine::Routine GoAway();
};
