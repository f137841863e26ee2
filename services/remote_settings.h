// Remote content: the settings the game's remote configuration would deliver (for now the
// revenue model), read from a local file and handed over a moment after start-up, as a fetch
// over the network would be; and GameDataWWW, the holder of a remote copy of the progress,
// which holds nothing yet.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Engine;
}

// What a remote settings file says. A key it does not carry stays unset.
struct RemoteSettingsValues {
  std::optional<std::string> revModel;  // "Ads" or "IAP"
};

// Reads a remote settings file's text: a JSON object whose "revModel" is "Ads" or "IAP".
// Keys this game does not know are left alone (a newer configuration may carry them). On a
// fault, returns why and leaves `out` as it was.
std::optional<std::string> ParseRemoteSettings(const std::string& text, RemoteSettingsValues* out);

// Who takes the revenue model the remote settings deliver: the start scene while it is open
// (it shows or hides its coin panel too). Without one the settings apply the model themselves.
class RevModelListener {
 public:
  static inline thread_local RevModelListener* instance = nullptr;
  virtual void revModel(const std::string& value) = 0;

 protected:
  ~RevModelListener() = default;
};

class RemoteSettings : public engine::Component {
 public:
  static inline thread_local RemoteSettings* instance = nullptr;
  static inline const std::string fileName = "remote_settings.json";
  // A real fetch answers after a round trip; the local one answers after this much game
  // time, so that code meeting the answer in any scene is exercised, and a session repeats.
  static constexpr float kFetchSeconds = 1.5f;
  // Larger files are refused unread: settings are a few lines.
  static constexpr size_t kMaxBytes = 64 * 1024;

  // The file to read, set before the component is created (empty: nothing is fetched).
  std::string path;

  bool delivered = false;  // the fetch has answered (with values or with a fault)
  RemoteSettingsValues values;
  std::string error;  // why nothing was applied, once delivered

  ~RemoteSettings() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Applies a revenue model that came in: through the start scene's StartUp when it is up
  // (its coin panel follows), else straight into the configuration with the same design
  // event, so that the scene up now (and the start scene when next built) sees it.
  static void ApplyRevModel(const std::string& value);

 private:
  engine::Routine Fetch();
  bool started_ = false;
};

// The remote copy of the saved progress: the same fields as CoreData. Nothing stores it
// remotely yet, so loading gives the empty string and saving does nothing.
class GameDataWWW : public engine::Component {
 public:
  static inline thread_local GameDataWWW* instance = nullptr;

  int playerCoin = 0, openedLevel = 0;
  int singleBreaker = 0, rowBreaker = 0, columnBreaker = 0, rainbowBreaker = 0, ovenBreaker = 0;
  int beginFiveMoves = 0, beginRainbow = 0, beginBombBreaker = 0;
  std::vector<std::map<std::string, std::string>> levelStatistics;

  ~GameDataWWW() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  std::string LoadGameDataWWW();
  std::string PrepareGameDataWWW();
  void SaveGameDataWWW(const std::string& jsonString);
};

// Creates RemoteSettings (reading `path`; empty: no fetch) and GameDataWWW, both surviving
// scene loads. Call once the settings and analytics are up.
void SetUpRemoteContent(engine::Engine& eng, const std::string& path);
