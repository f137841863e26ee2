// What the popups ask of the outside services (rewarded videos, analytics, lives), in one
// place, so a popup reads as the game's design says whatever service answers.
#pragma once

#include <functional>
#include <string>

#include "services/analytics.h"

// Asks for a rewarded video; `onReward` runs once a video was watched to its end. False when
// none can be shown now (nothing is granted then).
bool RequestRewardedVideo(std::function<void()> onReward, std::function<void()> onClose = {});
// Analytics progression events: "start", "complete" or "fail" for a level, with its score.
void SendProgression(const std::string& status, int level, int score);
// Lives: takes one for a level about to start (false when there is none left), and gives one
// back (never past the maximum).
bool TakeLife();
void GiveLife();
int LivesLeft();
// An analytics design event ("RevModel:IAP"): SendDesignEvent of services/analytics.h.
