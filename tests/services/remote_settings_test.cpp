// Remote settings from the local file: what each kind of file does to the revenue model, when
// the answer comes, and where it goes with and without the start scene up.
#include "services/remote_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "flow/start_scene.h"
#include "foundation/configuration.h"
#include "services/analytics.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and engine, and puts the process-wide state (revModel, the
// analytics hook, the log sink) at known values before the test and back after it. A test writes a
// file or leaves it out, calls Fetch to start the request, then Run to move the engine's clock
// past the answer. Results are read from revModel, from the design events gathered in designs, and
// from the log lines.
class RemoteSettingsFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    // Names of parameterised tests hold a slash, as in "Test/Case". Left in, it would nest the
    // folder one level deeper, and TearDown would remove only the inner one. The process id keeps
    // test processes running side by side apart.
    for (char& c : name)
      if (c == '/') c = '_';
    dir = ::testing::TempDir() + "remote_" + std::to_string(::getpid()) + "_" + name + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::GetLogSink().toStderr = false;
    engine::GetLogSink().lines.clear();
    K::Config::revModel = K::RevModel::Ads;
    eng.emplace();
    // The hook captures this fixture, so TearDown has to clear it before the fixture goes away.
    // Events of other types are dropped, which lets tests compare the whole list.
    Analytics::onEvent = [this](const nlohmann::ordered_json& line) {
      if (line["type"] == "design") designs.push_back(line["eventName"]);
    };
    eng->CreateObject("Analytics")->AddComponent<Analytics>();
  }
  void TearDown() override {
    eng.reset();
    Analytics::onEvent = nullptr;
    K::Config::revModel = K::RevModel::Ads;
    engine::GetLogSink().toStderr = true;
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before Fetch
  // runs.
  void Write(const std::string& text) { std::ofstream(path(), std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string path() const { return dir + RemoteSettings::fileName; }
  void Fetch() {
    SetUpRemoteContent(*eng, path());
    eng->Step();
  }
  // The limit is fixed once from the engine's clock, and the loop steps until the clock reaches
  // it. Zero seconds takes no step.
  void Run(double seconds) {
    const int64_t limit = eng->clock.nowUnits + engine::SecondsToUnits(seconds);
    while (eng->clock.nowUnits < limit) eng->StepToNextEvent(limit);
  }
  // Searches the lines logged since SetUp emptied the sink. An empty part would match any line.
  bool Logged(const std::string& part) {
    for (const std::string& line : engine::GetLogSink().lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  std::string dir;
  std::optional<engine::Engine> eng;
  std::vector<std::string> designs;
};

// Where before and after are both IAP, a fetch that fell back to Ads would show up.
struct FileCase {
  const char* name;
  std::optional<std::string> text;  // nullopt: no file
  K::RevModel before;
  K::RevModel after;
  std::vector<std::string> designs;
  const char* logged;  // part of the log line saying why nothing changed ("" none)
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

// Several bad files carry a good model, so that only the fault can be what stops it. The
// "TooLarge" text is well-formed JSON of just over 70000 bytes, "NotJson" lacks its closing brace,
// and 1e400 lies beyond a double's largest value of about 1.8e308.
const FileCase kFiles[] = {
    {"SelectsIAP",
     R"({"revModel": "IAP"})",
     K::RevModel::Ads,
     K::RevModel::IAP,
     {"RevModel:IAP"},
     ""},
    // What the remote configuration says wins over what the game was started with.
    {"SelectsAdsOverAConfigFile",
     R"({"revModel": "Ads"})",
     K::RevModel::IAP,
     K::RevModel::Ads,
     {"RevModel:Ads"},
     ""},
    {"OtherKeysAreLeftAlone",
     R"({"revModel": "IAP", "bannerEvery": 3})",
     K::RevModel::Ads,
     K::RevModel::IAP,
     {"RevModel:IAP"},
     ""},
    {"NoModelChangesNothing", R"({"bannerEvery": 3})", K::RevModel::IAP, K::RevModel::IAP, {}, ""},
    {"Missing", std::nullopt, K::RevModel::Ads, K::RevModel::Ads, {}, "no remote settings at"},
    {"MissingKeepsAConfigFilesModel",
     std::nullopt,
     K::RevModel::IAP,
     K::RevModel::IAP,
     {},
     "no remote settings at"},
    {"NotJson", R"({"revModel": "IAP")", K::RevModel::Ads, K::RevModel::Ads, {}, "not JSON"},
    {"Empty", "", K::RevModel::Ads, K::RevModel::Ads, {}, "not JSON"},
    {"NumberBeyondAnyDouble", R"({"revModel": "IAP", "n": 1e400})", K::RevModel::Ads, K::RevModel::Ads, {}, "not JSON"},
    {"NotAnObject", R"(["IAP"])", K::RevModel::Ads, K::RevModel::Ads, {}, "not a JSON object"},
    {"ModelNotText",
     R"({"revModel": 1})",
     K::RevModel::Ads,
     K::RevModel::Ads,
     {},
     "'revModel' must be"},
    {"ModelMisspelt",
     R"({"revModel": "iap"})",
     K::RevModel::Ads,
     K::RevModel::Ads,
     {},
     "'revModel' must be"},
    {"TooLarge",
     R"({"revModel": "IAP", "pad": ")" + std::string(70000, 'x') + "\"}",
     K::RevModel::Ads,
     K::RevModel::Ads,
     {},
     "larger than"},
};

// Only the parameter interface is added, because the fixture already derives from Test and
// TestWithParam would bring in a second Test base.
class RemoteSettingsFiles : public RemoteSettingsFetch,
                            public ::testing::WithParamInterface<FileCase> {};

TEST_P(RemoteSettingsFiles, TheModelChangesOnlyForAGoodFileAndTheFileIsKeptAsItWas) {
  const FileCase& c = GetParam();
  if (c.text) Write(*c.text);
  // Set after SetUp chose Ads and before the fetch begins, so the answer meets the model the case
  // starts with.
  K::Config::revModel = c.before;
  Fetch();
  Run(RemoteSettings::kFetchSeconds - 0.1);
  EXPECT_FALSE(RemoteSettings::instance->delivered) << "an answer takes a round trip";
  EXPECT_EQ(K::Config::revModel, c.before);
  // The two runs bracket the answer: the first check falls 0.1 s before kFetchSeconds, this one
  // 0.1 s after.
  Run(0.2);
  ASSERT_TRUE(RemoteSettings::instance->delivered);
  EXPECT_EQ(K::Config::revModel, c.after);
  EXPECT_EQ(designs, c.designs);
  if (std::string(c.logged).empty()) {
    EXPECT_TRUE(RemoteSettings::instance->error.empty()) << RemoteSettings::instance->error;
  } else {
    EXPECT_TRUE(Logged(c.logged)) << "the log says why";
    EXPECT_NE(RemoteSettings::instance->error.find(c.logged), std::string::npos);
  }
  if (c.text) {
    EXPECT_EQ(Read(), *c.text) << "the file is only read";
  } else {
    EXPECT_FALSE(fs::exists(path())) << "no file is made up";
  }
  // Long enough for a repeated answer to add an event. Comparing sizes is enough, as the contents
  // were compared above.
  Run(10);
  EXPECT_EQ(designs.size(), c.designs.size()) << "one answer a run";
}

// The case name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Services, RemoteSettingsFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteSettingsFetch, AFifoInPlaceOfTheFileIsNotWaitedOn) {
  // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here, so
  // such an open would hang the test.
  ASSERT_EQ(::mkfifo(path().c_str(), 0644), 0);
  Fetch();
  Run(RemoteSettings::kFetchSeconds + 0.1);
  ASSERT_TRUE(RemoteSettings::instance->delivered);
  EXPECT_NE(RemoteSettings::instance->error.find("is a FIFO"), std::string::npos)
      << RemoteSettings::instance->error;
  EXPECT_EQ(K::Config::revModel, K::RevModel::Ads);
}

TEST_F(RemoteSettingsFetch, WithTheStartSceneUpTheModelGoesThroughStartUpAndItsCoinPanel) {
  Write(R"({"revModel": "IAP"})");
  engine::Object* coins = eng->CreateObject("CoinsPanel");
  auto* startUp = eng->CreateObject("StartUp")->AddComponent<StartUp>();
  // Set before Fetch takes the first engine step, so the panel is in place when the components
  // first run.
  startUp->coinsPanel = coins;
  Fetch();
  EXPECT_FALSE(coins->activeSelf()) << "Ads until the answer";
  Run(2);
  EXPECT_EQ(startUp->revModel(), "IAP");
  EXPECT_TRUE(coins->activeSelf());
  EXPECT_EQ(K::Config::revModel, K::RevModel::IAP);
  // Going through the start scene still yields exactly one event.
  EXPECT_EQ(designs, std::vector<std::string>{"RevModel:IAP"});
}

TEST_F(RemoteSettingsFetch, AModelDeliveredInAnotherSceneIsShownByTheStartSceneWhenItIsBuilt) {
  Write(R"({"revModel": "IAP"})");
  Fetch();
  Run(2);
  ASSERT_EQ(K::Config::revModel, K::RevModel::IAP);
  EXPECT_EQ(designs, std::vector<std::string>{"RevModel:IAP"})
      << "the event does not wait for the scene";
  engine::Object* coins = eng->CreateObject("CoinsPanel");
  // Hidden by hand first, so that finding it active below can only be the start scene's doing.
  coins->SetActive(false);
  eng->CreateObject("StartUp")->AddComponent<StartUp>()->coinsPanel = coins;
  eng->Step();
  EXPECT_TRUE(coins->activeSelf());
}

TEST_F(RemoteSettingsFetch, TheServicesSurviveSceneLoadsAndASecondCopyRemovesItself) {
  Fetch();
  RemoteSettings* first = RemoteSettings::instance;
  GameDataWWW* data = GameDataWWW::instance;
  // Fatal checks, because both pointers are dereferenced further down.
  ASSERT_NE(first, nullptr);
  ASSERT_NE(data, nullptr);
  engine::Object* second = eng->CreateObject("RemoteSettings");
  second->AddComponent<RemoteSettings>();
  eng->Step();
  EXPECT_EQ(RemoteSettings::instance, first);
  // The flag stands in for a real scene load, which this test does not perform.
  EXPECT_TRUE(first->gameObject()->dontDestroyOnLoad);
  EXPECT_TRUE(data->gameObject()->dontDestroyOnLoad);
  EXPECT_EQ(data->LoadGameDataWWW(), "");
  EXPECT_EQ(data->PrepareGameDataWWW(), "");
}

}  // namespace
