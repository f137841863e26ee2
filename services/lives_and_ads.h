// Start-up of lives, rewarded videos and analytics: the two global services and the lives
// read back from the settings.
#pragma once

#include <string>

namespace engine {
class Engine;
}

// Call once the settings are open and Configuration has its tunables: registers the screen
// classes, creates Ads_IS and Analytics (analytics.jsonl goes to dataDir; empty: nowhere)
// and reads the stored lives.
void SetUpLivesAndAds(engine::Engine& eng, const std::string& dataDir);
