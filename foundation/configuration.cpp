// Configuration: the single-instance rule, the tunables reader and the piece-template lookups.
#include "foundation/configuration.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/engine.h"
#include "engine/files.h"
#include "foundation/json_text.h"

namespace {

using V = ConfigurationValues;

// One accepted setting: where it lives and the values that make sense for it. The bounds
// keep a typo ("hintDelay": 5000) from turning into a game that seems frozen.
struct Tunable {
  const char* name;
  // Pointers to members, so one row works on whichever ConfigurationValues object Set is given.
  // The alternative held here also decides which JSON type the setting accepts.
  std::variant<float V::*, int V::*, bool V::*> member;
  // Both ends are inclusive. The true/false rows leave them at 0, and Set returns before it would
  // look at them.
  double lo = 0, hi = 0;
};

// An upper bound for each single amount or price, not for a sum. It is far below the largest int,
// which the narrowing cast in Set relies on.
constexpr int kMaxCoins = 1000000;
constexpr int kMaxLevels = 10000;

// The one list behind reading, name lookup and TunableNames: a setting without a row here is
// refused as unknown. It is built on first use and must stay unchanged afterwards, because
// TunableNamed keeps pointers to its rows.
const std::vector<Tunable>& Tunables() {
  static const std::vector<Tunable> table = {
      {"swapTime", &V::swapTime, 0, 5},
      {"destroyTime", &V::destroyTime, 0, 5},
      {"dropTime", &V::dropTime, 0, 5},
      {"hintDelay", &V::hintDelay, 0, 600},
      {"showHint", &V::showHint},
      {"scoreItem", &V::scoreItem, 0, 100000},
      {"finishedScoreItem", &V::finishedScoreItem, 0, 100000},
      {"bonus1Star", &V::bonus1Star, 0, kMaxCoins},
      {"startingCoins", &V::startingCoins, 0, kMaxCoins},
      {"bonus2Star", &V::bonus2Star, 0, kMaxCoins},
      {"bonus3Star", &V::bonus3Star, 0, kMaxCoins},
      {"maxLevel", &V::maxLevel, 1, kMaxLevels},
      {"plusMoves", &V::plusMoves, 0, 1000},
      {"encouragingPopup", &V::encouragingPopup, 0, 1000},
      {"autoPopup", &V::autoPopup, 0, kMaxLevels},
      {"beginFiveMoves", &V::beginFiveMoves},
      {"beginRainbow", &V::beginRainbow},
      {"beginBombBreaker", &V::beginBombBreaker},
      {"beginFiveMovesLevel", &V::beginFiveMovesLevel, 0, kMaxLevels},
      {"beginRainbowLevel", &V::beginRainbowLevel, 0, kMaxLevels},
      {"beginBombBreakerLevel", &V::beginBombBreakerLevel, 0, kMaxLevels},
      {"singleBreakerLevel", &V::singleBreakerLevel, 0, kMaxLevels},
      {"rowBreakerLevel", &V::rowBreakerLevel, 0, kMaxLevels},
      {"columnBreakerLevel", &V::columnBreakerLevel, 0, kMaxLevels},
      {"rainbowBreakerLevel", &V::rainbowBreakerLevel, 0, kMaxLevels},
      {"ovenBreakerLevel", &V::ovenBreakerLevel, 0, kMaxLevels},
      {"package1Amount", &V::package1Amount, 0, 1000},
      {"singleBreakerCost1", &V::singleBreakerCost1, 0, kMaxCoins},
      {"rowBreakerCost1", &V::rowBreakerCost1, 0, kMaxCoins},
      {"columnBreakerCost1", &V::columnBreakerCost1, 0, kMaxCoins},
      {"rainbowBreakerCost1", &V::rainbowBreakerCost1, 0, kMaxCoins},
      {"ovenBreakerCost1", &V::ovenBreakerCost1, 0, kMaxCoins},
      {"beginFiveMovesCost1", &V::beginFiveMovesCost1, 0, kMaxCoins},
      {"beginRainbowCost1", &V::beginRainbowCost1, 0, kMaxCoins},
      {"beginBombBreakerCost1", &V::beginBombBreakerCost1, 0, kMaxCoins},
      {"keepPlayingCost", &V::keepPlayingCost, 0, kMaxCoins},
      {"skipLevelCost", &V::skipLevelCost, 0, kMaxCoins},
      {"touchIsSwallowed", &V::touchIsSwallowed},
      {"maxLife", &V::maxLife, 1, 100},
      {"lifeRecoveryHour", &V::lifeRecoveryHour, 0, 1000},
      {"lifeRecoveryMinute", &V::lifeRecoveryMinute, 0, 59},
      {"lifeRecoverySecond", &V::lifeRecoverySecond, 0, 59},
      {"recoveryCostPerLife", &V::recoveryCostPerLife, 0, kMaxCoins},
  };
  return table;
}

// Worded to follow "not" in the messages of Set. Only lists and objects are left by the last line.
const char* KindOf(const nlohmann::json& v) {
  if (v.is_boolean()) return "true/false";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_null()) return "null";
  return v.is_array() ? "a list" : "an object";
}

// std::to_string writes six decimals, so 0.5 arrives as "0.500000" and leaves as "0.5", while 5
// goes from "5.000000" through "5." to "5". The decimal point stops the stripping, so 1000000
// keeps its own zeros.
std::string Bounds(double lo, double hi) {
  auto text = [](double d) {
    std::string s = std::to_string(d);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  return "between " + text(lo) + " and " + text(hi);
}

// Writes one value into `into`, or says why it cannot.
std::optional<std::string> Set(const Tunable& t, const nlohmann::json& v, V& into) {
  const std::string key = std::string("'") + t.name + "'";
  // JSON true and false do not count as numbers, nor 0 and 1 as booleans, so neither kind of
  // setting accepts the other's values.
  if (auto* m = std::get_if<bool V::*>(&t.member)) {
    if (!v.is_boolean()) return key + " must be true or false, not " + KindOf(v);
    into.*(*m) = v.get<bool>();
    return std::nullopt;
  }
  if (!v.is_number()) return key + " must be a number, not " + KindOf(v);
  if (auto* m = std::get_if<int V::*>(&t.member)) {
    // Goes by how the number is written: 5.0 is stored as floating point and is refused for an int
    // setting, whereas a float setting accepts a plain 5.
    if (!v.is_number_integer()) return key + " must be a whole number, got " + v.dump();
    // Unsigned values beyond int64 arrive as number_unsigned and are out of range anyway.
    bool huge = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX);
    // The huge test comes first because reading such a value as int64_t would turn it negative;
    // the short circuit skips those reads.
    if (huge || v.get<int64_t>() < t.lo || v.get<int64_t>() > t.hi)
      return key + " must be " + Bounds(t.lo, t.hi) + ", got " + v.dump();
    // Cannot overflow: the value has passed its bounds, and no int row allows more than 1000000.
    into.*(*m) = static_cast<int>(v.get<int64_t>());
    return std::nullopt;
  }
  double d = v.get<double>();
  // Written as "not inside" rather than "below or above" so that a NaN, for which both comparisons
  // are false, is refused too.
  if (!(d >= t.lo && d <= t.hi))
    return key + " must be " + Bounds(t.lo, t.hi) + ", got " + v.dump();
  // Only the float alternative can be left here, since the bool and int branches have returned;
  // std::get would throw on another one.
  into.*std::get<float V::*>(t.member) = static_cast<float>(d);
  return std::nullopt;
}

}  // namespace

// The test matters for a duplicate: when it goes away, `instance` must keep pointing at the one
// that stayed.
Configuration::~Configuration() {
  if (instance == this) instance = nullptr;
}

// The first instance to wake wins. A later one has its whole game object destroyed and returns
// before it touches `instance` or asks to outlive a scene change.
void Configuration::Awake() {
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
}

// Repeats the destructor's step so that `instance` is already cleared when the component is told
// of its destruction. Running both is harmless, as the second finds nothing to clear.
void Configuration::OnDestroy() {
  if (instance == this) instance = nullptr;
}

std::vector<std::string> Configuration::TunableNames() {
  std::vector<std::string> names;
  for (const Tunable& t : Tunables()) names.emplace_back(t.name);
  return names;
}

namespace {

// The setting of that name, or nullptr; every game set up reads every setting by name.
const Tunable* TunableNamed(std::string_view name) {
  // The keys are views of the table's string literals and the values point into the static table,
  // so neither can dangle. Should two rows share a name, the later one would be found.
  static const std::unordered_map<std::string_view, const Tunable*> byName = [] {
    std::unordered_map<std::string_view, const Tunable*> m;
    for (const Tunable& t : Tunables()) m[t.name] = &t;
    return m;
  }();
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second;
}

}  // namespace

// All or nothing: returns nullopt once every setting is stored, or a message starting with
// `source` and changes nothing. Settings absent from `obj` keep their present values.
std::optional<std::string> Configuration::ApplyJson(const nlohmann::json& obj,
                                                    const std::string& source) {
  if (!obj.is_object()) return source + ": expected an object of setting names and values";
  // Changes gather in this copy, so an error halfway leaves the live values alone. The refill
  // check after the loop sees the merged result: a file that only sets the minutes to 0 is judged
  // together with the hours and seconds already in force.
  ConfigurationValues next = *this;
  // Held back until everything has passed, because the model lives in K::Config and not in the
  // copied values.
  std::optional<K::RevModel> model;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (it.key() == "revModel") {
      // Normally delivered by remote settings; a config file may choose it for testing.
      const std::string name = it.value().is_string() ? it.value().get<std::string>() : "";
      if (name == "Ads")
        model = K::RevModel::Ads;
      else if (name == "IAP")
        model = K::RevModel::IAP;
      else
        return source + ": 'revModel' must be \"Ads\" or \"IAP\"";
      continue;
    }
    const Tunable* found = TunableNamed(it.key());
    if (!found) return source + ": unknown setting '" + it.key() + "'";
    if (auto err = Set(*found, it.value(), next)) return source + ": " + *err;
  }
  // The lives bar divides by the refill interval.
  if (next.lifeRecoveryHour * 3600 + next.lifeRecoveryMinute * 60 + next.lifeRecoverySecond < 1)
    return source +
           ": 'lifeRecoveryHour', 'lifeRecoveryMinute' and 'lifeRecoverySecond' "
           "give a refill interval of 0 seconds; it must be at least 1";
  // Assigns only the settings part of this component; its other state is untouched.
  static_cast<ConfigurationValues&>(*this) = next;
  if (model) K::Config::revModel = *model;
  return std::nullopt;
}

std::optional<std::string> Configuration::LoadTunablesFile(const std::string& path) {
  constexpr size_t kMaxTunablesBytes = 1024 * 1024;
  std::string why;
  std::shared_ptr<const std::string> text = engine::ReadKeptText(path, kMaxTunablesBytes, &why);
  if (!text) return path + ": " + why;
  // Every game set up on a thread reads the same file: keep its last parse.
  thread_local std::shared_ptr<const std::string> lastText;
  thread_local nlohmann::json lastDoc;
  // Comparing pointers first avoids comparing the text when the same kept copy comes back. Equal
  // text in a different copy, even from another path, also reuses the parse.
  if (!lastText || (text != lastText && *text != *lastText)) {
    nlohmann::json doc;
    // Parsed into a local document, so a bad file returns here with the previous text and parse
    // still matching each other.
    if (auto err = ParseJsonText(*text, kMaxTunablesBytes, 16, doc)) return path + ": " + *err;
    // Cleared before the document is replaced, so the old text is never paired with the new parse.
    lastText = nullptr;
    lastDoc = std::move(doc);
    lastText = text;
  }
  // Applied on each call even when the parse is reused, since this object may hold other values
  // than the one set up before.
  return ApplyJson(lastDoc, path);
}

// Gives an empty string for a kind without a template. The table lookups do not check their index,
// so ColorIndex must give 1..6 for the coloured kinds and 1..20 for collectibles.
std::string Configuration::ItemTemplate(ITEM_TYPE type) {
  const int v = static_cast<int>(type);
  const int colour = ItemKind::ColorIndex(type);
  // One row per colour. The order of the first four columns is fixed by the (v + 1) % 4 lookup
  // below; the cross stands in column 4, which that remainder cannot reach.
  static const std::string kColourPieces[6][5] = {
      {Item1(), Item1Column(), Item1Row(), Item1Bomb(), Item1Cross()},
      {Item2(), Item2Column(), Item2Row(), Item2Bomb(), Item2Cross()},
      {Item3(), Item3Column(), Item3Row(), Item3Bomb(), Item3Cross()},
      {Item4(), Item4Column(), Item4Row(), Item4Bomb(), Item4Cross()},
      {Item5(), Item5Column(), Item5Row(), Item5Bomb(), Item5Cross()},
      {Item6(), Item6Column(), Item6Row(), Item6Bomb(), Item6Cross()},
  };
  static const std::string kRockets[6] = {Rocket1(), Rocket2(), Rocket3(),
                                          Rocket4(), Rocket5(), Rocket6()};
  static const std::string kMines[6] = {ToyMine1(), ToyMine2(), ToyMine3(),
                                        ToyMine4(), ToyMine5(), ToyMine6()};
  static const std::string kLegoBoxes[6] = {LegoBox1(), LegoBox2(), LegoBox3(),
                                            LegoBox4(), LegoBox5(), LegoBox6()};
  static const std::string kCollectibles[20] = {
      Collectible1(),  Collectible2(),  Collectible3(),  Collectible4(),  Collectible5(),
      Collectible6(),  Collectible7(),  Collectible8(),  Collectible9(),  Collectible10(),
      Collectible11(), Collectible12(), Collectible13(), Collectible14(), Collectible15(),
      Collectible16(), Collectible17(), Collectible18(), Collectible19(), Collectible20(),
  };

  if (type == ITEM_TYPE::ITEM_COLORCONE) return ItemColorCone();
  if (type == ITEM_TYPE::BREAKABLE) return Breakable();
  // Kinds 3..26 are six colours of four pieces each. For example 3 gives 4 % 4 = 0, the plain
  // piece, then 4 gives 1 (column), 5 gives 2 (row), 6 gives 3 (bomb), and 7 is back at 0.
  if (v >= 3 && v <= 26) return kColourPieces[colour - 1][(v + 1) % 4];
  if (ItemKind::IsXBreaker(type)) return kColourPieces[colour - 1][4];
  if (ItemKind::IsGingerbread(type)) return kRockets[colour - 1];
  // Indexed by the kind's number, not its colour: 35 takes the first entry and 40 the last.
  if (ItemKind::IsChocolate(type)) return kMines[v - 35];
  if (ItemKind::IsRockCandy(type)) return kLegoBoxes[colour - 1];
  if (ItemKind::IsCollectible(type)) return kCollectibles[colour - 1];
  return {};
}

std::string Configuration::CookieExplosionOf(int color) {
  switch (color) {
    case 1: return BlueBoxExplosion();
    case 2: return GreenBoxExplosion();
    case 3: return OrangeCookieExplosion();
    case 4: return PurpleCookieExplosion();
    case 5: return RedCookieExplosion();
    case 6: return YellowCookieExplosion();
    default: return {};
  }
}

// `color` counts only for COOKIE; the other bursts look the same for any colour. An empty string
// means there is no effect to play.
std::string Configuration::BurstOf(BURST burst, int color) {
  switch (burst) {
    case BURST::COOKIE: return CookieExplosionOf(color);
    case BURST::MARSHMALLOW: return BreakableExplosion();
    case BURST::CHOCOLATE: return MineExplosion();
    default: return {};
  }
}

namespace {

struct GoalPictureRow {
  TARGET_TYPE goal;
  std::string (*picture)();  // nullptr: the counted piece of the goal's colour
  float iconScale;           // 0: the icon keeps its own scale
};

// A goal counts as shown exactly when it has a row here. ITEM and COLLECTIBLE have no fixed
// picture because theirs depends on the goal's colour.
const GoalPictureRow kGoalPictures[] = {
    {TARGET_TYPE::ITEM, nullptr, 1.0f},
    {TARGET_TYPE::BREAKABLE, &Configuration::Breakable, 1.0f},
    {TARGET_TYPE::WAFFLE, &Configuration::Waffle1, 0.75f},
    {TARGET_TYPE::COLLECTIBLE, nullptr, 1.0f},
    {TARGET_TYPE::COLUMN_ROW_BREAKER, &Configuration::ColumnRowBreaker, 0},
    {TARGET_TYPE::BOMB_BREAKER, &Configuration::GenericBombBreaker, 0},
    {TARGET_TYPE::X_BREAKER, &Configuration::GenericXBreaker, 0},
    {TARGET_TYPE::LOCK, &Configuration::Lock1, 0.75f},
    {TARGET_TYPE::COLORCONE, &Configuration::ItemColorCone, 0},
    {TARGET_TYPE::ROCKET, &Configuration::RocketGeneric, 0},
    {TARGET_TYPE::TOYMINE, &Configuration::ToyMine1, 0},
    {TARGET_TYPE::ROCK_CANDY, &Configuration::LegoBoxGeneric, 0},
};

const GoalPictureRow* GoalPictureOf(TARGET_TYPE goal) {
  for (const GoalPictureRow& row : kGoalPictures)
    if (row.goal == goal) return &row;
  return nullptr;
}

}  // namespace

// A fixed picture wins and `color` is then ignored. Otherwise the colour selects the counted
// piece, whose own template is used. Empty when the goal has no row or no piece matches.
std::string Configuration::GoalTemplate(TARGET_TYPE goal, int color) {
  const GoalPictureRow* row = GoalPictureOf(goal);
  if (!row) return {};
  if (row->picture) return row->picture();
  const ITEM_TYPE piece = ItemKind::CountedPiece(goal, color);
  return piece == ITEM_TYPE::NONE ? std::string() : ItemTemplate(piece);
}

// 0 is returned both for a goal without a row and for an icon that keeps its own scale; GoalShown
// tells the two apart.
float Configuration::GoalIconScale(TARGET_TYPE goal) {
  const GoalPictureRow* row = GoalPictureOf(goal);
  return row ? row->iconScale : 0;
}

bool Configuration::GoalShown(TARGET_TYPE goal) { return GoalPictureOf(goal) != nullptr; }

// Covers one to three layers; any other count, 0 included, gives an empty string.
std::string Configuration::WaffleTemplate(int layers) {
  switch (layers) {
    case 1: return Waffle1();
    case 2: return Waffle2();
    case 3: return Waffle3();
    default: return {};
  }
}
