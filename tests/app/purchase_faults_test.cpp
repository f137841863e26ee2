// A purchase when the disk or the process fails under it: the game killed before or after
// every file change of a purchase (and again during its recovery), the progress file failing
// to be written during the grant, a transactions file listing one purchase twice, and goods
// that would carry a balance past the top of its range. Sessions run in a forked child of the
// test, with the file layer's fault hooks choosing which change fails or ends the game.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../child_process.h"
#include "app/common/session.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "services/core_data.h"
#include "services/nrbf.h"

namespace {

namespace fs = std::filesystem;

const std::string kToShop =
    "settle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\npress @MapScene.CoinButtonClick\nsettle\n";
// The starter pack: 50 coins and one of each of six stocks.
const std::string kBuy = kToShop + "press coral_rush_1/Price\nwait 0.3\npress PurchaseSheet/Sheet/Buy\nsettle\ndump\n";
const std::string kKept = "Your purchase is kept and will be delivered when it can be saved";

bool IsPurchaseFile(const std::string& path) {
  for (const char* name : {"/items.dat", "/items.dat.bak", "/transactions.json", "/analytics.jsonl"})
    if (path.size() >= std::strlen(name) && path.compare(path.size() - std::strlen(name), std::strlen(name), name) == 0)
      return true;
  return false;
}

// Which changes of the purchase's files fail or end the game. Changes are counted from 1,
// from the first change of transactions.json on (the money taken), or from the start.
struct Faults {
  bool countFromStart = false;
  int killBefore = 0;  // the game dies just before this change
  int killAfter = 0;   // or just after it
  // errno for the change (0: it goes through), given its number and path.
  std::function<int(int, const std::string&)> fail;
};

class PurchaseFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = ::testing::TempDir() + "purchase_" + name + "_" + std::to_string(::getpid()) + "/";
    fs::remove_all(dir);
    fs::create_directories(dir + "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  struct Run {
    int status = -1;  // exit code, or 128 + signal
    std::vector<nlohmann::json> dumps;
    int changes = 0;  // purchase file changes counted
  };

  // Plays the script in a child with the faults; its dumps are read back.
  Run Play(const std::string& script, const Faults& faults = {}) {
    const std::string out = dir + "out.txt", counted = dir + "changes.txt";
    fs::remove(out);
    fs::remove(counted);
    Run r;
    r.status = test_child::Run([&] {
      engine::GetLogSink().toStderr = false;
      int n = 0;
      bool counting = faults.countFromStart;
      auto note = [&] { std::ofstream(counted) << n; };
      engine::files::faults.before = [&](const std::string& path) -> int {
        if (!IsPurchaseFile(path)) return 0;
        if (!counting && path.ends_with("/transactions.json")) counting = true;
        if (!counting) return 0;
        ++n;
        note();
        if (n == faults.killBefore) ::raise(SIGKILL);
        return faults.fail ? faults.fail(n, path) : 0;
      };
      engine::files::faults.after = [&](const std::string& path) {
        if (counting && IsPurchaseFile(path) && n == faults.killAfter) ::raise(SIGKILL);
      };
      GameOptions options;
      options.dataDir = dir + "data/";
      options.tutorial = false;
      PicturelessHost host;
      std::ofstream dumps(out);
      std::istringstream in(script);
      std::ostringstream err;
      int code = 0;
      {
        Session session(options, host, dumps);
        code = session.Run(in, "script", err);
      }
      dumps.flush();
      if (code != 0) std::fprintf(stderr, "%s", err.str().c_str());
      return code;
    });
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && !j.contains("events")) r.dumps.push_back(j);
    }
    std::ifstream c(counted);
    c >> r.changes;
    return r;
  }

  nlohmann::json SavedProgress() {
    engine::Engine eng;
    CoreData::dataDir = dir + "data/";
    CoreData::readOnly = true;
    CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
    nlohmann::json p = {{"coins", data->playerCoin}, {"single", data->singleBreaker}, {"five", data->beginFiveMoves}};
    CoreData::readOnly = false;
    CoreData::dataDir.clear();
    return p;
  }
  int BusinessEvents(const std::string& transactionId) {
    int n = 0;
    for (const char* name : {"analytics.jsonl.1", "analytics.jsonl"}) {
      std::ifstream in(dir + "data/" + name);
      for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        n += j.is_object() && j["type"] == "business" &&
             j["receipt"].get<std::string>().find(transactionId) != std::string::npos;
      }
    }
    return n;
  }
  nlohmann::json Transactions() {
    std::ifstream in(dir + "data/transactions.json");
    if (!in) return nlohmann::json::array();
    return nlohmann::json::parse(in)["transactions"];
  }
  static std::string Message(const nlohmann::json& dump) {
    for (auto& e : dump["ui"])
      if (e["path"].get<std::string>().ends_with("MessagePopup(Clone)/Panel/Text")) return e.value("text", "");
    return "<none>";
  }

  // After a clean start: charged means 50 coins more, six stocks one more, one business
  // event and a complete transaction; not charged means nothing at all.
  ::testing::AssertionResult EndsWithGoodsEqualToCharge() {
    const nlohmann::json t = Transactions();
    const bool charged = !t.empty();
    const nlohmann::json p = SavedProgress();
    const int events = BusinessEvents("T000001");
    const bool complete = charged && t.size() == 1 && t[0]["complete"].get<bool>();
    const bool goods = charged ? p["coins"] == 250 && p["single"] == 4 && p["five"] == 4 : p["coins"] == 200;
    if (goods && events == (charged ? 1 : 0) && (complete || !charged)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "charged " << charged << ", progress " << p << ", " << events
                                         << " business events, transactions " << t;
  }

  std::string dir;
};

// ---------------------------------------------------------------- kills

// The game killed just before and just after each change of a purchase's files, and in a
// second round the recovery run killed at each of its own changes: a clean start afterwards
// ends with the goods equal to what was charged, never twice, never lost, with exactly one
// business event.
TEST_F(PurchaseFaults, KilledAtEveryChangeOfAPurchaseTheNextStartsDeliverItOnceWithOneBusinessEvent) {
  const Run clean = Play(kBuy);
  ASSERT_EQ(clean.status, 0);
  ASSERT_TRUE(EndsWithGoodsEqualToCharge());
  const int changes = clean.changes;
  ASSERT_GE(changes, 5) << "the money, the note, the backup, the goods, the event, the completion";
  int single = 0, dbl = 0, singleHeld = 0, doubleHeld = 0;
  for (int k = 1; k <= changes; ++k)
    for (bool after : {false, true}) {
      SCOPED_TRACE(std::string(after ? "after" : "before") + " change " + std::to_string(k));
      fs::remove_all(dir + "data");
      fs::create_directories(dir + "data");
      Faults f;
      (after ? f.killAfter : f.killBefore) = k;
      ASSERT_EQ(Play(kBuy, f).status, 128 + SIGKILL);
      // Keep the folder as the kill left it, for the second round.
      fs::remove_all(dir + "killed");
      fs::copy(dir + "data", dir + "killed", fs::copy_options::recursive);
      const Run recovery = Play("settle\n", {.countFromStart = true});
      ASSERT_EQ(recovery.status, 0);
      ++single;
      singleHeld += EndsWithGoodsEqualToCharge() ? 1 : 0;
      EXPECT_TRUE(EndsWithGoodsEqualToCharge());
      for (int j = 1; j <= recovery.changes; ++j)
        for (bool after2 : {false, true}) {
          SCOPED_TRACE(std::string("then ") + (after2 ? "after" : "before") + " change " + std::to_string(j));
          fs::remove_all(dir + "data");
          fs::copy(dir + "killed", dir + "data", fs::copy_options::recursive);
          Faults f2{.countFromStart = true};
          (after2 ? f2.killAfter : f2.killBefore) = j;
          ASSERT_EQ(Play("settle\n", f2).status, 128 + SIGKILL);
          ASSERT_EQ(Play("settle\n").status, 0);
          ++dbl;
          const bool held = EndsWithGoodsEqualToCharge();
          doubleHeld += held ? 1 : 0;
          EXPECT_TRUE(held);
        }
    }
  std::printf("[ figures  ] %d changes in a purchase; %d single kills (%d ended right), %d double kills (%d ended right)\n",
              changes, single, singleHeld, dbl, doubleHeld);
}

// ---------------------------------------------------------------- failed saves

struct FailedSaveCase {
  const char* name;
  int error;              // what the progress file's changes fail with
  bool alsoTheBackup;     // a full disk fails the backup too
  bool faultStays;        // the fault lasts the whole run (else only the grant's save)
};

class PurchaseFailedSave : public PurchaseFaults, public ::testing::WithParamInterface<FailedSaveCase> {};

// The grant's save fails while the transactions file can still be written: the purchase stays
// open, the player is told it is kept, no business event goes out; the next save (the app
// going to the background) or the next start delivers it, once.
TEST_P(PurchaseFailedSave, LeavesThePurchaseOpenAndTheNextSaveOrStartDeliversIt) {
  const FailedSaveCase& c = GetParam();
  int failed = 0;
  Faults f;
  f.fail = [&c, &failed](int, const std::string& path) {
    const bool progress = path.ends_with("/items.dat") || (c.alsoTheBackup && path.ends_with("/items.dat.bak"));
    if (!progress || (!c.faultStays && failed >= (c.alsoTheBackup ? 2 : 1))) return 0;
    ++failed;
    return c.error;
  };
  const Run r = Play(kBuy + "pause\nresume\nsettle\ndump\n", f);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(Message(r.dumps[0]), kKept);
  EXPECT_EQ(r.dumps[0]["progress"]["coins"], 250) << "the goods can be used meanwhile";
  if (c.faultStays) {
    EXPECT_EQ(SavedProgress()["coins"], 200);
    EXPECT_EQ(BusinessEvents("T000001"), 0) << "not complete, so not reported";
    ASSERT_EQ(Transactions().size(), 1u);
    EXPECT_FALSE(Transactions()[0]["complete"].get<bool>());
    // The next start, with a disk that works again.
    const Run next = Play("settle\ndump\n");
    ASSERT_EQ(next.status, 0);
    ASSERT_EQ(next.dumps.size(), 1u);
    EXPECT_EQ(Message(next.dumps[0]), "Purchase Successful!");
  }
  EXPECT_TRUE(EndsWithGoodsEqualToCharge());
  // And never again.
  ASSERT_EQ(Play("settle\n").status, 0);
  EXPECT_TRUE(EndsWithGoodsEqualToCharge());
}

INSTANTIATE_TEST_SUITE_P(
    App, PurchaseFailedSave,
    ::testing::Values(FailedSaveCase{"FullDiskThenTheNextSave", ENOSPC, true, false},
                      FailedSaveCase{"FullDiskThenTheNextStart", ENOSPC, true, true},
                      FailedSaveCase{"ProgressNotWritableThenTheNextSave", EACCES, false, false},
                      FailedSaveCase{"ProgressNotWritableThenTheNextStart", EACCES, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the transactions file

TEST_F(PurchaseFaults, TwoOpenTransactionsOfOneIdAreGrantedOnce) {
  std::ofstream(dir + "data/transactions.json")
      << R"({"next":2,"transactions":[)"
         R"({"id":"T000001","product":"coral_rush_1","receipt":"{\"TransactionID\":\"T000001\"}","complete":false},)"
         R"({"id":"T000001","product":"coral_rush_1","receipt":"{\"TransactionID\":\"T000001\"}","complete":false}]})";
  ASSERT_EQ(Play("settle\n").status, 0);
  EXPECT_EQ(SavedProgress()["coins"], 250);
  EXPECT_EQ(BusinessEvents("T000001"), 1);
  ASSERT_EQ(Play("settle\n").status, 0);
  EXPECT_EQ(SavedProgress()["coins"], 250);
}

// ---------------------------------------------------------------- the top of the range

TEST_F(PurchaseFaults, GoodsPastTheTopOfTheRangeStopThereInsteadOfWrapping) {
  {
    engine::Engine eng;
    CoreData::dataDir = dir + "data/";
    CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
    data->playerCoin = INT_MAX - 10;
    data->singleBreaker = INT_MAX;
    data->SaveGameData(data->PrepareGameData());
    CoreData::dataDir.clear();
  }
  std::ofstream(dir + "data/transactions.json")
      << R"({"next":2,"transactions":[{"id":"T000001","product":"coral_rush_1","receipt":"r1","complete":false}]})";
  ASSERT_EQ(Play("settle\n").status, 0);
  const nlohmann::json p = SavedProgress();
  EXPECT_EQ(p["coins"], INT_MAX);
  EXPECT_EQ(p["single"], INT_MAX);
  EXPECT_EQ(p["five"], 4);
}

}  // namespace
