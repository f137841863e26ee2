// Image sizing from the picture's own dimensions.
#include "engine/ui/image.h"

#include "engine/engine.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Vector3 Image::NativeSize() const {
  if (picture.empty()) return {0, 0, 0};
  // Resources keeps picture sizes in world units of 100 SVG pixels.
  const Vector3 s = Engine::current().resources.PictureSize(picture, {0, 0, 0});
  return {s.x * 100.0f, s.y * 100.0f, 0};
}

void Image::SetNativeSize() {
  const Vector3 s = NativeSize();
  if (!(s.x > 0) || !(s.y > 0)) return;
  AddRect(gameObject())->sizeDelta = s;
}

}  // namespace engine
