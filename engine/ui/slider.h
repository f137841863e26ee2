// A bar that shows a value from 0 to 1: the fill's right anchor follows the value (the fill is
// laid out with anchorMin.x 0), and an optional handle sits at the value.
#pragma once

#include "engine/object.h"

namespace engine {

class Slider : public Component {
 public:
  float value = 0;  // 0..1; set it with SetValue so the fill follows at once
  Ref<Object> fillRect;
  Ref<Object> handleRect;

  void SetValue(float v);
  void Start() override;
  // Picks up a value written straight into the field.
  void Update() override;

 private:
  void Apply();
  float applied_ = -1;
};

}  // namespace engine
