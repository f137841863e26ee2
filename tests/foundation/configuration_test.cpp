// Configuration: the tunables reader (refusals change nothing, the shipped file names every
// setting) and the piece-template lookups the board builds pieces from.
#include "foundation/configuration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/engine.h"

namespace {

// Exercises the tunables reader and the static template lookups of Configuration. The fixture
// gives each reader test a fresh component on its own engine, and JSON reaches it either through
// ApplyJson or from disk through LoadTunablesFile. Both answer std::nullopt on success and
// otherwise a message that starts with the source's name. The template tests need no component:
// they walk tables of kinds and expected paths, where an empty path means there is no picture or
// prefab to load.
const std::string kShippedTunables =
    std::string(CORAL_TEST_DIR) + "/../assets/config/tunables.json";

class FoundationConfigTest : public ::testing::Test {
 protected:
  // Must stay declared before config, because members are initialised in declaration order and
  // config's initialiser already creates an object in this engine.
  engine::Engine eng;
  Configuration* config = eng.CreateObject("Configuration")->AddComponent<Configuration>();
};

// Comparing the two sets catches both a setting the file forgot and a key the reader does not
// know.
TEST_F(FoundationConfigTest, ShippedFileSetsExactlyTheKnownSettings) {
  std::ifstream in(kShippedTunables);
  // Stops here if the file did not open, since parsing a failed stream would throw and hide the
  // path.
  ASSERT_TRUE(in) << kShippedTunables;
  nlohmann::json doc = nlohmann::json::parse(in);
  std::set<std::string> inFile;
  for (auto it = doc.begin(); it != doc.end(); ++it) inFile.insert(it.key());
  auto known = Configuration::TunableNames();
  EXPECT_EQ(inFile, std::set<std::string>(known.begin(), known.end()));
  // The set comparison above cannot see a name listed twice, so the raw list's length is held
  // against its number of distinct names.
  EXPECT_EQ(known.size(), std::set<std::string>(known.begin(), known.end()).size());

  EXPECT_EQ(config->LoadTunablesFile(kShippedTunables), std::nullopt);
  EXPECT_EQ(config->maxLevel, 100);
  EXPECT_EQ(config->plusMoves, 5);
}

TEST_F(FoundationConfigTest, AppliesNamedValues) {
  auto err = config->ApplyJson(
      {{"swapTime", 0.5}, {"hintDelay", 3}, {"showHint", false}, {"skipLevelCost", 1}}, "test");
  // The message after << is evaluated only when the assertion fails, and then err holds a value,
  // so dereferencing it here is sound.
  ASSERT_EQ(err, std::nullopt) << *err;
  EXPECT_FLOAT_EQ(config->swapTime, 0.5f);
  EXPECT_FLOAT_EQ(config->hintDelay, 3.0f);  // a whole number is a fine duration
  EXPECT_FALSE(config->showHint);
  EXPECT_EQ(config->skipLevelCost, 1);
}

// Each object in the table pairs a valid swapTime of 0.3 with one bad setting. A reader that
// stored values while still checking others could leave 0.3 behind, and the comparison with the
// snapshot would show it.
TEST_F(FoundationConfigTest, RefusesBadSettingsAndChangesNothing) {
  const struct {
    const char* doc;
    // Searched for as a substring, so a case can pin as much of the wording as matters. The
    // keepPlayingCost case, whose value is 2^64 - 1 and fits no signed 64-bit integer, asks just
    // for the setting's name.
    const char* fault;  // expected in the message, after the source name
  } cases[] = {
      {R"({"swapTime": 0.3, "swaptime": 1})", "unknown setting 'swaptime'"},
      {R"({"swapTime": 0.3, "showHint": 1})", "'showHint' must be true or false, not a number"},
      {R"({"swapTime": 0.3, "scoreItem": true})", "'scoreItem' must be a number, not true/false"},
      {R"({"swapTime": 0.3, "dropTime": "fast"})", "'dropTime' must be a number, not a string"},
      {R"({"swapTime": 0.3, "maxLife": 2.5})", "'maxLife' must be a whole number"},
      {R"({"swapTime": 0.3, "maxLife": 0})", "'maxLife' must be between 1 and 100"},
      {R"({"swapTime": 0.3, "bonus1Star": -5})", "'bonus1Star' must be between 0"},
      {R"({"swapTime": 0.3, "keepPlayingCost": 18446744073709551615})", "'keepPlayingCost'"},
      {R"({"swapTime": 0.3, "hintDelay": 1e9})", "'hintDelay' must be between 0 and 600"},
      {R"({"swapTime": 0.3, "plusMoves": null})", "'plusMoves' must be a number, not null"},
      {R"({"swapTime": 0.3, "lifeRecoveryMinute": 0})", "refill interval of 0 seconds"},
      {R"([["swapTime", 0.3]])", "expected an object"},
      {R"(5)", "expected an object"},
  };
  // With hours and seconds at 0, the case that sets lifeRecoveryMinute to 0 makes the whole
  // interval 0 seconds. A non-zero hour or second here would leave a real interval and nothing to
  // refuse.
  config->lifeRecoveryHour = 0;
  config->lifeRecoverySecond = 0;
  // Differs from the 0.3 in the documents, so a swapTime applied by mistake cannot go unnoticed.
  config->swapTime = 0.25f;
  // Copies just the ConfigurationValues part of the component. It is taken once before the loop,
  // so a change made by one case would still show in the later ones.
  const ConfigurationValues before = *config;
  for (const auto& c : cases) {
    auto err = config->ApplyJson(nlohmann::json::parse(c.doc), "my.json");
    ASSERT_TRUE(err.has_value()) << c.doc;
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(err->rfind("my.json: ", 0), 0u) << *err;
    EXPECT_NE(err->find(c.fault), std::string::npos) << *err;
    EXPECT_TRUE(static_cast<const ConfigurationValues&>(*config) == before) << c.doc;
  }
}

TEST_F(FoundationConfigTest, UnreadableFilesAreReportedByPath) {
  const std::string missing = ::testing::TempDir() + "no_such_tunables.json";
  auto err = config->LoadTunablesFile(missing);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, missing + ": does not exist");

  const std::string broken = ::testing::TempDir() + "broken_tunables.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read. The text breaks off after a comma, so the object is never closed.
  std::ofstream(broken) << R"({"swapTime": 0.3,)";
  err = config->LoadTunablesFile(broken);
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find(broken + ": not valid JSON"), std::string::npos) << *err;

  // Opening the same path again truncates the old text. 100000 open brackets must come back as a
  // message about depth instead of exhausting the stack.
  std::ofstream(broken) << std::string(100000, '[');
  err = config->LoadTunablesFile(broken);
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("nests deeper"), std::string::npos) << *err;
  // The first broken file named 0.3 for swapTime, yet after three refusals the value is still the
  // one a default ConfigurationValues holds.
  EXPECT_FLOAT_EQ(config->swapTime, ConfigurationValues{}.swapTime);
}

// The table samples the kinds, including random placeholders and values outside the enum, which
// must give an empty path. The loop after it then covers the whole range 0 to 73 for duplicates.
TEST(FoundationConfigTemplates, EachPlaceableKindHasItsOwnTemplate) {
  const struct {
    ITEM_TYPE kind;
    const char* path;
  } cases[] = {
      {ITEM_TYPE::ITEM_COLORCONE, "Prefabs/items/colorcone"},
      {ITEM_TYPE::BlueBox, "Prefabs/items/bluebox"},
      {ITEM_TYPE::ORANGEBOX_BOMB, "Prefabs/items/orange_bomb"},  // 14 -> Item3Bomb
      {ITEM_TYPE::PURPLEBOX_ROW, "Prefabs/items/purple_row"},
      {ITEM_TYPE::YELLOWBOX_COLUMN, "Prefabs/items/yellow_column"},
      {ITEM_TYPE::REDBOX_Cross, "Prefabs/items/red_cross"},
      {ITEM_TYPE::BREAKABLE, "Prefabs/Collectable Items/breakable"},
      {ITEM_TYPE::ROCKET_2, "Prefabs/Collectable Items/rocket_2"},
      {ITEM_TYPE::MINE_6_LAYER, "Prefabs/Collectable Items/toymine_6"},
      {ITEM_TYPE::ROCK_CANDY_4, "Prefabs/Collectable Items/lego_box_4"},
      {ITEM_TYPE::COLLECTIBLE_1, "Prefabs/Collectable Items/toy_1"},
      {ITEM_TYPE::COLLECTIBLE_20, "Prefabs/Collectable Items/toy_20"},
      {ITEM_TYPE::NONE, ""},
      {ITEM_TYPE::ITEM_RAMDOM, ""},
      {ITEM_TYPE::ROCKET_RANDOM, ""},
      {ITEM_TYPE::ROCK_CANDY_RANDOM, ""},
      {static_cast<ITEM_TYPE>(74), ""},
      {static_cast<ITEM_TYPE>(-1), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Configuration::ItemTemplate(c.kind), c.path) << Name(c.kind);

  // No two kinds share a template: the board tells pieces apart by the template they came from.
  std::set<std::string> seen;
  int placeable = 0;
  for (int v = 0; v <= 73; ++v) {
    std::string path = Configuration::ItemTemplate(static_cast<ITEM_TYPE>(v));
    // Kinds without a template share the empty path, so they are skipped before the duplicate
    // check, which would otherwise reject the second one.
    if (path.empty()) continue;
    ++placeable;
    EXPECT_TRUE(seen.insert(path).second) << path;
  }
  // The range 0 to 73 holds 74 values, and four of them have no template: NONE, ITEM_RAMDOM,
  // ROCKET_RANDOM and ROCK_CANDY_RANDOM. That leaves 70.
  EXPECT_EQ(placeable, 74 - 4);

  EXPECT_EQ(Configuration::WaffleTemplate(1), "Prefabs/Collectable Items/waffle_1");
  EXPECT_EQ(Configuration::WaffleTemplate(3), "Prefabs/Collectable Items/waffle_3");
  // Layers run from 1 to 3; the values just outside that range give an empty path.
  EXPECT_EQ(Configuration::WaffleTemplate(0), "");
  EXPECT_EQ(Configuration::WaffleTemplate(4), "");
}

// The top display's slots and the pieces flying to them show a goal by one picture.
TEST(FoundationConfigTemplates, EachGoalShowsItsPicture) {
  using T = TARGET_TYPE;
  const struct {
    T goal;
    int color;
    const char* path;
    // Looked up by goal alone. A scale of 0 does not mean the goal is hidden: ROCKET expects 0 and
    // is still shown.
    float iconScale;
    // Does not depend on a picture being found: ITEM with colour 0 or 7 has an empty path but
    // still counts as shown.
    bool shown;
  } cases[] = {
      {T::ITEM, 1, "Prefabs/items/bluebox", 1.0f, true},
      {T::ITEM, 6, "Prefabs/items/yellowbox", 1.0f, true},
      {T::ITEM, 0, "", 1.0f, true},
      {T::ITEM, 7, "", 1.0f, true},
      {T::COLLECTIBLE, 1, "Prefabs/Collectable Items/toy_1", 1.0f, true},
      {T::COLLECTIBLE, 20, "Prefabs/Collectable Items/toy_20", 1.0f, true},
      {T::COLLECTIBLE, 21, "", 1.0f, true},
      // Goals that name no colour show one picture whatever colour the level gives them.
      {T::BREAKABLE, 3, "Prefabs/Collectable Items/breakable", 1.0f, true},
      {T::WAFFLE, 0, "Prefabs/Collectable Items/waffle_1", 0.75f, true},
      {T::LOCK, 0, "Prefabs/Collectable Items/Locked", 0.75f, true},
      {T::COLUMN_ROW_BREAKER, 2, "Prefabs/Collectable Items/column_row_breaker", 0, true},
      {T::BOMB_BREAKER, 0, "Prefabs/Collectable Items/generic_bomb", 0, true},
      {T::X_BREAKER, 0, "Prefabs/Collectable Items/generic_cross", 0, true},
      {T::COLORCONE, 0, "Prefabs/items/colorcone", 0, true},
      {T::ROCKET, 4, "Prefabs/Collectable Items/rocket_generic", 0, true},
      {T::TOYMINE, 0, "Prefabs/Collectable Items/toymine_1", 0, true},
      {T::ROCK_CANDY, 5, "Prefabs/Collectable Items/lego_box_generic", 0, true},
      {T::SCORE, 0, "", 0, false},
      {T::NONE, 0, "", 0, false},
      {static_cast<T>(99), 1, "", 0, false},
  };
  for (const auto& c : cases) {
    // Adds the goal and colour to any failure below, since the three checks do not say which row
    // they belong to.
    SCOPED_TRACE(std::string(Name(c.goal)) + " colour " + std::to_string(c.color));
    EXPECT_EQ(Configuration::GoalTemplate(c.goal, c.color), c.path);
    EXPECT_FLOAT_EQ(Configuration::GoalIconScale(c.goal), c.iconScale);
    EXPECT_EQ(Configuration::GoalShown(c.goal), c.shown);
  }
}

}  // namespace
