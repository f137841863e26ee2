// The sounds the board and the services ask for, by cue. The game's SFXManager plays them;
// a game without one (a bare board in a test, a tool) plays nothing and goes on the same.
#pragma once

#include "rules/kinds.h"

class SoundCues {
 public:
  // The player of this game's cues; games on other threads (the bot) have their own.
  static inline thread_local SoundCues* instance = nullptr;
  virtual void Play(SOUND_CUE cue) = 0;

 protected:
  ~SoundCues() = default;
};

inline void PlayCue(SOUND_CUE cue) {
  if (SoundCues::instance) SoundCues::instance->Play(cue);
}
