// The command line both executables read: what it takes into the options, and each refusal
// with the words the player sees after "coral-rush: " or "coral-sim run: ".
#include "app/common/cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns argv's strings for a call; argv[0] is the program, as the executables pass it.
struct Argv {
  // The strings must settle in the member before their addresses are taken, since moving a short
  // string can move its characters. A copied Argv would still point into the strings of the first,
  // so it is built and used in place.
  explicit Argv(std::vector<std::string> words) : words(std::move(words)) {
    pointers.push_back(program.data());
    // The parameter has the same name and is already moved from; without this-> the loop would
    // walk that one and add no words.
    for (auto& w : this->words) pointers.push_back(w.data());
  }
  // Counts the program name too, so one word gives 2. No null pointer follows the last word, so a
  // reader must stop by this count.
  int argc() const { return static_cast<int>(pointers.size()); }
  char** argv() { return pointers.data(); }
  std::string program = "coral-sim";
  std::vector<std::string> words;
  std::vector<char*> pointers;
};

// Reading starts at index 1, past the program name. Here --tap stands for an extra flag that takes
// a value and --stats for one that takes none. An empty result means the words were taken.
std::optional<std::string> Parse(std::vector<std::string> words, ParsedArgs* out) {
  Argv a(std::move(words));
  return ParseArgs(a.argc(), a.argv(), 1, {"--tap"}, {"--stats"}, out);
}

TEST(CommandLine, ReadsTheOptionsTheFlagsAndTheWordsInOrder) {
  ParsedArgs args;
  auto refused =
      Parse({"level.json", "--level", "12", "--seed", "9007199254740991", "--tap", "1,2", "--stats",
             "--no-tutorial", "--tap", "3,4", "--stage", "7", "--data-dir", "/tmp/d", "extra"},
            &args);
  ASSERT_FALSE(refused) << *refused;
  EXPECT_EQ(args.game.level, 12);
  // This is 2^53 - 1; one more is refused in the cases below.
  EXPECT_EQ(args.game.seed, 9007199254740991ULL);
  EXPECT_TRUE(args.game.seedGiven);
  EXPECT_FALSE(args.game.tutorial);
  EXPECT_EQ(args.game.stage, 7);
  EXPECT_EQ(args.game.dataDir, "/tmp/d");
  using Flag = std::pair<std::string, std::string>;
  // Repeats stay separate and in the order given, and a flag without a value is paired with an
  // empty string.
  EXPECT_EQ(args.extra, (std::vector<Flag>{{"--tap", "1,2"}, {"--stats", ""}, {"--tap", "3,4"}}));
  EXPECT_EQ(args.positional, (std::vector<std::string>{"level.json", "extra"}));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct RefusedCase {
  const char* name;
  std::vector<std::string> words;
  const char* why;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CommandLineRefuses, WithItsReason) {
  ParsedArgs args;
  auto refused = Parse(GetParam().words, &args);
  // Stops here when nothing was refused, as the next line reads the reason.
  ASSERT_TRUE(refused) << "taken";
  EXPECT_EQ(*refused, GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(
    App, CommandLineRefuses,
    ::testing::Values(
        RefusedCase{"FlagWithoutItsValue", {"--seed"}, "option --seed needs a value"},
        RefusedCase{"ExtraFlagWithoutItsValue", {"a.json", "--tap"}, "option --tap needs a value"},
        RefusedCase{"UnknownFlag", {"--colour", "red"}, "unknown option --colour"},
        RefusedCase{
            "LevelNotANumber", {"--level", "twelve"}, "--level needs a level number, got 'twelve'"},
        RefusedCase{"LevelZero", {"--level", "0"}, "--level needs a level number, got '0'"},
        RefusedCase{
            "StageWithTrailingText", {"--stage", "3x"}, "--stage needs a level number, got '3x'"},
        RefusedCase{"NegativeSeed", {"--seed", "-1"}, "--seed needs a whole number, got '-1'"},
        RefusedCase{"SeedBeyondADoublesWholeNumbers",
                    {"--seed", "9007199254740992"},
                    "--seed needs a whole number, got '9007199254740992'"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* text;
  bool taken;
  int width, height;  // what the size holds afterwards; it starts at 1 x 1
};
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << "'" << c.text << "'";
}

class ScreenSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScreenSize, IsTakenWholeOrRefusedLeavingTheSize) {
  const SizeCase& c = GetParam();
  // A half-done write would show: "540x" leaving 540 in the width fails against the expected 1.
  int width = 1, height = 1;
  auto refused = ParseSize(c.text, &width, &height);
  EXPECT_EQ(!refused, c.taken);
  if (refused) {
    EXPECT_EQ(*refused, "needs WIDTHxHEIGHT, got '" + std::string(c.text) + "'");
  }
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
}

// The cases sit on both sides of the limits: 16384 is taken, 16385 and 0 are not, and the
// separator must be a small x.
INSTANTIATE_TEST_SUITE_P(
    App, ScreenSize,
    ::testing::Values(SizeCase{"540x960", true, 540, 960}, SizeCase{"16384x1", true, 16384, 1},
                      SizeCase{"16385x960", false, 1, 1}, SizeCase{"0x960", false, 1, 1},
                      SizeCase{"540x", false, 1, 1}, SizeCase{"x960", false, 1, 1},
                      SizeCase{"540", false, 1, 1}, SizeCase{"540X960", false, 1, 1},
                      SizeCase{"", false, 1, 1}));

}  // namespace
