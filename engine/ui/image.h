// A picture on a canvas: stretched over its rectangle, nine-sliced for panels and buttons whose
// corners keep their size, filled from the left for bars, or tiled for long backgrounds.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Image : public Component {
 public:
  enum class Type { Simple, Sliced, Filled, Tiled };
  // Sliced: the corners' sizes, in canvas units where drawn and in the picture's own pixels
  // in the source (a picture drawn at its native size is cut exactly at its borders).
  struct Border {
    float left = 0, top = 0, right = 0, bottom = 0;
  };

  std::string
      picture;  // SVG path below the assets folder, as for SpriteRenderer; empty: a flat colour
  Color color;
  Type type = Type::Simple;
  Border border;
  float fillAmount = 1;  // Filled: the part shown, from the left
  // Tiled: copies at the picture's native size repeat from the rectangle's top-left corner, so
  // a background thousands of units long costs one small raster.
  bool preserveAspect = false;
  bool raycastTarget = true;
  bool visible = true;

  // Sizes the rectangle to the picture's own width and height (1 SVG pixel = 1 canvas unit).
  void SetNativeSize();
  // The picture's own size in SVG pixels (read from its width/height; headless too).
  Vector3 NativeSize() const;
};

}  // namespace engine
