// StageLoader: both file layouts, the refusal of broken files (which keep the previous
// level), the first-wins tile names, goal parsing, the weighted draws and the resource path.
#include "foundation/stage_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"

namespace {

using json = nlohmann::json;

// A 3 x 2 map in the game's own layout. Tile ids are the game's numbering, written sparsely
// so that an id is never confused with a position in the tileset:
//   Tiles      light light dark  / pass  light none
//   breakable  -     waffle1 -   / -     -     waffle3
//   items      bluebox random red_bomb / - collectible_3 yellow_cross
//   Lock       -     -     Lock  / -     -     -
json OlderLayout() {
  // A cell holds the tile id plus one and 0 is an empty cell, so 20 in the items layer is id 19,
  // bluebox. Some numbers are deliberately written as text ("height", one Tiles cell, several
  // properties), because the loader has to accept both forms.
  return json::parse(R"({
    "width": 3, "height": "2",
    "tilesets": [{"tiles": {
      "0": {"image": "../tiled/images/none_tile.png"},
      "1": {"image": "../tiled/images/pass_through_tile.png"},
      "2": {"image": "../tiled/images/light_tile.png"},
      "3": {"image": "../tiled/images/dark_tile.png"},
      "4": {"image": "../tiled/images/waffle_1.png"},
      "6": {"image": "../tiled/images/waffle_3.png"},
      "7": {"image": "../tiled/images/Lock.png"},
      "8": {"image": "../tiled/images/random_item.png"},
      "19": {"image": "../tiled/images/bluebox.png"},
      "50": {"image": "../tiled/images/red_bomb.png"},
      "60": {"image": "../tiled/images/yellow_lego_box.png"},
      "59": {"image": "../tiled/images/yellow_CollectableToy.png"},
      "58": {"image": "../tiled/images/yellow_cross.png"},
      "63": {"image": "../tiled/images/collectible_3.png"}
    }}],
    "layers": [
      {"name": "Tiles", "data": [3, 3, 4, 2, "3", 1]},
      {"name": "breakable", "data": [0, 5, 0, 0, 0, 7]},
      {"name": "items", "data": [20, 9, 51, 0, 64, 59]},
      {"name": "Lock", "data": [0, 0, 8, 0, 0, 0]}
    ],
    "properties": {
      "items": "1,0,1,0,1,1", "items_weight": "10,5,30,5,5,20",
      "rocket": "0,0,0,0,1,1", "rocket_weight": "0,0,0,0,3,1",
      "rocket_max": "2", "rocket_maker": "0,,2",
      "moves": 25,
      "target_1": "2,20,3", "target_2": "4,12", "target_3": "0,0", "target_4": "5,2",
      "score_star_1": "1000", "score_star_2": 2000, "score_star_3": "3000",
      "doll": "3", "target_lbl": "Reach the reef",
      "collectible_signs": "1", "collectible_node": "5", "collectible_maker": "",
      "collectible_max": "4", "color_toy": "1"
    }
  })");
}

// The same map as Tiled 1.10 saves it: tiles as a list keyed by "id" (shuffled), a firstgid
// of 11, a flipped cell, typed properties in a list, and the editor's own keys everywhere.
const char* kTiledLayout = R"({
  "compressionlevel": -1, "height": 2, "width": 3, "infinite": false,
  "nextlayerid": 6, "nextobjectid": 1, "orientation": "orthogonal", "renderorder": "right-down",
  "tiledversion": "1.10.2", "tileheight": 96, "tilewidth": 96, "type": "map", "version": "1.10",
  "class": "",
  "layers": [
    {"data": [13, 13, 14, 12, 13, 11], "height": 2, "id": 1, "name": "Tiles", "opacity": 1,
     "type": "tilelayer", "visible": true, "width": 3, "x": 0, "y": 0},
    {"data": [0, 15, 0, 0, 0, 17], "height": 2, "id": 2, "name": "breakable", "opacity": 1,
     "type": "tilelayer", "visible": true, "width": 3, "x": 0, "y": 0},
    {"data": [30, 19, 2147483709, 0, 74, 69], "height": 2, "id": 3, "name": "items",
     "opacity": 1, "type": "tilelayer", "visible": true, "width": 3, "x": 0, "y": 0},
    {"data": [0, 0, 18, 0, 0, 0], "height": 2, "id": 4, "name": "Lock", "opacity": 1,
     "type": "tilelayer", "visible": true, "width": 3, "x": 0, "y": 0},
    {"draworder": "topdown", "id": 5, "name": "notes", "objects": [], "opacity": 1,
     "type": "objectgroup", "visible": true, "x": 0, "y": 0}
  ],
  "properties": [
    {"name": "collectible_maker", "type": "string", "value": ""},
    {"name": "collectible_max", "type": "int", "value": 4},
    {"name": "collectible_node", "type": "string", "value": "5"},
    {"name": "collectible_signs", "type": "string", "value": "1"},
    {"name": "color_toy", "type": "int", "value": 1},
    {"name": "doll", "type": "int", "value": 3},
    {"name": "gridVisible", "type": "bool", "value": true},
    {"name": "items", "type": "string", "value": "1,0,1,0,1,1"},
    {"name": "items_weight", "type": "string", "value": "10,5,30,5,5,20"},
    {"name": "moves", "type": "int", "value": 25},
    {"name": "rocket", "type": "string", "value": "0,0,0,0,1,1"},
    {"name": "rocket_maker", "type": "string", "value": "0,,2"},
    {"name": "rocket_max", "type": "int", "value": 2},
    {"name": "rocket_weight", "type": "string", "value": "0,0,0,0,3,1"},
    {"name": "score_star_1", "type": "int", "value": 1000},
    {"name": "score_star_2", "type": "string", "value": "2000"},
    {"name": "score_star_3", "type": "int", "value": 3000},
    {"name": "target_1", "type": "string", "value": "2,20,3"},
    {"name": "target_2", "type": "string", "value": "4,12"},
    {"name": "target_3", "type": "string", "value": "0,0"},
    {"name": "target_4", "type": "string", "value": "5,2"},
    {"name": "target_lbl", "type": "string", "value": "Reach the reef"}
  ],
  "tilesets": [{
    "columns": 0, "firstgid": 11, "grid": {"height": 1, "orientation": "orthogonal", "width": 1},
    "margin": 0, "name": "reef", "spacing": 0, "tilecount": 14, "tileheight": 96,
    "tilewidth": 96,
    "tiles": [
      {"id": 63, "image": "../tiled/images/collectible_3.png", "imageheight": 96, "imagewidth": 96},
      {"id": 0, "image": "../tiled/images/none_tile.png", "imageheight": 96, "imagewidth": 96},
      {"id": 1, "image": "../tiled/images/pass_through_tile.png", "imageheight": 96, "imagewidth": 96},
      {"id": 2, "image": "../tiled/images/light_tile.png", "imageheight": 96, "imagewidth": 96},
      {"id": 3, "image": "../tiled/images/dark_tile.png", "imageheight": 96, "imagewidth": 96},
      {"id": 4, "image": "../tiled/images/waffle_1.png", "imageheight": 96, "imagewidth": 96},
      {"id": 6, "image": "../tiled/images/waffle_3.png", "imageheight": 96, "imagewidth": 96},
      {"id": 7, "image": "../tiled/images/Lock.png", "imageheight": 96, "imagewidth": 96},
      {"id": 8, "image": "../tiled/images/random_item.png", "imageheight": 96, "imagewidth": 96},
      {"id": 19, "image": "../tiled/images/bluebox.png", "imageheight": 96, "imagewidth": 96},
      {"id": 50, "image": "../tiled/images/red_bomb.png", "imageheight": 96, "imagewidth": 96},
      {"id": 60, "image": "../tiled/images/yellow_lego_box.png", "imageheight": 96, "imagewidth": 96},
      {"id": 59, "image": "../tiled/images/yellow_CollectableToy.png", "imageheight": 96, "imagewidth": 96},
      {"id": 58, "image": "../tiled/images/yellow_cross.png", "imageheight": 96, "imagewidth": 96,
       "properties": [{"name": "note", "type": "string", "value": "X breaker"}]}
    ],
    "type": "tileset"
  }]
})";

// Each test gets a new engine with one StageLoader in it. The engine is declared before the loader
// because members are initialised in declaration order and the loader's initialiser creates its
// object in that engine.
class FoundationStageLoader : public ::testing::Test {
 protected:
  // The log sink is shared by the whole process, so lines left by an earlier test must go before a
  // test looks at the last one. The body runs after the members are built, so whatever creating
  // the loader logged is cleared too.
  FoundationStageLoader() {
    engine::GetLogSink().toStderr = false;
    engine::GetLogSink().lines.clear();
  }
  // Puts stderr logging back on for the tests that run after this one in the same process.
  ~FoundationStageLoader() override { engine::GetLogSink().toStderr = true; }

  // Goes through text, so the document is parsed the way a file would be. A failing ASSERT leaves
  // only this helper, not the calling test. The error is dereferenced only when the assertion
  // fails, which is when it holds a value.
  void Load(const json& doc, const std::string& file = "level.json") {
    auto err = loader->LoadLevelText(doc.dump(), file);
    ASSERT_EQ(err, std::nullopt) << *err;
  }
  // Narrows the loader to its level data. Storing the result in a StageData value takes a snapshot
  // that later loads can't change, which is how the tests prove that a refused file left the level
  // alone.
  const StageData& Data() const { return *loader; }

  engine::Engine eng;
  StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
};

TEST_F(FoundationStageLoader, ReadsEveryMemberOfTheOlderLayout) {
  Load(OlderLayout());
  using T = TILE_TYPE;
  using W = WAFFLE_TYPE;
  using I = ITEM_TYPE;
  EXPECT_EQ(loader->column, 3);
  EXPECT_EQ(loader->row, 2);
  // Cells run row by row from the top left. The values 3, 3, 4, 2, "3", 1 are ids 2, 2, 3, 1, 2,
  // 0. The last one names none_tile, so a real tile can also read as NONE.
  EXPECT_EQ(loader->tileLayerData, (std::vector<T>{T::LIGHT_TILE, T::LIGHT_TILE, T::DARD_TILE,
                                                   T::PASS_THROUGH, T::LIGHT_TILE, T::NONE}));
  EXPECT_EQ(loader->breakableLayerData,
            (std::vector<W>{W::NONE, W::WAFFLE_1, W::NONE, W::NONE, W::NONE, W::WAFFLE_3}));
  // Less one, the cells 20, 9, 51, 64 and 59 are ids 19, 8, 50, 63 and 58, and each id's picture
  // name selects the piece. The 0 in the fourth cell stays NONE without any lookup.
  EXPECT_EQ(loader->itemLayerData, (std::vector<I>{I::BlueBox, I::ITEM_RAMDOM, I::REDBOX_BOMB,
                                                   I::NONE, I::COLLECTIBLE_3, I::YELLOWBOX_Cross}));
  EXPECT_EQ(loader->lockLayerData,
            (std::vector<LOCK_TYPE>{LOCK_TYPE::NONE, LOCK_TYPE::NONE, LOCK_TYPE::LOCK_1,
                                    LOCK_TYPE::NONE, LOCK_TYPE::NONE, LOCK_TYPE::NONE}));
  // The key is the tile id as text, without the offset of one that cells carry. The value is the
  // picture's file name without its folder and extension.
  EXPECT_EQ(loader->names.at("50"), "red_bomb");
  // All 14 tiles of the tileset are recorded, including the lego box and the toy that no layer
  // places.
  EXPECT_EQ(loader->names.size(), 14u);

  // The flags "1,0,1,0,1,1" switch on colours 1, 3, 5 and 6. The pieces, colour numbers and
  // weights are parallel lists in that order, so entry 1 of each belongs to colour 3: ORANGEBOX, 3
  // and 30.
  EXPECT_EQ(loader->usingItems,
            (std::vector<I>{I::BlueBox, I::ORANGEBOX, I::REDBOX, I::YELLOWBOX}));
  EXPECT_EQ(loader->usingColors, (std::vector<int>{1, 3, 5, 6}));
  // Taken from "10,5,30,5,5,20" at the enabled positions only. The weights of colours 2 and 4 are
  // dropped, which keeps the list in step with usingItems.
  EXPECT_EQ(loader->itemWeight, (std::vector<int>{10, 30, 5, 20}));
  // The rocket flags work the same way: "0,0,0,0,1,1" with weights "0,0,0,0,3,1" leaves two pieces
  // weighted 3 and 1.
  EXPECT_EQ(loader->rocketToys, (std::vector<I>{I::ROCKET_5, I::ROCKET_6}));
  EXPECT_EQ(loader->rockettoysWeight, (std::vector<int>{3, 1}));
  EXPECT_EQ(loader->rocketToysMarkers, (std::vector<int>{0, 2}));  // the empty entry is skipped
  EXPECT_EQ(loader->maxRockettoys, 2);
  EXPECT_EQ(loader->moves, 25);
  // A goal text is kind, amount and an optional colour, so "2,20,3" asks for 20 pieces of colour
  // 3.
  EXPECT_EQ(loader->target1Type, TARGET_TYPE::ITEM);
  EXPECT_EQ(loader->target1Amount, 20);
  EXPECT_EQ(loader->target1Color, 3);
  EXPECT_EQ(loader->target2Type, TARGET_TYPE::WAFFLE);
  EXPECT_EQ(loader->target2Amount, 12);
  EXPECT_EQ(loader->target4Type, TARGET_TYPE::COLLECTIBLE);
  EXPECT_EQ(loader->score_Star_1, 1000);
  EXPECT_EQ(loader->score_Star_2, 2000);
  EXPECT_EQ(loader->score_Star_3, 3000);
  EXPECT_EQ(loader->doll, 3);
  EXPECT_EQ(loader->targetlbl, "Reach the reef");
  EXPECT_EQ(loader->collectibleCollectColumnMarkers, (std::vector<int>{1}));
  EXPECT_EQ(loader->collectibleCollectNodeMarkers, (std::vector<int>{5}));
  // An empty text is a valid, empty list here, unlike in 'items', where an empty entry is refused.
  EXPECT_TRUE(loader->collectibleGenerateMarkers.empty());
  EXPECT_EQ(loader->collectibleMaxOnBoard, 4);
  EXPECT_EQ(loader->marshmallowMoreThanTarget, 1);
  EXPECT_EQ(loader->lastError, "");
}

// The same level in two layouts must give equal data. With a firstgid of 11 a cell is the tile id
// plus 11, so 13 in Tiled's file and 3 in the older one both mean id 2, light_tile.
TEST_F(FoundationStageLoader, TiledLayoutLoadsTheSameLevel) {
  Load(OlderLayout());
  // Both copies are taken before the first loader is destroyed below. After that its pointer must
  // not be used, so the rest of the test works through the new one.
  const StageData older = Data();
  const auto olderNames = loader->names;

  // A fresh loader, so the Tiled file has to bring every tile name itself.
  eng.Destroy(loader->gameObject());
  StageLoader* tiled = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
  // Had the first loader still been the instance, the new one would have been removed as a later
  // copy, and the rest of the test would be using a component that is gone.
  ASSERT_EQ(StageLoader::instance, tiled);
  auto err = tiled->LoadLevelText(kTiledLayout, "tiled.json");
  ASSERT_EQ(err, std::nullopt) << *err;
  // The cast limits the comparison to the level data, so the tile names need their own check.
  EXPECT_TRUE(static_cast<const StageData&>(*tiled) == older);
  EXPECT_EQ(tiled->names, olderNames);
  // The cell is 2147483709, which is the top bit (2147483648) that Tiled sets for a horizontal
  // flip, plus 61. Without the bit, 61 - 11 is id 50, red_bomb.
  EXPECT_EQ(tiled->itemLayerData[2], ITEM_TYPE::REDBOX_BOMB);  // the flipped cell
}

// Each case breaks the valid level in one way. The loader must refuse it with one message
// naming the file and the fault, and keep the level that was loaded before.
struct Broken {
  const char* what;
  // Changes a fresh copy of the valid level in place, so one case never sees another's damage.
  std::function<void(json&)> edit;
  // Text that must occur somewhere in the error message. It may be just a part of it, so the file
  // name and any further detail need not be spelled out here.
  const char* fault;
};

// clang-format off
const Broken kBroken[] = {
    {"width missing", [](json& d) { d.erase("width"); }, "missing 'width'"},
    {"width text", [](json& d) { d["width"] = "three"; }, "'width' is not a whole number: 'three'"},
    {"width fraction", [](json& d) { d["width"] = 2.5; }, "'width' must be a whole number"},
    {"width zero", [](json& d) { d["width"] = 0; }, "'width' must be between 1 and 32, got 0"},
    {"height too big", [](json& d) { d["height"] = 33; }, "'height' must be between 1 and 32"},
    {"width overflow", [](json& d) { d["width"] = "99999999999999999999"; }, "'width' does not fit in a 32-bit integer"},
    {"infinite map", [](json& d) { d["infinite"] = true; }, "infinite maps are not supported"},
    {"no tilesets", [](json& d) { d.erase("tilesets"); }, "missing 'tilesets'"},
    {"empty tilesets", [](json& d) { d["tilesets"] = json::array(); }, "'tilesets' must be a non-empty list"},
    {"external tileset", [](json& d) { d["tilesets"] = json::parse(R"([{"firstgid": 1, "source": "reef.tsj"}])"); },
     "the first tileset is the external file 'reef.tsj'; embed the tileset in the map"},
    {"tiles missing", [](json& d) { d["tilesets"][0].erase("tiles"); }, "missing 'tiles'"},
    {"tile without image", [](json& d) { d["tilesets"][0]["tiles"]["2"].erase("image"); }, "tile 2 has no 'image'"},
    {"image not text", [](json& d) { d["tilesets"][0]["tiles"]["2"]["image"] = 5; }, "tile 2 'image' must be a string"},
    {"tile id not a number", [](json& d) { d["tilesets"][0]["tiles"]["x"] = {{"image", "a.png"}}; }, "tile id 'x'"},
    {"firstgid zero", [](json& d) { d["tilesets"][0]["firstgid"] = 0; }, "'firstgid' must be between 1"},
    {"no layers", [](json& d) { d.erase("layers"); }, "missing 'layers'"},
    {"layer missing", [](json& d) { d["layers"].erase(3); }, "layer 'Lock' is missing"},
    {"layer twice", [](json& d) { d["layers"].push_back(d["layers"][2]); }, "layer 'items' appears twice"},
    {"layer without name", [](json& d) { d["layers"][1].erase("name"); }, "a layer has no name"},
    {"layer without data", [](json& d) { d["layers"][0].erase("data"); }, "layer 'Tiles' has no 'data'"},
    {"short layer", [](json& d) { d["layers"][2]["data"].erase(5); }, "layer 'items' has 5 cells; a 3 x 2 map needs 6"},
    {"long layer", [](json& d) { d["layers"][3]["data"].push_back(0); }, "layer 'Lock' has 7 cells"},
    {"cell not a number", [](json& d) { d["layers"][0]["data"][2] = "x"; }, "layer 'Tiles' cell 2 is not a whole number: 'x'"},
    {"cell negative", [](json& d) { d["layers"][0]["data"][1] = -1; }, "layer 'Tiles' cell 1 value -1 is out of range"},
    {"cell above 32 bits", [](json& d) { d["layers"][0]["data"][1] = 4294967296LL; }, "cell 1 value 4294967296 is out of range"},
    {"unknown tile id", [](json& d) { d["layers"][2]["data"][4] = 200; }, "layer 'items' cell 4 value 200 names no tile"},
    {"base64 layer", [](json& d) { d["layers"][2]["encoding"] = "base64"; d["layers"][2]["data"] = "AAAA"; },
     "layer 'items' uses base64 encoding; save the map with CSV layer format"},
    {"compressed layer", [](json& d) { d["layers"][1]["compression"] = "zlib"; }, "layer 'breakable' is compressed"},
    {"no properties", [](json& d) { d.erase("properties"); }, "missing 'properties'"},
    {"properties text", [](json& d) { d["properties"] = "moves=5"; }, "'properties' must be an object or a list"},
    {"items not text", [](json& d) { d["properties"]["items"] = 101011; }, "property 'items' must be a string, not a number"},
    {"items empty entry", [](json& d) { d["properties"]["items"] = "1,,1"; }, "property 'items' has an empty entry"},
    {"items not integer", [](json& d) { d["properties"]["items"] = "1,yes"; }, "property 'items' entry 'yes' is not a whole number"},
    {"items seven colours", [](json& d) { d["properties"]["items"] = "1,1,1,1,1,1,1"; }, "property 'items' has 7 entries; there are only 6 colours"},
    {"items none drawable", [](json& d) { d["properties"]["items"] = "0,1,0,0,0,0"; d["properties"]["items_weight"] = "10,0,30,5,5,20"; }, "enables no colour with a positive 'items_weight'"},
    {"weight empty entry", [](json& d) { d["properties"]["items_weight"] = "10,5,,5,5,20"; }, "property 'items_weight' has an empty entry"},
    {"weights too few", [](json& d) { d["properties"]["items_weight"] = "10,5"; }, "property 'items_weight' has 2 entries, fewer than the 6 of 'items'"},
    {"weight too big", [](json& d) { d["properties"]["items_weight"] = "10,5,3000000,5,5,20"; }, "must be at most 1000000"},
    {"rocket without weights", [](json& d) { d["properties"].erase("rocket_weight"); }, "missing property 'rocket_weight'"},
    {"rocket weights too few", [](json& d) { d["properties"]["rocket_weight"] = "1"; }, "property 'rocket_weight' has 1 entries"},
    {"rocket not text", [](json& d) { d["properties"]["rocket"] = 1; }, "property 'rocket' must be a string"},
    {"rocket max negative", [](json& d) { d["properties"]["rocket_max"] = -1; }, "property 'rocket_max' must be 0 or more"},
    {"rocket maker entry", [](json& d) { d["properties"]["rocket_maker"] = "0,left"; }, "property 'rocket_maker' entry 'left' is not a whole number"},
    {"moves negative", [](json& d) { d["properties"]["moves"] = "-3"; }, "property 'moves' must be 1 or more, got '-3'"},
    {"moves zero: a play that could never end", [](json& d) { d["properties"]["moves"] = 0; }, "property 'moves' must be 1 or more, got 0"},
    {"moves overflow", [](json& d) { d["properties"]["moves"] = 2147483648LL; }, "property 'moves' does not fit in a 32-bit integer"},
    {"moves bool", [](json& d) { d["properties"]["moves"] = true; }, "property 'moves' must be a whole number, not true/false"},
    {"target not text", [](json& d) { d["properties"]["target_2"] = 4; }, "property 'target_2' must be a string"},
    {"target entry", [](json& d) { d["properties"]["target_1"] = "2,many"; }, "property 'target_1' entry 'many' is not a whole number"},
    {"target negative", [](json& d) { d["properties"]["target_1"] = "2,-20,3"; }, "property 'target_1' asks for a negative amount"},
    {"star overflow", [](json& d) { d["properties"]["score_star_3"] = "3000000000"; }, "property 'score_star_3' does not fit in a 32-bit integer"},
    {"collectible node overflow", [](json& d) { d["properties"]["collectible_node"] = "1,4294967296"; }, "property 'collectible_node' entry does not fit in a 32-bit integer"},
    {"collectible max text", [](json& d) { d["properties"]["collectible_max"] = "four"; }, "property 'collectible_max' is not a whole number"},
    {"tiled property twice", [](json& d) {
       // Replaces the whole object with a list in Tiled's form. The other required properties
       // vanish as well, yet the duplicate must be what is reported, so it has to be noticed
       // before missing names are.
       d["properties"] = json::array({{{"name", "moves"}, {"type", "int"}, {"value", 5}},
                                      {{"name", "moves"}, {"type", "int"}, {"value", 6}}});
     }, "property 'moves' is given twice"},
    {"tiled property without value", [](json& d) {
       // As above, the entry without a value has to be reported ahead of the required properties
       // that this short list lacks.
       d["properties"] = json::array({{{"name", "moves"}, {"type", "int"}}});
     }, "property 'moves' has no value"},
};
// clang-format on

TEST_F(FoundationStageLoader, BrokenFilesAreRefusedAndThePreviousLevelStays) {
  // Document text and fault. Every edited document also brings a tile id not seen before,
  // which a refusal must not add to the names.
  std::vector<std::pair<std::string, std::string>> cases;
  // Takes the document by value because it adds a tile before storing the text.
  auto add = [&](json doc, const std::string& fault) {
    auto ts = doc.find("tilesets");
    // Some cases have no tileset, an empty list or no tiles, and must stay that way. The emptiness
    // test matters because indexing an empty json array for writing would append a null, and the
    // case would no longer be the one it claims to be.
    if (ts != doc.end() && ts->is_array() && !ts->empty() && (*ts)[0].contains("tiles") &&
        (*ts)[0]["tiles"].is_object())
      (*ts)[0]["tiles"]["77"] = {{"image", "../tiled/images/collectible_17.png"}};
    cases.emplace_back(doc.dump(), fault);
  };
  for (const Broken& b : kBroken) {
    json doc = OlderLayout();
    b.edit(doc);
    add(doc, b.fault);
  }
  // These properties are required: taking away any one of them must be reported by its name.
  // 'rocket_weight' is not listed because it is needed only when 'rocket' switches a colour on,
  // and it has its own case above.
  for (const char* key :
       {"items", "items_weight", "moves", "target_1", "target_2", "target_3", "target_4",
        "score_star_1", "score_star_2", "score_star_3", "doll", "target_lbl"}) {
    json doc = OlderLayout();
    doc["properties"].erase(key);
    add(doc, std::string("missing property '") + key + "'");
  }
  // The first text is cut off and doesn't parse. The second is correct JSON whose top level is a
  // list, so it needs a check of its own.
  cases.emplace_back("{\"width\": 3,", "not valid JSON");
  cases.emplace_back("[1, 2]", "the level is not a JSON object");
  {
    // A number no double holds is refused by the JSON reader, named as such.
    std::string text = OlderLayout().dump();
    const std::string width = "\"width\":";
    // Spliced into the text because a json value can't hold 1e400. The result reads
    // "width":1e400,"w":3, so everything but the size of the number is still correct JSON. The
    // search relies on dump() writing no space after the colon.
    text.insert(text.find(width) + width.size(), "1e400,\"w\":");
    cases.emplace_back(text, "number overflow parsing '1e400'");
  }
  // A million open brackets is under the 4 MiB limit, so the depth check has to catch it. A reader
  // that recursed once per bracket could run out of stack first.
  cases.emplace_back(std::string(1000000, '['), "JSON nests deeper than 64 levels");
  // Trailing spaces are legal JSON, so the size is the only thing wrong with this otherwise valid
  // level.
  cases.emplace_back(OlderLayout().dump() + std::string(4 * 1024 * 1024, ' '),
                     "file is larger than 4 MiB");

  // A different valid level loaded first: a refused file must not touch any of it.
  json first = OlderLayout();
  // The broken files are built on a level with 25 moves and no tile 70. Starting from 7 moves and
  // an extra tile makes anything that leaks in from them, or gets lost, show up in the
  // comparisons.
  first["properties"]["moves"] = 7;
  first["tilesets"][0]["tiles"]["70"] = {{"image", "../tiled/images/colorcone.png"}};
  Load(first);
  const StageData before = Data();
  const auto namesBefore = loader->names;

  // One loader takes all the cases in turn without reloading, so the level also has to survive the
  // whole series of refusals.
  for (const auto& [doc, fault] : cases) {
    auto err = loader->LoadLevelText(doc, "broken.json");
    // Must be an ASSERT, since the lines below dereference the error.
    ASSERT_TRUE(err.has_value()) << "accepted: " << fault;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the file name.
    EXPECT_EQ(err->rfind("broken.json: ", 0), 0u) << *err;
    EXPECT_NE(err->find(fault), std::string::npos)
        << "expected: " << fault << "\n     got: " << *err;
    EXPECT_EQ(loader->lastError, *err);
    // A load has to be all or nothing: many cases fail late, in the properties, after the size and
    // layers of the file were already readable.
    EXPECT_TRUE(Data() == before) << fault;
    EXPECT_EQ(loader->names, namesBefore) << fault;
  }

  // A good file after the refusals must load normally and clear the last error. Moves going from 7
  // to 25 shows that the level really was replaced.
  Load(OlderLayout());
  EXPECT_EQ(loader->lastError, "");
  EXPECT_EQ(loader->moves, 25);
}

// The names outlive a single level: they gather over all the files a loader accepts, and an id
// that is already known keeps its name even if a later file gives it another picture.
TEST_F(FoundationStageLoader, TileNamesKeepTheFirstPictureSeenForAnId) {
  Load(OlderLayout());
  json second = OlderLayout();
  second["tilesets"][0]["tiles"]["19"] = {{"image", "../tiled/images/redbox.png"}};    // id reused
  second["tilesets"][0]["tiles"]["9"] = {{"image", "../tiled/images/colorcone.png"}};  // new id
  // This cell was empty before. The value 10 is id 9, the tile that only the second file brings,
  // so the new name must be usable within the load that adds it.
  second["layers"][2]["data"][3] = 10;
  Load(second);
  EXPECT_EQ(loader->names.at("19"), "bluebox");
  EXPECT_EQ(loader->itemLayerData[0], ITEM_TYPE::BlueBox);  // still read with the first name
  EXPECT_EQ(loader->names.at("9"), "colorcone");
  EXPECT_EQ(loader->itemLayerData[3], ITEM_TYPE::ITEM_COLORCONE);
}

// Whatever is reused has to depend on the known names as well as on the text, because the same
// text can give a different level once the names differ.
TEST_F(FoundationStageLoader, TheSameTextReadsByTheTilesKnownBeforeItEvenWhenLoadedAgain) {
  // Loading one text twice may reuse the first reading, but only while the tiles known
  // before it are the same: an id keeps the first picture ever seen for it.
  json level = OlderLayout();
  level["tilesets"][0]["tiles"]["19"] = {{"image", "../tiled/images/redbox.png"}};
  // With no names known, id 19 takes its picture from this text and reads as redbox.
  loader->names.clear();
  Load(level);
  EXPECT_EQ(loader->itemLayerData[0], ITEM_TYPE::REDBOX);
  // Now the names already hold what the first load added, and the answer must not change.
  Load(level);
  EXPECT_EQ(loader->itemLayerData[0], ITEM_TYPE::REDBOX);
  // Replaces the whole map, so besides renaming id 19 it forgets all the other tiles. The next
  // load must read the cell as bluebox and also bring the missing names back, which a plain reuse
  // of the earlier result would fail to do.
  loader->names = {{"19", "bluebox"}};  // as if another file had named id 19 first
  Load(level);
  EXPECT_EQ(loader->itemLayerData[0], ITEM_TYPE::BlueBox);
  EXPECT_EQ(loader->names.at("19"), "bluebox");
  EXPECT_EQ(loader->names.at("50"), "red_bomb") << "the text's other tiles were not added";
}

TEST_F(FoundationStageLoader, GoalSlotsFromTheirText) {
  // An unknown kind still keeps its amount, as "14,5" shows, and a space after the comma is
  // accepted, as in "13, 2".
  const struct {
    const char* text;
    TARGET_TYPE type;
    int amount, colour;
  } cases[] = {
      {"0,0", TARGET_TYPE::NONE, 0, 0},
      {"14,5", TARGET_TYPE::NONE, 5, 0},     // unknown goal kind
      {"2,5,1,9", TARGET_TYPE::ITEM, 5, 0},  // a colour only from exactly three entries
      {"2,20,3", TARGET_TYPE::ITEM, 20, 3},
      {"4,12", TARGET_TYPE::WAFFLE, 12, 0},
      {"13, 2", TARGET_TYPE::ROCK_CANDY, 2, 0},
      {"7", TARGET_TYPE::NONE, 0, 0},  // fewer than two entries: an empty slot
      {"", TARGET_TYPE::NONE, 0, 0},
  };
  // The cases share one loader, so their order tests that a slot is fully rewritten: "4,12" must
  // clear the colour 3 left by "2,20,3", and "7" must clear the kind and the amount 2 left by "13,
  // 2".
  for (const auto& c : cases) {
    json doc = OlderLayout();
    doc["properties"]["target_3"] = c.text;
    Load(doc);
    EXPECT_EQ(loader->target3Type, c.type) << c.text;
    EXPECT_EQ(loader->target3Amount, c.amount) << c.text;
    EXPECT_EQ(loader->target3Color, c.colour) << c.text;
  }
}

TEST_F(FoundationStageLoader, RandomPiecesFollowTheColourWeights) {
  json doc = OlderLayout();
  // Leaves colours 1, 3 and 6 with weights 10, 30 and 20. They add up to 60, so the expected
  // shares are 1/6, 1/2 and 1/3.
  doc["properties"]["items"] = "1,0,1,0,0,1";
  doc["properties"]["items_weight"] = "10,5,30,5,5,20";
  Load(doc);
  EXPECT_EQ(loader->usingColors, (std::vector<int>{1, 3, 6}));
  EXPECT_EQ(loader->itemWeight, (std::vector<int>{10, 30, 20}));

  // A fixed seed makes the counts the same on every run, so the tolerances can't fail by chance
  // now and then.
  eng.random.Seed(42);
  const int draws = 60000;
  std::map<ITEM_TYPE, int> kinds;
  for (int k = 0; k < draws; ++k) ++kinds[loader->RandomItems()];
  // Checked before the lookups below, because indexing a map adds a missing key and would hide a
  // piece that was never drawn.
  EXPECT_EQ(kinds.size(), 3u);
  // 60000 * 10 / 60 is 10000 expected draws, and the tolerance is a tenth of that, 1000. The other
  // two pieces expect 30000 and 20000 by the same sum.
  EXPECT_NEAR(kinds[ITEM_TYPE::BlueBox], draws * 10 / 60, draws * 10 / 60 / 10);
  EXPECT_NEAR(kinds[ITEM_TYPE::ORANGEBOX], draws * 30 / 60, draws * 30 / 60 / 10);
  EXPECT_NEAR(kinds[ITEM_TYPE::YELLOWBOX], draws * 20 / 60, draws * 20 / 60 / 10);

  std::map<int, int> colours;
  for (int k = 0; k < draws; ++k) ++colours[loader->RandomColor()];
  EXPECT_EQ(colours.size(), 3u);
  // Colour 3 has half of the total weight, so 30000 draws are expected, give or take 3000.
  // RandomColor must follow the same weights as RandomItems.
  EXPECT_NEAR(colours[3], draws / 2, draws / 20);

  std::map<ITEM_TYPE, int> rockets;
  for (int k = 0; k < 4000; ++k) ++rockets[loader->RandomRockets()];
  EXPECT_EQ(rockets.size(), 2u);
  // The rocket weights are still 3 and 1 from the base level, so three quarters of 4000 draws,
  // 3000, should be ROCKET_5.
  EXPECT_NEAR(rockets[ITEM_TYPE::ROCKET_5], 3000, 300);
}

// A weight of 0 is allowed as long as another enabled colour has a positive one. The colour stays
// in the lists so that they keep lining up.
TEST_F(FoundationStageLoader, ZeroWeightColourIsKeptButNeverDrawn) {
  json doc = OlderLayout();
  doc["properties"]["items"] = "1,1,0,0,0,0";
  doc["properties"]["items_weight"] = "0,7,1,1,1,1";
  Load(doc);
  EXPECT_EQ(loader->usingColors, (std::vector<int>{1, 2}));
  EXPECT_EQ(loader->itemWeight, (std::vector<int>{0, 7}));
  // The zero-weight colour comes first in the list, where a draw that compares its running total
  // wrongly at the lower edge would pick it.
  for (int k = 0; k < 500; ++k) ASSERT_EQ(loader->RandomItems(), ITEM_TYPE::GreenBox);
}

// Each variant must load and leave no rockets. Compare the refused cases above: with a colour
// switched on, weights that are absent or too few are a fault, while a weight text that is present
// but empty just turns rockets off.
TEST_F(FoundationStageLoader, GingerbreadIsOptional) {
  const struct {
    const char* what;
    std::function<void(json&)> edit;
  } cases[] = {
      {"absent",
       [](json& p) {
         p.erase("rocket");
         p.erase("rocket_weight");
       }},
      {"empty, no weights",
       [](json& p) {
         // With no flags at all there is nothing to weigh, so the missing weights must not be
         // reported.
         p["rocket"] = "";
         p.erase("rocket_weight");
       }},
      {"empty weights", [](json& p) { p["rocket_weight"] = ""; }},
      {"no colour on", [](json& p) { p["rocket"] = "0,0,0,0,0,0"; }},
  };
  for (const auto& c : cases) {
    json doc = OlderLayout();
    // The edits receive only the properties object, not the whole document as in the broken-file
    // cases.
    c.edit(doc["properties"]);
    Load(doc);
    EXPECT_TRUE(loader->rocketToys.empty()) << c.what;
    EXPECT_TRUE(loader->rockettoysWeight.empty()) << c.what;
    EXPECT_EQ(loader->RandomRockets(), ITEM_TYPE::NONE) << c.what;
  }
}

// Drawing before any level is loaded must cope with empty lists and return the "nothing" value.
// For colours that is 0, which is no real colour since they are numbered from 1.
TEST_F(FoundationStageLoader, NothingLoadedDrawsNothing) {
  EXPECT_EQ(loader->RandomItems(), ITEM_TYPE::NONE);
  EXPECT_EQ(loader->RandomColor(), 0);
  EXPECT_EQ(loader->RandomRockets(), ITEM_TYPE::NONE);
}

TEST_F(FoundationStageLoader, TestPathReadsLevel999FromTheResources) {
  eng.resources.SetAssetDir(std::string(CORAL_TEST_DIR) + "/foundation/fixtures");
  // The test flag makes the loader choose level 999 itself and store that number in Stage. With
  // false it loads whatever Stage holds, which is why the later steps set it first.
  loader->LoadLevel(true);
  EXPECT_EQ(loader->Stage, 999);
  EXPECT_EQ(loader->lastError, "");
  EXPECT_EQ(loader->column, 4);
  EXPECT_EQ(loader->row, 3);
  EXPECT_EQ(loader->moves, 15);
  // The map is 4 wide, so cell 5 is the second cell of the second row (5 = 1 * 4 + 1), and cell 11
  // is the last of the 12.
  EXPECT_EQ(loader->itemLayerData[5], ITEM_TYPE::BREAKABLE);
  EXPECT_EQ(loader->lockLayerData[11], LOCK_TYPE::LOCK_1);
  const StageData level999 = Data();

  // A missing level: the one message, and level 999 stays loaded.
  loader->Stage = 12345;
  loader->LoadLevel(false);
  // Guards the call to back() below, which is undefined on an empty list.
  ASSERT_FALSE(engine::GetLogSink().lines.empty());
  EXPECT_EQ(engine::GetLogSink().lines.back(), "Can not load level data");
  EXPECT_TRUE(Data() == level999);

  // A broken resource is logged with its fault, and level 999 still stays.
  loader->Stage = 998;
  loader->LoadLevel(false);
  // A resource is named in the message by its path without an extension, and the logged line and
  // lastError carry the same text.
  EXPECT_EQ(engine::GetLogSink().lines.back(), "Levels/998: missing property 'moves'");
  EXPECT_EQ(loader->lastError, "Levels/998: missing property 'moves'");
  EXPECT_TRUE(Data() == level999);
}

// The error is returned to the caller, and the exact comparison fixes its form: the path as it was
// given, then the reason.
TEST_F(FoundationStageLoader, LevelFileThatCannotBeRead) {
  const std::string path = ::testing::TempDir() + "no_such_level.json";
  auto err = loader->LoadLevelFile(path);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, path + ": does not exist");
}

}  // namespace
