// What the popups ask of the outside services (rewarded videos, analytics, lives), in one
// place, so a popup reads as the game's design says whatever service answers.
#pragma once

#include <functional>
#include <string>

#include "services/analytics.h"

// Asks for a rewarded video; `onReward` runs once a video was watched to its end. False when
// none can be shown now (nothing is granted then). When none can be shown, now or when the
// video fails to start, a message popup tells the player so.
bool RequestRewardedVideo(std::function<void()> onReward, std::function<void()> onClose = {});
// Analytics progression events: "start", "complete" or "fail" for a level, with its score.
void SendProgression(const std::string& status, int level, int score);
// Lives: takes one for a level about to start (false when there is none left), and gives one
// back (never past the maximum).
bool TakeLife();
void GiveLife();
int LivesLeft();
// The lives popup for a player who has none left on the way to a level: it counts down to
// the next life, sells a refill, and its Play then runs `onPlay` (the way to the level).
void OpenLivesPopup(std::function<void()> onPlay);
// An analytics design event ("RevModel:IAP"): SendDesignEvent of services/analytics.h.
