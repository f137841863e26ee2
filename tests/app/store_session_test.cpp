// The coin shops played through scripted sessions: buying from the map's shop and the play
// scene's, every way a purchase can end (confirmed, cancelled, refused, the store offline, the
// app dying between payment and goods), read back from the dump, the saved progress, the
// analytics file and the store's transactions file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using testutil::Quote;
using testutil::RunCommand;

// Drives the app from outside: each session runs this binary as a separate process on a script
// file, and the tests compare the JSON it prints with the files it leaves in the data folder.
// Sessions in one test share that folder and nothing else, so whatever a later session or a
// progress query sees must have reached the disk. The path is fixed at build time by the
// CORAL_SIM_PATH macro.
const std::string kSim = CORAL_SIM_PATH;

// From the title screen to the map with its shop open.
const std::string kToShop =
    "settle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\npress @MapScene.CoinButtonClick\nsettle\n";
// All twelve shown, and the list pulled up far enough to reach the third pack.
const std::string kToThirdPack =
    "press @UI_MapShop.ExpandList\nwait 0.5\ndrag ShopPopupMap(Clone)/List 0,-100\nwait 2\n";

// Owns one scratch folder per test. Expectations such as 200 coins or 3 of a booster hold only
// because that folder starts empty, so a test that needs another starting state must write its
// files before the first Play.
class StoreSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes running side by side apart. A parameterized test's name
    // contains a slash, so its folder is nested one level deeper, which is why create_directories
    // is used below.
    dir = ::testing::TempDir() + "store_" + info->name() + "_" + std::to_string(::getpid()) + "/";
    fs::remove_all(dir);
    fs::create_directories(dir + "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The dumps stand in the order of the script's dump commands, so r.dumps[1] belongs to the
  // second one. The events stay an empty array if the session prints none.
  struct Result {
    int exitCode;
    std::string err;
    std::vector<nlohmann::json> dumps;
    nlohmann::json events;
  };
  // Runs one session to its end and sorts its output. The exit code is handed back unchecked, so
  // callers assert it before indexing the dumps. The extra arguments go into the command line as
  // they are: a path among them must be quoted by the caller.
  Result Play(const std::string& script, const std::string& extra = "") {
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the command starts.
    std::ofstream(dir + "script.txt") << script;
    // Level 1's tutorial steps are played in sessions of their own.
    auto r = RunCommand(Quote(kSim) + " play " + Quote(dir + "script.txt") + " --data-dir " +
                        Quote(dir + "data") + " --no-tutorial " + extra);
    Result out{r.exitCode, r.err, {}, nlohmann::json::array()};
    std::istringstream in(r.out);
    // Each output line must be a JSON document of its own; parse throws on anything else, a blank
    // line included. An "events" key marks the event log, and any other document counts as a dump.
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j.contains("events"))
        out.events = j["events"];
      else
        out.dumps.push_back(j);
    }
    return out;
  }
  // Asks a new process for the progress, so it reports what was saved and not what the played
  // session held in memory.
  nlohmann::json SavedProgress() {
    auto r = RunCommand(Quote(kSim) + " progress --data-dir " + Quote(dir + "data"));
    return nlohmann::json::parse(r.out);
  }
  // A missing analytics file gives no lines and so an empty result, which lets the no-sale tests
  // check for emptiness without caring whether the file was created.
  std::vector<nlohmann::json> BusinessEvents() {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir + "data/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["type"] == "business") out.push_back(j);
    }
    return out;
  }
  // A missing file counts as no transactions, so a session in which the store took nothing reads
  // the same whether or not a file was written.
  nlohmann::json Transactions() {
    std::ifstream in(dir + "data/transactions.json");
    if (!in) return nlohmann::json::array();
    return nlohmann::json::parse(in)["transactions"];
  }
  static std::string Text(const nlohmann::json& dump, const std::string& pathSuffix) {
    for (auto& e : dump["ui"]) {
      const std::string p = e["path"];
      // The size check comes first because the subtraction is unsigned and would wrap for a path
      // shorter than the suffix.
      if (p.size() >= pathSuffix.size() && p.compare(p.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
        return e.value("text", std::string("<none>"));
    }
    return "<missing>";
  }
  // True when the dump lists the element at all, even one without text. The element's "visible"
  // flag is not consulted.
  static bool Shown(const nlohmann::json& dump, const std::string& pathSuffix) {
    return Text(dump, pathSuffix) != "<missing>";
  }
  // Ends with a slash, so file names are appended to it directly.
  std::string dir;
};

// ---------------------------------------------------------------- what is bought

struct BuyCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* reach;  // script from the open shop to the row
  const char* product;
  int coins;     // added
  int boosters;  // added to each of the six stocks
  // 1099 stands for $10.99, and 499 for the $4.99 on the price label.
  int amount;    // cents in the business event
  const char* itemType;
};

// StoreSessions already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StoreBuy : public StoreSessions, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(StoreBuy, ConfirmedItAddsExactlyItsGoodsOnceAndReportsOneBusinessEvent) {
  const BuyCase& c = GetParam();
  // The first dump is taken with the sheet still open, the second after the purchase has played
  // out, and the third after a restart on the same data, where a purchase left pending would be
  // delivered a second time.
  auto r = Play(kToShop + c.reach + "press " + c.product + "/Price\nwait 0.3\ndump\n" +
                "press PurchaseSheet/Sheet/Buy\nsettle\ndump\nrestart\nsettle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  const auto& asking = r.dumps[0];
  EXPECT_EQ(asking["progress"]["coins"], 200) << "nothing before the player confirms";
  EXPECT_NE(Text(asking, "PurchaseSheet/Sheet/Question").find("Buy "), std::string::npos);
  EXPECT_EQ(Text(asking, "Canvas/LoaderPopup(Clone)/Panel/Text"), "Initiating...");

  const auto& bought = r.dumps[1];
  // Comparing the whole array also proves that the loader popup is gone, not just the shop.
  EXPECT_EQ(bought["popups"], nlohmann::json::array({"MessagePopup(Clone)"})) << "the shop closed itself";
  EXPECT_EQ(Text(bought, "MessagePopup(Clone)/Panel/Text"), "Purchase Successful!");
  EXPECT_EQ(Text(bought, "CoinText"), std::to_string(200 + c.coins)) << "the map's coin label";
  const auto progress = SavedProgress();
  EXPECT_EQ(progress["playerCoin"], 200 + c.coins);
  // The pack takes each of these from 3 to 6; the coin product adds 0 and must leave them at 3.
  for (const char* stock : {"singleBreaker", "rowBreaker", "columnBreaker", "rainbowBreaker", "ovenBreaker", "beginFiveMoves"})
    EXPECT_EQ(progress[stock], 3 + c.boosters) << stock;
  EXPECT_EQ(progress["beginRainbow"], 3) << "not part of any pack";
  EXPECT_EQ(progress["beginBombBreaker"], 3) << "not part of any pack";
  EXPECT_EQ(r.dumps[2]["progress"]["coins"], 200 + c.coins) << "a restart grants nothing again";

  auto business = BusinessEvents();
  // Read after the restart, so an event reported again at the second start would make this 2.
  ASSERT_EQ(business.size(), 1u);
  EXPECT_EQ(business[0]["currency"], "USD");
  EXPECT_EQ(business[0]["amount"], c.amount);
  EXPECT_EQ(business[0]["itemType"], c.itemType);
  EXPECT_EQ(business[0]["itemId"], c.product);
  EXPECT_EQ(business[0]["cartType"], "Shop_Map");
  EXPECT_NE(business[0]["receipt"].get<std::string>().find("T000001"), std::string::npos);
  auto t = Transactions();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0]["product"], c.product);
  EXPECT_TRUE(t[0]["complete"].get<bool>());
  int coinSounds = 0;
  // Each comparison yields a bool, which adds 1 for a matching event and 0 otherwise.
  for (auto& e : r.events) coinSounds += e["type"] == "sound" && e["name"] == "CoinAddAudio";
  EXPECT_EQ(coinSounds, 1);
}

// The case keeps a bare pointer into kToThirdPack. That holds because the string is defined
// earlier in this file, is never modified and lives until the program ends.
INSTANTIATE_TEST_SUITE_P(App, StoreBuy,
                         ::testing::Values(BuyCase{"UltimatePack", kToThirdPack.c_str(), "coral_rush_3", 250, 3, 1099, "Pack"},
                                           BuyCase{"PouchOfCoins", "drag ShopPopupMap(Clone)/List 0,-60\nwait 2\n",
                                                   "coral_rush_coins_2", 125, 0, 499, "Coins"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what ends in nothing

struct NoSaleCase {
  const char* name;
  // Runs once the shop is already open, so the store was reachable when the shop loaded and the
  // trouble strikes the purchase itself. Empty leaves the store as it is.
  const char* before;  // what the store will do
  const char* answer;  // the sheet's button
  const char* message;
};

class StoreNoSale : public StoreSessions, public ::testing::WithParamInterface<NoSaleCase> {};

TEST_P(StoreNoSale, EndsInItsMessageWithNothingGrantedOrCharged) {
  const NoSaleCase& c = GetParam();
  // The answer is the name of the button to press, appended to the sheet's path, so it must be
  // exactly "Buy" or "Cancel".
  auto r = Play(kToShop + c.before + "press coral_rush_1/Price\nwait 0.3\npress PurchaseSheet/Sheet/" + c.answer +
                "\nsettle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  const auto& end = r.dumps[0];
  EXPECT_EQ(Text(end, "MessagePopup(Clone)/Panel/Text"), c.message);
  EXPECT_FALSE(Shown(end, "LoaderPopup(Clone)/Panel/Text")) << "the busy popup gave way to the message";
  EXPECT_TRUE(Shown(end, "ShopPopupMap(Clone)/Header/Title")) << "the shop stays open to try again";
  EXPECT_EQ(SavedProgress()["playerCoin"], 200);
  EXPECT_TRUE(BusinessEvents().empty());
  EXPECT_TRUE(Transactions().empty()) << "no money taken";
}

// The two cancels take different routes to one message: the first presses Cancel on the sheet,
// while the second presses Buy and has the store report the cancellation.
INSTANTIATE_TEST_SUITE_P(
    App, StoreNoSale,
    ::testing::Values(NoSaleCase{"CancelOnTheSheet", "", "Cancel", "Purchase Failed! Reason: UserCancelled"},
                      NoSaleCase{"CancelAtPayment", "store cancel\n", "Buy", "Purchase Failed! Reason: UserCancelled"},
                      NoSaleCase{"Declined", "store fail PaymentDeclined\n", "Buy",
                                 "Purchase Failed! Reason: PaymentDeclined"},
                      NoSaleCase{"StoreGoneOffline", "store offline\n", "Buy",
                                 "Purchase Failed! Reason: PurchasingUnavailable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreSessions, AStoreOfflineFromTheStartNeverAsksAndSaysItCannotConnect) {
  // The restart after going offline matters: the app then starts without a store, whereas the
  // StoreGoneOffline case loses it only after the shop is open and gets a different message.
  auto r = Play("store offline\nrestart\n" + kToShop + "dump\npress coral_rush_1/Price\nsettle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(Text(r.dumps[0], "coral_rush_1/Title"), "Starter Pack") << "the shop's own name while the store is away";
  EXPECT_EQ(Text(r.dumps[0], "coral_rush_1/Price/Label"), "$1.99");
  EXPECT_EQ(Text(r.dumps[1], "MessagePopup(Clone)/Panel/Text"), "Can't connect to the store");
  EXPECT_FALSE(Shown(r.dumps[1], "PurchaseSheet/Sheet/Question"));
  EXPECT_EQ(SavedProgress()["playerCoin"], 200);
}

TEST_F(StoreSessions, APurchaseConfirmedJustBeforeTheAppDiesIsGrantedAtTheNextStartExactlyOnce) {
  // No settle stands between Buy and restart, so the app goes down before the goods arrive. The
  // dump right after the restart is likewise taken before settling, to catch the state between
  // payment and delivery; a settle in either place would hide it.
  auto r = Play(kToShop + kToThirdPack +
                "press coral_rush_3/Price\nwait 0.3\npress PurchaseSheet/Sheet/Buy\nrestart\ndump\n"
                "settle\ndump\nrestart\nsettle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_EQ(r.dumps[0]["progress"]["coins"], 200) << "paid for, not yet delivered";
  // The starting 200 plus the pack's 250. The oven breakers below go from 3 to 6 in the same
  // grant.
  EXPECT_EQ(r.dumps[1]["progress"]["coins"], 450) << "delivered once the store is back";
  EXPECT_EQ(r.dumps[1]["progress"]["ovenBreaker"], 6);
  EXPECT_EQ(Text(r.dumps[1], "MessagePopup(Clone)/Panel/Text"), "Purchase Successful!");
  EXPECT_EQ(r.dumps[2]["progress"]["coins"], 450) << "and never again";
  auto business = BusinessEvents();
  ASSERT_EQ(business.size(), 1u);
  EXPECT_EQ(business[0]["amount"], 1099);
  EXPECT_EQ(business[0]["cartType"], "Shop_Start") << "granted where the game was when it came in";
  auto t = Transactions();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(t[0]["complete"].get<bool>());
}

// The app dying after the store has been told "granting" but before "complete": at the
// next start the progress shows whether the goods were saved.
struct DiedWhileGrantingCase {
  const char* name;
  // Compared with the 250 coins the first session saved: 250 means the goods are already in, while
  // 300 means a grant of 50 is still owed.
  int coinsNoted;  // the coins the transaction says the grant leads to
  int coinsAfter;  // at the next start
};

class StoreDiedWhileGranting : public StoreSessions, public ::testing::WithParamInterface<DiedWhileGrantingCase> {};

TEST_P(StoreDiedWhileGranting, TheNextStartGrantsOnlyWhatTheProgressLacks) {
  const DiedWhileGrantingCase& c = GetParam();
  // A normal purchase first, to get a genuine transactions file: the pack's 50 coins take the
  // balance from 200 to 250.
  auto bought = Play(kToShop + "press coral_rush_1/Price\nwait 0.3\npress PurchaseSheet/Sheet/Buy\nsettle\n");
  ASSERT_EQ(bought.exitCode, 0) << bought.err;
  ASSERT_EQ(SavedProgress()["playerCoin"], 250);
  // Put the file back the way it stood between the two writes.
  std::ifstream in(dir + "data/transactions.json");
  auto file = nlohmann::json::parse(in);
  // The document is already in memory, so the reader is closed before the same path is truncated
  // and rewritten.
  in.close();
  // A reference into the parsed document, so the edits below end up in what is dumped back to
  // disk.
  auto& t = file["transactions"][0];
  t["complete"] = false;
  t["grantedProgress"] = {{"playerCoin", c.coinsNoted}, {"singleBreaker", 4}, {"rowBreaker", 4},
                          {"columnBreaker", 4}, {"rainbowBreaker", 4}, {"ovenBreaker", 4},
                          {"beginFiveMoves", 4}};
  std::ofstream(dir + "data/transactions.json") << file.dump();

  auto r = Play("settle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With 250 noted, the progress already matches and stays at 250. With 300 noted, the saved 250
  // falls short, so the 50 coins are granted: 250 + 50 = 300.
  EXPECT_EQ(SavedProgress()["playerCoin"], c.coinsAfter);
  EXPECT_TRUE(Transactions()[0]["complete"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(App, StoreDiedWhileGranting,
                         ::testing::Values(DiedWhileGrantingCase{"AfterTheGoodsWereSaved", 250, 250},
                                           DiedWhileGrantingCase{"BeforeTheGoodsWereSaved", 300, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreSessions, AProductTheStoreDoesNotListCannotBeBought) {
  // The shipped assets, with a catalogue that lacks the second coin product.
  const std::string assets = dir + "assets/";
  fs::create_directories(assets + "store");
  // Everything but the store folder is linked rather than copied. TearDown's remove_all deletes
  // the links and does not follow them, so the shipped assets survive. CORAL_TEST_DIR must be
  // absolute, since a relative link target would be resolved from the new folder.
  for (const auto& entry : fs::directory_iterator(std::string(CORAL_TEST_DIR) + "/../assets"))
    if (entry.path().filename() != "store") fs::create_directory_symlink(entry.path(), assets + entry.path().filename().string());
  std::ifstream in(std::string(CORAL_TEST_DIR) + "/../assets/store/catalogue.json");
  auto catalogue = nlohmann::json::parse(in);
  auto& products = catalogue["products"];
  // Erasing moves the later entries down one place, so the index steps back to visit the one that
  // moved in. A match at 7 sets i to 6 and the loop returns it to 7. At 0 the unsigned index wraps
  // and the increment brings it back to 0.
  for (size_t i = 0; i < products.size(); ++i)
    if (products[i]["id"] == "coral_rush_coins_2") products.erase(i--);
  std::ofstream(assets + "store/catalogue.json") << catalogue.dump();

  auto r = Play(kToShop + "drag ShopPopupMap(Clone)/List 0,-60\nwait 2\npress coral_rush_coins_2/Price\nsettle\ndump\n",
                "--assets " + Quote(assets));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  // Not the "Purchase Failed!" text of a refused sale: the attempt ends before the sheet is ever
  // shown.
  EXPECT_EQ(Text(r.dumps[0], "MessagePopup(Clone)/Panel/Text"), "Transaction Failed!");
  EXPECT_FALSE(Shown(r.dumps[0], "PurchaseSheet/Sheet/Question"));
  EXPECT_EQ(SavedProgress()["playerCoin"], 200);
}

TEST_F(StoreSessions, AnUnreadableTransactionsFileIsKeptAsideAndBuyingGoesOn) {
  // Written before the first start, so the app meets the broken file when it loads its data.
  std::ofstream(dir + "data/transactions.json") << "{ not json";
  auto r = Play(kToShop + "press coral_rush_1/Price\nwait 0.3\npress PurchaseSheet/Sheet/Buy\nsettle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(SavedProgress()["playerCoin"], 250);
  std::ifstream bad(dir + "data/transactions.json.bad-1");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. If the file was not kept, the string is empty and the comparison fails.
  std::string kept((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "{ not json");
  EXPECT_EQ(Transactions().size(), 1u);
}

TEST_F(StoreSessions, TheShopOpensFoldedAndMoreOffersShowsAllTwelve) {
  auto r = Play(kToShop + "dump\npress @UI_MapShop.ExpandList\nwait 0.5\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const char* ids[] = {"coral_rush_1", "coral_rush_2", "coral_rush_3", "coral_rush_4", "coral_rush_5", "coral_rush_6",
                       "coral_rush_coins_1", "coral_rush_coins_2", "coral_rush_coins_3", "coral_rush_coins_4",
                       "coral_rush_coins_5", "coral_rush_coins_6"};
  for (int i = 0; i < 12; ++i) {
    // Indices into ids, so the order of that list matters: the first two packs are 0 and 1, the
    // first two coin products 6 and 7.
    const bool folded = i == 0 || i == 1 || i == 6 || i == 7;
    EXPECT_EQ(Shown(r.dumps[0], std::string(ids[i]) + "/Price/Label"), folded) << ids[i];
    EXPECT_TRUE(Shown(r.dumps[1], std::string(ids[i]) + "/Price/Label")) << ids[i];
  }
  EXPECT_TRUE(Shown(r.dumps[0], "MoreOffers/Label"));
  EXPECT_FALSE(Shown(r.dumps[1], "MoreOffers/Label"));
  EXPECT_EQ(Text(r.dumps[0], "coral_rush_2/Title"), "Pro Pack");
  EXPECT_EQ(Text(r.dumps[0], "coral_rush_2/Price/Label"), "$5.99");
  EXPECT_EQ(Text(r.dumps[0], "coral_rush_2/Boosters/Booster6/Amount"), "x2");
  EXPECT_EQ(Text(r.dumps[1], "coral_rush_6/Coins/Amount"), "2000");
}

TEST_F(StoreSessions, TheLivesPopupShortOfCoinsOpensTheShop) {
  // With the usual 200 starting coins the popup might not be short of coins, so the session starts
  // with none.
  std::ofstream(dir + "config.json") << nlohmann::json{{"startingCoins", 0}}.dump();
  // A life spent by leaving a level, then the refill asked for with no coins.
  auto r = Play(
      "settle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\n"
      "press Level 1\nsettle\npress @UI_Level.PlayButtonClick\nsettle\n"
      "press @UISettings.SettingsClick\nsettle\npress @UISettingsPopup.GoToMap\nsettle\n"
      "press Menu/PlayButton\nsettle\npress @MapScene.LifeButtonClick\nsettle\npress @LifePopup.RecoveryButtonClick\nsettle\ndump\n",
      "--config " + Quote(dir + "config.json"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_TRUE(Shown(r.dumps[0], "ShopPopupMap(Clone)/Header/Title")) << r.dumps[0]["popups"];
}

// ---------------------------------------------------------------- the play scene's shop

TEST_F(StoreSessions, ThePlaySceneShopBuysCoinsAndTheLosePopupShowsTheNewBalance) {
  std::ifstream in(std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json");
  auto level = nlohmann::json::parse(in);
  // The level's properties are strings, numbers included. Two moves make the level quick to lose.
  level["properties"]["moves"] = "2";
  level["properties"]["target_1"] = "2,60,1";
  std::ofstream(dir + "3.json") << level.dump();
  std::ofstream(dir + "config.json") << nlohmann::json{{"revModel", "IAP"}, {"startingCoins", 50}}.dump();
  std::string taps;
  // Which cells can be played depends on the board, so all 81 are tapped in turn; the moves run
  // out along the way and the lose popup follows.
  for (int row = 0; row < 9; ++row)
    for (int col = 0; col < 9; ++col) taps += "tap " + std::to_string(row) + "," + std::to_string(col) + "\n";
  // Asking to keep playing with only 50 coins leads to the shop. It opens over the lose popup,
  // which is still there to be checked after the purchase.
  auto r = Play("settle\n" + taps + "settle\npress @UILosePopup.KeepButtonClick\nsettle\ndump\n" +
                    "press @Buy.buyProduct2\nwait 0.3\npress PurchaseSheet/Sheet/Buy\nsettle\ndump\n",
                "--level-file " + Quote(dir + "3.json") + " --config " + Quote(dir + "config.json"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const auto& shop = r.dumps[0];
  EXPECT_TRUE(Shown(shop, "ShopPopupPlay(Clone)/Header/Title")) << shop["popups"];
  EXPECT_EQ(Text(shop, "ShopPopupPlay(Clone)/Balance/Amount"), "50");
  EXPECT_EQ(Text(shop, "ShopPopupPlay(Clone)/Product2/Coins"), "125");
  EXPECT_EQ(Text(shop, "ShopPopupPlay(Clone)/Product2/Buy/Label"), "$4.99");
  const auto& after = r.dumps[1];
  EXPECT_FALSE(Shown(after, "ShopPopupPlay(Clone)/Header/Title")) << "closed once bought";
  EXPECT_EQ(Text(after, "MessagePopup(Clone)/Panel/Text"), "Purchase Successful!");
  // The configured 50 plus the product's 125.
  EXPECT_EQ(after["progress"]["coins"], 175);
  EXPECT_EQ(Text(after, "LosePopup(Clone)/CoinsPanel/Coins"), "175") << "the lose popup's balance too";
  auto business = BusinessEvents();
  ASSERT_EQ(business.size(), 1u);
  EXPECT_EQ(business[0]["itemId"], "coral_rush_coins_2");
  // The same product bought from the map reports "Shop_Map", so the event tells the two shops
  // apart.
  EXPECT_EQ(business[0]["cartType"], "Shop_Play");
}

}  // namespace
