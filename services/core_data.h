// CoreData: the player's saved progress (opened level, coins, booster stocks, best score and
// stars per level), kept in memory for the whole run and mirrored in the progress file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"

// One finished level; field names are the saved keys.
struct LevelStatistic {
  int level_number = 0;
  int level_score = 0;  // best score
  int level_star = 0;   // best stars, 0 to 3
  bool operator==(const LevelStatistic&) const = default;
};

// The values a first run starts from. A new player gets enough coins and boosters to try
// every booster the tutorial introduces (levels 7 to 25 and the pre-level slots from level
// 10) without having to visit the shop first, but not enough to skip a level.
struct CoreDataValues {
  int playerCoin = 200;
  int openedLevel = 1;
  int singleBreaker = 3;
  int rowBreaker = 3;
  int columnBreaker = 3;
  int rainbowBreaker = 3;
  int ovenBreaker = 3;
  int beginFiveMoves = 3;
  int beginRainbow = 3;
  int beginBombBreaker = 3;
};

// a + b held at the ends of an int's range: a balance or a stock never wraps round.
int SaturatingAdd(int a, int b);

class CoreData : public engine::Component, public CoreDataValues {
 public:
  // The first CoreData created; a later one removes its own object.
  static inline thread_local CoreData* instance = nullptr;
  // Folder of the progress file, set by the executables before the component is created
  // (empty: the engine's default data folder). Per thread: the bot sets up a game on each.
  static inline thread_local std::string dataDir;
  // The start-up scene's values for a first run; a new component starts from them.
  static inline thread_local CoreDataValues Defaults;
  // False: progress is kept in memory only (the bot's thousands of plays never touch the
  // player's file). Per thread, like every service of a running game.
  static inline thread_local bool persist = true;
  // Told after every save (the simulator reports saves as events).
  static inline thread_local std::function<void()> onSave;
  // Told once a run, at the first save that could not be written (a folder that cannot be
  // written, a full disk, a progress file that cannot be read): the window shows a notice.
  static inline thread_local std::function<void()> onCannotSave;
  // Asked before the progress is written, with the values about to be saved: false holds the
  // save back (the store could not note which purchases these values hold). Told after every
  // save that reached the file (or, in memory only, was taken).
  // Plain function pointers: a thread's hooks must outlive whatever clears them as the
  // thread ends (the engine's objects may go after the thread's own variables).
  static inline thread_local bool (*beforeWrite)(const CoreDataValues&) = nullptr;
  static inline thread_local void (*afterWrite)() = nullptr;
  // True: the progress is read (file, else backup) and nothing is ever written, moved or
  // created; for looking at a player's files.
  static inline thread_local bool readOnly = false;

  CoreData() : CoreDataValues(Defaults) {}

  // In the order in which levels were first finished; lookups use the first match.
  std::vector<LevelStatistic> levelStatistics;

  void Awake() override;
  void OnDestroy() override;

  int GetOpendedLevel() const { return openedLevel; }
  void SaveOpendedLevel(int level);
  int GetPlayerCoin() const { return playerCoin; }
  void SavePlayerCoin(int coin);

  int GetSingleBreaker() const { return singleBreaker; }
  int GetRowBreaker() const { return rowBreaker; }
  int GetColumnBreaker() const { return columnBreaker; }
  int GetRainbowBreaker() const { return rainbowBreaker; }
  int GetOvenBreaker() const { return ovenBreaker; }
  int GetBeginFiveMoves() const { return beginFiveMoves; }
  int GetBeginRainbow() const { return beginRainbow; }
  int GetBeginBombBreaker() const { return beginBombBreaker; }
  // Each takes the new total, not an increment.
  void SaveSingleBreaker(int number);
  void SaveRowBreaker(int number);
  void SaveColumnBreaker(int number);
  void SaveRainbowBreaker(int number);
  void SaveOvenBreaker(int number);
  void SaveBeginFiveMoves(int number);
  void SaveBeginRainbow(int number);
  void SaveBeginBombBreaker(int number);

  // 0 for a level that has no record.
  int GetLevelScore(int level) const;
  int GetLevelStar(int level) const;
  // Keeps the best score and the best stars of the level, each on its own.
  void SaveLevelStatistics(int level, int score, int star);

  // Reads the progress file (or, when it is missing or unreadable, its backup) into the
  // fields and returns its JSON text; none when neither could be read (the fields then keep
  // their start-up values). A damaged file is kept aside; a file the system will not let us
  // read (its permissions) is left alone, and nothing is saved for the rest of the run.
  std::optional<std::string> LoadGameData();
  // The JSON text of the current state.
  std::string PrepareGameData();
  // Replaces the progress file with jsonString. False (logged) when it was not written; the
  // previous file is then untouched and the fields stay the truth.
  bool SaveGameData(const std::string& jsonString);

  // Where the progress file lives: dataDir followed by the file name.
  static std::string GameDataPath();
  // Why the progress file (or its backup) at `path` would not be read, as the end of a
  // sentence about it ("is damaged (...)", "is a folder, not a regular file", "cannot be
  // read: ..."); empty when it is good or missing. Reads only.
  static std::string WhyUnusable(const std::string& path);

 private:
  const LevelStatistic* FindLevel(int level) const;
  void Save() { SaveGameData(PrepareGameData()); }
  bool CannotSave(const std::string& why);

  bool restoredFromBackup_ = false;
  std::string saveBlocked_;  // why the progress file must not be written this run
  bool toldCannotSave_ = false;
};
