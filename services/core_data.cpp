// CoreData: the setters, the progress file's JSON text and its reading, and the keeping of a
// backup so that a damaged progress file costs the player at most one change.
#include "services/core_data.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "foundation/configuration.h"
#include "foundation/json_text.h"
#include "services/nrbf.h"

namespace {

// The progress document is three levels deep; a far deeper text is refused before parsing.
constexpr int kMaxJsonDepth = 8;

struct SavedProgress {
  CoreDataValues values;
  std::vector<LevelStatistic> levelStatistics;
};

// A value is read by its decimal text, so 5 and "5" are the same; anything that is not a
// whole number in 32 bits makes the document unreadable rather than silently zero.
bool ReadInt(const nlohmann::json& v, int& out) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(kMax)) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i < kMin || i > kMax) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  size_t pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
  if (pos == s.size()) return false;
  int64_t magnitude = 0;
  for (; pos < s.size(); ++pos) {
    if (s[pos] < '0' || s[pos] > '9') return false;
    magnitude = magnitude * 10 + (s[pos] - '0');
    if (magnitude > kMax + 1) return false;
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > kMax) return false;
  out = static_cast<int>(value);
  return true;
}

bool ReadKey(const nlohmann::json& object, const std::string& key, int& out, std::string& why) {
  auto it = object.find(key);
  if (it == object.end()) {
    why = "\"" + key + "\" is missing";
    return false;
  }
  if (!ReadInt(*it, out)) {
    why = "\"" + key + "\" is not a whole number: " + it->dump().substr(0, 40);
    return false;
  }
  return true;
}

// The whole document or nothing: a half-read file must never replace good values.
std::optional<SavedProgress> ParseProgressText(std::string_view text, std::string& why) {
  nlohmann::json doc;
  if (auto err = ParseJsonText(text, nrbf::kMaxStringBytes, kMaxJsonDepth, doc)) {
    why = *err;
    return std::nullopt;
  }
  if (!doc.is_object()) {
    why = "the progress text is not a JSON object";
    return std::nullopt;
  }
  SavedProgress p;
  CoreDataValues& v = p.values;
  const std::pair<const std::string*, int*> fields[] = {
      {&Configuration::player_coin, &v.playerCoin},
      {&Configuration::opened_level, &v.openedLevel},
      {&Configuration::single_breaker, &v.singleBreaker},
      {&Configuration::row_breaker, &v.rowBreaker},
      {&Configuration::column_breaker, &v.columnBreaker},
      {&Configuration::rainbow_breaker, &v.rainbowBreaker},
      {&Configuration::oven_breaker, &v.ovenBreaker},
      {&Configuration::begin_five_moves, &v.beginFiveMoves},
      {&Configuration::begin_rainbow, &v.beginRainbow},
      {&Configuration::begin_bomb_breaker, &v.beginBombBreaker},
  };
  for (const auto& [key, field] : fields)
    if (!ReadKey(doc, *key, *field, why)) return std::nullopt;
  if (v.openedLevel <= 1) v.openedLevel = 1;

  auto stats = doc.find(Configuration::level_statistics);
  if (stats == doc.end() || !stats->is_array()) {
    why = "\"" + Configuration::level_statistics + "\" is not a list";
    return std::nullopt;
  }
  p.levelStatistics.reserve(stats->size());
  for (const nlohmann::json& record : *stats) {
    LevelStatistic s;
    if (!record.is_object()) {
      why = "a level record is not a JSON object";
      return std::nullopt;
    }
    if (!ReadKey(record, Configuration::level_number, s.level_number, why) ||
        !ReadKey(record, Configuration::level_score, s.level_score, why) ||
        !ReadKey(record, Configuration::level_star, s.level_star, why))
      return std::nullopt;
    p.levelStatistics.push_back(s);
  }
  return p;
}

// Missing: no file. Unreadable: its content is damaged (or it is no file at all, like a FIFO).
// Locked: there, but the system will not let us read it; not a fault of its content.
enum class FileState { Missing, Unreadable, Locked, Good };

// The encoded text plus the record's framing.
constexpr size_t kMaxFileBytes = nrbf::kMaxStringBytes + 64;

struct ProgressFile {
  FileState state = FileState::Missing;
  std::string bytes;  // the file as it is, when it could be read
  std::string text;   // the JSON text, when good
  SavedProgress progress;
  std::string why;  // the fault, when unreadable or locked
};

ProgressFile ReadProgressFile(const std::string& path) {
  ProgressFile f;
  engine::files::ReadResult file = engine::files::ReadRegularFile(path, kMaxFileBytes);
  switch (file.status) {
    case engine::files::ReadStatus::Missing:
      return f;
    case engine::files::ReadStatus::Failed:
      f.state = FileState::Locked;
      f.why = file.error;
      return f;
    case engine::files::ReadStatus::NotRegular:
    case engine::files::ReadStatus::TooLarge:
      f.state = FileState::Unreadable;
      f.why = file.error;
      return f;
    case engine::files::ReadStatus::Ok:
      break;
  }
  f.state = FileState::Unreadable;
  f.bytes = std::move(file.bytes);
  std::optional<std::string> text = nrbf::DecodeString(f.bytes, &f.why);
  if (!text) return f;
  std::optional<SavedProgress> progress = ParseProgressText(*text, f.why);
  if (!progress) return f;
  f.state = FileState::Good;
  f.text = std::move(*text);
  f.progress = std::move(*progress);
  return f;
}

// Moves an unreadable file to the first free "<path>.corrupt-<n>", so a person can still
// look at it; an earlier kept file is never replaced. Returns the new name.
std::optional<std::string> KeepAside(const std::string& path) {
  std::string why;
  if (auto aside = engine::files::KeepAside(path, "corrupt", &why)) {
    engine::Log("CoreData: kept the unreadable " + path + " as " + *aside);
    return aside;
  }
  engine::Log("CoreData: could not keep the unreadable " + path + " aside: " + why);
  return std::nullopt;
}

std::string BackupPath() {
  return CoreData::GameDataPath() + ".bak";
}

}  // namespace

std::string CoreData::WhyUnusable(const std::string& path) {
  engine::files::ReadResult read = engine::files::ReadRegularFile(path, kMaxFileBytes);
  if (read.status == engine::files::ReadStatus::Missing) return "";
  if (read.status != engine::files::ReadStatus::Ok) return read.error;
  ProgressFile file = ReadProgressFile(path);
  if (file.state == FileState::Good || file.state == FileState::Missing) return "";
  if (file.state == FileState::Locked) return file.why;
  return "is damaged (" + file.why + ")";
}

int SaturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
}

std::string CoreData::GameDataPath() {
  std::string dir = dataDir.empty() ? engine::files::DefaultDataDir() : dataDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + Configuration::game_data;
}

void CoreData::Awake() {
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
  // A first run writes the start-up values at once; a file restored from its backup is
  // written back so that the damaged one is not read again next time.
  if (!LoadGameData() || restoredFromBackup_) {
    if (!readOnly) Save();
  }
}

void CoreData::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void CoreData::SaveOpendedLevel(int level) {
  openedLevel = level;
  Save();
}

void CoreData::SavePlayerCoin(int coin) {
  playerCoin = coin;
  Save();
}

void CoreData::SaveSingleBreaker(int number) {
  singleBreaker = number;
  Save();
}
void CoreData::SaveRowBreaker(int number) {
  rowBreaker = number;
  Save();
}
void CoreData::SaveColumnBreaker(int number) {
  columnBreaker = number;
  Save();
}
void CoreData::SaveRainbowBreaker(int number) {
  rainbowBreaker = number;
  Save();
}
void CoreData::SaveOvenBreaker(int number) {
  ovenBreaker = number;
  Save();
}
void CoreData::SaveBeginFiveMoves(int number) {
  beginFiveMoves = number;
  Save();
}
void CoreData::SaveBeginRainbow(int number) {
  beginRainbow = number;
  Save();
}
void CoreData::SaveBeginBombBreaker(int number) {
  beginBombBreaker = number;
  Save();
}

const LevelStatistic* CoreData::FindLevel(int level) const {
  for (const LevelStatistic& s : levelStatistics)
    if (s.level_number == level) return &s;
  return nullptr;
}

int CoreData::GetLevelScore(int level) const {
  const LevelStatistic* s = FindLevel(level);
  return s ? s->level_score : 0;
}

int CoreData::GetLevelStar(int level) const {
  const LevelStatistic* s = FindLevel(level);
  return s ? s->level_star : 0;
}

void CoreData::SaveLevelStatistics(int level, int score, int star) {
  auto it = std::find_if(levelStatistics.begin(), levelStatistics.end(),
                         [level](const LevelStatistic& s) { return s.level_number == level; });
  if (it != levelStatistics.end()) {
    if (it->level_score < score) it->level_score = score;
    if (it->level_star < star) it->level_star = star;
  } else {
    levelStatistics.push_back({level, score, star});
  }
  Save();
}

std::optional<std::string> CoreData::LoadGameData() {
  restoredFromBackup_ = false;
  if (!persist) return std::nullopt;  // in memory only: start from the defaults
  const std::string path = GameDataPath();
  if (!readOnly) {
    engine::files::RemoveLeftoverTemporaries(path);
    engine::files::RemoveLeftoverTemporaries(BackupPath());
  }
  ProgressFile file = ReadProgressFile(path);
  if (file.state == FileState::Locked) {
    // The file may be perfectly good: it stays where it is and is never written over.
    saveBlocked_ = "the progress file " + path + " " + file.why + "; it is left as it is";
    CannotSave(saveBlocked_);
  }
  if (file.state != FileState::Good) {
    if (file.state == FileState::Unreadable)
      engine::Log("CoreData: " + path + " is unreadable: " + file.why);
    // Without a file, a good backup still means this is not a first run: the file was lost
    // (or kept aside) after the backup was made.
    ProgressFile backup = ReadProgressFile(BackupPath());
    if (backup.state != FileState::Good) {
      if (backup.state == FileState::Unreadable) {
        engine::Log("CoreData: the backup " + BackupPath() + " is unreadable: " + backup.why);
        if (!readOnly) KeepAside(BackupPath());
      } else if (backup.state == FileState::Locked) {
        engine::Log("CoreData: the backup " + BackupPath() + " " + backup.why);
      }
      if (file.state != FileState::Missing)
        engine::Log("CoreData: starting from the start-up values");
      return std::nullopt;
    }
    engine::Log("CoreData: restored the progress from " + BackupPath());
    // A locked file is not replaced by its backup: nothing is written this run.
    restoredFromBackup_ = file.state != FileState::Locked;
    file = std::move(backup);
  }

  const CoreDataValues& v = file.progress.values;
  playerCoin = v.playerCoin;
  openedLevel = v.openedLevel;
  singleBreaker = v.singleBreaker;
  rowBreaker = v.rowBreaker;
  columnBreaker = v.columnBreaker;
  rainbowBreaker = v.rainbowBreaker;
  ovenBreaker = v.ovenBreaker;
  beginFiveMoves = v.beginFiveMoves;
  beginRainbow = v.beginRainbow;
  beginBombBreaker = v.beginBombBreaker;
  levelStatistics.insert(levelStatistics.end(), file.progress.levelStatistics.begin(),
                         file.progress.levelStatistics.end());
  return std::move(file.text);
}

std::string CoreData::PrepareGameData() {
  if (openedLevel == 0) openedLevel = 1;
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc[Configuration::player_coin] = playerCoin;
  doc[Configuration::opened_level] = openedLevel;
  doc[Configuration::single_breaker] = singleBreaker;
  doc[Configuration::row_breaker] = rowBreaker;
  doc[Configuration::column_breaker] = columnBreaker;
  doc[Configuration::rainbow_breaker] = rainbowBreaker;
  doc[Configuration::oven_breaker] = ovenBreaker;
  doc[Configuration::begin_five_moves] = beginFiveMoves;
  doc[Configuration::begin_rainbow] = beginRainbow;
  doc[Configuration::begin_bomb_breaker] = beginBombBreaker;
  nlohmann::ordered_json stats = nlohmann::ordered_json::array();
  for (const LevelStatistic& s : levelStatistics) {
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record[Configuration::level_number] = s.level_number;
    record[Configuration::level_score] = s.level_score;
    record[Configuration::level_star] = s.level_star;
    stats.push_back(std::move(record));
  }
  doc[Configuration::level_statistics] = std::move(stats);
  return doc.dump();
}

bool CoreData::SaveGameData(const std::string& jsonString) {
  const std::string path = GameDataPath();
  // Writing a text we could not read back would lose the progress at the next start.
  std::string why;
  std::optional<SavedProgress> saving = ParseProgressText(jsonString, why);
  if (!saving) {
    engine::Log("CoreData: not saving a progress text that cannot be read back: " + why);
    return false;
  }
  if (readOnly) return false;
  auto saved = [] {
    if (onSave) onSave();
    if (afterWrite) afterWrite();
    return true;
  };
  if (!persist) {
    if (beforeWrite && !beforeWrite(saving->values)) return false;
    return saved();
  }
  if (!saveBlocked_.empty()) return CannotSave(saveBlocked_);
  if (beforeWrite && !beforeWrite(saving->values))
    return CannotSave("the store could not note the purchases this progress holds");
  std::string bytes = nrbf::EncodeString(jsonString);

  ProgressFile current = ReadProgressFile(path);
  switch (current.state) {
    case FileState::Missing:
      break;
    case FileState::Good:
      if (current.bytes == bytes) {  // the file already holds this state
        if (afterWrite) afterWrite();
        return true;
      }
      // One generation back, for the day the file is damaged by something other than us.
      if (std::string err; !engine::files::WriteFileAtomic(BackupPath(), current.bytes, &err))
        engine::Log("CoreData: could not write the backup " + BackupPath() + ": " + err);
      break;
    case FileState::Locked:
      // Its permissions changed under us: never replace what we cannot read.
      saveBlocked_ = "the progress file " + path + " " + current.why;
      return CannotSave(saveBlocked_);
    case FileState::Unreadable:
      if (!KeepAside(path)) return CannotSave(path + " could not be kept aside");
      break;
  }
  if (std::string err; !engine::files::WriteFileAtomic(path, bytes, &err)) return CannotSave(err);
  return saved();
}

bool CoreData::CannotSave(const std::string& why) {
  engine::Log("CoreData: progress cannot be saved (" + why +
              "); play goes on and the progress is kept in memory, the previous file unchanged");
  // Every save fails the same way until the folder is fixed: the player is told once a run.
  if (!toldCannotSave_) {
    toldCannotSave_ = true;
    if (onCannotSave) onCannotSave();
  }
  return false;
}
