// Remote settings from a local file, delivered like a fetch; the empty remote progress holder.
#include "services/remote_settings.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "foundation/configuration.h"
#include "services/analytics.h"

// Checks a small JSON settings text and delivers its revenue model once, a set time after
// start-up. SetUpRemoteContent creates the components, Start launches Fetch, and Fetch passes the
// file's text through ParseRemoteSettings and a found model on to ApplyRevModel. Each fault ends
// in one log line and leaves the current model alone. The progress holder beside it loads and
// saves nothing.
std::optional<std::string> ParseRemoteSettings(const std::string& text, RemoteSettingsValues* out) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::string("not JSON");
  if (!j.is_object()) return std::string("not a JSON object");
  RemoteSettingsValues read;
  if (auto it = j.find("revModel"); it != j.end()) {
    // The match is exact, so "ads" or null is a fault, while a missing key is not: {} parses well
    // and leaves revModel unset.
    if (!it->is_string() || (*it != "Ads" && *it != "IAP"))
      return "'revModel' must be \"Ads\" or \"IAP\", not " + it->dump();
    read.revModel = it->get<std::string>();
  }
  *out = std::move(read);
  return std::nullopt;
}

// ---------------------------------------------------------------- RemoteSettings

RemoteSettings::~RemoteSettings() {
  // The check matters for a duplicate: its end must not clear the pointer to the instance that
  // stays.
  if (instance == this) instance = nullptr;
}

void RemoteSettings::Awake() {
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
}

void RemoteSettings::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void RemoteSettings::Start() {
  // A duplicate that Awake has marked for destruction must not fetch, nor may a second Start fetch
  // again.
  if (instance != this || started_) return;
  started_ = true;
  if (!path.empty()) StartCoroutine(Fetch());
}

engine::Routine RemoteSettings::Fetch() {
  co_await engine::Wait(kFetchSeconds);
  // Set before the file is read, so it is true after a fault too; error tells the two apart.
  delivered = true;
  // Whatever is wrong with the file, the game goes on with the model it has; the file is
  // only read, so nothing of it is lost.
  engine::files::ReadResult file = engine::files::ReadRegularFile(path, kMaxBytes);
  if (file.status == engine::files::ReadStatus::Missing) {
    error = "no remote settings at " + path;
  } else if (!file) {
    error = path + ": " + file.error;
  } else if (auto fault = ParseRemoteSettings(file.bytes, &values)) {
    error = path + ": " + *fault;
  }
  // Nothing clears error on success, so this test relies on it being empty before the single
  // fetch.
  if (!error.empty()) {
    engine::Log("RemoteSettings: " + error + "; the revenue model stays " +
                K::Name(K::Config::revModel));
    co_return;
  }
  if (values.revModel) ApplyRevModel(*values.revModel);
}

void RemoteSettings::ApplyRevModel(const std::string& value) {
  // The listener gets the value unchecked and this function then sends no event; only the direct
  // path below filters unknown values.
  if (RevModelListener::instance) {
    RevModelListener::instance->revModel(value);
    return;
  }
  if (value == "IAP")
    K::Config::revModel = K::RevModel::IAP;
  else if (value == "Ads")
    K::Config::revModel = K::RevModel::Ads;
  else
    return;
  // Reached only for the two known values, giving for example "RevModel:IAP".
  SendDesignEvent("RevModel:" + value);
}

// ---------------------------------------------------------------- GameDataWWW

GameDataWWW::~GameDataWWW() {
  if (instance == this) instance = nullptr;
}

void GameDataWWW::Awake() {
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
}

void GameDataWWW::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GameDataWWW::Start() {
  (void)LoadGameDataWWW();
}

std::string GameDataWWW::LoadGameDataWWW() {
  return std::string();
}

std::string GameDataWWW::PrepareGameDataWWW() {
  return std::string();
}

void GameDataWWW::SaveGameDataWWW(const std::string& /*jsonString*/) {}

void SetUpRemoteContent(engine::Engine& eng, const std::string& path) {
  // On a repeated call the existing component stays and the new path is ignored.
  if (!RemoteSettings::instance) {
    engine::Object* o = eng.CreateObject("RemoteSettings");
    o->dontDestroyOnLoad = true;
    // The path is in place before the first frame starts the fetch.
    o->AddComponent<RemoteSettings>()->path = path;
  }
  if (!GameDataWWW::instance) {
    engine::Object* o = eng.CreateObject("GameDataWWW");
    o->dontDestroyOnLoad = true;
    o->AddComponent<GameDataWWW>();
  }
}
