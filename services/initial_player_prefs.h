// InitialPlayerPrefs: gives the sound and music switches their first-run value (on).
#pragma once

#include "engine/object.h"

class InitialPlayerPrefs : public engine::Component {
 public:
  void Awake() override;
};
