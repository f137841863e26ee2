// Start-up of lives, rewarded videos and analytics.
#include "services/lives_and_ads.h"

#include "engine/engine.h"
#include "foundation/configuration.h"
#include "services/ads.h"
#include "services/analytics.h"
#include "services/life.h"

// Registers the screen classes, then sets Analytics' data folder before creating its component, so
// the path is already there. Each service is created only while its instance is null, and lives
// load only if Configuration exists.
void SetUpLivesAndAds(engine::Engine& eng, const std::string& dataDir) {
  RegisterLivesAndAdsClasses();
  Analytics::dataDir = dataDir;
  if (!Analytics::instance) eng.CreateObject("Analytics")->AddComponent<Analytics>();
  if (!Ads_IS::instance) eng.CreateObject("Ads_IS")->AddComponent<Ads_IS>();
  if (Configuration::instance) Configuration::instance->LoadLifeInfo();
}
