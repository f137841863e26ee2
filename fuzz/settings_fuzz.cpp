// Fuzz target: the settings store (engine::Settings): reading settings.json, reading its keys,
// and writing it back. What one save writes, the next start reads and writes unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputScope scope;
  const std::string text = fuzz::TextInput(data, size);
  fuzz::ClearScratch();
  const std::string path = fuzz::WriteScratch("settings.json", text);

  engine::Settings first;
  first.Open(path);
  // The keys the game reads, in each of the three kinds.
  for (const char* key : {"music_on", "sound_on", "Music", "canvas", "AdsRemoved", "string_life",
                          "string_timer", "string_exit_date_time"}) {
    (void)first.GetInt(key, -1);
    (void)first.GetFloat(key, -1);
    (void)first.GetString(key, "none");
  }
  first.SetInt("music_on", 1);
  if (!first.Save()) std::abort();
  const std::optional<std::string> written = engine::files::ReadFile(path);
  if (!written) std::abort();

  engine::Settings second;
  second.Open(path);
  if (second.GetInt("music_on", -1) != 1) std::abort();
  if (!second.Save()) std::abort();
  if (engine::files::ReadFile(path) != written) std::abort();
  return 0;
}
