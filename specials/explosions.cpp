// Explosions of special pieces and the areas they destroy, the activation of a tapped special,
// and the two sweeps a rainbow starts: the whole board column by column, and one colour.
#include <string>
#include <vector>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {

bool BothColRowBreakers(const Item& a, const Item& b) {
  return (Item::IsColumnBreaker(a.type) || Item::IsRowBreaker(a.type)) &&
         (Item::IsColumnBreaker(b.type) || Item::IsRowBreaker(b.type));
}

// 1 blue .. 6 yellow for plain pieces and their specials; 0 for every other kind.
int ColourFamily(ITEM_TYPE type) {
  const ITEM_TYPE cookie = Item::GetCookie(type);
  return cookie == ITEM_TYPE::NONE ? 0 : (static_cast<int>(cookie) + 1) / 4;
}


std::string BombEffect(int colour) {
  switch (colour) {
    case 1: return Configuration::BreakerExplosion1();
    case 2: return Configuration::BreakerExplosion2();
    case 3: return Configuration::BreakerExplosion3();
    case 4: return Configuration::BreakerExplosion4();
    case 5: return Configuration::BreakerExplosion5();
    case 6: return Configuration::BreakerExplosion6();
    default: return {};
  }
}

std::string StripedEffect(int colour) {
  switch (colour) {
    case 1: return Configuration::ColRowBreaker1();
    case 2: return Configuration::ColRowBreaker2();
    case 3: return Configuration::ColRowBreaker3();
    case 4: return Configuration::ColRowBreaker4();
    case 5: return Configuration::ColRowBreaker5();
    case 6: return Configuration::ColRowBreaker6();
    default: return {};
  }
}

std::string StripeAnimation(int colour) {
  switch (colour) {
    case 1: return Configuration::ColumnBreakerAnimation1();
    case 2: return Configuration::ColumnBreakerAnimation2();
    case 3: return Configuration::ColumnBreakerAnimation3();
    case 4: return Configuration::ColumnBreakerAnimation4();
    case 5: return Configuration::ColumnBreakerAnimation5();
    case 6: return Configuration::ColumnBreakerAnimation6();
    default: return {};
  }
}

// Effects sit in front of the pieces.
constexpr float kEffectDepth = -12.0f;
constexpr float kStripeLifetime = 1.0f;

void SpawnEffect(const std::string& path, engine::Vector3 at) {
  if (path.empty()) return;
  engine::EffectPool::Spawn(path, at);  // nullptr (logged) when the template is missing
}

engine::Routine RemoveAfter(engine::Ref<engine::Object> object, float seconds) {
  co_await engine::Wait(seconds);
  if (object) engine::E().Destroy(object.get());
}

// A stripe sweeping across the board, turned by `degrees` about the axis towards the viewer.
// The board removes it, since the piece that fired it is gone long before.
void SpawnStripe(Item& piece, int colour, float degrees) {
  const std::string path = StripeAnimation(colour);
  if (path.empty()) return;
  engine::Object* stripe = engine::E().resources.Instantiate(path);
  if (!stripe) return;
  engine::Vector3 at = piece.gameObject()->position();
  at.z = kEffectDepth;
  stripe->SetPosition(at);
  stripe->localEulerAngles = engine::Vector3(0.0f, 0.0f, -degrees);
  engine::Ref<engine::Object> ref(stripe);
  if (piece.board)
    piece.board->StartCoroutine(RemoveAfter(ref, kStripeLifetime));
  else
    engine::E().Destroy(stripe);
}

// Every piece of an area goes, a rainbow among them taking one random colour with it first.
// A rainbow that is already going does not start a second sweep. A locked one sweeps too; the
// destruction that follows breaks its lock, as it does in the bonus play at a level's end.
void DestroyArea(const std::vector<Item*>& area) {
  std::vector<engine::Ref<Item>> pieces;
  pieces.reserve(area.size());
  for (Item* piece : area)
    if (piece) pieces.emplace_back(piece);
  for (auto& piece : pieces) {
    if (!piece) continue;  // gone while an earlier entry exploded
    if (piece->type == ITEM_TYPE::ITEM_COLORCONE && !piece->destroying && StageLoader::instance)
      piece->DestroyItemsSameColor(StageLoader::instance->RandomColor());
    if (piece) piece->Destroy(false);
  }
}

engine::Vector3 EffectPoint(const Item& piece) { return piece.gameObject()->position(); }

}  // namespace

// ---------------------------------------------------------------- explosions

void Item::CookieExplosion() {
  PlayCue(SOUND_CUE::CookieCrushAudio);
  // Every matched piece plays this one: with effects off (no one watching), not even its
  // template and place are worked out.
  if (engine::EffectPool::enabled)
    SpawnEffect(Configuration::CookieExplosionOf(ColourFamily(type)), EffectPoint(*this));
}

void Item::BombBreakerExplosion() {
  PlayCue(SOUND_CUE::BombExplodeAudio);
  BombBreakerDestroy();
  engine::Vector3 at = EffectPoint(*this);
  at.z = kEffectDepth;
  SpawnEffect(IsBombBreaker(type) ? BombEffect(ColourFamily(type)) : std::string(), at);
}

void Item::XBreakerExplosion() {
  PlayCue(SOUND_CUE::ColRowBreakerExplodeAudio);
  XBreakerDestroy();
  const int colour = ColourFamily(type);
  SpawnEffect(StripedEffect(colour), EffectPoint(*this));
  SpawnStripe(*this, colour, 45.0f);
  SpawnStripe(*this, colour, -45.0f);
}

void Item::RainbowExplosion() {
  PlayCue(SOUND_CUE::RainbowExplodeAudio);
  SpawnEffect(Configuration::RainbowExplosion(), EffectPoint(*this));
}

void Item::ColumnBreakerExplosion() {
  PlayCue(SOUND_CUE::ColRowBreakerExplodeAudio);
  ColumnDestroy(-1);
  // Another kind fired as a column (an in-level booster) clears it without the look.
  const int colour = IsColumnBreaker(type) ? ColourFamily(type) : 0;
  SpawnEffect(StripedEffect(colour), EffectPoint(*this));
  SpawnStripe(*this, colour, 0.0f);
}

void Item::RowBreakerExplosion() {
  PlayCue(SOUND_CUE::ColRowBreakerExplodeAudio);
  RowDestroy(-1);
  const int colour = IsRowBreaker(type) ? ColourFamily(type) : 0;
  SpawnEffect(StripedEffect(colour), EffectPoint(*this));
  SpawnStripe(*this, colour, 90.0f);
}

void Item::BombBreakerDestroy() {
  if (board && node) DestroyArea(board->ItemAround(node));
}

void Item::XBreakerDestroy() {
  if (board && node) DestroyArea(board->XCrossItems(node));
}

void Item::ColumnDestroy(int col) {
  if (!board) return;
  if (col == -1) {
    if (!node) return;
    col = node->j;
  }
  DestroyArea(board->ColumnItems(col));
}

void Item::RowDestroy(int row) {
  if (!board) return;
  if (row == -1) {
    if (!node) return;
    row = node->i;
  }
  DestroyArea(board->RowItems(row));
}

void Item::DestroyItemsSameColor(int itemColor) {
  // Colour 0 is no colour (rainbows, marshmallows, chocolate): there is nothing to sweep.
  if (!board || itemColor <= 0) return;
  for (Item* piece : board->GetListItems())
    if (piece && piece->color == itemColor) board->sameColorList.emplace_back(piece);
  board->DestroySameColorList();
}

// ---------------------------------------------------------------- a tapped special

void Item::RainbowDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || thisItem->IsCollectible() || otherItem->IsCollectible()) return;
  if (thisItem->type != ITEM_TYPE::ITEM_COLORCONE || otherItem->type != ITEM_TYPE::ITEM_COLORCONE)
    return;  // taps hand over one piece, so a rainbow never meets another kind here
  if (board) board->DoubleRainbowDestroy();
  thisItem->Destroy(false);
  otherItem->Destroy(false);
}

void Item::TwoColRowBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !BothColRowBreakers(*thisItem, *otherItem)) return;
  // On a lone breaker the second write stands; its own routine below sets the effect.
  thisItem->effect = BREAKER_EFFECT::CROSS;
  otherItem->effect = BREAKER_EFFECT::NONE;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (board) board->FindMatches();
}

void Item::TwoBombBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !IsBombBreaker(thisItem->type) || !IsBombBreaker(otherItem->type))
    return;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (board) board->FindMatches();
}

void Item::TwoXBreakerDestory(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !IsXBreaker(thisItem->type) || !IsXBreaker(otherItem->type))
    return;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (board) board->FindMatches();
}

// Combinations of two different kinds. A tap hands over the tapped piece as both arguments,
// and nothing in the game pairs two different specials, so these have nothing to do: each
// special of a pair still fires on its own when it is destroyed.
void Item::ColRowBreakerAndBombBreakerDestroy(Item*, Item*) {}

void Item::ColRowBreakerAndXBreakerDestroy(Item*, Item*) {}

void Item::BombBreakerAndXBreakerDestroy(Item*, Item*) {}

void Item::simpleColumnBreaderDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !IsColumnBreaker(thisItem->type)) return;
  // Read when the destroy animation starts, after every routine of the tap has run.
  thisItem->effect = BREAKER_EFFECT::COLUMN_EFFECT;
  if (board) board->FindMatches();
}

void Item::simpleRowBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !IsRowBreaker(thisItem->type)) return;
  thisItem->effect = BREAKER_EFFECT::ROW_EFFECT;
  if (board) board->FindMatches();
}

// ---------------------------------------------------------------- board-wide

std::vector<Item*> itemGrid::ItemAround(Node* node) const {
  std::vector<Item*> items;
  if (!node) return items;
  for (int i = node->i - 1; i <= node->i + 1; ++i)
    for (int j = node->j - 1; j <= node->j + 1; ++j)
      if (Node* n = GetNode(i, j)) items.push_back(n->item.get());
  return items;
}

std::vector<Item*> itemGrid::XCrossItems(Node* node) const {
  std::vector<Item*> items;
  if (!node) return items;
  auto add = [&](int i, int j) {
    if (Node* n = GetNode(i, j); n && n->item) items.push_back(n->item.get());
  };
  for (int r = 0; r < height(); ++r) {
    const int d = r > node->i ? r - node->i : node->i - r;
    if (d == 0) {
      add(r, node->j);
    } else {
      add(r, node->j - d);
      add(r, node->j + d);
    }
  }
  return items;
}

std::vector<Item*> itemGrid::ColumnItems(int column) const {
  std::vector<Item*> items;
  if (column < 0 || column >= width()) return items;
  for (int i = 0; i < height(); ++i)
    if (Node* n = GetNode(i, column)) items.push_back(n->item.get());
  return items;
}

std::vector<Item*> itemGrid::RowItems(int row) const {
  std::vector<Item*> items;
  if (row < 0 || row >= height()) return items;
  for (int j = 0; j < width(); ++j)
    if (Node* n = GetNode(row, j)) items.push_back(n->item.get());
  return items;
}

void itemGrid::DoubleRainbowDestroy() { StartCoroutine(DestroyWholeBoard()); }

engine::Routine itemGrid::DestroyWholeBoard() {
  for (int c = 0; c < width(); ++c) {
    std::vector<engine::Ref<Item>> column;
    for (Item* piece : ColumnItems(c))
      if (piece) column.emplace_back(piece);
    for (auto& piece : column) {
      if (!piece || !piece->Destroyable()) continue;
      // A piece already going (the tapped rainbow) still shows the sweep passing over it.
      SpawnEffect(Configuration::RainbowExplosion(), EffectPoint(*piece));
      piece->Destroy(false);
    }
    co_await engine::Wait(0.2f);
  }
  StartCoroutine(DestroyMatches());
}

void itemGrid::DestroySameColorList() { StartCoroutine(StartDestroySameColorList()); }

engine::Routine itemGrid::StartDestroySameColorList() {
  // Sweeps overlap when a rainbow is caught while another sweep runs. Only the first one sees
  // the state to give back, and only the last one to end gives it back.
  if (sameColorSweeps++ == 0) stateBeforeSameColor = state;
  state = GAME_STATE::DESTROYING_ITEMS;
  co_await engine::Wait(0.1f);

  // One queue for every sweep: the first to reach its end empties it, which ends the others.
  for (size_t index = 0; index < sameColorList.size(); ++index) {
    engine::Ref<Item> piece = sameColorList[index];
    if (!piece || piece->destroying) continue;
    SpawnEffect(Configuration::RainbowExplosion(), EffectPoint(*piece));
    piece->Destroy(false);
    co_await engine::Wait(0.1f);
  }
  sameColorList.clear();

  // Someone else may have moved the board on meanwhile (a popup): that state stands.
  if (--sameColorSweeps == 0 && state == GAME_STATE::DESTROYING_ITEMS)
    state = stateBeforeSameColor;
  StartCoroutine(DestroyMatches());
}
