// The play tunables as plain data: durations, score values, level numbers, prices and the
// lives settings. The game's Configuration holds them and fills them from its files.
#pragma once

// The tunable members, kept apart so a settings file can be checked on a copy and applied
// all at once. The values here are only the fall-back for tools and tests that never read
// the tunables file; the shipped values live in assets/config/tunables.json.
struct ConfigurationValues {
  float swapTime = 0.2f;     // seconds: settle pause after a move, gingerbread and oven pacing
  float destroyTime = 0.2f;  // seconds: a destroyed piece's shrink-away
  float dropTime = 0.1f;     // seconds of fall per cell of vertical travel
  float hintDelay = 5.0f;    // seconds idle before a hint shows
  bool showHint = true;
  int scoreItem = 10;          // per destroyed piece, times the cascade counter
  int finishedScoreItem = 50;  // the same during the automatic play after a won level
  int bonus1Star = 5;          // coins for finishing with 1, 2, 3 stars
  int bonus2Star = 10;
  int bonus3Star = 20;
  int maxLevel = 100;
  int plusMoves = 5;
  int encouragingPopup = 2;     // cascade depth from which a praise popup may show
  int autoPopup = 0;            // level whose popup the map opens by itself; 0 none
  bool beginFiveMoves = false;  // pre-level boosters armed for the next level
  bool beginRainbow = false;
  bool beginBombBreaker = false;
  int beginFiveMovesLevel = 10;  // first level offering each pre-level booster
  int beginRainbowLevel = 20;
  int beginBombBreakerLevel = 23;
  int singleBreakerLevel = 7;  // first level with each in-level booster on the booster bar
  int rowBreakerLevel = 12;
  int columnBreakerLevel = 15;
  int rainbowBreakerLevel = 18;
  int ovenBreakerLevel = 25;
  int package1Amount = 3;  // boosters per purchase in the booster popup
  int singleBreakerCost1 = 60;
  int rowBreakerCost1 = 80;
  int columnBreakerCost1 = 80;
  int rainbowBreakerCost1 = 150;
  int ovenBreakerCost1 = 100;
  int beginFiveMovesCost1 = 100;
  int beginRainbowCost1 = 150;
  int beginBombBreakerCost1 = 120;
  int keepPlayingCost = 90;
  int startingCoins = 200;  // the coin balance of a new player's progress
  int skipLevelCost = 300;
  bool touchIsSwallowed = false;  // the tutorial holds the touch while true
  int maxLife = 5;
  int lifeRecoveryHour = 0;  // refill interval for one life
  int lifeRecoveryMinute = 30;
  int lifeRecoverySecond = 0;
  int recoveryCostPerLife = 30;

  bool operator==(const ConfigurationValues&) const = default;
};
