// Text on a canvas, with a small rich-text subset: <color=#RRGGBB> or <color=#RRGGBBAA> (or a
// few colour names), <size=N> in canvas units (or N%), <b>, and their closing tags. A tag that
// is unknown, malformed or closes nothing open is shown as it is written.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

struct RichStyle {
  Color color;
  float size = 48;
  bool bold = true;
};

struct RichRun {
  std::string text;
  Color color;
  float size = 48;
  bool bold = true;
};

// Runs of text in one style each, in order; neighbours of the same style are joined.
std::vector<RichRun> ParseRichText(const std::string& text, const RichStyle& base);

class Label : public Component {
 public:
  enum class HAlign { Left, Center, Right };
  enum class VAlign { Top, Middle, Bottom };

  std::string text;     // UTF-8, rich text; '\n' starts a line
  float fontSize = 48;  // canvas units: the em
  Color color;
  HAlign alignment = HAlign::Center;
  VAlign verticalAlignment = VAlign::Middle;
  bool bold = true;
  bool wrap = false;  // break lines at spaces to fit the rectangle's width
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 0;          // canvas units; 0: none
  Color shadowColor{0, 0, 0, 0};   // alpha 0: no shadow
  Vector3 shadowOffset{4, -4, 0};  // canvas units, y up
  bool raycastTarget = false;
  bool visible = true;

  std::string PlainText() const;
  // The text parsed with this label's style (kept until text or style change).
  const std::vector<RichRun>& Runs() const;

 private:
  mutable std::string parsedText_;
  mutable RichStyle parsedStyle_;
  mutable bool parsed_ = false;
  mutable std::vector<RichRun> runs_;
};

}  // namespace engine
