// Fuzz target: the level loader (StageLoader::LoadLevelText) and the collectible path check
// that `coral-sim lint` runs on a loaded level.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/collectible_paths.h"
#include "foundation/stage_loader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputScope scope;
  const std::string text(reinterpret_cast<const char*>(data), size);
  StageLoader loader;
  loader.Stage = 999;
  const StageData before = loader;
  if (auto err = loader.LoadLevelText(text, "fuzz.json")) {
    // A refused file leaves the level as it was and names itself.
    if (!(static_cast<const StageData&>(loader) == before)) std::abort();
    if (err->rfind("fuzz.json: ", 0) != 0) std::abort();
    return 0;
  }
  // A loaded level is consistent: every layer covers the board.
  const size_t cells = static_cast<size_t>(loader.row) * static_cast<size_t>(loader.column);
  if (loader.row <= 0 || loader.column <= 0 || loader.tileLayerData.size() != cells ||
      loader.itemLayerData.size() != cells || loader.breakableLayerData.size() != cells ||
      loader.lockLayerData.size() != cells)
    std::abort();
  (void)CollectibleDeadEnds(loader);
  // Loading the same text again gives the same level.
  StageLoader again;
  if (again.LoadLevelText(text, "fuzz.json") ||
      !(static_cast<const StageData&>(again) == static_cast<const StageData&>(loader)))
    std::abort();
  return 0;
}
