// StageLoader: level file parsing and validation, commit-on-success, and the weighted draws.
//
// Two layouts are read. The game's own files: tileset "tiles" is an object keyed by id text,
// "properties" a flat object, integers may be numbers or digit strings, cell value g names
// tile id g - 1. What Tiled 1.8+ writes: "tiles" is a list of {"id", "image", ...}, the
// tileset's "firstgid" replaces the 1, "properties" is a list of {"name", "type", "value"},
// and the top 4 bits of a cell value carry flip flags. Unknown keys are ignored in both.
#include "foundation/stage_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "rules/game.h"
#include "foundation/json_text.h"

using json = nlohmann::json;

namespace {

// The cap is 4 MiB, applied by LoadLevelFile while reading and again by Parse, so text that
// arrives through LoadLevel or LoadLevelText is held to it too.
constexpr size_t kMaxLevelBytes = 4u * 1024 * 1024;
constexpr int kMaxNesting = 64;
// Bounds a layer at 32 x 32 = 1024 cells, which ReadLayer relies on when it multiplies the sides.
constexpr int kMaxSide = 32;
// Keeps the summed draw weights of six colours well inside an int.
constexpr int kMaxWeight = 1000000;
constexpr int kColours = 6;
// Keeps the low 28 bits of a cell value. It is also the largest tile id and firstgid accepted,
// since no masked cell value could name a bigger one.
constexpr uint32_t kTiledFlagMask = 0x0FFFFFFF;

// The first fault found in a level file. Thrown inside the parser only; LoadLevelText turns
// it into the returned message.
struct LevelFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn lets value-returning functions such as Whole, CheckedInt and Need end in a call
// to Fail without a dummy return.
[[noreturn]] void Fail(const std::string& fault) {
  throw LevelFault(fault);
}

std::string Q(const std::string& s) {
  return "'" + s + "'";
}

// The words carry their own article because callers splice them into messages like "must be a
// list, not a string".
const char* KindOf(const json& v) {
  if (v.is_boolean()) return "true/false";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_null()) return "null";
  return v.is_array() ? "a list" : "an object";
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  // Text made only of blanks comes back empty; IntList, Markers and OptionalInt test for that to
  // recognise an empty entry.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A decimal integer text with optional sign and surrounding blanks. Values too long for
// int64 come back clamped, so the caller's range check reports them.
std::optional<int64_t> WholeFromText(const std::string& raw) {
  std::string s = Trim(raw);
  size_t k = 0;
  bool negative = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
  // Catches both blank text and a lone sign, so "" and "-" are no numbers rather than 0.
  if (k == s.size()) return std::nullopt;
  int64_t value = 0;
  bool clamped = false;
  for (; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
    // The test runs before the multiplication, so value * 10 + 9 can never overflow. The loop
    // carries on after clamping, so a stray letter further along still makes the text invalid.
    if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) clamped = true;
    if (!clamped) value = value * 10 + (s[k] - '0');
  }
  if (clamped) value = std::numeric_limits<int64_t>::max();
  // Negating is always defined here, because the largest magnitude is the int64 maximum, never its
  // minimum.
  return negative ? -value : value;
}

// An "integer text": a JSON integer (or a float with no fraction) or a decimal string.
int64_t Whole(const json& v, const std::string& what) {
  // Must come before the is_number_integer test, which is also true for unsigned values: a number
  // above the int64 maximum would otherwise turn negative instead of being clamped.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isfinite(d) && std::trunc(d) == d) {
      // Converting a double outside the int64 range is undefined, so anything from 9e18 up, a
      // little under 2^63, is clamped first. 5.0 passes as 5, while 5.5 falls through to the fault
      // below.
      if (std::fabs(d) >= 9e18)
        return d < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
      return static_cast<int64_t>(d);
    }
    Fail(what + " must be a whole number, got " + v.dump());
  }
  if (v.is_string()) {
    if (auto n = WholeFromText(v.get<std::string>())) return *n;
    Fail(what + " is not a whole number: " + Q(v.get<std::string>()));
  }
  // Booleans land here along with null, lists and objects, so true is not taken as 1.
  Fail(what + " must be a whole number, not " + KindOf(v));
}

// Returns n when it lies in lo..hi, and otherwise picks the wording from which bound is real: a
// bound equal to the int32 limit means "no bound" and is not mentioned. With lo = 1 and no upper
// bound, 0 gives "must be 1 or more, got 0". Both bounds must themselves fit in 32 bits, or the
// cast would lose digits.
int CheckedInt(int64_t n, const std::string& shown, const std::string& what, int64_t lo,
               int64_t hi) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (n >= lo && n <= hi) return static_cast<int>(n);
  // Tested ahead of the bound messages so that a huge or clamped value is reported as too big for
  // an int; `shown` still prints the digits as the file had them.
  if (n < kMin || n > kMax) Fail(what + " does not fit in a 32-bit integer: " + shown);
  if (hi == kMax) Fail(what + " must be " + std::to_string(lo) + " or more, got " + shown);
  if (lo == kMin) Fail(what + " must be at most " + std::to_string(hi) + ", got " + shown);
  Fail(what + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", got " +
       shown);
}

int Int(const json& v, const std::string& what, int64_t lo = std::numeric_limits<int32_t>::min(),
        int64_t hi = std::numeric_limits<int32_t>::max()) {
  // A string value is quoted in the message, so the designer can tell '0' given as text from a
  // plain 0.
  return CheckedInt(Whole(v, what), v.is_string() ? Q(v.get<std::string>()) : v.dump(), what, lo,
                    hi);
}

// Always returns at least one entry: "" gives one empty entry, and "1,,2," gives "1", "", "2", "".
// Callers decide whether an empty entry is a fault (IntList) or skipped (Markers).
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Every entry of a comma list as an integer; an empty entry is a fault.
std::vector<int> IntList(const std::string& text, const std::string& what, int64_t lo, int64_t hi) {
  std::vector<int> out;
  for (const std::string& entry : SplitCommas(text)) {
    // Tested before the conversion, which would also reject a blank entry but with a less helpful
    // message. A trailing comma ends up here as well.
    if (Trim(entry).empty()) Fail(what + " has an empty entry: " + Q(text));
    auto n = WholeFromText(entry);
    if (!n) Fail(what + " entry " + Q(entry) + " is not a whole number");
    out.push_back(CheckedInt(*n, Q(Trim(entry)), what + " entry", lo, hi));
  }
  return out;
}

// Image path "../tiled/images/red_bomb.png" -> "red_bomb".
std::string BaseName(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  // The name is then cut at its first dot, so "a.b.png" becomes "a".
  std::string tail = path.substr(path.find_last_of('/') + 1);
  return tail.substr(0, tail.find('.'));
}

// The order is part of the numbering: position + 1 is the colour index 1..6 from which
// DataToItemType computes piece kinds, and the switch lists of a level follow the same index.
const char* const kColourWords[kColours] = {"blue", "green", "orange", "purple", "red", "yellow"};

}  // namespace

// ---------------------------------------------------------------------------------------
// Cell value conversions

TILE_TYPE StageLoader::DataToTileType(const std::string& imageName) {
  if (imageName == "pass_through_tile") return TILE_TYPE::PASS_THROUGH;
  if (imageName == "light_tile") return TILE_TYPE::LIGHT_TILE;
  if (imageName == "dark_tile") return TILE_TYPE::DARD_TILE;
  return TILE_TYPE::NONE;  // "none_tile" and anything else
}

// A picture that is not one of these names is no fault: the cell simply gets no layer. The other
// picture conversions treat unknown names the same way.
WAFFLE_TYPE StageLoader::DataToWaffleType(const std::string& imageName) {
  if (imageName == "waffle_1") return WAFFLE_TYPE::WAFFLE_1;
  if (imageName == "waffle_2") return WAFFLE_TYPE::WAFFLE_2;
  if (imageName == "waffle_3") return WAFFLE_TYPE::WAFFLE_3;
  return WAFFLE_TYPE::NONE;
}

ITEM_TYPE StageLoader::DataToItemType(const std::string& imageName) {
  // Built once, on the first call; the language makes that initialisation thread-safe, and the
  // table is only read afterwards, so loaders on several threads can share it.
  static const std::map<std::string, ITEM_TYPE> table = [] {
    std::map<std::string, ITEM_TYPE> t = {
        {"random_item", ITEM_TYPE::ITEM_RAMDOM},
        {"colorcone", ITEM_TYPE::ITEM_COLORCONE},
        {"breakable", ITEM_TYPE::BREAKABLE},
        {"generic_CollectableToy", ITEM_TYPE::ROCKET_RANDOM},
        {"generic_lego_box", ITEM_TYPE::ROCK_CANDY_RANDOM},
    };
    // The numbers below are ITEM_TYPE values, so renumbering that enum breaks this table as well
    // as the same arithmetic in ReadProperties.
    auto kind = [](int v) { return static_cast<ITEM_TYPE>(v); };
    // Gives kinds 35..40 for the mines, and the next line gives 54..73 for the collectibles.
    for (int n = 1; n <= 6; ++n) t["toymine_" + std::to_string(n)] = kind(34 + n);
    for (int n = 1; n <= 20; ++n) t["collectible_" + std::to_string(n)] = kind(53 + n);
    // Box, column, row and bomb of one colour are four consecutive kinds: blue (c = 1) gets 3, 4,
    // 5, 6 and yellow (c = 6) gets 23, 24, 25, 26. The other families are one run each: toys
    // 29..34, lego boxes 42..47, crosses 48..53.
    for (int c = 1; c <= kColours; ++c) {
      const std::string w = kColourWords[c - 1];
      t[w + "box"] = kind(4 * c - 1);
      t[w + "_column"] = kind(4 * c);
      t[w + "_row"] = kind(4 * c + 1);
      t[w + "_bomb"] = kind(4 * c + 2);
      t[w + "_cross"] = kind(47 + c);
      t[w + "_CollectableToy"] = kind(28 + c);
      t[w + "_lego_box"] = kind(41 + c);
    }
    return t;
  }();
  auto it = table.find(imageName);
  return it == table.end() ? ITEM_TYPE::NONE : it->second;
}

LOCK_TYPE StageLoader::DataToLockType(const std::string& imageName) {
  return imageName == "Lock" ? LOCK_TYPE::LOCK_1 : LOCK_TYPE::NONE;
}

TARGET_TYPE StageLoader::DataToTargetType(int value) {
  // The range is checked before the cast, so a number outside 1..13 becomes NONE instead of an
  // enum value with no meaning.
  return value >= 1 && value <= 13 ? static_cast<TARGET_TYPE>(value) : TARGET_TYPE::NONE;
}

// ---------------------------------------------------------------------------------------
// The parser: fills a fresh StageData and the grown name table, or throws the first fault.

class LevelParser {
 public:
  // Works on a copy of the known names, so a parse that fails halfway leaves the loader's own
  // table as it was.
  explicit LevelParser(const std::map<std::string, std::string>& known) : names(known) {}

  // The order matters: ReadLayer checks each cell count against the width and height, and turns
  // cell values into pictures with the firstgid and names that ReadTileset collects. A fault
  // leaves `data` half filled, so a parser that threw must be discarded. Parse appends to its
  // lists and is meant for one run per parser.
  void Parse(const std::string& text) {
    json doc;
    if (auto err = ParseJsonText(text, kMaxLevelBytes, kMaxNesting, doc)) Fail(*err);
    if (!doc.is_object()) Fail("the level is not a JSON object");
    // The type is tested before get<bool>, which would throw a json exception on anything but a
    // boolean.
    if (auto it = doc.find("infinite"); it != doc.end() && it->is_boolean() && it->get<bool>())
      Fail("infinite maps are not supported; save the map with a fixed size");

    data.column = Int(Required(doc, "width"), "'width'", 1, kMaxSide);
    data.row = Int(Required(doc, "height"), "'height'", 1, kMaxSide);
    ReadTileset(Required(doc, "tilesets"));
    ReadLayers(Required(doc, "layers"));
    CollectProperties(Required(doc, "properties"));
    ReadProperties();
  }

  StageData data;
  std::map<std::string, std::string> names;

 private:
  // The reference points into the document being parsed, so it lasts only as long as `doc` in
  // Parse.
  static const json& Required(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(std::string("missing ") + Q(key));
    return *it;
  }

  // ---- tileset ----
  void ReadTileset(const json& tilesets) {
    if (!tilesets.is_array() || tilesets.empty()) Fail("'tilesets' must be a non-empty list");
    // Only the first tileset is read; further ones are ignored.
    const json& ts = tilesets[0];
    if (!ts.is_object()) Fail("the first tileset is not an object");
    // Checked ahead of Required, which would only say that 'tiles' is missing and not that the
    // tileset lives in another file.
    if (!ts.contains("tiles") && ts.contains("source"))
      Fail("the first tileset is the external file " +
           Q(ts["source"].is_string() ? ts["source"].get<std::string>() : ts["source"].dump()) +
           "; embed the tileset in the map");
    if (auto it = ts.find("firstgid"); it != ts.end())
      firstgid_ = Int(*it, "tileset 'firstgid'", 1, kTiledFlagMask);
    const json& tiles = Required(ts, "tiles");
    if (tiles.is_object()) {
      for (auto it = tiles.begin(); it != tiles.end(); ++it) {
        // The key is turned into a number and AddTile writes it out again, so "007" is stored as
        // "7", the form ReadLayer looks up.
        auto id = WholeFromText(it.key());
        if (!id || *id < 0 || *id > kTiledFlagMask)
          Fail("tile id " + Q(it.key()) + " is not a tile number");
        AddTile(*id, it.value());
      }
    } else if (tiles.is_array()) {
      // Only the list layout needs this check, because there an id is an ordinary value and can
      // repeat.
      std::map<int64_t, bool> seen;
      for (const json& tile : tiles) {
        if (!tile.is_object()) Fail("a tileset tile is not an object");
        int id = Int(Required(tile, "id"), "tile 'id'", 0, kTiledFlagMask);
        if (seen[id]) Fail("tile id " + std::to_string(id) + " appears twice in the tileset");
        seen[id] = true;
        AddTile(id, tile);
      }
    } else {
      Fail("tileset 'tiles' must be an object or a list, not " + std::string(KindOf(tiles)));
    }
  }

  // Requires id to be in range already. The id is kept as its plain decimal text, and ReadLayer
  // must build the same text to find it.
  void AddTile(int64_t id, const json& tile) {
    const std::string what = "tile " + std::to_string(id);
    if (!tile.is_object()) Fail(what + " is not an object");
    auto image = tile.find("image");
    if (image == tile.end()) Fail(what + " has no 'image'");
    if (!image->is_string()) Fail(what + " 'image' must be a string, not " + KindOf(*image));
    // First wins, across files too: an id already known keeps its old picture.
    names.emplace(std::to_string(id), BaseName(image->get<std::string>()));
  }

  // ---- layers ----
  void ReadLayers(const json& layers) {
    if (!layers.is_array()) Fail("'layers' must be a list, not " + std::string(KindOf(layers)));
    bool seen[4] = {false, false, false, false};
    // The index of a name here is the `which` that ReadLayer switches on, so both must change
    // together. The layers may stand in any order in the file.
    static const char* const kLayerNames[4] = {"Tiles", "breakable", "items", "Lock"};
    for (const json& layer : layers) {
      if (!layer.is_object()) Fail("a layer is not an object");
      auto name = layer.find("name");
      if (name == layer.end() || !name->is_string()) Fail("a layer has no name");
      const std::string layerName = name->get<std::string>();
      int which = -1;
      for (int k = 0; k < 4; ++k)
        if (layerName == kLayerNames[k]) which = k;
      if (which < 0) continue;  // other layers (backgrounds, notes) are the designer's own
      // A repeated layer has to be refused because ReadLayer appends: a second one would make the
      // cell list twice as long as the board.
      if (seen[which]) Fail("layer " + Q(layerName) + " appears twice");
      seen[which] = true;
      ReadLayer(layer, layerName, which);
    }
    for (int k = 0; k < 4; ++k)
      if (!seen[k]) Fail(std::string("layer ") + Q(kLayerNames[k]) + " is missing");
  }

  // Appends one entry per cell, in file order, to the list chosen by `which`. Empty cells are
  // appended as NONE, so all four lists have width x height entries and one index means the same
  // cell in each.
  void ReadLayer(const json& layer, const std::string& layerName, int which) {
    const std::string what = "layer " + Q(layerName);
    // A layer without an encoding key is accepted; a value that is not a string also differs from
    // "csv" and is shown as its JSON text.
    if (auto enc = layer.find("encoding"); enc != layer.end() && *enc != "csv")
      Fail(what + " uses " + (enc->is_string() ? enc->get<std::string>() : enc->dump()) +
           " encoding; save the map with CSV layer format");
    // An empty string counts as not compressed.
    if (auto comp = layer.find("compression"); comp != layer.end() && *comp != "")
      Fail(what + " is compressed; save the map with CSV layer format");
    auto dataIt = layer.find("data");
    if (dataIt == layer.end()) Fail(what + " has no 'data'");
    const json& cells = *dataIt;
    if (!cells.is_array()) Fail(what + " 'data' must be a list, not " + std::string(KindOf(cells)));
    const size_t expected = static_cast<size_t>(data.column) * static_cast<size_t>(data.row);
    if (cells.size() != expected)
      Fail(what + " has " + std::to_string(cells.size()) + " cells; a " +
           std::to_string(data.column) + " x " + std::to_string(data.row) + " map needs " +
           std::to_string(expected));
    for (size_t k = 0; k < cells.size(); ++k) {
      const std::string cellWhat = what + " cell " + std::to_string(k);
      // Uses Whole rather than Int because flip flags occupy the top bits: a flagged cell is a
      // valid unsigned 32-bit value yet can exceed the int32 maximum. For example 2147483653
      // (0x80000005) is accepted and masks down to 5, which is tile id 4 when firstgid is 1.
      int64_t raw = Whole(cells[k], cellWhat);
      if (raw < 0 || raw > 0xFFFFFFFFLL)
        Fail(cellWhat + " value " + std::to_string(raw) + " is out of range");
      const int64_t gid = raw & kTiledFlagMask;  // drop Tiled's flip and rotate flags
      std::string image;
      if (gid != 0) {
        // A value below firstgid would give a negative id, so it is sent straight to "not found".
        // The names also include tiles known from levels loaded earlier.
        auto it = gid >= firstgid_ ? names.find(std::to_string(gid - firstgid_)) : names.end();
        if (it == names.end())
          Fail(cellWhat + " value " + std::to_string(gid) + " names no tile of the tileset");
        image = it->second;
      }
      switch (which) {
        case 0:
          data.tileLayerData.push_back(gid ? StageLoader::DataToTileType(image) : TILE_TYPE::NONE);
          break;
        case 1:
          data.breakableLayerData.push_back(gid ? StageLoader::DataToWaffleType(image)
                                                : WAFFLE_TYPE::NONE);
          break;
        case 2:
          data.itemLayerData.push_back(gid ? StageLoader::DataToItemType(image) : ITEM_TYPE::NONE);
          break;
        default:
          data.lockLayerData.push_back(gid ? StageLoader::DataToLockType(image) : LOCK_TYPE::NONE);
          break;
      }
    }
  }

  // ---- properties ----
  void CollectProperties(const json& props) {
    // Both layouts end up in props_, so everything after this step is independent of which one the
    // file used.
    if (props.is_object()) {
      for (auto it = props.begin(); it != props.end(); ++it) props_[it.key()] = it.value();
      return;
    }
    if (!props.is_array())
      Fail("'properties' must be an object or a list, not " + std::string(KindOf(props)));
    for (const json& p : props) {
      if (!p.is_object()) Fail("a map property is not an object");
      auto name = p.find("name");
      if (name == p.end() || !name->is_string()) Fail("a map property has no name");
      auto value = p.find("value");
      if (value == p.end()) Fail("property " + Q(name->get<std::string>()) + " has no value");
      // emplace does not overwrite, and its second result is false when the name is already there,
      // which is how a repeat is detected.
      if (!props_.emplace(name->get<std::string>(), *value).second)
        Fail("property " + Q(name->get<std::string>()) + " is given twice");
    }
  }

  // Returns null for an absent key. The pointer leads into props_, so it stays good while that map
  // is unchanged.
  const json* Find(const std::string& key) const {
    auto it = props_.find(key);
    return it == props_.end() ? nullptr : &it->second;
  }
  const json& Need(const std::string& key) const {
    if (const json* v = Find(key)) return *v;
    Fail("missing property " + Q(key));
  }
  // Nothing is converted here: a list property written as the bare number 5 is refused, although
  // the integer properties accept digits in quotes.
  static std::string Text(const json& v, const std::string& key) {
    if (!v.is_string()) Fail("property " + Q(key) + " must be a string, not " + KindOf(v));
    return v.get<std::string>();
  }
  // With the default lower bound any 32-bit value passes, negatives included; only "moves" asks
  // for more.
  int NeedInt(const std::string& key, int64_t lo = std::numeric_limits<int32_t>::min()) const {
    return Int(Need(key), "property " + Q(key), lo);
  }
  // An optional integer text that may also be given as an empty string.
  void OptionalInt(const std::string& key, int& into, int64_t lo) const {
    const json* v = Find(key);
    // An absent or blank property leaves `into` at the value a fresh StageData gave it.
    if (!v || (v->is_string() && Trim(v->get<std::string>()).empty())) return;
    into = Int(*v, "property " + Q(key), lo);
  }
  // A list of columns or cells; empty entries are skipped. Positions off the board are
  // kept: the board simply finds no cell there.
  void Markers(const std::string& key, std::vector<int>& into) const {
    const json* v = Find(key);
    if (!v) return;
    const std::string text = Text(*v, key);
    for (const std::string& entry : SplitCommas(text)) {
      // Unlike IntList, stray commas do no harm: "3,,5," yields 3 and 5.
      if (Trim(entry).empty()) continue;
      auto n = WholeFromText(entry);
      if (!n) Fail("property " + Q(key) + " entry " + Q(entry) + " is not a whole number");
      into.push_back(CheckedInt(*n, Q(Trim(entry)), "property " + Q(key) + " entry",
                                std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max()));
    }
  }

  // Colour switches and their weights ("items"/"items_weight", "rocket"/"rocket_weight").
  struct Enabled {
    std::vector<int> colours, weights;  // colour index 1..6, weight
  };
  // Pairs each switch with the weight at the same position and keeps the ones that are on.
  // Switches "1,0,1" with weights "10,20,30" give colours 1, 3 and weights 10, 30.
  static Enabled ColourSwitches(const std::string& switchesText, const std::string& switchesKey,
                                const std::string& weightsText, const std::string& weightsKey) {
    std::vector<int> switches =
        IntList(switchesText, "property " + Q(switchesKey), std::numeric_limits<int32_t>::min(),
                std::numeric_limits<int32_t>::max());
    // A seventh switch would become colour index 7, for which the kind arithmetic in
    // ReadProperties has no piece.
    if (switches.size() > kColours)
      Fail("property " + Q(switchesKey) + " has " + std::to_string(switches.size()) +
           " entries; there are only 6 colours");
    std::vector<int> weights = IntList(weightsText, "property " + Q(weightsKey),
                                       std::numeric_limits<int32_t>::min(), kMaxWeight);
    // Extra weights are allowed and go unused, though each must still be a valid number. Too few
    // would make the loop below read past the end.
    if (weights.size() < switches.size())
      Fail("property " + Q(weightsKey) + " has " + std::to_string(weights.size()) +
           " entries, fewer than the " + std::to_string(switches.size()) + " of " + Q(switchesKey));
    Enabled out;
    for (size_t k = 0; k < switches.size(); ++k) {
      // Only exactly 1 turns a colour on; any other number leaves it off.
      if (switches[k] != 1) continue;
      out.colours.push_back(static_cast<int>(k) + 1);
      out.weights.push_back(weights[k]);
    }
    return out;
  }

  // Reads "kind,amount" or "kind,amount,colour": "7,10,3" means goal kind 7, ten of them, colour
  // 3. The property itself must exist even for a slot that is not used.
  void Target(int slot, TARGET_TYPE& type, int& amount, int& colour) const {
    const std::string key = "target_" + std::to_string(slot);
    const std::string text = Text(Need(key), key);
    std::vector<std::string> entries = SplitCommas(text);
    // Text with no comma, such as "" or "0", returns before any number is parsed and leaves the
    // slot at its defaults.
    if (entries.size() < 2) return;  // an empty slot
    std::vector<int> n = IntList(text, "property " + Q(key), std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max());
    if (n[1] < 0) Fail("property " + Q(key) + " asks for a negative amount: " + Q(text));
    type = StageLoader::DataToTargetType(n[0]);
    amount = n[1];
    // The third entry is taken as a colour only in a list of exactly three; otherwise the colour
    // is 0.
    colour = n.size() == 3 ? n[2] : 0;
  }

  void ReadProperties() {
    StageData& d = data;
    const std::string itemsText = Text(Need("items"), "items");
    const std::string weightsText = Text(Need("items_weight"), "items_weight");
    Enabled items = ColourSwitches(itemsText, "items", weightsText, "items_weight");
    long long drawable = 0;
    for (size_t k = 0; k < items.colours.size(); ++k) {
      // The plain piece of a colour, the same formula as in DataToItemType: colour 1 is kind 3 and
      // colour 6 is kind 23. The three lists grow together, so one index always describes one
      // piece.
      d.usingItems.push_back(static_cast<ITEM_TYPE>(4 * items.colours[k] - 1));
      d.usingColors.push_back(items.colours[k]);
      d.itemWeight.push_back(items.weights[k]);
      // Only positive weights are summed, so a negative one cannot cancel a positive one and make
      // a playable level look empty.
      if (items.weights[k] > 0) drawable += items.weights[k];
    }
    // Every random piece, refill and random obstacle is drawn from these weights.
    if (drawable == 0) Fail("property 'items' enables no colour with a positive 'items_weight'");

    // Rockets are optional: with no 'rocket', an empty one, or empty weights, both rocket lists
    // stay empty. 'rocket_weight' is required only once 'rocket' has text.
    if (const json* rocket = Find("rocket")) {
      const std::string rocketText = Text(*rocket, "rocket");
      if (!rocketText.empty()) {
        const std::string rocketWeights = Text(Need("rocket_weight"), "rocket_weight");
        if (!rocketWeights.empty()) {
          Enabled r = ColourSwitches(rocketText, "rocket", rocketWeights, "rocket_weight");
          for (size_t k = 0; k < r.colours.size(); ++k) {
            // Colours 1..6 become kinds 29..34, matching the coloured toys in DataToItemType.
            d.rocketToys.push_back(static_cast<ITEM_TYPE>(28 + r.colours[k]));
            d.rockettoysWeight.push_back(r.weights[k]);
          }
        }
      }
    }
    OptionalInt("rocket_max", d.maxRockettoys, 0);
    Markers("rocket_maker", d.rocketToysMarkers);
    // A play ends when the goals are met or the moves run out; with no move to spend it
    // would do neither and wait for ever.
    d.moves = NeedInt("moves", 1);
    Target(1, d.target1Type, d.target1Amount, d.target1Color);
    Target(2, d.target2Type, d.target2Amount, d.target2Color);
    Target(3, d.target3Type, d.target3Amount, d.target3Color);
    Target(4, d.target4Type, d.target4Amount, d.target4Color);
    d.score_Star_1 = NeedInt("score_star_1");
    d.score_Star_2 = NeedInt("score_star_2");
    d.score_Star_3 = NeedInt("score_star_3");
    d.doll = NeedInt("doll");
    const json& label = Need("target_lbl");
    // Any JSON value is accepted: a string is taken without its quotes, and a number such as 12
    // becomes the text "12".
    d.targetlbl = label.is_string() ? label.get<std::string>() : label.dump();
    Markers("collectible_signs", d.collectibleCollectColumnMarkers);
    Markers("collectible_node", d.collectibleCollectNodeMarkers);
    Markers("collectible_maker", d.collectibleGenerateMarkers);
    OptionalInt("collectible_max", d.collectibleMaxOnBoard, 0);
    OptionalInt("color_toy", d.marshmallowMoreThanTarget, std::numeric_limits<int32_t>::min());
  }

  int64_t firstgid_ = 1;  // the older layout has none and means 1
  // Holds copies of the values, so Find's pointers do not depend on the JSON document.
  std::map<std::string, json> props_;
};

// ---------------------------------------------------------------------------------------
// The component

StageLoader::~StageLoader() {
  // The test keeps a surplus loader, which Awake never registered, from unregistering the one in
  // use.
  if (instance == this) instance = nullptr;
}

// The first loader stays registered and survives scene changes. A later one destroys its whole
// game object and returns before it can take over `instance`.
void StageLoader::Awake() {
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
}

void StageLoader::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Resets lists, goals and limits, but leaves moves, star scores, doll and the label alone; a
// successful load overwrites those anyway. LoadLevelText does not need this call, since it
// replaces the whole StageData.
void StageLoader::Clear() {
  tileLayerData.clear();
  breakableLayerData.clear();
  itemLayerData.clear();
  lockLayerData.clear();
  usingItems.clear();
  usingColors.clear();
  itemWeight.clear();
  rocketToys.clear();
  rockettoysWeight.clear();
  rocketToysMarkers.clear();
  collectibleCollectColumnMarkers.clear();
  collectibleCollectNodeMarkers.clear();
  collectibleGenerateMarkers.clear();
  maxRockettoys = 0;
  target1Type = target2Type = target3Type = target4Type = TARGET_TYPE::NONE;
  target1Amount = target2Amount = target3Amount = target4Amount = 0;
  target1Color = target2Color = target3Color = target4Color = 0;
  collectibleMaxOnBoard = 0;
  marshmallowMoreThanTarget = 0;
}

namespace {
// The last level parsed on this thread. The bot plays one level thousands of times, and
// parsing is most of setting a game up; a parse depends only on the text and the tiles known
// before it, so both must match for the copy to be used.
struct ParsedLevel {
  bool valid = false;
  std::string text;
  std::map<std::string, std::string> namesBefore, namesAfter;
  StageData data;
};
// One entry per thread, shared by all loaders on that thread; being thread-local it needs no lock.
thread_local ParsedLevel lastParsed;
}  // namespace

std::optional<std::string> StageLoader::LoadLevelText(const std::string& text,
                                                      const std::string& fileName) {
  // The names are compared because a known id keeps its old picture, so the same text can parse
  // differently after other levels. A loader whose first load added names misses once on the
  // repeat, as its table now equals namesAfter; that parse adds nothing new, and later repeats
  // hit.
  if (lastParsed.valid && lastParsed.text == text && lastParsed.namesBefore == names) {
    // Assigns only the StageData part of the loader, leaving the component part untouched.
    static_cast<StageData&>(*this) = lastParsed.data;
    names = lastParsed.namesAfter;
    lastError.clear();
    return std::nullopt;
  }
  // All parsing happens in this separate object, so on a fault the level loaded before stays in
  // place and only lastError changes.
  LevelParser parser(names);
  try {
    parser.Parse(text);
  } catch (const LevelFault& fault) {
    lastError = fileName + ": " + fault.what();
    return lastError;
  } catch (const json::exception& e) {
    // A shape the checks above did not foresee; still a refusal, never a crash.
    lastError = fileName + ": malformed level (" + e.what() + ")";
    return lastError;
  }
  // Every field of a successful parse replaces the previous level, as Clear-then-read would.
  lastParsed.valid = false;  // stays false if a copy below throws
  lastParsed.text = text;
  lastParsed.namesBefore = names;
  // The cache must copy from the parser before the moves below empty it.
  lastParsed.data = parser.data;
  lastParsed.namesAfter = parser.names;
  lastParsed.valid = true;
  static_cast<StageData&>(*this) = std::move(parser.data);
  names = std::move(parser.names);
  lastError.clear();
  return std::nullopt;
}

// A file that cannot be read is reported like a level fault, through both the result and
// lastError, and the current level is kept.
std::optional<std::string> StageLoader::LoadLevelFile(const std::string& path) {
  std::string why;
  std::shared_ptr<const std::string> text = engine::ReadKeptText(path, kMaxLevelBytes, &why);
  if (!text) {
    lastError = path + ": " + why;
    return lastError;
  }
  return LoadLevelText(*text, path);
}

void StageLoader::LoadLevel(bool debug) {
  // Overwrites Stage for good: it is still 999 after the call.
  if (debug) Stage = 999;
  const std::string resource = "Levels/" + std::to_string(Stage);
  auto text = engine::E().resources.LoadText(resource);
  if (!text) {
    engine::Log("Can not load level data");
    lastError = resource + ": Can not load level data";
    return;
  }
  // This function returns nothing, so a caller learns of a refused level from lastError; the log
  // only repeats it.
  if (auto err = LoadLevelText(*text, resource)) engine::Log(*err);
}

namespace {

// The rules' weighted draw, on the engine's generator (which is the rules' generator).
ITEM_TYPE Draw(const std::vector<ITEM_TYPE>& kinds, const std::vector<int>& weights,
               engine::Random& random) {
  return rules::Draw(kinds, weights, random.generator());
}

}  // namespace

// A loaded level always has at least one positive weight here, because ReadProperties refuses one
// without.
ITEM_TYPE StageLoader::RandomItems() {
  return Draw(usingItems, itemWeight, engine::E().random);
}

// Goes through RandomItems, so colours come up with the same odds as pieces and each call advances
// the game's generator. A kind that is not a cookie gives 0, which is no colour.
int StageLoader::RandomColor() {
  ITEM_TYPE kind = RandomItems();
  return ItemKind::IsCookie(kind) ? ItemKind::ColorIndex(kind) : 0;
}

ITEM_TYPE StageLoader::RandomRockets() { return RandomRockets(engine::E().random); }

// Takes the generator from the caller, so a draw can be made without advancing the game's own.
// Both lists are empty when the level enables no rockets.
ITEM_TYPE StageLoader::RandomRockets(engine::Random& random) {
  return Draw(rocketToys, rockettoysWeight, random);
}
