// Fuzz target: the tunables reader (Configuration::LoadTunablesFile, what --config reads).
// A refused file changes nothing; an accepted one gives the same values when read again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "foundation/configuration.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputScope scope;
  const std::string text = fuzz::TextInput(data, size);
  const std::string path = fuzz::WriteScratch("config.json", text);

  Configuration config;
  const ConfigurationValues before = config;
  if (auto err = config.LoadTunablesFile(path)) {
    if (!(static_cast<const ConfigurationValues&>(config) == before)) std::abort();
    if (err->rfind(path, 0) != 0) std::abort();  // the message names the file
    return 0;
  }
  Configuration again;
  if (again.LoadTunablesFile(path) || !(static_cast<const ConfigurationValues&>(again) ==
                                        static_cast<const ConfigurationValues&>(config)))
    std::abort();
  return 0;
}
