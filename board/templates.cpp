// Board templates. Pictures live under assets/art/ at the template's own path.
#include "board/templates.h"

#include "board/item.h"
#include "board/node.h"
#include "board/tile.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/render.h"
#include "foundation/configuration.h"

namespace {

std::string PictureOf(const std::string& path) { return "art/" + path + ".svg"; }

engine::SpriteRenderer* AddSprite(engine::Resources& res, engine::Object& o, const std::string& path,
                                  int layer) {
  auto* sprite = o.AddComponent<engine::SpriteRenderer>();
  sprite->picture = PictureOf(path);
  sprite->size = res.PictureSize(sprite->picture);
  sprite->sortingLayer = layer;
  return sprite;
}

void RegisterSprite(engine::Resources& res, const std::string& path, int layer) {
  res.Register(path, [&res, path, layer](engine::Object& o) { AddSprite(res, o, path, layer); });
}

}  // namespace

void RegisterBoardTemplates(engine::Resources& res) {
  res.Register(Configuration::NodePrefab(), [](engine::Object& o) { o.AddComponent<Node>(); });

  for (const std::string& path : {Configuration::LightTilePrefab(), Configuration::DarkTilePrefab(),
                                  Configuration::NoneTilePrefab()}) {
    const bool opaque = path != Configuration::NoneTilePrefab();  // floors fill their cell
    res.Register(path, [&res, path, opaque](engine::Object& o) {
      // A floor's picture is only ever looked at: a play no one watches goes without.
      if (engine::E().watched) AddSprite(res, o, path, layers::kTile)->opaque = opaque;
      o.AddComponent<Tile>();
    });
  }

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
        RegisterSprite(res, side.folder + side.first + b + a, layers::kBorder);

  // A cell's mask: pieces show only over the board, not while they wait above it.
  res.Register(Configuration::Mask(), [](engine::Object& o) { o.AddComponent<engine::SpriteMask>(); });

  for (int layers = 1; layers <= 3; ++layers) {
    std::string path = Configuration::WaffleTemplate(layers);
    res.Register(path, [&res, path](engine::Object& o) {
      AddSprite(res, o, path, layers::kWaffle);
      o.AddComponent<Waffle>();
    });
  }

  res.Register(Configuration::Lock1(), [&res](engine::Object& o) {
    AddSprite(res, o, Configuration::Lock1(), layers::kLock);
    o.AddComponent<Cage>();
  });
  RegisterSprite(res, Configuration::CollectibleBox(), layers::kBox);

  // Every kind that has a piece template.
  for (int k = 0; k <= 73; ++k) {
    std::string path = Configuration::ItemTemplate(static_cast<ITEM_TYPE>(k));
    if (path.empty() || res.Has(path)) continue;
    res.Register(path, [&res, path](engine::Object& o) {
      // Only the eye needs the picture: the rules go by the kind, and hits by the collider.
      if (engine::E().watched) {
        engine::SpriteRenderer* sprite = AddSprite(res, o, path, layers::kItem);
        sprite->maskedBySprites = true;
        sprite->sizeLadder = true;  // pieces pop and shrink as they go
      }
      o.AddComponent<Item>();
      o.AddComponent<engine::BoxCollider2D>();
    });
  }

  // Colourless goal pictures.
  for (const std::string& path :
       {Configuration::RocketGeneric(), Configuration::LegoBoxGeneric(), Configuration::ColumnRowBreaker(),
        Configuration::GenericBombBreaker(), Configuration::GenericXBreaker()})
    RegisterSprite(res, path, layers::kItem);
}
