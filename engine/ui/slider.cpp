// The slider's fill and handle following its value.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine {

// Keeps value inside 0..1 (a non-finite one becomes 0) before the anchors take it. Update compares
// value with applied_, so a direct write to the field passes through the same clamp on the next
// update.
void Slider::SetValue(float v) {
  value = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  Apply();
}

void Slider::Start() {
  SetValue(value);
}

void Slider::Update() {
  if (value != applied_) SetValue(value);
}

void Slider::Apply() {
  applied_ = value;
  if (Object* fill = fillRect.get()) AddRect(fill)->anchorMax.x = value;
  if (Object* handle = handleRect.get()) {
    RectTransform* rt = AddRect(handle);
    rt->anchorMin.x = rt->anchorMax.x = value;
  }
}

}  // namespace engine
