// Board templates. Pictures live under assets/art/ at the template's own path.
#include "board/templates.h"

#include <algorithm>
#include <vector>

#include "board/item.h"
#include "board/node.h"
#include "board/tile.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/render.h"
#include "foundation/configuration.h"

namespace {

// How a board template fills the object it builds.
enum class Build { Cell, Floor, Sprite, Mask, Waffle, Lock, Piece };

struct Recipe {
  std::string path;
  std::string picture;  // art/<path>.svg
  Build build;
  int layer = 0;
  bool opaque = false;  // floors fill their cell
};

// The board's templates in the order they are registered. They depend on nothing but their
// names, so they are worked out once for the process (and read by every thread) rather than
// for every game.
const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> recipes = [] {
    std::vector<Recipe> out;
    auto add = [&out](const std::string& path, Build build, int layer = 0, bool opaque = false) {
      out.push_back({path, "art/" + path + ".svg", build, layer, opaque});
    };
    add(Configuration::NodePrefab(), Build::Cell);

    for (const std::string& path : {Configuration::LightTilePrefab(), Configuration::DarkTilePrefab(),
                                    Configuration::NoneTilePrefab()})
      add(path, Build::Floor, layers::kTile, path != Configuration::NoneTilePrefab());

    // Border pieces: nine names per side.
    const struct {
      std::string folder, first;
      const char* before[3];
      const char* after[3];
    } sides[] = {
        {Configuration::TileBorderTop(), "top_", {"left_bevel_", "top_", "left_corner_"},
         {"right_bevel", "top", "right_corner"}},
        {Configuration::TileBorderBottom(), "bottom_", {"left_bevel_", "bottom_", "left_corner_"},
         {"right_bevel", "bottom", "right_corner"}},
        {Configuration::TileBorderLeft(), "left_", {"top_bevel_", "left_", "top_corner_"},
         {"bottom_bevel", "left", "bottom_corner"}},
        {Configuration::TileBorderRight(), "right_", {"top_bevel_", "right_", "top_corner_"},
         {"bottom_bevel", "right", "bottom_corner"}},
    };
    for (auto& side : sides)
      for (const char* b : side.before)
        for (const char* a : side.after)
          add(side.folder + side.first + b + a, Build::Sprite, layers::kBorder);

    // A cell's mask: pieces show only over the board, not while they wait above it.
    add(Configuration::Mask(), Build::Mask);
    for (int layers = 1; layers <= 3; ++layers)
      add(Configuration::WaffleTemplate(layers), Build::Waffle, layers::kWaffle);
    add(Configuration::Lock1(), Build::Lock, layers::kLock);
    add(Configuration::CollectibleBox(), Build::Sprite, layers::kBox);

    // Every kind that has a piece template; kinds sharing a picture share the template.
    for (int k = 0; k < kItemTypeCount; ++k) {
      std::string path = Configuration::ItemTemplate(static_cast<ITEM_TYPE>(k));
      const bool listed = std::any_of(out.begin(), out.end(), [&path](const Recipe& r) {
        return r.build == Build::Piece && r.path == path;
      });
      if (!path.empty() && !listed) add(path, Build::Piece, layers::kItem);
    }

    // The goals' own pictures, those that are not already a piece's or a layer's.
    for (int goal = 0; goal < kTargetTypeCount; ++goal) {
      std::string path = Configuration::GoalTemplate(static_cast<TARGET_TYPE>(goal), 0);
      const bool listed = std::any_of(out.begin(), out.end(),
                                      [&path](const Recipe& r) { return r.path == path; });
      if (!path.empty() && !listed) add(path, Build::Sprite, layers::kItem);
    }
    return out;
  }();
  return recipes;
}

engine::SpriteRenderer* AddSprite(engine::Resources& res, engine::Object& o, const Recipe& r) {
  auto* sprite = o.AddComponent<engine::SpriteRenderer>();
  sprite->picture = r.picture;
  sprite->size = res.PictureSize(sprite->picture);
  sprite->sortingLayer = r.layer;
  return sprite;
}

void Make(engine::Resources& res, const Recipe& r, engine::Object& o) {
  switch (r.build) {
    case Build::Cell:
      o.AddComponent<Node>();
      break;
    case Build::Floor:
      // A floor's picture is only ever looked at: a play no one watches goes without.
      if (engine::E().watched) AddSprite(res, o, r)->opaque = r.opaque;
      o.AddComponent<Tile>();
      break;
    case Build::Sprite:
      AddSprite(res, o, r);
      break;
    case Build::Mask:
      o.AddComponent<engine::SpriteMask>();
      break;
    case Build::Waffle:
      AddSprite(res, o, r);
      o.AddComponent<Waffle>();
      break;
    case Build::Lock:
      AddSprite(res, o, r);
      o.AddComponent<Cage>();
      break;
    case Build::Piece:
      // Only the eye needs the picture: the rules go by the kind, and hits by the collider.
      if (engine::E().watched) {
        engine::SpriteRenderer* sprite = AddSprite(res, o, r);
        sprite->maskedBySprites = true;
        sprite->sizeLadder = true;  // pieces pop and shrink as they go
      }
      o.AddComponent<Item>();
      o.AddComponent<engine::BoxCollider2D>();
      break;
  }
}

}  // namespace

void RegisterBoardTemplates(engine::Resources& res) {
  for (const Recipe& r : Recipes()) {
    // A piece template already registered is kept.
    if (r.build == Build::Piece && res.Has(r.path)) continue;
    // Two pointers: the builder is kept without an allocation of its own.
    res.Register(r.path, [&res, recipe = &r](engine::Object& o) { Make(res, *recipe, o); });
  }
}
