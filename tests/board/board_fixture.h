// A small board fixture: writes a level document from per-cell image names, loads it, and
// builds the play board headless.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/effect_templates.h"
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "board/templates.h"
#include "board/tile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace fixture {

// The game's tile numbering (ids 0..80).
inline std::vector<std::string> TileNames() {
  // A name's place in this list is its tile id, so a name inserted in the middle shifts the ids of
  // all that follow. These 13 take ids 0 to 12, the toymines 13 to 18.
  std::vector<std::string> n = {"none_tile", "pass_through_tile", "light_tile", "dark_tile",
                                "waffle_1", "waffle_2", "waffle_3", "Lock", "random_item",
                                "colorcone", "breakable", "generic_CollectableToy",
                                "generic_lego_box"};
  for (int k = 1; k <= 6; ++k) n.push_back("toymine_" + std::to_string(k));
  // Seven names per colour from id 19 on, so "redbox" is 19 + 4 * 7 = 47. Only "box" joins the
  // colour without an underscore.
  for (const char* w : {"blue", "green", "orange", "purple", "red", "yellow"}) {
    std::string c = w;
    for (const char* s : {"box", "_column", "_row", "_bomb", "_cross", "_CollectableToy", "_lego_box"})
      n.push_back(c + s);
  }
  for (int k = 1; k <= 20; ++k) n.push_back("collectible_" + std::to_string(k));
  return n;
}

// Cell (i, j) is entry i * width + j of a layer. A layer may be shorter than the grid, or left
// out: ToJson treats the missing entries as empty.
struct LevelSpec {
  int width = 1, height = 1;
  // One entry per cell, board order; "" = empty. Tiles: "L" light, "D" dark, "P" pass-through,
  // "N" none; other layers: image names.
  std::vector<std::string> tiles, items, waffles, locks;
  std::map<std::string, std::string> properties;
};

inline std::string ToJson(const LevelSpec& s) {
  auto names = TileNames();
  std::map<std::string, int> gid;
  nlohmann::json tiles = nlohmann::json::object();
  for (size_t k = 0; k < names.size(); ++k) {
    // Cell data holds id + 1 because 0 stands for an empty cell: "none_tile" has id 0 and is
    // written as 1.
    gid[names[k]] = static_cast<int>(k) + 1;
    tiles[std::to_string(k)] = {{"image", "../tiled/images/" + names[k] + ".png"}};
  }
  auto layer = [&](const std::vector<std::string>& cells, const char* name) {
    nlohmann::json data = nlohmann::json::array();
    for (int k = 0; k < s.width * s.height; ++k) {
      std::string c = k < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(k)] : "";
      if (c == "L") c = "light_tile";
      if (c == "D") c = "dark_tile";
      if (c == "P") c = "pass_through_tile";
      if (c == "N") c = "none_tile";
      // at() throws on a name that is not in TileNames, so a misspelt image stops the test instead
      // of turning into an empty cell.
      data.push_back(c.empty() ? 0 : gid.at(c));
    }
    return nlohmann::json{{"name", name}, {"data", data}};
  };
  std::map<std::string, std::string> props = {
      {"items", "1,1,1,1,1,1"}, {"items_weight", "10,10,10,10,10,10"}, {"moves", "20"},
      {"target_1", "2,10,1"}, {"target_2", "0,0"}, {"target_3", "0,0"}, {"target_4", "0,0"},
      {"score_star_1", "100"}, {"score_star_2", "200"}, {"score_star_3", "300"}, {"doll", "1"},
      {"target_lbl", "test"}};
  // Properties from the spec replace the defaults key by key, so a test names only what it
  // changes.
  for (auto& [k, v] : s.properties) props[k] = v;
  nlohmann::json doc = {{"width", s.width},
                        {"height", s.height},
                        {"tilesets", {{{"tiles", tiles}}}},
                        {"layers",
                         {layer(s.tiles, "Tiles"), layer(s.waffles, "breakable"),
                          layer(s.items, "items"), layer(s.locks, "Lock")}},
                        {"properties", props}};
  return doc.dump();
}

// All light tiles unless told otherwise.
inline LevelSpec Filled(int w, int h) {
  LevelSpec s;
  s.width = w;
  s.height = h;
  // Only the floor is filled. The other layers stay empty vectors, so a test must assign them
  // before setting a single entry by index.
  s.tiles.assign(static_cast<size_t>(w * h), "L");
  return s;
}

// Owns the engine; loader and grid point to components of its objects and must not be used after
// the Board is gone.
class Board {
 public:
  // `beforeStart` runs once the services and the level are in place, before the board starts.
  explicit Board(const LevelSpec& spec, uint64_t seed = 1,
                 const std::function<void()>& beforeStart = {}) {
    engine::GetLogSink().toStderr = false;
    // Seeded before anything is built, so one seed and one spec give the same random pieces each
    // time.
    eng.random.Seed(seed);
    eng.CreateObject("Configuration")->AddComponent<Configuration>();
    loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
    RegisterBoardTemplates(eng.resources);
    RegisterEffectTemplates(eng.resources);
    auto err = loader->LoadLevelText(ToJson(spec), "fixture.json");
    // The error text is read only when the check fails, so an empty optional is not dereferenced.
    EXPECT_FALSE(err.has_value()) << *err;
    loader->Stage = 999;
    if (beforeStart) beforeStart();
    engine::Object* boardObj = eng.CreateObject("Board");
    grid = boardObj->AddComponent<itemGrid>();
    eng.Step();  // Start builds the board
  }
  ~Board() { engine::GetLogSink().toStderr = true; }

  Node* At(int i, int j) const { return grid->GetNode(i, j); }
  // NONE is returned both for a cell outside the grid and for one without a piece.
  ITEM_TYPE TypeAt(int i, int j) const {
    Node* n = At(i, j);
    return n && n->item ? n->item->type : ITEM_TYPE::NONE;
  }
  // The cell must lie inside the grid: unlike TypeAt, this does not check the node for null.
  int CountChildren(int i, int j, const std::string& name) const {
    int c = 0;
    for (auto& ch : At(i, j)->gameObject()->children()) c += ch->name == name;
    return c;
  }

  engine::Engine eng;
  StageLoader* loader = nullptr;
  itemGrid* grid = nullptr;
};

}  // namespace fixture
