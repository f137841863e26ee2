// Layout rules for Text shared by every back end: font lookup order, anchoring, sizing.
#include "engine/text.h"

#include <cmath>

namespace engine {

namespace {
// DejaVu Sans Bold's capitals are 0.729 em tall; other fonts are close enough for layout.
constexpr float kCapHeightPerEm = 0.729f;
// Far beyond any readable size; keeps a bad fontSize from asking for a giant glyph atlas.
constexpr int kMaxFontPixels = 1024;
}  // namespace

std::vector<std::string> TextFontCandidates(const std::string& assetDir) {
  std::vector<std::string> out;
  if (!assetDir.empty()) out.push_back(assetDir + "/fonts/DejaVuSans-Bold.ttf");
  out.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  return out;
}

std::vector<std::string> TextRegularFontCandidates(const std::string& assetDir) {
  std::vector<std::string> out;
  if (!assetDir.empty()) out.push_back(assetDir + "/fonts/DejaVuSans.ttf");
  out.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return out;
}

float TextLeftOffset(Text::Align align, float width) {
  switch (align) {
    case Text::Align::Left:
      return 0;
    case Text::Align::Right:
      return -width;
    case Text::Align::Center:
      break;
  }
  return -width * 0.5f;
}

int TextFontPixels(float capHeightPixels) {
  if (!(capHeightPixels > 0)) return 0;  // also rejects NaN
  float em = std::round(capHeightPixels / kCapHeightPerEm);
  if (em < 1) return 1;
  if (em > kMaxFontPixels) return kMaxFontPixels;
  return static_cast<int>(em);
}

}  // namespace engine
