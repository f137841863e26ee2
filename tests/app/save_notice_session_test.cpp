// A session whose progress cannot be saved: the player is told over the screen, play goes
// on under the notice, and the notice goes by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "session_fixture.h"

namespace {

using sessiontest::SessionTest;

using SaveNoticeSessions = SessionTest;

bool NoticeShown(const nlohmann::json& dump) {
  for (auto& e : dump["ui"])
    if (e["path"].get<std::string>().find("SaveNotice/Strip/Text") != std::string::npos)
      return e["visible"].get<bool>();
  return false;
}

TEST_F(SaveNoticeSessions, AProgressFileThatCannotBeReadIsToldOnceAndPlayGoesOn) {
  // A link to itself cannot be opened by anyone, root included: the game must leave it be.
  std::filesystem::create_directories(dir + "data");
  std::filesystem::create_symlink("items.dat", dir + "data/items.dat");
  const std::string level = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json";
  auto r = Play("settle\ndump\ntap 4,4\nsettle\nwait 5\ndump\n",
                "--level-file " + testutil::Quote(level));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_TRUE(NoticeShown(r.dumps[0]));
  EXPECT_EQ(Text(r.dumps[0], "SaveNotice/Strip/Text"),
            "Progress cannot be saved on this device. You can keep playing.");
  EXPECT_LT(r.dumps[1]["board"]["moveLeft"], r.dumps[0]["board"]["moveLeft"])
      << "the tap went through";
  EXPECT_FALSE(NoticeShown(r.dumps[1])) << "the notice goes by itself";
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "data/items.dat")) << "left where it was";
}

}  // namespace
