// Text drawn in world space, in the same sorted pass as sprites. The component is plain data
// (headless runs keep it and draw nothing); the SDL back end renders it with SDL_ttf.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Text : public Component {
 public:
  enum class Align { Left, Center, Right };

  std::string text;       // UTF-8; '\n' starts a new line
  float fontSize = 0.4f;  // world units at scale 1: the height of a capital letter
  Color color;
  int sortingLayer = 0;  // ordered with sprites: layer, then order, then creation
  int sortingOrder = 0;
  Align align = Align::Center;  // which edge of the text sits on the object's position
  bool visible = true;
};

// Font files to try, best first: the game's own font under the assets folder, then the
// system's DejaVu Sans Bold.
std::vector<std::string> TextFontCandidates(const std::string& assetDir);
// The same for the regular (not bold) face, which screen labels use for text not in bold.
std::vector<std::string> TextRegularFontCandidates(const std::string& assetDir);

// Where the left edge of a line `width` wide sits relative to the anchor (same units).
float TextLeftOffset(Text::Align align, float width);

// Font size in pixels (the em) that gives capitals `capHeightPixels` tall.
int TextFontPixels(float capHeightPixels);

}  // namespace engine
