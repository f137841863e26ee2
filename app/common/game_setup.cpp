// Start-up shared by the window and the simulator.
#include "app/common/game_setup.h"

#include <algorithm>
#include <filesystem>

#include "board/effect_templates.h"
#include "board/item_grid.h"
#include "board/templates.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render.h"
#include "flow/board_camera.h"
#include "flow/decorations.h"
#include "flow/end_popups.h"
#include "flow/level_popups.h"
#include "flow/life_popup.h"
#include "flow/map_scene.h"
#include "flow/start_scene.h"
#include "flow/popup.h"
#include "flow/save_notice.h"
#include "flow/sfx_manager.h"
#include "flow/shop.h"
#include "flow/tutorial.h"
#include "flow/ui_top.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"
#include "services/iap_manager.h"
#include "services/life.h"
#include "services/initial_player_prefs.h"
#include "services/lives_and_ads.h"
#include "services/remote_settings.h"

namespace {

constexpr const char* kBackgroundTemplate = "Prefabs/Play/Background";

// The level number a file stands for: its name when that is a number ("12.json"), else 999.
int StageFromFileName(const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  if (auto n = ParseInteger(stem, 1, 100000)) return static_cast<int>(*n);
  return 999;
}

void BuildPlayScene(engine::Engine& eng, bool tutorial) {
  const StageLoader* level = StageLoader::instance;
  const float boardWidth = static_cast<float>(level ? level->column : 9) * itemGrid::NodeSize();
  const float boardHeight = static_cast<float>(level ? level->row : 9) * itemGrid::NodeSize();
  const float aspect = static_cast<float>(eng.screenWidth) / static_cast<float>(eng.screenHeight);

  engine::Object* camObj = eng.CreateObject("Main Camera");
  auto* cam = camObj->AddComponent<engine::Camera>();
  // Keep the whole board with its outline in view, with room above and below for the displays.
  cam->orthographicSize =
      std::max({8.0f, (boardWidth + 0.6f) / aspect / 2.0f, (boardHeight + 6.0f) / 2.0f});

  if (engine::Object* bg = eng.resources.Instantiate(kBackgroundTemplate)) {
    bg->name = "Background";
    if (auto* sprite = bg->GetComponent<engine::SpriteRenderer>()) {
      float scale = std::max(2.0f * cam->orthographicSize / std::max(sprite->size.y, 0.01f),
                             2.0f * cam->orthographicSize * aspect / std::max(sprite->size.x, 0.01f));
      bg->localScale = {scale, scale, 1};
    }
  }

  engine::Object* board = eng.CreateObject("Board");
  board->localPosition = {0, 1.0f, 0};  // the board's centre lies 1 unit below its object
  itemGrid* grid = board->AddComponent<itemGrid>();
  AttachLevelPopups(*grid);
  engine::Object* screen = AttachLevelDisplay(*grid);

  // The board fills the band between the top display and the booster bar.
  auto* fit = camObj->AddComponent<BoardCamera>();
  fit->board = board;
  fit->rows = level ? level->row : 9;
  fit->columns = level ? level->column : 9;
  fit->background = eng.Find("Background");
  if (screen) {
    fit->top = screen->FindChild("UITop");
    fit->bottom = screen->FindChild("BoosterBar");
  }
  if (tutorial) CreateHelp(/*onMap=*/false);
}

}  // namespace

void RegisterScreenClasses() {
  RegisterLevelDisplayClasses();
  RegisterLivesAndAdsClasses();
  RegisterLifePopupClasses();
  RegisterMapClasses();
  RegisterPopupClasses();
  RegisterLevelPopupClasses();
  RegisterEndPopupClasses();
  RegisterStartSceneClasses();
  RegisterDecorationClasses();
  RegisterStoreClasses();
  RegisterTutorialClasses();
}

std::optional<std::string> SetUpGame(engine::Engine& eng, const GameOptions& options) {
  K::Config::revModel = K::RevModel::Ads;  // until remote settings or a config file say otherwise
  if (!options.assetDir.empty()) eng.resources.SetAssetDir(options.assetDir);
  eng.random.Seed(options.seed);
  // Effects and other looks vary with the seed too, and repeat with it.
  eng.cosmetic.Seed(options.seed ^ 0x5bd1e995ull);

  // Everything that can refuse the start is read first: a refused start writes nothing in
  // the player's data folder.
  engine::Object* configObj = eng.CreateObject("Configuration");
  configObj->dontDestroyOnLoad = true;
  configObj->AddComponent<Configuration>();
  engine::Object* loaderObj = eng.CreateObject("StageLoader");
  loaderObj->dontDestroyOnLoad = true;
  StageLoader* loader = loaderObj->AddComponent<StageLoader>();

  if (auto err = Configuration::instance->LoadTunablesFile(eng.resources.assetDir() +
                                                           "/config/tunables.json"))
    return *err;
  if (!options.configFile.empty())
    if (auto err = Configuration::instance->LoadTunablesFile(options.configFile)) return *err;

  if (!options.scene.empty() && options.scene != kStartScene && options.scene != kMapScene &&
      options.scene != kPlayScene)
    return "no scene named " + options.scene;
  // A level named on the command line starts straight in its play scene (a designer's
  // shortcut); otherwise the game opens on its start scene (or the one --scene names).
  const bool straightToPlay = !options.levelFile.empty() || options.level > 0;
  if (!options.levelFile.empty()) {
    if (auto err = loader->LoadLevelFile(options.levelFile)) return *err;
    loader->Stage = options.stage ? *options.stage : StageFromFileName(options.levelFile);
  } else if (options.level > 0) {
    loader->Stage = options.level;
    loader->LoadLevel(false);
    if (!loader->lastError.empty()) return loader->lastError;
    if (loader->column <= 0) return "Levels/" + std::to_string(loader->Stage) + ": Can not load level data";
  }

  std::string dataDir = options.dataDir.empty() ? engine::files::DefaultDataDir() : options.dataDir;
  if (!dataDir.empty() && dataDir.back() != '/') dataDir += '/';
  if (!engine::files::MakeDirectories(dataDir)) return "cannot create the data folder " + dataDir;
  eng.settings.Open(dataDir + "settings.json");
  eng.CreateObject("InitialPlayerPrefs")->AddComponent<InitialPlayerPrefs>();

  CoreData::Defaults.playerCoin = Configuration::instance->startingCoins;  // for a first run
  CoreData::dataDir = dataDir;
  CoreData::persist = options.persistProgress;
  // A folder that cannot be written (or a progress file that cannot be read) costs the
  // player the saving, not the game: they are told once, over whatever screen is up.
  CoreData::onCannotSave = [] { SaveNotice::Show(); };
  eng.CreateObject("CoreData")->AddComponent<CoreData>();
  eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  // The bot's plays leave no trace in the player's folder, analytics included.
  SetUpLivesAndAds(eng, options.persistProgress ? dataDir : std::string());
  // The bot's plays keep the model they were started with unless a file is named.
  SetUpRemoteContent(eng, !options.remoteSettingsFile.empty() ? options.remoteSettingsFile
                          : options.persistProgress         ? dataDir + RemoteSettings::fileName
                                                            : std::string());
  LocalStore::dataDir = options.persistProgress ? dataDir : std::string();
  if (!IAPManager::instance) eng.CreateObject("IAPManager")->AddComponent<IAPManager>();
  if (engine::Object* music = CreateBGSoundFX()) {
    music->dontDestroyOnLoad = true;
    music->AddComponent<BackgroundMusic>();  // honours the player's music switch
  }

  RegisterBoardTemplates(eng.resources);
  RegisterEffectTemplates(eng.resources);
  eng.resources.Register(kBackgroundTemplate, [&eng](engine::Object& o) {
    auto* sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite->picture = std::string("art/") + kBackgroundTemplate + ".svg";
    sprite->size = eng.resources.PictureSize(sprite->picture, {10.8f, 19.2f, 0});
    sprite->sortingLayer = layers::kBackground;
    sprite->opaque = true;
  });

  RegisterScreenClasses();
  eng.RegisterScene(kStartScene, [&eng] { BuildStartScene(eng); });
  const bool tutorial = options.tutorial;
  eng.RegisterScene(kPlayScene, [&eng, tutorial] { BuildPlayScene(eng, tutorial); });
  eng.RegisterScene(kMapScene, [&eng, tutorial] {
    BuildMapScene(eng);
    if (tutorial) CreateHelp(/*onMap=*/true);
  });
  eng.LoadScene(!options.scene.empty() ? options.scene : straightToPlay ? kPlayScene : kStartScene);
  return std::nullopt;
}

itemGrid* FindBoard() {
  engine::Object* board = engine::E().Find("Board");
  return board ? board->GetComponent<itemGrid>() : nullptr;
}
