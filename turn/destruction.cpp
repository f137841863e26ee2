// A piece's destruction: the shrink-away, what happens when it starts (floor hit, goals,
// neighbours, explosion) and when it ends (score, the special it leaves), and the in-place
// conversions of a piece into another kind.
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/tween.h"
#include "foundation/configuration.h"

namespace {

float DestroyTime() {
  static const ConfigurationValues defaults;
  return Configuration::instance ? Configuration::instance->destroyTime : defaults.destroyTime;
}

// Puts the picture of a template on the piece's own sprite. The template is built under an
// inactive holder, so for the moment it exists it is neither updated nor hit by a touch.
void CopyTemplateSprite(Item& piece, const std::string& templatePath) {
  auto* sprite = piece.gameObject()->GetComponent<engine::SpriteRenderer>();
  if (!sprite || templatePath.empty()) return;
  engine::Object* holder = engine::E().CreateObject("Template Holder");
  holder->SetActive(false);
  if (engine::Object* copy = engine::E().resources.Instantiate(templatePath, holder))
    if (auto* from = copy->GetComponent<engine::SpriteRenderer>()) {
      sprite->picture = from->picture;
      sprite->size = from->size;
    }
  engine::E().Destroy(holder);
}

}  // namespace

void Item::Destroy(bool forced) {
  // Collectibles leave only through their exits, which force it.
  if (IsCollectible() && !forced) return;
  if (destroying) return;
  destroying = true;

  // The lock takes the hit instead; the lock handling lets the piece be hit again later.
  if (node && node->cage) {
    tappedGroup = false;  // it stays; a later hit scores as any other
    node->CageExplode();
    return;
  }

  if (board) ++board->destroyingItems;
  engine::Ref<Item> self(this);
  engine::TweenSpec shrink;
  shrink.kind = engine::TweenSpec::Kind::Scale;
  shrink.to = engine::Vector3::zero();
  shrink.duration = DestroyTime();
  shrink.ease = engine::Ease::Linear;
  shrink.onStart = [self] {
    if (self) self->OnStartDestroy();
  };
  shrink.onComplete = [self] {
    if (self) self->OnCompleteDestroy();
  };
  engine::E().tweens.Start(gameObject(), std::move(shrink));
}

void Item::OnStartDestroy() {
  if (node) node->WaffleExplode();
  if (board) {
    board->CollectItem(this);
    board->DestroyNeighborItems(this);
  }

  // The explosion is chosen now, not when Destroy was called: a lone column or row breaker
  // has its effect rewritten in between.
  switch (effect) {
    case BREAKER_EFFECT::NORMAL:
      break;
    case BREAKER_EFFECT::COLUMN_EFFECT:
      ColumnBreakerExplosion();
      return;
    case BREAKER_EFFECT::ROW_EFFECT:
      RowBreakerExplosion();
      return;
    default:
      return;
  }

  switch (Traits(type).explosion) {
    case EXPLOSION::NONE: break;
    case EXPLOSION::COOKIE: CookieExplosion(); break;
    case EXPLOSION::BOMB_BREAKER: BombBreakerExplosion(); break;
    case EXPLOSION::X_BREAKER: XBreakerExplosion(); break;
    case EXPLOSION::RAINBOW: RainbowExplosion(); break;
    case EXPLOSION::COLUMN_BREAKER: ColumnBreakerExplosion(); break;
    case EXPLOSION::ROW_BREAKER: RowBreakerExplosion(); break;
    case EXPLOSION::GINGERBREAD: GingerbreadExplosion(); break;
    case EXPLOSION::MARSHMALLOW: MarshmallowExplosion(); break;
    case EXPLOSION::CHOCOLATE: ChocolateExplosion(); break;
    case EXPLOSION::ROCK_CANDY: RockCandyExplosion(); break;
    case EXPLOSION::COLLECTIBLE: CollectibleExplosion(); break;
    case EXPLOSION::BURST: ObstacleBurst(); break;
  }
}

void Item::OnCompleteDestroy() {
  if (board) {
    const Configuration* config = Configuration::instance;
    static const ConfigurationValues defaults;
    if (board->state == GAME_STATE::PRE_WIN_AUTO_PLAYING) {
      // The bonus phase drops the board between its explosions, which leaves the multiplier
      // at 0 for most of it; every piece it takes still pays its bonus worth.
      board->score += config ? config->finishedScoreItem : defaults.finishedScoreItem;
    } else {
      // A tapped group scores once per piece even when its tap lands while the previous
      // turn's run is raising the multiplier (a tap in the very first frame it can be made).
      const int times = tappedGroup ? 1 : board->dropTime;
      board->score += times * (config ? config->scoreItem : defaults.scoreItem);
    }
    board->UpdateScoreGoals();
    if (board->listener) board->listener->ScoreChanged(board->score);
  }

  if (next != ITEM_TYPE::NONE) {
    if (nextSound) PlayCue(Traits(next).madeSound);
    // The new piece becomes the cell's piece.
    if (node) node->GenerateItem(next);
  } else if (const ITEM_TYPE left = ItemKind::LeavesBehind(type); left != ITEM_TYPE::NONE) {
    // One layer less, in the same cell.
    if (node) {
      node->GenerateItem(left);
      if (node->item && board)
        node->item->gameObject()->localPosition = board->NodeLocalPosition(node->i, node->j);
    }
  } else if (node && node->item == this) {
    node->item.reset();
  }

  if (destroying) {
    if (board) {
      --board->destroyingItems;
      if (dropping) --board->droppingItems;
    }
    // A fall that ends in this same frame must not count itself out a second time.
    dropping = false;
    engine::E().Destroy(gameObject());
  }
}

engine::Routine Item::ResetDestroying() {
  co_await engine::Wait(DestroyTime());
  destroying = false;
}

void Item::ChangeToRainbow() {
  type = ITEM_TYPE::ITEM_COLORCONE;
  color = 0;
  CopyTemplateSprite(*this, Configuration::ItemColorCone());
}

void Item::ChangeToBombBreaker() {
  if (!IsCookie()) return;
  type = GetBombBreaker(type);
  CopyTemplateSprite(*this, Configuration::ItemTemplate(type));
}

void Item::ChangeSpriteAndType(int itemColor) {
  if (itemColor < 1 || itemColor > 6) return;
  // Plain pieces are every fourth kind from BlueBox (3) on: blue, green, orange, purple,
  // red, yellow. The caller sets the colour.
  type = static_cast<ITEM_TYPE>(4 * itemColor - 1);
  CopyTemplateSprite(*this, Configuration::ItemTemplate(type));
}

void Item::SetRandomNextType() {
  if (!IsCookie()) return;
  next = engine::E().random.Range(0, 2) == 0 ? GetColumnBreaker(type) : GetRowBreaker(type);
}
