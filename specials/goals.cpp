// Goal accounting and the flying pieces, score goals, the end of a level (the automatic play
// after an early win, stars and the saved result) and the goal, five-moves and praise popups.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "board/tile.h"
#include "engine/animation_curve.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

// Flying pieces cross the board and the displays, so they draw above both.
constexpr int kOnTopUILayer = 20;
constexpr float kFlightCurveEnd = 0.4f;
// Pre-win play fires specials until none is left; a special that refuses to go away must not
// hold the win popup back for ever.
constexpr int kMaxAutoPlaySpecials = 1000;

struct GoalSlot {
  TARGET_TYPE type;
  int color;
  int amount;
  int* left;
};

std::array<GoalSlot, 4> GoalSlots(itemGrid& g) {
  static const StageData kNoLevel{};
  const StageData& l =
      StageLoader::instance ? static_cast<const StageData&>(*StageLoader::instance) : kNoLevel;
  return {{{l.target1Type, l.target1Color, l.target1Amount, &g.target1Left},
           {l.target2Type, l.target2Color, l.target2Amount, &g.target2Left},
           {l.target3Type, l.target3Color, l.target3Amount, &g.target3Left},
           {l.target4Type, l.target4Color, l.target4Amount, &g.target4Left}}};
}

bool HasSlotOfType(itemGrid& g, TARGET_TYPE type) {
  for (const GoalSlot& s : GoalSlots(g))
    if (s.type == type) return true;
  return false;
}

// One counted unit lowers the first open slot that fits; returns its number, 0 for none.
int TakeGoalSlot(itemGrid& g, TARGET_TYPE type, std::optional<int> color) {
  if (type == TARGET_TYPE::NONE || type == TARGET_TYPE::SCORE) return 0;
  int number = 0;
  for (const GoalSlot& s : GoalSlots(g)) {
    ++number;
    if (s.type != type || (color && s.color != *color) || *s.left <= 0) continue;
    *s.left -= 1;
    return number;
  }
  return 0;
}

// The small sprite object that carries one counted unit to its goal slot.
void LaunchFlyingPiece(itemGrid& g, const char* name, engine::Vector3 from,
                       const std::string& sprite, std::optional<engine::Vector3> scale, int slot) {
  engine::Engine& eng = engine::E();
  engine::Object* flying = eng.CreateObject(name);
  flying->SetPosition(from);
  if (scale) flying->localScale = *scale;
  auto* renderer = flying->AddComponent<engine::SpriteRenderer>();
  renderer->sortingLayer = kOnTopUILayer;
  if (!sprite.empty() && eng.resources.Has(sprite)) {
    renderer->picture = "art/" + sprite + ".svg";
    renderer->size = eng.resources.PictureSize(renderer->picture);
  }
  g.StartCoroutine(g.CollectItemAnim(flying, slot));
}

engine::Ref<engine::Object> SlotObject(const itemGrid& g, int slot) {
  switch (slot) {
    case 1:
      return g.target1;
    case 2:
      return g.target2;
    case 3:
      return g.target3;
    case 4:
      return g.target4;
    default:
      return {};
  }
}

// The fixed step at which a flight that took off at startTime has come to the end of its
// curve: the first ahead whose frame's time, taken as the flight takes it, is far enough.
int64_t LandingStep(float startTime, float speed) {
  const engine::Clock& clock = engine::E().clock;
  int64_t step = clock.nextFixedUnits;
  for (int guard = 0; guard < 100000; ++guard, step += engine::kFixedUnits) {
    // A step is taken in the frame that ends at or after it.
    const int64_t frame =
        (step + engine::kFrameUnits - 1) / engine::kFrameUnits * engine::kFrameUnits;
    const float t = (static_cast<float>(engine::UnitsToSeconds(frame)) - startTime) / speed;
    if (!(t < kFlightCurveEnd)) return step;
  }
  return clock.nextFixedUnits;  // never that far: fly step by step
}

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---------------------------------------------------------------- counting

void itemGrid::CollectItem(Item* item) {
  if (!item || !item->gameObject()) return;
  // Pieces of a kind no goal counts, and those counted at an exit, count for nothing here.
  const KindTraits& kind = Traits(item->type);
  if (kind.goal == TARGET_TYPE::NONE || kind.countedAtExit) return;
  const int slot = TakeGoalSlot(*this, kind.goal,
                                kind.goalByColor ? std::optional<int>(item->color) : std::nullopt);
  if (slot == 0) return;
  LaunchFlyingPiece(*this, kind.flyingName, item->gameObject()->position(),
                    Configuration::GoalTemplate(kind.goal, item->color), std::nullopt, slot);
}

void itemGrid::CollectWaffle(Waffle* waffle) {
  if (!waffle || !waffle->gameObject()) return;
  const int slot = TakeGoalSlot(*this, TARGET_TYPE::WAFFLE, std::nullopt);
  if (slot == 0) return;
  LaunchFlyingPiece(*this, "Flying Waffle", waffle->gameObject()->position(),
                    Configuration::GoalTemplate(TARGET_TYPE::WAFFLE, 0), engine::Vector3{0.75f, 0.75f, 0}, slot);
}

void itemGrid::CollectCage(Cage* cage) {
  if (!cage || !cage->gameObject()) return;
  const int slot = TakeGoalSlot(*this, TARGET_TYPE::LOCK, std::nullopt);
  if (slot == 0) return;
  LaunchFlyingPiece(*this, "Flying Cage", cage->gameObject()->position(),
                    Configuration::GoalTemplate(TARGET_TYPE::LOCK, 0), engine::Vector3{0.75f, 0.75f, 0}, slot);
}

bool itemGrid::CollectCollectible() {
  // The turn routine calls this once per step, after every destruction of the step has
  // scored and just before it decides the turn: score goals must be current by then.
  UpdateScoreGoals();
  const StageLoader* level = StageLoader::instance;
  if (!level || !HasSlotOfType(*this, TARGET_TYPE::COLLECTIBLE)) return false;
  for (Item* item : GetListItems()) {
    if (!item || !item->IsCollectible() || !item->node || item->destroying) continue;
    const Node* node = item->node;
    const bool atExit =
        (node->i == level->row - 1 && Contains(level->collectibleCollectColumnMarkers, node->j)) ||
        Contains(level->collectibleCollectNodeMarkers, node->i * level->column + node->j);
    if (!atExit) continue;
    const int slot = TakeGoalSlot(*this, TARGET_TYPE::COLLECTIBLE, item->color);
    if (slot == 0) continue;  // its colour is done: it stays where it is
    LaunchFlyingPiece(*this, Traits(item->type).flyingName, item->gameObject()->position(),
                      Configuration::GoalTemplate(TARGET_TYPE::COLLECTIBLE, item->color), std::nullopt, slot);
    item->Destroy(true);
    return true;
  }
  return false;
}

engine::Routine itemGrid::CollectItemAnim(engine::Object* flying, int slot) {
  engine::Ref<engine::Object> piece(flying);
  if (slot < 1 || slot > 4) {
    if (piece) engine::Destroy(piece.get());
    co_return;
  }
  co_await engine::FixedStep();

  const engine::Vector3 from = piece ? piece->position() : engine::Vector3{};
  engine::Ref<engine::Object> goal = SlotObject(*this, slot);
  const engine::Vector3 to = goal ? goal->position() : from;
  flyingItems += 1;

  // A curved path: each axis bends through a random point half-way. Only the look depends
  // on the bend, not the flight time, so it draws from the cosmetic generator.
  engine::Random& cosmetic = engine::E().cosmetic;
  engine::AnimationCurve x, y;
  x.AddKey(0, from.x);
  x.AddKey(kFlightCurveEnd, to.x);
  x.SmoothTangents(x.AddKey(kFlightCurveEnd / 2, from.x + cosmetic.Range(-2.0f, 2.0f)));
  y.AddKey(0, from.y);
  y.AddKey(kFlightCurveEnd, to.y);
  y.SmoothTangents(y.AddKey(kFlightCurveEnd / 2, from.y + cosmetic.Range(-1.0f, 0.0f)));

  // The more pieces in the air, the slower each new one flies.
  const float speed = 2.0f + 0.25f * static_cast<float>(flyingItems);
  const float startTime = engine::Time();
  float t = 0;
  while (t < kFlightCurveEnd) {
    t = (engine::Time() - startTime) / speed;
    if (piece) piece->SetPosition({x.Evaluate(t), y.Evaluate(t), 0});
    if (!engine::E().watched && t < kFlightCurveEnd) {
      // No one sees the flight: straight to the step at which it lands.
      co_await engine::FixedStepAt(LandingStep(startTime, speed));
      continue;
    }
    co_await engine::FixedStep();
  }

  PlayCue(SOUND_CUE::CollectTargetAudio);
  if (listener) listener->GoalCounted(slot);
  if (piece) engine::Destroy(piece.get());
  flyingItems -= 1;
}

bool itemGrid::IsLevelCompleted() const {
  return target1Left == 0 && target2Left == 0 && target3Left == 0 && target4Left == 0;
}

void itemGrid::UpdateScoreGoals() {
  for (const GoalSlot& s : GoalSlots(*this))
    if (s.type == TARGET_TYPE::SCORE) *s.left = std::max(0, s.amount - score);
}

// ---------------------------------------------------------------- the end of a level

std::vector<Item*> itemGrid::GetRandomItems(int n) {
  std::vector<Item*> candidates;
  for (Item* item : GetListItems())
    if (item && item->gameObject() && !item->gameObject()->destroyed() && item->node &&
        item->IsCookie())
      candidates.push_back(item);
  std::vector<Item*> picked;
  while (static_cast<int>(picked.size()) < n && !candidates.empty()) {
    const int k = engine::E().random.Range(0, static_cast<int>(candidates.size()));
    picked.push_back(candidates[static_cast<size_t>(k)]);
    candidates.erase(candidates.begin() + k);
  }
  return picked;
}

std::vector<Item*> itemGrid::GetAllSpecialItems() {
  std::vector<Item*> specials;
  for (Item* item : GetListItems())
    if (item && (item->type == ITEM_TYPE::ITEM_COLORCONE || Item::IsBreaker(item->type)))
      specials.push_back(item);
  return specials;
}

void itemGrid::HurryShow() {
  if (showRunning) engine::E().fastForward = kHurryFrames;
}

void itemGrid::EndShow() {
  if (!showRunning) return;
  showRunning = false;
  engine::E().fastForward = 0;
}

engine::Routine itemGrid::PreWinAutoPlay() {
  showRunning = true;
  HideHint();
  dropTime = 1;
  state = GAME_STATE::OPENING_POPUP;
  co_await engine::Wait(0.5f);

  OpenBoardPopup(completedPopup);
  PlayCue(SOUND_CUE::PopupCompletedAudio);
  co_await engine::Wait(1.0f);
  CloseBoardPopup("CompletedPopup(Clone)");
  co_await engine::Wait(0.5f);

  // Every move left becomes a breaker, fetched by a star from the moves counter.
  state = GAME_STATE::PRE_WIN_AUTO_PLAYING;
  std::vector<engine::Ref<Item>> chosen;
  for (Item* item : GetRandomItems(moveLeft)) chosen.emplace_back(item);
  for (engine::Ref<Item>& piece : chosen) {
    if (!piece) continue;
    piece->SetRandomNextType();
    piece->nextSound = false;
    moveLeft -= 1;
    if (listener) listener->MovesTaken(1);

    const engine::Vector3 start = listener ? listener->MovesPosition() : engine::Vector3{};
    const engine::Vector3 end = piece->gameObject()->position();
    engine::Object* star = engine::E().resources.Instantiate(Configuration::StarGold());
    if (!star) star = engine::E().CreateObject("StarGold(Clone)");
    engine::Ref<engine::Object> starRef(star);
    star->SetPosition(start);
    const float launched = engine::Time();
    for (;;) {
      const float u = (engine::Time() - launched) / 0.2f;
      if (u >= 1.0f) break;
      const float lift = std::sin(3.14159265f * std::clamp(u, 0.0f, 1.0f));
      if (starRef)
        starRef->SetPosition(engine::Vector3::Lerp(start, end, u) +
                             engine::Vector3{1, 1, 0} * lift);
      co_await engine::NextFrame();
    }
    if (starRef) engine::Destroy(starRef.get());
    if (piece) piece->Destroy(false);
    co_await engine::Wait(0.1f);
  }
  co_await engine::Wait(0.5f);

  // Fire the specials one at a time until the board holds none.
  int fired = 0;
  while (!GetAllSpecialItems().empty()) {
    if (fired++ == kMaxAutoPlaySpecials) {
      engine::Log("PreWinAutoPlay: specials keep coming; ending the level");
      break;
    }
    std::vector<Item*> specials = GetAllSpecialItems();
    Item* special = specials[static_cast<size_t>(
        engine::E().random.Range(0, static_cast<int>(specials.size())))];
    if (special->type == ITEM_TYPE::ITEM_COLORCONE && StageLoader::instance)
      special->DestroyItemsSameColor(StageLoader::instance->RandomColor());
    special->Destroy(false);

    while (destroyingItems > 0) co_await engine::Wait(0.1f);
    co_await engine::EndOfFrame();
    Drop();
    while (droppingItems > 0) co_await engine::Wait(0.1f);
    co_await engine::EndOfFrame();
    // Collectibles at exits leave and large groups get marked before the next look.
    if (GetAllSpecialItems().empty()) co_await DestroyMatches();
  }

  while (destroyingItems > 0) co_await engine::Wait(0.1f);
  co_await engine::EndOfFrame();
  while (droppingItems > 0) co_await engine::Wait(0.1f);
  co_await engine::EndOfFrame();
  co_await engine::Wait(0.5f);

  state = GAME_STATE::OPENING_POPUP;
  SaveLevelInfo();
  // The win popup opens at the pace it always does.
  EndShow();
  PlayCue(SOUND_CUE::PopupWinAudio);
  OpenBoardPopup(winPopup);
}

void itemGrid::SaveLevelInfo() {
  const StageLoader* level = StageLoader::instance;
  if (!level) return;
  star = score < level->score_Star_1   ? 0
         : score < level->score_Star_2 ? 1
         : score < level->score_Star_3 ? 2
                                       : 3;
  CoreData* data = CoreData::instance;
  if (!data) {
    engine::Log("SaveLevelInfo: no CoreData; the result is not saved");
    return;
  }
  const int earnedBefore = data->GetLevelStar(level->Stage);
  data->SaveLevelStatistics(level->Stage, score, star);
  const ConfigurationValues tune =
      Configuration::instance ? static_cast<const ConfigurationValues&>(*Configuration::instance)
                              : ConfigurationValues{};
  if (data->openedLevel == level->Stage && data->openedLevel < tune.maxLevel)
    data->SaveOpendedLevel(data->openedLevel + 1);
  const auto bonusFor = [&tune](int stars) {
    return stars == 1 ? tune.bonus1Star : stars == 2 ? tune.bonus2Star : stars == 3 ? tune.bonus3Star : 0;
  };
  // The bonus of the best result so far was paid when it was earned: a replay pays only what
  // its new stars add to it.
  starBonus = star > earnedBefore ? std::max(0, bonusFor(star) - bonusFor(earnedBefore)) : 0;
  if (starBonus > 0) data->SavePlayerCoin(SaturatingAdd(data->playerCoin, starBonus));
}

// ---------------------------------------------------------------- level popups

engine::Routine itemGrid::StartTargetPopup() {
  state = GAME_STATE::OPENING_POPUP;
  co_await engine::Wait(0.5f);
  PlayCue(SOUND_CUE::PopupTargetAudio);
  OpenBoardPopup(targetPopup);
  co_await engine::Wait(1.0f);
  CloseBoardPopup("Target(Clone)");
  co_await engine::Wait(0.2f);
  state = GAME_STATE::WAITING_USER_SWAP;
  ReadyForMove();
  if (Configuration::instance && Configuration::instance->beginFiveMoves)
    StartCoroutine(Plus5MovesPopup());
}

void itemGrid::TargetPopup() {
  StartCoroutine(StartTargetPopup());
}

engine::Routine itemGrid::Plus5MovesPopup() {
  if (Configuration::instance) Configuration::instance->beginFiveMoves = false;
  OpenBoardPopup(plus5MovesPopup);
  co_await engine::Wait(1.0f);
  CloseBoardPopup("Plus5MovesPopup(Clone)");
}

void itemGrid::ShowInspiringPopup() {
  // Which praise shows changes nothing on the board, so it leaves the board's draws alone.
  const int index = engine::E().cosmetic.Range(0, 3);
  switch (index) {
    case 0:
      PlayCue(SOUND_CUE::amazingAudio);
      StartCoroutine(InspiringPopup(amazingPopup, 0));
      break;
    case 1:
      PlayCue(SOUND_CUE::exellentAudio);
      StartCoroutine(InspiringPopup(excellentPopup, 1));
      break;
    default:
      PlayCue(SOUND_CUE::greatAudio);
      StartCoroutine(InspiringPopup(greatPopup, 2));
      break;
  }
}

engine::Routine itemGrid::InspiringPopup(PopupOpener* popup, int index) {
  static const char* const kOpenNames[] = {"AmazingPopup(Clone)", "ExcellentPopup(Clone)",
                                           "GreatPopup(Clone)"};
  showingInspiringPopup = true;
  OpenBoardPopup(popup);
  co_await engine::Wait(1.0f);
  if (index >= 0 && index <= 2) CloseBoardPopup(kOpenNames[index]);
  co_await engine::Wait(1.0f);
  showingInspiringPopup = false;
}
