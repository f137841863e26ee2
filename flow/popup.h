// Popups: the opener that places a copy of a popup template under the screen canvas, the
// popup component that closes it, and the set of openers a play board uses.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/object.h"

class itemGrid;

class Popup : public engine::Component {
 public:
  engine::Color backgroundColor{10.0f / 255, 10.0f / 255, 10.0f / 255, 0.6f};
  engine::Ref<engine::Object> m_background;

  // Called by the opener once the popup is in place.
  void Open();
  // Removes the popup (at the end of the frame, like every destruction).
  void Close();
};

class PopupOpener : public engine::Component {
 public:
  // The popup template: a resource path or a bare name ("LosePopup"). The open copy is named
  // after its last path segment plus "(Clone)", which is how the game finds open popups.
  std::string popupPrefab;
  // Shown on the copy while a template has no art of its own.
  std::string title;
  engine::Ref<engine::Object> m_canvas;

  void Start() override;
  // Opens a copy of the template under the object "Canvas" (made when missing) and returns
  // it; nullptr when no template name is set.
  engine::Object* OpenPopup();

  std::string CloneName() const;
};

// Closes the open popup of that name ("LosePopup(Clone)"); false when none is open.
bool ClosePopup(const std::string& openName);

// Gives the board its nine level popups (goals, completed, win, lose, no moves, five more
// moves and the three praise popups) as openers on a "Popups" child of the board object.
void AttachLevelPopups(itemGrid& grid);
