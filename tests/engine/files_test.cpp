// Reading and replacing files: what is refused without being read, what a replacement never
// touches, and when a file read before is read again.
#include "engine/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/resources.h"

namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "files_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_F(Files, OnlyRegularFilesUnderTheCapAreRead) {
  using engine::files::ReadStatus;
  std::ofstream(dir + "ten.txt") << "0123456789";
  ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir + "zero");
  fs::create_symlink(dir + "nowhere", dir + "dangling");
  struct Case {
    const char* name;
    std::string path;
    size_t cap;
    ReadStatus status;
    const char* error;
  };
  const Case cases[] = {
      {"regular file", dir + "ten.txt", 10, ReadStatus::Ok, ""},
      {"one byte over the cap", dir + "ten.txt", 9, ReadStatus::TooLarge, "is larger than 9 bytes"},
      {"missing", dir + "none.txt", 10, ReadStatus::Missing, "does not exist"},
      {"dangling link", dir + "dangling", 10, ReadStatus::Missing, "does not exist"},
      {"FIFO with no writer", dir + "fifo", 10, ReadStatus::NotRegular,
       "is a FIFO, not a regular file"},
      {"link to /dev/zero", dir + "zero", 10, ReadStatus::NotRegular,
       "is a device, not a regular file"},
      {"folder", dir, 10, ReadStatus::NotRegular, "is a folder, not a regular file"},
      {"path through a file", dir + "ten.txt/x", 10, ReadStatus::Missing, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::files::ReadResult r = engine::files::ReadRegularFile(c.path, c.cap);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.bytes, c.status == ReadStatus::Ok ? "0123456789" : "");
  }
}

// /proc files say they are empty and hold more than a read probe at a time: everything past
// the size fstat gave is still read, and still held to the cap.
TEST_F(Files, AFileLongerThanItsStatedSizeIsReadWholeAndStillCapped) {
  using engine::files::ReadStatus;
  std::ifstream in("/proc/self/maps");
  const std::string whole(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(whole.size(), 2000u);
  engine::files::ReadResult all = engine::files::ReadRegularFile("/proc/self/maps", 1 << 20);
  EXPECT_EQ(all.status, ReadStatus::Ok);
  EXPECT_EQ(all.bytes.substr(0, 200), whole.substr(0, 200));
  EXPECT_GT(all.bytes.size(), 2000u);
  engine::files::ReadResult capped = engine::files::ReadRegularFile("/proc/self/maps", 1000);
  EXPECT_EQ(capped.status, ReadStatus::TooLarge);
  EXPECT_EQ(capped.error, "is larger than 1000 bytes");
  EXPECT_EQ(capped.bytes, "");
}

TEST_F(Files, AReplacementNeverFollowsALinkAndLeavesNoTemporary) {
  const std::string target = dir + "elsewhere.txt";
  std::ofstream(target) << "untouched";
  fs::create_symlink(target, dir + "data.json.tmp");
  // The file itself being a link: the link is replaced, not what it points at.
  fs::create_symlink(target, dir + "data.json");
  ASSERT_TRUE(engine::files::WriteFileAtomic(dir + "data.json", "new"));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "data.json")));
  EXPECT_EQ(engine::files::ReadFile(dir + "data.json"), "new");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 3) << "elsewhere.txt, the planted link and data.json";
}

TEST_F(Files, LinesAreAddedOnlyToARegularFile) {
  const std::string fifo = dir + "log.jsonl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Enough lines to fill a pipe: a FIFO taking them would block the game.
  for (int i = 0; i < 2000; ++i)
    ASSERT_FALSE(engine::files::AppendLine(fifo, std::string(100, 'x')));
  ASSERT_TRUE(engine::files::AppendLine(dir + "real.jsonl", "{}"));
  EXPECT_EQ(engine::files::ReadFile(dir + "real.jsonl"), "{}\n");
}

TEST_F(Files, KeptAsideCopiesAreNumberedAndNeverReplaced) {
  const std::string file = dir + "f.json";
  for (const char* text : {"one", "two", "three"}) {
    std::ofstream(file) << text;
    EXPECT_TRUE(engine::files::KeepAside(file, "broken").has_value());
  }
  std::ofstream(dir + "f.json.broken-4") << "a person put this here";
  std::ofstream(file) << "four";
  EXPECT_EQ(engine::files::KeepAside(file, "broken"), file + ".broken-5");
  EXPECT_EQ(engine::files::ReadFile(file + ".broken-1"), "one");
  EXPECT_EQ(engine::files::ReadFile(file + ".broken-3"), "three");
  EXPECT_EQ(engine::files::ReadFile(file + ".broken-4"), "a person put this here");
  EXPECT_FALSE(fs::exists(file));
}

// Files read again for every play: a file untouched since it was read is not read twice, a
// changed one always is, and what cannot be read is refused as a first reading refuses it.
// kSettled is a file of the checkout, untouched for longer than any build takes.
const std::string kSettled = std::string(CORAL_TEST_DIR) + "/fixtures/levels/999_tiled.json";

TEST_F(Files, AnUntouchedFileIsReadOnceWithTheTextAFirstReadingGives) {
  std::string error;
  auto first = engine::ReadKeptText(kSettled, engine::files::kDefaultMaxBytes, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(*first, engine::files::ReadRegularFile(kSettled).bytes);
  auto again = engine::ReadKeptText(kSettled, engine::files::kDefaultMaxBytes, &error);
  EXPECT_EQ(again.get(), first.get());
}

TEST_F(Files, AFileWrittenJustNowIsReadAgainEvenAtTheSameSize) {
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

TEST_F(Files, WhatCannotBeReadIsRefusedWithTheReasonAFirstReadingGives) {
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
