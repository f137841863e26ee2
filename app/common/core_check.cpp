// The core's equality check: the whole game plays as the bot plays it, and a rules::Game
// started at the board's first frame gets each of its taps in the frame the board takes it.
#include "app/common/core_check.h"

#include <memory>
#include <sstream>
#include <utility>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "board/tile.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "rules/game.h"

namespace {

// The piece a finger's press on the cell's centre hits, as the board's touch handling finds
// it: the piece there may be another one on its way through.
Item* PieceUnderCell(itemGrid& board, int row, int column) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return nullptr;
  const engine::Vector3 world = board.gameObject()->TransformPoint(board.NodeLocalPosition(row, column));
  engine::BoxCollider2D* hit = engine::OverlapPoint(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world)));
  return hit ? hit->gameObject()->GetComponent<Item>() : nullptr;
}

std::string BoardText(const itemGrid& board) {
  std::string out;
  const int w = board.width(), h = board.height();
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      const Node* n = board.GetNode(i, j);
      const Item* p = n ? n->item.get() : nullptr;
      const bool playable = n && n->tile && n->tile->type != TILE_TYPE::NONE;
      if (j) out += ' ';
      out += rules::CellText(playable, p ? p->type : ITEM_TYPE::NONE, p ? p->color : 0,
                             p ? p->next : ITEM_TYPE::NONE,
                             n && n->waffle ? n->waffle->type : WAFFLE_TYPE::NONE,
                             n && n->cage ? n->cage->type : LOCK_TYPE::NONE);
    }
    out += '\n';
  }
  return out;
}

class Watcher : public BotWatcher {
 public:
  Watcher(uint64_t seed, CoreCheckResult& result) : seed_(seed), result_(result) {}

  bool BeforeTap(itemGrid& board, int row, int column) override {
    if (!Begin(board)) return false;
    const int64_t ready = engine::E().clock.nowUnits;
    // Compared at the end of the frame the board became ready in; the press goes in on the
    // next one.
    game_->AdvanceTo(ready);
    game_->FinishFrame();
    // After a press that hit nothing, or a wait, the board was ready before it, and still is.
    const bool missed = std::exchange(lastMissed_, false);
    if (!Compare(board, missed ? -1 : ready, "before tap " + std::to_string(result_.taps + 1))) return false;
    if (missed && !game_->TakesTap()) {
      Differ("before tap " + std::to_string(result_.taps + 1) + ": the core does not take a tap\n", board);
      return false;
    }
    game_->AdvanceTo(ready + engine::kFrameUnits);
    // The core is tapped on the piece the press hits, named by the cell it belongs to.
    Item* hit = PieceUnderCell(board, row, column);
    if (!hit) {  // a press between pieces: nothing to tap
      lastMissed_ = true;
      return true;
    }
    if (!hit->node || hit->node->item.get() != hit) {
      result_.stopped = "not played yet: a tap on a piece that has left its cell";
      return false;
    }
    if (!game_->Tap(hit->node->i * board.width() + hit->node->j)) {
      Differ("tap " + std::to_string(result_.taps + 1) + ": the core did not take the tap at (" +
                 std::to_string(row) + "," + std::to_string(column) + ")",
             board);
      return false;
    }
    ++result_.taps;
    taps_ += "(" + std::to_string(row) + "," + std::to_string(column) + ")@" + std::to_string(ready + engine::kFrameUnits) + " ";
    return true;
  }

  // The board was ready before the bot's wait, and its readiness is compared then.
  void Idle(itemGrid& board) override {
    if (!Begin(board)) return;
    const int64_t ready = engine::E().clock.nowUnits;
    game_->AdvanceTo(ready);
    game_->FinishFrame();
    if (Compare(board, lastMissed_ ? -1 : ready, "before the bot's wait " + std::to_string(result_.taps + 1)))
      lastMissed_ = true;
  }

  void Ended(itemGrid& board) override {
    if (!Begin(board)) return;
    game_->AdvanceTo(engine::E().clock.nowUnits);
    game_->FinishFrame();
    if (!game_->stopped().empty()) {
      result_.stopped = game_->stopped();
      return;
    }
    if (!game_->ended()) {
      if (Compare(board, -1, "at the end"))
        Differ("at the end: the level has ended in the game but not in the core\n", board);
      return;
    }
    if (Compare(board, -1, "at the end")) result_.ended = true;
  }

 private:
  bool Begin(itemGrid& board) {
    if (!result_.equal || !result_.stopped.empty()) return false;
    if (!game_) {
      const StageLoader* level = StageLoader::instance;
      const Configuration* config = Configuration::instance;
      if (!level || !config) {
        result_.error = "no level or tunables";
        return false;
      }
      game_ = std::make_unique<rules::Game>(static_cast<const StageData&>(*level),
                                            static_cast<const ConfigurationValues&>(*config), seed_,
                                            board.startedAtUnits);
    }
    if (!game_->stopped().empty()) {
      result_.stopped = game_->stopped();
      return false;
    }
    return true;
  }

  // `ready`: the frame the board became ready in (-1: not asked).
  bool Compare(itemGrid& board, int64_t ready, const std::string& where) {
    if (!game_->stopped().empty()) {
      result_.stopped = game_->stopped() + " (" + where + ")";
      return false;
    }
    std::ostringstream d;
    auto field = [&d](const char* name, long long engineValue, long long coreValue) {
      if (engineValue != coreValue)
        d << "  " << name << ": game " << engineValue << ", core " << coreValue << "\n";
    };
    if (ready >= 0) {
      field("readySince", ready, game_->readySince());
      field("TakesTap", 1, game_->TakesTap() ? 1 : 0);
    }
    field("itemGrid.score", board.score, game_->score);
    field("itemGrid.moveLeft", board.moveLeft, game_->moveLeft);
    field("itemGrid.target1Left", board.target1Left, game_->target1Left);
    field("itemGrid.target2Left", board.target2Left, game_->target2Left);
    field("itemGrid.target3Left", board.target3Left, game_->target3Left);
    field("itemGrid.target4Left", board.target4Left, game_->target4Left);
    field("itemGrid.state", static_cast<int>(board.state), static_cast<int>(game_->state));
    field("itemGrid.destroyingItems", board.destroyingItems, game_->destroyingItems);
    field("itemGrid.droppingItems", board.droppingItems, game_->droppingItems);
    field("itemGrid.flyingItems", board.flyingItems, game_->flyingItems);
    field("itemGrid.matching", board.matching, game_->matching);
    if (BoardText(board) != game_->Ascii()) d << "  the boards differ\n";
    if (d.str().empty()) return true;
    Differ(where + " at units " + std::to_string(engine::E().clock.nowUnits) + ":\n" + d.str(), board);
    return false;
  }

  void Differ(const std::string& what, itemGrid& board) {
    result_.equal = false;
    result_.report = what + "taps so far: " + taps_ + "\ngame:\n" + BoardText(board) + "core:\n" + game_->Ascii();
  }

  uint64_t seed_;
  CoreCheckResult& result_;
  std::unique_ptr<rules::Game> game_;
  std::string taps_;  // the taps given so far: cell and frame
  bool lastMissed_ = false;
};

}  // namespace

CoreCheckResult CheckCore(const GameOptions& options, uint64_t seed, BotPolicy policy) {
  CoreCheckResult result;
  Watcher watcher(seed, result);
  std::string error;
  PlayOnce(options, seed, &error, policy, {}, &watcher);
  if (!error.empty()) result.error = error;
  return result;
}
