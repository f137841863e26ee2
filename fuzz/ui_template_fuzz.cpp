// Fuzz target: the screen template reader (engine::InstantiateTemplateText), with the game's
// screen classes and services in place as when the game builds a screen (the map scene of a
// first run is up). A refused template leaves nothing behind in the scene.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/common/cli.h"
#include "app/common/game_setup.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/ui_template.h"
#include "fuzz/fuzz_support.h"

namespace {

std::unique_ptr<engine::Engine> game;

size_t CountObjects(const engine::Object* o) {
  size_t n = 1;
  for (const auto& child : o->children()) n += CountObjects(child.get());
  return n;
}

size_t SceneSize(engine::Object* canvas) {
  return canvas ? CountObjects(canvas) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game = std::make_unique<engine::Engine>();
  GameOptions options;
  options.dataDir = fuzz::ScratchDir();
  options.persistProgress = false;
  options.scene = kMapScene;
  if (auto err = SetUpGame(*game, options)) {
    std::fprintf(stderr, "ui_template_fuzz: %s\n", err->c_str());
    std::abort();
  }
  for (int i = 0; i < 10; ++i) game->Step();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputScope scope;
  const std::string text = fuzz::TextInput(data, size);
  engine::Object* canvas = game->Find("Canvas");
  const size_t before = SceneSize(canvas);
  std::string error;
  engine::Object* root = engine::InstantiateTemplateText(text, "Fuzz", canvas, &error);
  if (!root) {
    if (error.rfind("Fuzz: ", 0) != 0) std::abort();  // the message names the template
    if (SceneSize(canvas) != before) std::abort();    // nothing of it was left
    return 0;
  }
  game->Step();  // the new components start and run a frame
  game->Destroy(root);
  game->Step();
  return 0;
}
