// The level start popup's pre-level boosters and the booster purchase popups: locked slots,
// arming and disarming, buying for coins or for a video, the repeat guard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/common/game_setup.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "flow/level_popups.h"
#include "flow/popup.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

// Sets up the game in process for one test, on a data folder of its own. Tests open a level popup
// through Open, press by calling the popup's methods directly, and read the outcome from CoreData,
// Configuration and what the popup shows. Time moves only when the engine is stepped, so two calls
// with no Step or Run between them happen at the same instant.
class LevelPopupFixture : public ::testing::Test {
 protected:
  // The folder carries the test's name and is emptied first, so progress saved by an earlier run
  // cannot leak in. SetUpGame gives a false result on success. CoreData::instance is read only
  // after the setup and one step.
  void SetUp() override {
    engine::GetLogSink().toStderr = false;
    dir = ::testing::TempDir() + "level_popup_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(dir);
    GameOptions options;
    options.dataDir = dir;
    ASSERT_FALSE(SetUpGame(eng, options));
    eng.Step();
    data = CoreData::instance;
    ASSERT_NE(data, nullptr);
  }
  // revModel is static and outlives the fixture, so a test that switched to IAP would otherwise
  // pass that model on to the next one in the same process.
  void TearDown() override {
    K::Config::revModel = K::RevModel::Ads;
    std::filesystem::remove_all(dir);
  }
  // The stage is set before the popup opens, because the popup's title and locks follow it.
  // Returns null if no popup opened.
  UI_Level* Open(int stage) {
    StageLoader::instance->Stage = stage;
    engine::Object* popup = OpenPopupNamed("LevelPopup");
    eng.Step();
    return popup ? popup->GetComponent<UI_Level>() : nullptr;
  }
  // Steps until the game clock, not the wall clock, has moved on by at least this long; the last
  // step may overshoot.
  void Run(double seconds) {
    const int64_t end = eng.clock.nowUnits + engine::SecondsToUnits(seconds);
    while (eng.clock.nowUnits < end) eng.Step();
  }
  // A null component counts as not shown, and so does an active object under an inactive parent.
  static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

  engine::Engine eng;
  // Not owned: it is the instance that SetUp's game created.
  CoreData* data = nullptr;
  std::string dir;
};

// At level 15 only the slot that opens at 10 is available.
TEST_F(LevelPopupFixture, SlotsBelowTheirLevelAreLockedAndTakeNoPress) {
  UI_Level* level = Open(15);  // +5 moves opens at 10, the rainbow at 20, the bomb at 23
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->levelText->text, "Level 15");
  EXPECT_TRUE(level->avaialbe[0]);
  // These are array indexes from 0, while BeginBoosterClick counts slots from 1: index 1, the
  // rainbow, is pressed below as 2.
  for (int k : {1, 2}) {
    EXPECT_FALSE(level->avaialbe[static_cast<size_t>(k)]);
    EXPECT_TRUE(level->locked[static_cast<size_t>(k)]->activeSelf());
  }
  EXPECT_EQ(level->lockedText[1]->text, "Level 20");
  EXPECT_EQ(level->lockedText[2]->text, "Level 23");
  level->BeginBoosterClick(2);
  EXPECT_FALSE(Configuration::instance->beginRainbow);
  EXPECT_EQ(FindOpenPopup("BeginBooster2Popup(Clone)"), nullptr);
}

// An armed slot shows its tick in place of its count. The test relies on a new game holding some
// of boosters 1 and 3, since pressing an empty slot opens its purchase popup instead of arming it.
TEST_F(LevelPopupFixture, ArmingTogglesAndOpeningThePopupAgainDisarms) {
  UI_Level* level = Open(25);
  ASSERT_NE(level, nullptr);
  level->BeginBoosterClick(1);
  EXPECT_TRUE(Configuration::instance->beginFiveMoves);
  EXPECT_TRUE(Shown(level->tick[0]));
  EXPECT_FALSE(Shown(level->number[0]));
  level->BeginBoosterClick(1);
  EXPECT_FALSE(Configuration::instance->beginFiveMoves) << "pressed again: disarmed";
  EXPECT_TRUE(Shown(level->number[0]));
  level->BeginBoosterClick(3);
  ASSERT_TRUE(Configuration::instance->beginBombBreaker);
  ClosePopup("LevelPopup(Clone)");
  // Gives the closed popup time to go before another of the same name opens.
  Run(0.6);
  Open(25);
  EXPECT_FALSE(Configuration::instance->beginBombBreaker) << "a new level popup starts disarmed";
}

// Both models run in one game, so each pass sets the stock and coins again, and reopening the
// level popup clears the arming left by the pass before.
TEST_F(LevelPopupFixture, AnEmptySlotIsBoughtAndArmed) {
  for (K::RevModel model : {K::RevModel::Ads, K::RevModel::IAP}) {
    SCOPED_TRACE(K::Name(model));
    K::Config::revModel = model;
    data->SaveBeginRainbow(0);
    data->SavePlayerCoin(1000);
    UI_Level* level = Open(25);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(Shown(level->add[1])) << "the buy mark on an empty slot";
    // With a stock of 0 the press leads to the shop; the arming comes with the purchase.
    level->BeginBoosterClick(2);
    engine::Object* shop = FindOpenPopup("BeginBooster2Popup(Clone)");
    ASSERT_NE(shop, nullptr);
    eng.Step();
    auto* buy = shop->GetComponent<UI_Booster>();
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->booster, BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER);
    EXPECT_EQ(Shown(buy->cost), model == K::RevModel::IAP) << "a price only where coins pay";
    buy->BuyButtonClick(1);
    const int amount = Configuration::instance->package1Amount;
    EXPECT_EQ(data->GetBeginRainbow(), amount);
    EXPECT_EQ(data->GetPlayerCoin(), model == K::RevModel::IAP ? 1000 - UI_Booster::Price(buy->booster) : 1000)
        << "free in the video model";
    // The level popup stayed open under the shop, so its count must be refreshed in place, from 0
    // to the package amount.
    EXPECT_EQ(level->number[1]->text, std::to_string(amount));
    EXPECT_TRUE(Configuration::instance->beginRainbow) << "bought and armed";
    EXPECT_EQ(FindOpenPopup("BeginBooster2Popup(Clone)"), nullptr) << "the purchase popup closes";
    ClosePopup("LevelPopup(Clone)");
    Run(0.6);
  }
}

// The three presses differ only in coins and time: 10 coins is too few, 1000 coins at the same
// instant is ignored, and 1000 coins after 1.05 seconds buys. A refused press therefore starts the
// guard too. The price has to lie above 10 and within 1000 for this to hold.
TEST_F(LevelPopupFixture, TooFewCoinsChargeNothingAndASecondPressWithinASecondIsIgnored) {
  K::Config::revModel = K::RevModel::IAP;
  data->SaveBeginFiveMoves(0);
  data->SavePlayerCoin(10);
  UI_Level* level = Open(25);
  level->BeginBoosterClick(1);
  engine::Object* shop = FindOpenPopup("BeginBooster1Popup(Clone)");
  ASSERT_NE(shop, nullptr);
  eng.Step();
  auto* buy = shop->GetComponent<UI_Booster>();
  engine::GetLogSink().lines.clear();
  buy->BuyButtonClick(1);
  EXPECT_EQ(data->GetPlayerCoin(), 10);
  EXPECT_EQ(data->GetBeginFiveMoves(), 0);
  EXPECT_NE(FindOpenPopup("BeginBooster1Popup(Clone)"), nullptr) << "still open";

  data->SavePlayerCoin(1000);
  buy->BuyButtonClick(1);
  EXPECT_EQ(data->GetPlayerCoin(), 1000) << "pressed again within a second: ignored";
  Run(1.05);
  buy->BuyButtonClick(1);
  EXPECT_EQ(data->GetPlayerCoin(), 1000 - UI_Booster::Price(BOOSTER_TYPE::BEGIN_FIVE_MOVES));
  EXPECT_EQ(data->GetBeginFiveMoves(), Configuration::instance->package1Amount);
}

}  // namespace

namespace {

// The manager's popups: one at a time, a message closed by its button or its backdrop, a
// question that answers yes only through its confirm button.
TEST_F(LevelPopupFixture, ManagerPopupsShowOneAtATimeAndCloseByTheirButtons) {
  auto* manager = eng.CreateObject("PopupManager")->AddComponent<PopupManager>();
  // Calls the button's handlers directly, with no pointer input, then steps once so that a closed
  // popup is really gone. A failed ASSERT in here leaves only the lambda, not the test.
  auto press = [&](engine::Object* popup, const char* button) {
    engine::Object* o = popup->FindInSubtree(button);
    ASSERT_NE(o, nullptr) << button;
    auto* b = o->GetComponent<engine::AnimatedButton>();
    ASSERT_NE(b, nullptr) << button;
    for (auto& binding : b->onClick)
      if (binding.call) binding.call();
    eng.Step();
  };
  manager->Show("Purchase completed!");
  // A Ref turns false once its object is destroyed, which is how the test sees a popup close; a
  // plain pointer would dangle.
  engine::Ref<engine::Object> message = manager->popupGO;
  ASSERT_TRUE(message);
  EXPECT_EQ(message->FindInSubtree("Text")->GetComponent<engine::Label>()->text, "Purchase completed!");
  press(message.get(), "Close");
  EXPECT_FALSE(message);

  manager->Load("Connecting...");
  engine::Ref<engine::Object> loader = manager->loadingPanel;
  ASSERT_TRUE(loader);
  int yes = 0;
  manager->Show("Spend 100 coins?", "Yes", "No", [&] { ++yes; });
  eng.Step();
  EXPECT_FALSE(loader) << "a new manager popup takes the place of the last";
  engine::Ref<engine::Object> question = manager->popupGO;
  press(question.get(), "Close");
  EXPECT_EQ(yes, 0);
  // The first question was closed without an answer, so confirming this one must bring the count
  // to 1, not 2.
  manager->Show("Spend 100 coins?", "Yes", "No", [&] { ++yes; });
  question = manager->popupGO;
  press(question.get(), "Confirm");
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(question);
}

}  // namespace
