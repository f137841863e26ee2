// First-run defaults of the audio switches; a player's own choice is never overwritten.
#include "services/initial_player_prefs.h"

#include "engine/engine.h"
#include "engine/log.h"

void InitialPlayerPrefs::Awake() {
  engine::Settings& settings = engine::E().settings;
  if (!settings.HasKey("music_on")) settings.SetInt("music_on", 1);
  if (!settings.HasKey("sound_on")) settings.SetInt("sound_on", 1);
  if (!settings.Save()) engine::Log("InitialPlayerPrefs: could not save the settings");
}
