// Boosters on the board: the armed in-level booster taking the touched piece (single, column,
// row, rainbow and the oven's exchange of two pieces), and the pre-level boosters at start.
#include <algorithm>
#include <utility>
#include <vector>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

const char* const kOvenSwapTween = "OvenSwap";

float SwapTime() {
  static const ConfigurationValues defaults;
  return Configuration::instance ? Configuration::instance->swapTime : defaults.swapTime;
}

// As in an explosion's area: a rainbow takes one random colour with it first, unless it is
// already going; a locked one sweeps too, and the lock then takes the hit.
void DestroyTaken(const engine::Ref<Item>& piece) {
  if (!piece) return;
  if (piece->type == ITEM_TYPE::ITEM_COLORCONE && !piece->destroying && StageLoader::instance)
    piece->DestroyItemsSameColor(StageLoader::instance->RandomColor());
  if (piece) piece->Destroy(false);
}

// One entry every 0.1 s, empty cells included, so a line always takes as long as it is.
engine::Routine WalkLine(std::vector<engine::Ref<Item>> line) {
  for (const engine::Ref<Item>& entry : line) {
    DestroyTaken(entry);
    co_await engine::Wait(0.1f);
  }
}

std::vector<engine::Ref<Item>> Snapshot(const std::vector<Item*>& items) {
  return std::vector<engine::Ref<Item>>(items.begin(), items.end());
}

// The bar disarms the booster and takes it from the stock. A board played without a bar (a
// test, a tool) still disarms, and the player's stock stays honest.
void Complete(itemGrid& grid) {
  if (BoosterListener::instance) {
    BoosterListener::instance->BoosterComplete();
    return;
  }
  const BOOSTER_TYPE used = grid.booster;
  grid.booster = BOOSTER_TYPE::NONE;
  itemGrid::TakeBoosterFromStock(used);
}

void ReportUse(BOOSTER_TYPE used) {
  if (BoosterListener::instance) BoosterListener::instance->ReportBoosterUsed(used);
}

// The saved stock of each in-level booster, in the order of BOOSTER_TYPE.
struct BoosterStockSlot {
  int CoreDataValues::*stock;
  void (CoreData::*save)(int);
};
const BoosterStockSlot kStocks[] = {
    {&CoreDataValues::singleBreaker, &CoreData::SaveSingleBreaker},
    {&CoreDataValues::columnBreaker, &CoreData::SaveColumnBreaker},
    {&CoreDataValues::rowBreaker, &CoreData::SaveRowBreaker},
    {&CoreDataValues::rainbowBreaker, &CoreData::SaveRainbowBreaker},
    {&CoreDataValues::ovenBreaker, &CoreData::SaveOvenBreaker},
};

const BoosterStockSlot* StockOf(BOOSTER_TYPE booster) {
  const int k = static_cast<int>(booster) - 1;
  return k >= 0 && k < 5 ? &kStocks[k] : nullptr;
}

// A piece the oven can take: movable, and neither going nor falling, so that no other
// animation moves it while it is exchanged.
bool OvenCanTake(const Item* piece) {
  return piece && piece->Movable() && !piece->destroying && !piece->dropping;
}

void MoveTo(Item& piece, engine::Vector3 world, float seconds) {
  engine::TweenSpec move;
  move.kind = engine::TweenSpec::Kind::MoveWorld;
  move.to = world;
  move.duration = seconds;
  move.ease = engine::Ease::Linear;
  move.name = kOvenSwapTween;
  engine::E().tweens.Start(piece.gameObject(), std::move(move));
}

// Puts the piece in the cell, as its own child, exactly at the cell's place.
void Settle(itemGrid& grid, Item& piece, Node& cell) {
  engine::E().tweens.Kill(piece.gameObject(), kOvenSwapTween);
  cell.item = &piece;
  piece.node = &cell;
  piece.i = cell.i;
  piece.j = cell.j;
  piece.gameObject()->SetParent(cell.gameObject(), /*keepWorld=*/true);
  piece.gameObject()->localPosition = grid.NodeLocalPosition(cell.i, cell.j);
}

void UnmarkAll(const std::vector<Node*>& nodes) {
  for (Node* node : nodes)
    if (node && node->ovenActive) node->RemoveOvenBoosterActive();
}

// A live, plain, movable piece at a uniformly drawn index; none (and no draw) when the board
// holds no such piece.
Item* RandomPlainPiece(const itemGrid& grid) {
  std::vector<Item*> candidates;
  for (Item* piece : grid.GetListItems())
    if (piece && !piece->destroying && piece->IsCookie() && piece->Movable())
      candidates.push_back(piece);
  if (candidates.empty()) return nullptr;
  const int pick = engine::E().random.Range(0, static_cast<int>(candidates.size()));
  return candidates[static_cast<size_t>(pick)];
}

}  // namespace

// ---------------------------------------------------------------- the booster bar's asks

int itemGrid::BoosterStock(BOOSTER_TYPE booster) {
  const BoosterStockSlot* slot = StockOf(booster);
  return slot && CoreData::instance ? CoreData::instance->*slot->stock : 0;
}

int itemGrid::TakeBoosterFromStock(BOOSTER_TYPE booster) {
  const BoosterStockSlot* slot = StockOf(booster);
  if (!slot || !CoreData::instance) return 0;
  const int now = CoreData::instance->*slot->stock;
  if (now < 1) return now;
  (CoreData::instance->*slot->save)(now - 1);
  return now - 1;
}

void itemGrid::BoosterPressed(BOOSTER_TYPE booster) {
  // Pieces the breakers destroy score once each, as a tapped group does.
  if (booster != BOOSTER_TYPE::OVEN_BREAKER) dropTime = 1;
}

void itemGrid::DisarmBooster(BOOSTER_TYPE cancelled) {
  booster = BOOSTER_TYPE::NONE;
  // A first piece chosen for a swap that will not happen must not stay marked.
  if (cancelled == BOOSTER_TYPE::OVEN_BREAKER) CancelOvenChoice();
}

// ---------------------------------------------------------------- pre-level boosters

void itemGrid::BeginBooster() {
  Configuration* config = Configuration::instance;
  if (!config) return;
  CoreData* data = CoreData::instance;

  if (config->beginFiveMoves) {
    // The flag stays set: the extra-moves popup shows it and clears it.
    if (data) data->SaveBeginFiveMoves(std::max(0, data->beginFiveMoves - 1));
    moveLeft += config->plusMoves;
  }

  // A board without a plain piece to turn cannot take the booster: nothing is placed and the
  // player keeps it in stock rather than paying for nothing.
  if (config->beginRainbow) {
    config->beginRainbow = false;
    if (Item* piece = RandomPlainPiece(*this)) {
      if (data) data->SaveBeginRainbow(std::max(0, data->beginRainbow - 1));
      piece->ChangeToRainbow();
    } else {
      engine::Log("BeginBooster: no plain piece for the rainbow; it stays in stock");
    }
  }
  if (config->beginBombBreaker) {
    config->beginBombBreaker = false;
    if (Item* piece = RandomPlainPiece(*this)) {
      if (data) data->SaveBeginBombBreaker(std::max(0, data->beginBombBreaker - 1));
      piece->ChangeToBombBreaker();
    } else {
      engine::Log("BeginBooster: no plain piece for the bomb breaker; it stays in stock");
    }
  }
}

// ---------------------------------------------------------------- in-level boosters

void itemGrid::DestroyBoosterItems(Item* item) {
  // While the oven exchanges two pieces the booster is still armed; a third touch must not
  // start another exchange.
  if (!item || booster == BOOSTER_TYPE::NONE || ovenSwapping) return;
  const BOOSTER_TYPE armed = booster;

  if (armed == BOOSTER_TYPE::OVEN_BREAKER) {
    if (OvenCanTake(item)) StartCoroutine(DestroyOvenBooster(item));
    return;
  }

  // A piece already going would cost a booster for nothing.
  if (item->IsCollectible() || item->destroying) return;
  if (armed == BOOSTER_TYPE::RAINBOW_BREAKER && !item->IsCookie()) return;

  // Held until the turn routine the booster starts has settled the board, as after a tap.
  lockSwap = true;
  switch (armed) {
    case BOOSTER_TYPE::SINGLE_BREAKER:
      DestroySingleBooster(item);
      break;
    case BOOSTER_TYPE::COLUMN_BREAKER:
      StartCoroutine(DestroyColumnBooster(item));
      break;
    case BOOSTER_TYPE::ROW_BREAKER:
      StartCoroutine(DestroyRowBooster(item));
      break;
    case BOOSTER_TYPE::RAINBOW_BREAKER:
      StartCoroutine(DestroyRainbowBooster(item));
      break;
    default:
      lockSwap = false;
      return;
  }
  Complete(*this);
  ReportUse(armed);
}

void itemGrid::DestroySingleBooster(Item* item) {
  HideHint();
  PlayCue(SOUND_CUE::SingleBoosterAudio);
  DestroyTaken(engine::Ref<Item>(item));
  StartCoroutine(DestroyMatches());
}

engine::Routine itemGrid::DestroyColumnBooster(Item* item) {
  std::vector<engine::Ref<Item>> line;
  if (item && item->node) line = Snapshot(ColumnItems(item->node->j));
  HideHint();
  PlayCue(SOUND_CUE::ColumnBoosterAudio);
  co_await WalkLine(std::move(line));
  StartCoroutine(DestroyMatches());
}

engine::Routine itemGrid::DestroyRowBooster(Item* item) {
  std::vector<engine::Ref<Item>> line;
  if (item && item->node) line = Snapshot(RowItems(item->node->i));
  HideHint();
  PlayCue(SOUND_CUE::RowBoosterAudio);
  co_await WalkLine(std::move(line));
  StartCoroutine(DestroyMatches());
}

engine::Routine itemGrid::DestroyRainbowBooster(Item* item) {
  HideHint();
  PlayCue(SOUND_CUE::RainbowBoosterAudio);
  // The sweep ends with a turn routine of its own.
  if (item) item->DestroyItemsSameColor(item->color);
  co_await engine::FixedStep();
}

engine::Routine itemGrid::DestroyOvenBooster(Item* item) {
  HideHint();
  engine::Ref<Item> second(item);
  if (!second) co_return;

  // The first choice may have gone or started to fall since it was made: this touch then
  // chooses afresh.
  if (!OvenCanTake(ovenTouchItem.get())) {
    CancelOvenChoice();
    ovenTouchItem = second;
    if (second->node) second->node->AddOvenBoosterActive();
    PlayCue(SOUND_CUE::ButtonClickAudio);
    co_await engine::FixedStep();
    co_return;
  }

  if (ovenTouchItem == second) {
    CancelOvenChoice();
    PlayCue(SOUND_CUE::ButtonClickAudio);
    co_await engine::FixedStep();
    co_return;
  }

  engine::Ref<Item> first = ovenTouchItem;
  ovenSwapping = true;
  lockSwap = true;
  ReportUse(BOOSTER_TYPE::OVEN_BREAKER);
  if (second->node) second->node->AddOvenBoosterActive();
  PlayCue(SOUND_CUE::OvenBoosterAudio);
  PlayCue(SOUND_CUE::ButtonClickAudio);
  const float seconds = SwapTime();
  const engine::Vector3 firstAt = first->gameObject()->position();
  const engine::Vector3 secondAt = second->gameObject()->position();
  MoveTo(*first, secondAt, seconds);
  MoveTo(*second, firstAt, seconds);
  co_await engine::Wait(seconds);

  UnmarkAll(nodes);
  Node* firstCell = first ? first->node : nullptr;
  Node* secondCell = second ? second->node : nullptr;
  const bool exchanged = firstCell && secondCell;
  if (exchanged) {
    Settle(*this, *first, *secondCell);
    Settle(*this, *second, *firstCell);
  } else {
    // One of the two was destroyed on the way: the other goes back, and the booster stays
    // armed since nothing was exchanged.
    for (Item* survivor : {first.get(), second.get()})
      if (survivor && survivor->node) Settle(*this, *survivor, *survivor->node);
  }
  co_await engine::EndOfFrame();

  ovenTouchItem.reset();
  ovenSwapping = false;
  if (exchanged) Complete(*this);
  co_await engine::Wait(0.1f);
  StartCoroutine(DestroyMatches());
}

void itemGrid::CancelOvenChoice() {
  ovenTouchItem.reset();
  UnmarkAll(nodes);
}

void Node::AddOvenBoosterActive() {
  if (ovenActive) return;  // one marker per cell
  engine::Object* marker =
      engine::E().resources.Instantiate(Configuration::BoosterActive(), gameObject());
  if (!marker) return;  // the missing template is logged
  marker->localPosition = grid->NodeLocalPosition(i, j);
  ovenActive = marker;
}

void Node::RemoveOvenBoosterActive() {
  if (ovenActive) engine::E().Destroy(ovenActive.get());
  ovenActive.reset();
}
