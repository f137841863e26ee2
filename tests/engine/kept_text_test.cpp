// Files read again for every play: a file untouched since it was read is not read twice, a
// changed one always is, and what cannot be read is refused as a first reading refuses it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.h"
#include "engine/resources.h"

namespace {

namespace fs = std::filesystem;

class KeptText : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "kept_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

// A file of the checkout, untouched for longer than any build takes.
const std::string kSettled = std::string(CORAL_TEST_DIR) + "/fixtures/levels/999_tiled.json";

TEST_F(KeptText, AnUntouchedFileIsReadOnceWithTheTextAFirstReadingGives) {
  std::string error;
  auto first = engine::ReadKeptText(kSettled, engine::files::kDefaultMaxBytes, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(*first, engine::files::ReadRegularFile(kSettled).bytes);
  auto again = engine::ReadKeptText(kSettled, engine::files::kDefaultMaxBytes, &error);
  EXPECT_EQ(again.get(), first.get());
}

TEST_F(KeptText, AFileWrittenJustNowIsReadAgainEvenAtTheSameSize) {
  // Written twice in the same instant and in place: the file system may well stamp both
  // writes alike, and only the new text will do.
  const std::string path = dir + "screen.json";
  std::ofstream(path) << "{\"a\": 1}";
  std::string error;
  auto first = engine::ReadKeptText(path, 1024, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(*first, "{\"a\": 1}");
  std::ofstream(path, std::ios::trunc) << "{\"a\": 2}";
  auto second = engine::ReadKeptText(path, 1024, &error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(*second, "{\"a\": 2}");
}

TEST_F(KeptText, WhatCannotBeReadIsRefusedWithTheReasonAFirstReadingGives) {
  std::string error;
  // Kept first, so that a later, tighter cap is checked against the kept text too.
  ASSERT_TRUE(engine::ReadKeptText(kSettled, engine::files::kDefaultMaxBytes, &error)) << error;
  struct Case {
    const char* name;
    std::string path;
    size_t cap;
  };
  const Case cases[] = {
      {"missing", dir + "none.json", 1024},
      {"folder", dir, 1024},
      {"kept, then over a smaller cap", kSettled, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(engine::ReadKeptText(c.path, c.cap, &why), nullptr);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why, engine::files::ReadRegularFile(c.path, c.cap).error);
  }
}

}  // namespace
