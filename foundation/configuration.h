// The game's global settings component: play tunables (read from assets/config/tunables.json
// and the player's --config file), the saved-progress key names, and the resource catalogue.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "foundation/board_types.h"
#include "rules/tunables.h"

// The revenue model: whether popups sell extras for watching a rewarded video (Ads) or for
// coins (IAP). One per game: games on other threads (the bot) keep their own.
namespace K {
enum class RevModel { Ads = 0, IAP = 1 };
struct Config {
  static inline thread_local RevModel revModel = RevModel::Ads;
};
inline const char* Name(RevModel m) { return m == RevModel::IAP ? "IAP" : "Ads"; }
}  // namespace K

class Configuration : public engine::Component, public ConfigurationValues {
 public:
  // The first Configuration created; a later one removes its own object.
  static inline thread_local Configuration* instance = nullptr;

  // False while the settings popup holds the play scene: the board takes no taps and shows
  // no hints. The settings screen (flow/) owns it as UISettings::isclick; it lives here so
  // that the turn engine can read it without reaching up into flow/.
  static inline thread_local bool isclick = true;

  // Saved-progress file name and keys, and the stored lives values.
  static inline const std::string game_data = "items.dat";
  static inline const std::string opened_level = "opened_level";
  static inline const std::string level_statistics = "level_statistics";
  static inline const std::string level_star = "level_star";
  static inline const std::string level_score = "level_score";
  static inline const std::string level_number = "level_number";
  static inline const std::string player_coin = "player_coin";
  static inline const std::string single_breaker = "single_breaker";
  static inline const std::string row_breaker = "row_breaker";
  static inline const std::string column_breaker = "column_breaker";
  static inline const std::string rainbow_breaker = "rainbow_breaker";
  static inline const std::string oven_breaker = "oven_breaker";
  static inline const std::string begin_five_moves = "begin_five_moves";
  static inline const std::string begin_rainbow = "begin_rainbow";
  static inline const std::string begin_bomb_breaker = "begin_bomb_breaker";
  static inline const std::string exit_date_time = "string_exit_date_time";
  static inline const std::string stringLife = "string_life";
  static inline const std::string stringTimer = "string_timer";
  // Beside the local date: the same moment as seconds since 1970 UTC, which elapsed time is
  // counted from (a save from before it was kept is measured by its local date).
  static inline const std::string exit_utc = "string_exit_utc";

  // The stored date of a lives clock that has never run.
  static inline const std::string zeroDateTime = "0001-01-01T00:00:00";

  // Lives state. Not tunables: read from the saved settings at start-up (LoadLifeInfo).
  // `timer` is the countdown as it stood at the local time `exitDateTime`; whatever brings
  // the countdown forward moves that date with it, so time is never credited twice.
  int life = 5;
  float timer = 0;  // seconds to the next life; 0 when full or not started
  std::string exitDateTime = zeroDateTime;
  std::optional<int64_t> exitUtc;  // the same moment in UTC; none for an older save

  ~Configuration() override;
  void Awake() override;
  void OnDestroy() override;

  // ---- lives (services/life.cpp) ----
  // The refill interval of one life in seconds (at least 1).
  float OneLifeRecoveryTime() const;
  // Reads life, timer and exitDateTime from the settings; missing, unreadable or
  // out-of-range values fall back to a full stock, no countdown, a never-set date.
  void LoadLifeInfo();
  // Brings the countdown up to the local time now, then stores it and flushes the settings.
  void SaveLifeInfo();
  // Seconds from exitDateTime (from exitUtc when known) to now, which becomes the new
  // exitDateTime and exitUtc. A never-set or unreadable date, or a clock turned back, counts
  // as no time passed.
  double TakeElapsedTime();
  // Runs the countdown d seconds on: a life for each interval that ends, until full.
  void AdvanceLifeClock(double d);
  // Credits the time since exitDateTime (the catch-up of time spent away).
  void UpdateLifeClock();
  // Takes a life to play a level: false (nothing taken) when there is none. A full stock
  // starts its countdown here. Saved at once, so quitting never hands it back.
  bool TakeLife();
  // Gives one life back (a won level), never beyond maxLife. Saved at once.
  void GiveLife();
  // The countdown as the lives bar shows it: "mm:ss", "hh:mm:ss" with a refill interval of
  // an hour or more, or "5/5" when the stock is full.
  std::string LifeTimerText() const;

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Sets tunables from an object of member name -> value. An unknown name, a value of the
  // wrong kind or out of range, or a non-object is refused with a message naming `source`
  // and the key, and then nothing at all is changed.
  std::optional<std::string> ApplyJson(const nlohmann::json& obj, const std::string& source);
  // Reads a tunables file and applies it the same way.
  std::optional<std::string> LoadTunablesFile(const std::string& path);
  // Every member name ApplyJson accepts, in declaration order.
  static std::vector<std::string> TunableNames();

  // Template path for a piece kind; empty for kinds that have no template (NONE, the three
  // random markers, values outside 0..73).
  static std::string ItemTemplate(ITEM_TYPE type);
  // Template path of a breakable floor layer with 1 to 3 layers; empty otherwise.
  static std::string WaffleTemplate(int layers);
  // The burst of a plain piece of colour 1..6; empty for any other colour.
  static std::string CookieExplosionOf(int color);
  // The template of a burst of the kinds table, for a piece of that colour; empty for NONE.
  static std::string BurstOf(BURST burst, int color);
  // What a goal kind shows, in its slot of the top display and on the pieces flying there:
  // one table, a row a goal kind. A goal that names a colour shows the piece of that colour
  // it counts (empty for a colour it has none of); NONE and the score show nothing.
  static std::string GoalTemplate(TARGET_TYPE goal, int color);
  // The scale of the goal's icon in the top display; 0 keeps the icon's own.
  static float GoalIconScale(TARGET_TYPE goal);
  // Whether the goal has a slot in the top display (the score has its bar instead).
  static bool GoalShown(TARGET_TYPE goal);

  // ---- resource catalogue ----
  static std::string NodePrefab() { return "Prefabs/Play/Node"; }
  static std::string LightTilePrefab() { return "Prefabs/Play/TileLayer/LightTile"; }
  static std::string DarkTilePrefab() { return "Prefabs/Play/TileLayer/DarkTile"; }
  static std::string NoneTilePrefab() { return "Prefabs/Play/TileLayer/NoneTile"; }
  static std::string TileBorderTop() { return "Prefabs/Play/TileLayer/TopBorder/"; }
  static std::string TileBorderBottom() { return "Prefabs/Play/TileLayer/BottomBorder/"; }
  static std::string TileBorderLeft() { return "Prefabs/Play/TileLayer/LeftBorder/"; }
  static std::string TileBorderRight() { return "Prefabs/Play/TileLayer/RightBorder/"; }
  static std::string Mask() { return "Prefabs/Play/Mask"; }

  static std::string Item1() { return "Prefabs/items/bluebox"; }
  static std::string Item2() { return "Prefabs/items/greenbox"; }
  static std::string Item3() { return "Prefabs/items/orangebox"; }
  static std::string Item4() { return "Prefabs/items/purplebox"; }
  static std::string Item5() { return "Prefabs/items/redbox"; }
  static std::string Item6() { return "Prefabs/items/yellowbox"; }
  static std::string Item1Column() { return "Prefabs/items/blue_column"; }
  static std::string Item2Column() { return "Prefabs/items/green_column"; }
  static std::string Item3Column() { return "Prefabs/items/orange_column"; }
  static std::string Item4Column() { return "Prefabs/items/purple_column"; }
  static std::string Item5Column() { return "Prefabs/items/red_column"; }
  static std::string Item6Column() { return "Prefabs/items/yellow_column"; }
  static std::string Item1Row() { return "Prefabs/items/blue_row"; }
  static std::string Item2Row() { return "Prefabs/items/green_row"; }
  static std::string Item3Row() { return "Prefabs/items/orange_row"; }
  static std::string Item4Row() { return "Prefabs/items/purple_row"; }
  static std::string Item5Row() { return "Prefabs/items/red_row"; }
  static std::string Item6Row() { return "Prefabs/items/yellow_row"; }
  static std::string Item1Bomb() { return "Prefabs/items/blue_bomb"; }
  static std::string Item2Bomb() { return "Prefabs/items/green_bomb"; }
  static std::string Item3Bomb() { return "Prefabs/items/orange_bomb"; }
  static std::string Item4Bomb() { return "Prefabs/items/purple_bomb"; }
  static std::string Item5Bomb() { return "Prefabs/items/red_bomb"; }
  static std::string Item6Bomb() { return "Prefabs/items/yellow_bomb"; }
  static std::string Item1Cross() { return "Prefabs/items/blue_cross"; }
  static std::string Item2Cross() { return "Prefabs/items/green_cross"; }
  static std::string Item3Cross() { return "Prefabs/items/orange_cross"; }
  static std::string Item4Cross() { return "Prefabs/items/purple_cross"; }
  static std::string Item5Cross() { return "Prefabs/items/red_cross"; }
  static std::string Item6Cross() { return "Prefabs/items/yellow_cross"; }
  static std::string ItemColorCone() { return "Prefabs/items/colorcone"; }

  static std::string Breakable() { return "Prefabs/Collectable Items/breakable"; }
  static std::string Rocket1() { return "Prefabs/Collectable Items/rocket_1"; }
  static std::string Rocket2() { return "Prefabs/Collectable Items/rocket_2"; }
  static std::string Rocket3() { return "Prefabs/Collectable Items/rocket_3"; }
  static std::string Rocket4() { return "Prefabs/Collectable Items/rocket_4"; }
  static std::string Rocket5() { return "Prefabs/Collectable Items/rocket_5"; }
  static std::string Rocket6() { return "Prefabs/Collectable Items/rocket_6"; }
  static std::string ToyMine1() { return "Prefabs/Collectable Items/toymine_1"; }
  static std::string ToyMine2() { return "Prefabs/Collectable Items/toymine_2"; }
  static std::string ToyMine3() { return "Prefabs/Collectable Items/toymine_3"; }
  static std::string ToyMine4() { return "Prefabs/Collectable Items/toymine_4"; }
  static std::string ToyMine5() { return "Prefabs/Collectable Items/toymine_5"; }
  static std::string ToyMine6() { return "Prefabs/Collectable Items/toymine_6"; }
  static std::string LegoBox1() { return "Prefabs/Collectable Items/lego_box_1"; }
  static std::string LegoBox2() { return "Prefabs/Collectable Items/lego_box_2"; }
  static std::string LegoBox3() { return "Prefabs/Collectable Items/lego_box_3"; }
  static std::string LegoBox4() { return "Prefabs/Collectable Items/lego_box_4"; }
  static std::string LegoBox5() { return "Prefabs/Collectable Items/lego_box_5"; }
  static std::string LegoBox6() { return "Prefabs/Collectable Items/lego_box_6"; }
  static std::string Collectible1() { return "Prefabs/Collectable Items/toy_1"; }
  static std::string Collectible2() { return "Prefabs/Collectable Items/toy_2"; }
  static std::string Collectible3() { return "Prefabs/Collectable Items/toy_3"; }
  static std::string Collectible4() { return "Prefabs/Collectable Items/toy_4"; }
  static std::string Collectible5() { return "Prefabs/Collectable Items/toy_5"; }
  static std::string Collectible6() { return "Prefabs/Collectable Items/toy_6"; }
  static std::string Collectible7() { return "Prefabs/Collectable Items/toy_7"; }
  static std::string Collectible8() { return "Prefabs/Collectable Items/toy_8"; }
  static std::string Collectible9() { return "Prefabs/Collectable Items/toy_9"; }
  static std::string Collectible10() { return "Prefabs/Collectable Items/toy_10"; }
  static std::string Collectible11() { return "Prefabs/Collectable Items/toy_11"; }
  static std::string Collectible12() { return "Prefabs/Collectable Items/toy_12"; }
  static std::string Collectible13() { return "Prefabs/Collectable Items/toy_13"; }
  static std::string Collectible14() { return "Prefabs/Collectable Items/toy_14"; }
  static std::string Collectible15() { return "Prefabs/Collectable Items/toy_15"; }
  static std::string Collectible16() { return "Prefabs/Collectable Items/toy_16"; }
  static std::string Collectible17() { return "Prefabs/Collectable Items/toy_17"; }
  static std::string Collectible18() { return "Prefabs/Collectable Items/toy_18"; }
  static std::string Collectible19() { return "Prefabs/Collectable Items/toy_19"; }
  static std::string Collectible20() { return "Prefabs/Collectable Items/toy_20"; }
  static std::string CollectibleBox() { return "Prefabs/Collectable Items/toy_box"; }
  static std::string Waffle1() { return "Prefabs/Collectable Items/waffle_1"; }
  static std::string Waffle2() { return "Prefabs/Collectable Items/waffle_2"; }
  static std::string Waffle3() { return "Prefabs/Collectable Items/waffle_3"; }
  static std::string Lock1() { return "Prefabs/Collectable Items/Locked"; }
  static std::string RocketGeneric() { return "Prefabs/Collectable Items/rocket_generic"; }
  static std::string LegoBoxGeneric() { return "Prefabs/Collectable Items/lego_box_generic"; }
  static std::string ColumnRowBreaker() { return "Prefabs/Collectable Items/column_row_breaker"; }
  static std::string GenericBombBreaker() { return "Prefabs/Collectable Items/generic_bomb"; }
  static std::string GenericXBreaker() { return "Prefabs/Collectable Items/generic_cross"; }

  static std::string BlueBoxExplosion() { return "Effects/Bluebox Explosion"; }
  static std::string GreenBoxExplosion() { return "Effects/Greenbox Explosion"; }
  static std::string OrangeCookieExplosion() { return "Effects/Orangebox Explosion"; }
  static std::string PurpleCookieExplosion() { return "Effects/Purplebox Explosion"; }
  static std::string RedCookieExplosion() { return "Effects/Redbox Explosion"; }
  static std::string YellowCookieExplosion() { return "Effects/Yellowbox Explosion"; }
  static std::string BreakerExplosion1() { return "Effects/Blue Bomb Explosion"; }
  static std::string BreakerExplosion2() { return "Effects/Green Bomb Explosion"; }
  static std::string BreakerExplosion3() { return "Effects/Orange Bomb Explosion"; }
  static std::string BreakerExplosion4() { return "Effects/Purple Bomb Explosion"; }
  static std::string BreakerExplosion5() { return "Effects/Red Bomb Explosion"; }
  static std::string BreakerExplosion6() { return "Effects/Yellow Bomb Explosion"; }
  static std::string ColRowBreaker1() { return "Effects/Blue Striped"; }
  static std::string ColRowBreaker2() { return "Effects/Green Striped"; }
  static std::string ColRowBreaker3() { return "Effects/Orange Striped"; }
  static std::string ColRowBreaker4() { return "Effects/Purple Striped"; }
  static std::string ColRowBreaker5() { return "Effects/Red Striped"; }
  static std::string ColRowBreaker6() { return "Effects/Yellow Striped"; }
  static std::string ColumnBreakerAnimation1() { return "Stripes/StripeAnim1"; }
  static std::string ColumnBreakerAnimation2() { return "Stripes/StripeAnim2"; }
  static std::string ColumnBreakerAnimation3() { return "Stripes/StripeAnim3"; }
  static std::string ColumnBreakerAnimation4() { return "Stripes/StripeAnim4"; }
  static std::string ColumnBreakerAnimation5() { return "Stripes/StripeAnim5"; }
  static std::string ColumnBreakerAnimation6() { return "Stripes/StripeAnim6"; }
  static std::string BigColumnBreakerAnimation1() { return "Stripes/BigStripeAnim1"; }
  static std::string BigColumnBreakerAnimation2() { return "Stripes/BigStripeAnim2"; }
  static std::string BigColumnBreakerAnimation3() { return "Stripes/BigStripeAnim3"; }
  static std::string BigColumnBreakerAnimation4() { return "Stripes/BigStripeAnim4"; }
  static std::string BigColumnBreakerAnimation5() { return "Stripes/BigStripeAnim5"; }
  static std::string BigColumnBreakerAnimation6() { return "Stripes/BigStripeAnim6"; }
  static std::string RainbowExplosion() { return "Effects/GlowStars"; }
  static std::string BreakableExplosion() { return "Effects/breakable Explosion"; }
  static std::string MineExplosion() { return "Effects/toymine Explosion"; }
  static std::string BoosterActive() { return "Effects/Booster Active"; }
  static std::string RingExplosion() { return "Effects/Moves Ring"; }
  static std::string StarGold() { return "Prefabs/Play/UI/StarGold"; }
  static std::string ProgressGoldStar() { return "Prefabs/Play/UI/StarGold"; }
  static std::string StarExplode() { return "Effects/StarExplode"; }
  static std::string LoadingImage() { return "Prefabs/Map/Loading Image"; }

  // Tutorial pictures: each is its own name under Prefabs/Play/Help/.
  static std::string Level7Step2() { return "Prefabs/Play/Help/Level7Step2"; }
  static std::string Level12Step2() { return "Prefabs/Play/Help/Level12Step2"; }
  static std::string Level15Step2() { return "Prefabs/Play/Help/Level15Step2"; }
  static std::string Level18Step2() { return "Prefabs/Play/Help/Level18Step2"; }
  static std::string Level25Step2() { return "Prefabs/Play/Help/Level25Step2"; }
  static std::string Level1Step1() { return "Prefabs/Play/Help/Level1Step1"; }
  static std::string Level1Step2() { return "Prefabs/Play/Help/Level1Step2"; }
  static std::string Level1Step3() { return "Prefabs/Play/Help/Level1Step3"; }
  static std::string Level2Step1() { return "Prefabs/Play/Help/Level2Step1"; }
  static std::string Level2Step2() { return "Prefabs/Play/Help/Level2Step2"; }
  static std::string Level2Step3() { return "Prefabs/Play/Help/Level2Step3"; }
  static std::string Level3Step1() { return "Prefabs/Play/Help/Level3Step1"; }
  static std::string Level3Step2() { return "Prefabs/Play/Help/Level3Step2"; }
  static std::string Level3Step3() { return "Prefabs/Play/Help/Level3Step3"; }
  static std::string Level3Step4() { return "Prefabs/Play/Help/Level3Step4"; }
  static std::string Level3Step5() { return "Prefabs/Play/Help/Level3Step5"; }
  static std::string Level4Step1() { return "Prefabs/Play/Help/Level4Step1"; }
  static std::string Level4Step2() { return "Prefabs/Play/Help/Level4Step2"; }
  static std::string Level4Step3() { return "Prefabs/Play/Help/Level4Step3"; }
  static std::string Level5Step1() { return "Prefabs/Play/Help/Level5Step1"; }
  static std::string Level5Step2() { return "Prefabs/Play/Help/Level5Step2"; }
  static std::string Level6Step1() { return "Prefabs/Play/Help/Level6Step1"; }
  static std::string Level7Step1() { return "Prefabs/Play/Help/Level7Step1"; }
  static std::string Level9Step1() { return "Prefabs/Play/Help/Level9Step1"; }
  static std::string Level10BeginStep1() { return "Prefabs/Play/Help/Level10BeginStep1"; }
  static std::string Level12Step1() { return "Prefabs/Play/Help/Level12Step1"; }
  static std::string Level13Step1() { return "Prefabs/Play/Help/Level13Step1"; }
  static std::string Level13Step2() { return "Prefabs/Play/Help/Level13Step2"; }
  static std::string Level15Step1() { return "Prefabs/Play/Help/Level15Step1"; }
  static std::string Level16Step1() { return "Prefabs/Play/Help/Level16Step1"; }
  static std::string Level18Step1() { return "Prefabs/Play/Help/Level18Step1"; }
  static std::string Level20BeginStep1() { return "Prefabs/Play/Help/Level20BeginStep1"; }
  static std::string Level23BeginStep1() { return "Prefabs/Play/Help/Level23BeginStep1"; }
  static std::string Level25Step1() { return "Prefabs/Play/Help/Level25Step1"; }
  static std::string Level31Step1() { return "Prefabs/Play/Help/Level31Step1"; }
  static std::string Level61Step1() { return "Prefabs/Play/Help/Level61Step1"; }
  static std::string Level76Step1() { return "Prefabs/Play/Help/Level76Step1"; }
};
