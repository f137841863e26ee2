// Obstacles and the layers of a cell: hits on marshmallow, chocolate and rock candy beside a
// destroyed piece, floor layers and locks, gingerbread rising from the bottom row, and what
// each obstacle shows and plays when it goes.
#include <string>
#include <vector>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "board/tile.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {


// Plain pieces are every fourth kind from BlueBox (3) on, blue first.
int CookieColor(ITEM_TYPE cookie) {
  const int t = static_cast<int>(cookie);
  return t >= 3 && t <= 23 && (t + 1) % 4 == 0 ? (t + 1) / 4 : 0;
}

// Effects are decoration: a template that is not registered yet just shows nothing.
void SpawnAt(const std::string& path, const engine::Object* at) {
  if (path.empty() || !at) return;
  engine::EffectPool::Spawn(path, at->position());
}

// Shows a template's picture on an object's own sprite. The template is built under an
// inactive holder so that, for the moment it exists, nothing updates or touches it. False when
// the template cannot be built.
bool ShowTemplateSprite(engine::Object* target, const std::string& templatePath) {
  if (templatePath.empty()) return false;
  engine::Object* holder = engine::E().CreateObject("Template Holder");
  holder->SetActive(false);
  engine::Object* copy = engine::E().resources.Instantiate(templatePath, holder);
  if (copy && target)
    if (auto* to = target->GetComponent<engine::SpriteRenderer>())
      if (auto* from = copy->GetComponent<engine::SpriteRenderer>()) {
        to->picture = from->picture;
        to->size = from->size;
      }
  engine::E().Destroy(holder);
  return copy != nullptr;
}

// Obstacles never hurt each other, and neither do collectibles or gingerbread; the pre-win
// play clears the board with its own breakers only.
bool HurtsNeighbours(const itemGrid& grid, const Item& destroyed) {
  if (grid.state == GAME_STATE::PRE_WIN_AUTO_PLAYING) return false;
  return Traits(destroyed.type).hurtsNeighbours;
}

// The live pieces of the four neighbour cells, top, right, bottom, left, that `wanted` picks.
template <class Pick>
std::vector<engine::Ref<Item>> NeighbourPieces(const Item& destroyed, Pick wanted) {
  std::vector<engine::Ref<Item>> found;
  const Node* n = destroyed.node;
  if (!n) return found;
  for (Node* cell : {n->TopNeighbor(), n->RightNeighbor(), n->BottomNeighbor(), n->LeftNeighbor()})
    if (cell && cell->item && wanted(*cell->item)) found.emplace_back(cell->item.get());
  return found;
}

// All are picked first: a hit may change what a cell holds.
void HitAll(const std::vector<engine::Ref<Item>>& pieces) {
  for (const engine::Ref<Item>& piece : pieces)
    if (piece) piece->Destroy(false);
}

// Hits the pieces of one row of the kinds table beside a destroyed piece that its
// destruction breaks.
void HitNeighboursOfRow(const itemGrid& grid, Item* item, const KindTraits* row) {
  if (!item || !row || !HurtsNeighbours(grid, *item)) return;
  const ITEM_TYPE type = item->type;
  const int color = item->color;
  HitAll(NeighbourPieces(*item, [row, type, color](const Item& p) {
    return &Traits(p.type) == row && KindRules::BreaksNeighbour(type, color, p.type, p.color);
  }));
}

}  // namespace

// ---------------------------------------------------------------- obstacle explosions

void Item::ObstacleBurst() {
  const KindTraits& kind = Traits(type);
  PlayCue(kind.explodeSound);
  SpawnAt(Configuration::BurstOf(kind.burst, color), gameObject());
}

void Item::GingerbreadExplosion() { ObstacleBurst(); }
void Item::MarshmallowExplosion() { ObstacleBurst(); }
void Item::ChocolateExplosion() { ObstacleBurst(); }
void Item::RockCandyExplosion() { ObstacleBurst(); }
void Item::CollectibleExplosion() { ObstacleBurst(); }

// ---------------------------------------------------------------- floor layers and locks

void Node::WaffleExplode() {
  if (!waffle || !item) return;
  // Only pieces that were matched or fired break the floor; obstacles going on it do not.
  if (!Traits(item->type).breaksFloor) return;
  PlayCue(SOUND_CUE::WaffleExplodeAudio);
  if (grid) grid->CollectWaffle(waffle.get());
  switch (waffle->type) {
    case WAFFLE_TYPE::WAFFLE_3:
      ShowTemplateSprite(waffle->gameObject(), Configuration::Waffle2());
      waffle->type = WAFFLE_TYPE::WAFFLE_2;
      break;
    case WAFFLE_TYPE::WAFFLE_2:
      ShowTemplateSprite(waffle->gameObject(), Configuration::Waffle1());
      waffle->type = WAFFLE_TYPE::WAFFLE_1;
      break;
    default:
      engine::E().Destroy(waffle->gameObject());
      waffle.reset();
      break;
  }
}

void Node::CageExplode() {
  if (!cage) return;
  if (item) SpawnAt(Configuration::CookieExplosionOf(CookieColor(Item::GetCookie(item->type))), item->gameObject());
  if (grid) grid->CollectCage(cage.get());
  PlayCue(SOUND_CUE::CageExplodeAudio);
  engine::E().Destroy(cage->gameObject());
  cage.reset();
  // The piece was marked as being destroyed when the lock took its hit; it stays out of
  // further hits for one destroy animation, then plays and falls like any other.
  if (item) item->StartCoroutine(item->ResetDestroying());
}

// ---------------------------------------------------------------- neighbours

void itemGrid::DestroyNeighborItems(Item* item) {
  // Most pieces go with no obstacle beside them: then none of the three hits anything.
  if (!item || !HurtsNeighbours(*this, *item) ||
      NeighbourPieces(*item, [](const Item& p) {
        return Traits(p.type).hitBy != NEIGHBOUR_HIT::NONE;
      }).empty())
    return;
  // The table says which rows are hit and in what order (marshmallow, chocolate, rock candy):
  // a new obstacle row with one of the hits is hit with no code of its own.
  for (int r = 0; r < kinds_table::kRowCount; ++r)
    if (kinds_table::kRows[r].hitBy != NEIGHBOUR_HIT::NONE)
      HitNeighboursOfRow(*this, item, &kinds_table::kRows[r]);
}

void itemGrid::DestroyMarshmallow(Item* item) {
  HitNeighboursOfRow(*this, item, FamilyRow(KIND_FAMILY::MARSHMALLOW));
}

void itemGrid::DestroyChocolate(Item* item) {
  HitNeighboursOfRow(*this, item, FamilyRow(KIND_FAMILY::CHOCOLATE));
}

void itemGrid::DestroyRockCandy(Item* item) {
  HitNeighboursOfRow(*this, item, FamilyRow(KIND_FAMILY::ROCK_CANDY));
}

// ---------------------------------------------------------------- gingerbread

bool itemGrid::IsGingerbreadTarget() const {
  const StageLoader* l = StageLoader::instance;
  return l && (l->target1Type == TARGET_TYPE::ROCKET || l->target2Type == TARGET_TYPE::ROCKET ||
               l->target3Type == TARGET_TYPE::ROCKET || l->target4Type == TARGET_TYPE::ROCKET);
}

std::vector<Item*> itemGrid::GingerbreadOnBoard() const {
  std::vector<Item*> found;
  for (Item* item : GetListItems())
    if (item && item->IsGingerbread()) found.push_back(item);
  return found;
}

Item* itemGrid::GetUpperItem(Node* node) const {
  if (!node) return nullptr;
  for (int row = node->i - 1; row >= 0; --row) {
    Node* above = GetNode(row, node->j);
    // Holes and pass-through cells hold nothing: look past them.
    if (!above || !above->CanStoreItem()) continue;
    if (above->item && above->item->Movable()) return above->item.get();
    Node* under = GetNode(row + 1, node->j);
    return under && under->item ? under->item.get() : nullptr;
  }
  return nullptr;
}

bool itemGrid::GenerateGingerbread() {
  const StageLoader* level = StageLoader::instance;
  if (!level || !IsGingerbreadTarget()) return false;
  int owed = 0;
  const TARGET_TYPE types[] = {level->target1Type, level->target2Type, level->target3Type,
                               level->target4Type};
  const int left[] = {target1Left, target2Left, target3Left, target4Left};
  for (int k = 0; k < 4; ++k)
    if (types[k] == TARGET_TYPE::ROCKET) owed += left[k];
  if (owed <= 0) return false;
  if (static_cast<int>(GingerbreadOnBoard().size()) >= level->maxRockettoys) return false;
  if (generatingGingerbread) return false;
  // Roughly every other chance, but never three missed in a row.
  if (gingerbreadRandom.Range(0, 2) == 0 && skipGingerbreadCount < 2) {
    ++skipGingerbreadCount;
    return false;
  }

  skipGingerbreadCount = 0;
  generatingGingerbread = true;
  const std::vector<int>& markers = level->rocketToysMarkers;
  if (markers.empty()) return false;
  const int column =
      markers[static_cast<size_t>(gingerbreadRandom.Range(0, static_cast<int>(markers.size())))];
  Node* node = GetNode(level->row - 1, column);
  if (!node || !node->item) return false;
  node->item->ChangeToGingerbread(StageLoader::instance->RandomRockets(gingerbreadRandom));
  return true;
}

void Item::ChangeToGingerbread(ITEM_TYPE check) {
  if (IsGingerbread()) return;
  // Two gingerbread never stack in one column as they rise.
  if (board && node)
    if (Item* up = board->GetUpperItem(node); up && up->IsGingerbread()) return;

  PlayCue(SOUND_CUE::GingerbreadAudio);
  if (IsCookie()) SpawnAt(Configuration::CookieExplosionOf(color), gameObject());

  if (!ItemKind::IsGingerbread(check)) return;
  const int n = static_cast<int>(check) - static_cast<int>(ITEM_TYPE::ROCKET_1) + 1;
  using Getter = std::string (*)();
  static const Getter kTemplates[] = {
      Configuration::Rocket1, Configuration::Rocket2, Configuration::Rocket3,
      Configuration::Rocket4, Configuration::Rocket5, Configuration::Rocket6};
  color = n;
  if (!ShowTemplateSprite(gameObject(), kTemplates[n - 1]())) return;
  type = check;
  effect = BREAKER_EFFECT::NORMAL;
}
