// Small looping decorations of the screens: a beating heart, a shaking button, a turning
// "add" mark, a swaying toy and the loading spinner. Each starts its loop when it starts and
// ends with its object.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"

class HeartTween : public engine::Component {
 public:
  void Start() override;
};

class ShaketweenEffect : public engine::Component {
 public:
  void Start() override;
};

class AddButtonRotation : public engine::Component {
 public:
  void Start() override;
};

class LoadingImage : public engine::Component {
 public:
  void Start() override;
  engine::Routine Spin();
};

void RegisterDecorationClasses();
