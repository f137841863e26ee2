// Scene changes: every change fades through the transition, the global services are the only
// things carried across, and a scene visited twice is built the same both times (nothing of
// an earlier scene is left behind in a later one).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/common/game_setup.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "flow/transition.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

// Every object by name, and how many components the scene holds in all.
struct Census {
  std::map<std::string, int> objects;
  int components = 0;
  bool operator==(const Census&) const = default;
};

void Count(const engine::Object& o, Census& c) {
  if (o.destroyed()) return;
  ++c.objects[o.name];
  c.components += static_cast<int>(o.components().size());
  for (auto& child : o.children()) Count(*child, c);
}

Census Take(const engine::Engine& eng) {
  Census c;
  for (auto& root : eng.roots()) Count(*root, c);
  return c;
}

void ChangeTo(engine::Engine& eng, const std::string& scene) {
  Transition::LoadLevel(scene, 1.0f, {0, 0, 0, 1});
  for (int frame = 0; frame < 600 && TransitionRunning(); ++frame) eng.Step();
  ASSERT_FALSE(TransitionRunning());
  // Let the new scene settle (routines it starts, popups it opens by itself).
  for (int frame = 0; frame < 120; ++frame) eng.Step();
  ASSERT_EQ(eng.activeScene(), scene);
}

// A new player's game on its start screen, its files in a scratch folder of its own (returned).
std::string StartOnTitle(engine::Engine& eng, const std::string& name) {
  engine::GetLogSink().toStderr = false;
  const std::string dir = ::testing::TempDir() + name + "/";
  std::filesystem::remove_all(dir);
  GameOptions options;
  options.dataDir = dir;
  options.persistProgress = false;
  EXPECT_FALSE(SetUpGame(eng, options));
  for (int frame = 0; frame < 60; ++frame) eng.Step();
  EXPECT_EQ(eng.activeScene(), "Start");
  return dir;
}

TEST(SceneFlow, ScenesChangeThroughTheFadeAndNothingOfOneIsLeftInTheNext) {
  engine::Engine eng;
  const std::string dir = StartOnTitle(eng, "scene_flow");
  ASSERT_EQ(eng.activeScene(), "Start");
  const Census services = [&] {
    Census c;
    for (auto& root : eng.roots())
      if (root->dontDestroyOnLoad) Count(*root, c);
    return c;
  }();

  ChangeTo(eng, "Map");
  const Census map = Take(eng);
  StageLoader::instance->Stage = 1;
  StageLoader::instance->LoadLevel(false);
  ChangeTo(eng, "Play");
  const Census play = Take(eng);
  EXPECT_EQ(map.objects.count("Board"), 0u);
  EXPECT_EQ(play.objects.count("MapScene"), 0u);
  EXPECT_EQ(play.objects.count("Board"), 1u);

  ChangeTo(eng, "Map");
  EXPECT_EQ(Take(eng), map) << "the map a second time is the map the first time";
  ChangeTo(eng, "Play");
  EXPECT_EQ(Take(eng), play) << "so is the play scene";
  ChangeTo(eng, "Start");
  for (auto& [name, n] : services.objects) EXPECT_EQ(Take(eng).objects[name], n) << name << " survives";
  CoreData::persist = true;
  std::filesystem::remove_all(dir);
}

// The scene change's spinning loading image, wherever it is.
const engine::Object* FindPicture(const engine::Object& o, const std::string& picture) {
  if (auto* image = o.GetComponent<engine::Image>(); image && image->picture == picture) return &o;
  for (auto& child : o.children())
    if (const engine::Object* found = FindPicture(*child, picture)) return found;
  return nullptr;
}
const engine::Object* Spinner(const engine::Engine& eng) {
  for (auto& root : eng.roots())
    if (const engine::Object* found = FindPicture(*root, "art/UI/Loading.svg")) return found;
  return nullptr;
}

// A browser's first visit: the start screen is up before the map's files have arrived. Leaving
// it holds behind the spinner, the start scene still loaded, until they have; then the map.
TEST(SceneFlow, ASceneChangeWaitsBehindTheSpinnerForFilesStillArriving) {
  engine::Engine eng;
  const std::string dir = StartOnTitle(eng, "scene_flow_arriving");
  ASSERT_EQ(eng.activeScene(), "Start");

  bool arriving = true;
  engine::files::stillArriving = [&arriving] { return arriving; };
  Transition::LoadLevel("Map", 1.0f, {0, 0, 0, 1});
  for (int frame = 0; frame < 600; ++frame) eng.Step();  // ten times the fade
  EXPECT_TRUE(TransitionRunning());
  EXPECT_EQ(eng.activeScene(), "Start");
  const engine::Object* spinner = Spinner(eng);
  ASSERT_NE(spinner, nullptr) << "the spinner is up while the files are awaited";
  ASSERT_NE(spinner->GetComponent<engine::CanvasGroup>(), nullptr);
  EXPECT_EQ(spinner->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);

  arriving = false;
  for (int frame = 0; frame < 600 && TransitionRunning(); ++frame) eng.Step();
  engine::files::stillArriving = nullptr;
  EXPECT_FALSE(TransitionRunning());
  EXPECT_EQ(eng.activeScene(), "Map");
  CoreData::persist = true;
  std::filesystem::remove_all(dir);
}

}  // namespace
