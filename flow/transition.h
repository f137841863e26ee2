// Scene changes: every change of scene fades out through a colour with a spinning loading
// image, waits there for any packaged files still on their way, loads the new scene and fades
// back in. The overlay survives the change; the rest of
// the old scene goes with it.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

class Transition : public engine::Component {
 public:
  // The overlay canvas "TransitionCanvas" of the running fade.
  static inline thread_local engine::Ref<engine::Object> m_canvas;
  engine::Ref<engine::Object> m_overlay;  // "Background Layer"

  // Fade out (half the duration), load `level`, fade in (the other half).
  static void LoadLevel(const std::string& level, float duration, engine::Color color);

  void Awake() override;
  void StartFade(const std::string& level, float duration, engine::Color fadeColor);
  engine::Routine RunFade(std::string level, float duration, engine::Color fadeColor);
};

// A scene change set up in a screen template (a button's, a popup's).
class SceneTransition : public engine::Component {
 public:
  std::string scene = "<Insert scene name>";
  float duration = 1.0f;
  engine::Color color{0, 0, 0, 1};

  void PerformTransition();
};

// True while a fade is running (a second scene change waits for it to end rather than start
// a fade of its own).
bool TransitionRunning();
