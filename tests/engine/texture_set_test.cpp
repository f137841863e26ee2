// Which texture set a screen gets: screens 699 pixels high or less draw pictures at half
// size and read them from under "360p/" where that set has its own file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/resources.h"

namespace {

struct SetCase {
  int height;
  const char* prefix;
  float scale;
};

TEST(TextureSet, SmallScreensGetTheReducedSet) {
  const SetCase cases[] = {{480, "360p/", 0.5f}, {640, "360p/", 0.5f}, {699, "360p/", 0.5f},
                           {700, "", 1.0f},      {720, "", 1.0f},      {1920, "", 1.0f},
                           {0, "", 1.0f}};  // no screen (headless before it is sized)
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(engine::TextureSetFor(c.height), (engine::TextureSet{c.prefix, c.scale}));
  }
}

TEST(TextureSet, APictureComesFromTheReducedSetOnlyWhereThatSetHasIt) {
  namespace fs = std::filesystem;
  const std::string dir = ::testing::TempDir() + "texture_set_" + std::to_string(::getpid());
  fs::create_directories(dir + "/art");
  fs::create_directories(dir + "/360p/art");
  std::ofstream(dir + "/art/shell.svg") << "<svg/>";
  std::ofstream(dir + "/360p/art/shell.svg") << "<svg/>";
  std::ofstream(dir + "/art/coin.svg") << "<svg/>";
  engine::Resources resources;
  resources.SetAssetDir(dir);
  EXPECT_EQ(resources.PictureFile("art/shell.svg", 640), dir + "/360p/art/shell.svg");
  EXPECT_EQ(resources.PictureFile("art/shell.svg", 720), dir + "/art/shell.svg");
  EXPECT_EQ(resources.PictureFile("art/coin.svg", 640), dir + "/art/coin.svg");
  // A path that would climb out of the set is never looked for there.
  EXPECT_EQ(resources.PictureFile("../art/shell.svg", 640), dir + "/../art/shell.svg");
  fs::remove_all(dir);
}

}  // namespace
