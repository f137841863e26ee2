// A sample screen built in code, to look at and to measure: a popup panel with a title, a
// wrapped rich-text line, a slider, a scrolling list and a button, over a dimmed screen.
// Its pictures are the test fixtures under tests/engine/fixtures/ui/.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui_test_util.h"

namespace ui_test {

// Returns the list's scroll view.
inline engine::ScrollView* BuildSampleScreen(engine::Engine& eng) {
  using engine::Image;
  using engine::Label;
  using engine::Object;
  // Each element is placed in canvas units against its parent, so parents are made before their
  // children and the whole popup scales with the screen.
  engine::Canvas* canvas = ui_test::MakeCanvas(eng, "Popup");
  Object* root = canvas->gameObject();
  Object* dim = Element(eng, "Dim", root, {}, {}, {});
  // Stretching replaces the empty placement given on creation, so the dimming covers the canvas at
  // any screen shape.
  engine::AddRect(dim)->Stretch();
  dim->AddComponent<Image>()->color = {0, 0, 0, 0.45f};

  Object* panel = Element(eng, "Panel", root, {0.5f, 0.5f}, {0, 40}, {920, 1400});
  auto* panelImg = panel->AddComponent<Image>();
  panelImg->picture = "ui/panel.svg";
  panelImg->type = Image::Type::Sliced;
  // Sliced drawing keeps the borders at their own size and stretches only what lies between, so
  // the panel's corners keep their shape at 920 x 1400.
  panelImg->border = {40, 40, 40, 40};

  // The upper elements hang from the panel's top edge by their centres. The title takes 50 to 170
  // units below it, the goal 200 to 380 and the track 418 to 482, so a change of one height must
  // leave the next its room.
  Object* title = Element(eng, "Title", panel, {0.5f, 1}, {0, -110}, {800, 120});
  auto* titleLabel = title->AddComponent<Label>();
  titleLabel->text = "Level <color=#FFB300>12</color>";
  titleLabel->fontSize = 96;
  titleLabel->outlineWidth = 6;
  titleLabel->outlineColor = {0.05f, 0.15f, 0.3f, 1};

  Object* goal = Element(eng, "Goal", panel, {0.5f, 1}, {0, -290}, {780, 180});
  auto* goalLabel = goal->AddComponent<Label>();
  // The line mixes colours, bold, a larger size and an unknown tag shown as written, so wrapping
  // has to cope with runs of different styles.
  goalLabel->text =
      "Collect <color=#FFB300>30 shells</color> and free <b>every</b> <size=64>crab</size> "
      "in <color=#7CFC9A>20 moves</color>. <oops>";
  goalLabel->fontSize = 48;
  goalLabel->bold = false;
  goalLabel->wrap = true;

  Object* track = Element(eng, "Track", panel, {0.5f, 1}, {0, -450}, {700, 64});
  auto* trackImg = track->AddComponent<Image>();
  trackImg->picture = "ui/track.svg";
  trackImg->type = Image::Type::Sliced;
  // The borders above and below take 62 of the track's 64 units; a larger border would no longer
  // fit its height.
  trackImg->border = {31, 31, 31, 31};
  Object* fill = eng.CreateObject("Fill", track);
  engine::AddRect(fill)->Stretch();
  // This comes after Stretch, which would set the anchor back to the full width. Both x anchors
  // are now at the left edge, so the fill starts with no width.
  engine::AddRect(fill)->anchorMax = {0, 1, 0};
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->picture = "ui/fill.svg";
  fillImg->type = Image::Type::Sliced;
  fillImg->border = {31, 31, 31, 31};
  auto* slider = track->AddComponent<engine::Slider>();
  // The fill is attached before the value is set, so the value has a fill to size.
  slider->fillRect = fill;
  slider->SetValue(0.65f);

  Object* view = Element(eng, "Scroll", panel, {0.5f, 0.5f}, {0, -60}, {780, 520});
  view->AddComponent<Image>()->color = {0.02f, 0.1f, 0.2f, 0.6f};
  view->AddComponent<engine::RectMask>();
  // Eight rows of 130 units make 1040, twice the view's 520, so half of the list lies outside the
  // mask. The pivot at the top lets the content hang down from the view's upper edge. The 8 here
  // and the loop's count must stay equal.
  Object* content = Element(eng, "Content", view, {0.5f, 1}, {}, {780, 8 * 130.0f}, {0.5f, 1});
  for (int k = 0; k < 8; ++k) {
    // Row centres lie at 65, 195, 325 and so on below the top. At 116 tall in a pitch of 130,
    // neighbours are 14 units apart, and the last row ends at 1033, inside the content.
    Object* row = Element(eng, "Row", content, {0.5f, 1}, {0, -65.0f - 130 * k}, {740, 116});
    auto* rowImg = row->AddComponent<Image>();
    rowImg->picture = "ui/row.svg";
    rowImg->type = Image::Type::Sliced;
    rowImg->border = {24, 24, 24, 24};
    Object* text = Element(eng, "Text", row, {0, 0.5f}, {40, 0}, {600, 100}, {0, 0.5f});
    auto* label = text->AddComponent<Label>();
    label->text = "Stage " + std::to_string(k + 1) + "  <color=#FFD54F>***</color>";
    label->alignment = Label::HAlign::Left;
    label->fontSize = 52;
  }
  auto* scroll = view->AddComponent<engine::ScrollView>();
  // The content comes before the position, because a position from 0 to 1 needs a content and its
  // height to mean anything.
  scroll->content = content;
  scroll->SetNormalizedPosition({0, 0.75f, 0});

  Object* button = Element(eng, "Play", panel, {0.5f, 0}, {0, 170}, {480, 170});
  auto* buttonImg = button->AddComponent<Image>();
  buttonImg->picture = "ui/button.svg";
  buttonImg->type = Image::Type::Sliced;
  buttonImg->border = {36, 36, 36, 40};
  button->AddComponent<engine::AnimatedButton>();
  Object* caption = Element(eng, "Caption", button, {}, {}, {});
  // The bottom margin of 12 raises the middle of the caption's box by 6 units.
  engine::AddRect(caption)->Stretch(0, 12, 0, 0);
  auto* captionLabel = caption->AddComponent<Label>();
  captionLabel->text = "Play";
  captionLabel->fontSize = 80;
  captionLabel->shadowColor = {0, 0.25f, 0, 0.6f};

  // A badge turned over the panel's corner.
  Object* badge = Element(eng, "Badge", panel, {1, 1}, {-60, -40}, {220, 80});
  // Positive angles turn counter-clockwise, so this leans the badge clockwise. Picture and label
  // sit on the same object and turn together.
  badge->localEulerAngles.z = -20;
  auto* badgeImg = badge->AddComponent<Image>();
  badgeImg->picture = "ui/button.svg";
  badgeImg->type = Image::Type::Sliced;
  badgeImg->border = {30, 30, 30, 30};
  auto* badgeLabel = badge->AddComponent<Label>();
  badgeLabel->text = "<b>NEW!</b>";
  badgeLabel->fontSize = 44;
  return scroll;
}

}  // namespace ui_test
