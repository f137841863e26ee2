// The board controller: its fields, geometry, grid access and the construction of the board
// from the loaded level.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/random.h"
#include "board/board_listener.h"
#include "engine/routine.h"
#include "foundation/board_types.h"
#include "foundation/sound_cues.h"
#include "foundation/stage_loader.h"

class Node;
class Item;
class Waffle;
class Cage;
class PopupOpener;
class UITop;
class UITarget;

class itemGrid : public engine::Component {
 public:
  std::vector<Node*> nodes;  // board order; owned by their objects (children of the board)
  GAME_STATE state = GAME_STATE::PREPARING_LEVEL;
  // The game time of the frame the board started in: its goals popup's wait began there.
  int64_t startedAtUnits = 0;
  bool lockSwap = false;
  int moveLeft = 0;
  int dropTime = 0;
  int score = 0;
  int star = 0;
  // Coins the last saved win paid for its stars: only stars the level had not earned before
  // pay, so a replay for the same stars pays nothing.
  int starBonus = 0;
  int target1Left = 0, target2Left = 0, target3Left = 0, target4Left = 0;
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;
  std::vector<engine::Ref<Item>> boosterItems;
  engine::Ref<Item> ovenTouchItem;
  int destroyingItems = 0;
  int droppingItems = 0;
  int flyingItems = 0;
  int matching = 0;
  bool generatingGingerbread = false;
  bool showingInspiringPopup = false;
  int skipGingerbreadCount = 0;
  // Gingerbread gets its chances while the board idles, so many or few of them depending on
  // how long the player waits; its draws come from a generator of its own (seeded from the
  // game's seed when the board starts), leaving the refills to depend on the taps alone.
  engine::Random gingerbreadRandom;
  std::vector<engine::Ref<Item>> sameColorList;
  engine::Ref<Item> touchedItem;
  engine::Ref<Item> swappedItem;
  engine::Ref<engine::Object> target1, target2, target3, target4;
  class UITarget* UITarget = nullptr;  // goal display
  class UITop* UITop = nullptr;        // top display
  PopupOpener* targetPopup = nullptr;
  PopupOpener* completedPopup = nullptr;
  PopupOpener* winPopup = nullptr;
  PopupOpener* losePopup = nullptr;
  PopupOpener* noMatchesPopup = nullptr;
  PopupOpener* plus5MovesPopup = nullptr;
  PopupOpener* amazingPopup = nullptr;
  PopupOpener* excellentPopup = nullptr;
  PopupOpener* greatPopup = nullptr;
  // The screens set the fields above and hear through this what the board did; the board's
  // rules never call a screen themselves. None on a board without screens.
  BoardListener* listener = nullptr;
  void OpenBoardPopup(PopupOpener* opener) {
    if (opener && listener) listener->OpenPopup(*opener);
  }
  void CloseBoardPopup(const std::string& openName) {
    if (listener) listener->ClosePopup(openName);
  }
  int checkHintCall = 0;
  int showHintCall = 0;
  std::vector<engine::Ref<Item>> hintItems;
  // Game time until which the hint just shown keeps shaking. The board's idle re-checks ask
  // for a hint every few tenths of a second; they leave a running shake alone.
  float hintShownUntil = -1;
  engine::Vector3 firstNodePosition;

  void Awake() override;
  void Start() override;
  // Touch handling (turn/tap_input.cpp).
  void Update() override;
  // Whether a press on the board counts now: it waits for a move, no turn is running, a move
  // is left, and neither the settings popup nor a tutorial step holds the board. Whoever
  // presses for a player (the headless driver, scripted sessions) asks this, not a copy of it.
  bool TakesPress() const;

  // --- geometry and grid access ---
  int NodeOrder(int i, int j) const;
  // Asked for on every step of a turn, so defined here where the callers can inline it.
  Node* GetNode(int row, int column) const {
    const StageLoader* level = StageLoader::instance;
    if (!level) return nullptr;  // a board of no cells
    const int w = level->column, h = level->row;
    if (row < 0 || column < 0 || row >= h || column >= w) return nullptr;
    const size_t index = static_cast<size_t>(column + row * w);
    return index < nodes.size() ? nodes[index] : nullptr;
  }
  engine::Vector3 NodeLocalPosition(int i, int j) {
    if (firstNodePosition == engine::Vector3::zero())
      firstNodePosition = CalculateFirstNodePosition();
    return {firstNodePosition.x + j * NodeSize(), firstNodePosition.y - i * NodeSize(), 0};
  }
  engine::Vector3 CalculateFirstNodePosition() const;
  static float NodeSize() { return 0.96f; }
  engine::Vector3 ColumnFirstItemPosition(int i, int j) const;
  std::vector<Item*> GetListItems() const;
  int width() const { return StageLoader::instance ? StageLoader::instance->column : 0; }
  int height() const { return StageLoader::instance ? StageLoader::instance->row : 0; }

  // --- construction ---
  void GenerateBoard();
  void GenerateTileLayer();
  void GenerateTileBorder();
  void GeneratebreakableLayer();
  void GenerateItemLayer();
  void GenerateCageLayer();
  void GenerateCollectibleBoxByColumn();
  void GenerateCollectibleBoxByNode();

  // --- turn (turn/) ---
  void FindMatches();  // starts one DestroyMatches routine
  std::vector<std::vector<Item*>> GetMatches(FIND_DIRECTION direction, int matches);
  // What GetMatches lists, with each group once: the listing GetMatches gives first for it
  // (from its first cell in board order) and how many times GetMatches lists it. On a board
  // whose pieces and cells do not agree, or with cells of another board, every listing is a
  // group of its own.
  struct MatchGroup {
    std::vector<Item*> members;
    size_t listings = 1;
  };
  std::vector<MatchGroup> GetMatchGroups(FIND_DIRECTION direction, int matches);
  // For every cell in board order, the size of the group a search from it finds (0 where no
  // piece can be in a group), on a board at rest, in one pass over the board. With
  // `groupOf`, also which group each cell belongs to: the board order of the group's first
  // cell, -1 where there is none.
  std::vector<int> GroupSizes(std::vector<int>* groupOf = nullptr) const;
  engine::Routine DestroyMatches();
  void SetColRowBreakerCombine(const std::vector<Item*>& combine);
  void SetRainbowCombine(const std::vector<Item*>& combine);

  // --- gravity and refill (turn/gravity.cpp) ---
  void Drop();
  void SetDropTargets();
  void GenerateNewItems(bool IsDrop, engine::Vector3 pos);
  void Move();
  void DropItems();
  std::optional<std::vector<ITEM_TYPE>> CheckGenerateCollectible();
  bool CheckGenerateMarshmallow();
  int CollectibleOnBoard(int color) const;  // 0: every collectible
  static ITEM_TYPE ColorToCollectible(int color);
  int MarshmallowOnBoard() const;

  // --- hints and dead boards (turn/hints.cpp) ---
  // Set once by the tutorial, which the board must not know: asked each time the board is
  // ready for a move; true when a step takes this turn, and the hint then waits for the
  // tutorial to end (it starts the hint itself).
  static inline std::function<bool(itemGrid&)> tutorialTakesTurn;
  // The board is ready for a move (after the goals at the start, after each turn): a
  // tutorial step or the hint timer.
  void ReadyForMove();
  void Hint();
  engine::Routine CheckHint();
  engine::Routine ShowHint();
  void HideHint();
  void OnCompleteShowHint(Item* item);
  bool GetHintByRainbowItem();
  bool GetHintByBreaker();
  // Any special a tap fires on its own (a breaker, or a rainbow with nothing beside it).
  bool GetHintBySpecial();
  bool GetHintByColor();
  void CheckHintNode(Node* node, int color, bool needMove);
  std::vector<int>& Shuffle(std::vector<int>& list);
  void NoMoveRegenerate();

  // --- goals, score and level end (specials/goals.cpp) ---
  void CollectItem(Item* item);
  void CollectWaffle(Waffle* waffle);
  void CollectCage(Cage* cage);
  bool CollectCollectible();
  engine::Routine CollectItemAnim(engine::Object* flying, int slot);
  bool IsLevelCompleted() const;
  // Score goals count down with the score: each SCORE slot's counter becomes
  // max(0, amount - score). Called whenever the score changes.
  void UpdateScoreGoals();
  engine::Routine PreWinAutoPlay();
  // The end-of-level show (from the pre-win auto play's start to the win popup) is running:
  // a press on the board hurries it. Hurried, the game runs kHurryFrames frames unseen ahead
  // of each frame shown, so the same breakers fire in the same order, to the same score,
  // only faster for the player (a show of 20 s is over in half a second).
  bool showRunning = false;
  static constexpr int kHurryFrames = 39;
  void HurryShow();
  void EndShow();
  // A board gone mid-show (its scene left) takes the hurry with it.
  void OnDestroy() override { EndShow(); }
  std::vector<Item*> GetRandomItems(int n);
  std::vector<Item*> GetAllSpecialItems();
  void SaveLevelInfo();
  engine::Routine StartTargetPopup();
  void TargetPopup();
  engine::Routine Plus5MovesPopup();
  void ShowInspiringPopup();
  engine::Routine InspiringPopup(PopupOpener* popup, int index);

  // --- obstacles and specials (specials/) ---
  void DestroyNeighborItems(Item* item);
  void DestroyMarshmallow(Item* item);
  void DestroyChocolate(Item* item);
  void DestroyRockCandy(Item* item);
  bool GenerateGingerbread();
  bool IsGingerbreadTarget() const;
  std::vector<Item*> GingerbreadOnBoard() const;  // board order
  // The piece of the nearest playable cell above, when it can fall; else the piece just under
  // that cell.
  Item* GetUpperItem(Node* node) const;
  void DoubleRainbowDestroy();

  // --- boosters (specials/boosters.cpp) ---
  // The chosen pre-level boosters, once, when the board has been built.
  void BeginBooster();
  // The touch handling hands over the touched piece while an in-level booster is armed.
  void DestroyBoosterItems(Item* item);
  void DestroySingleBooster(Item* item);
  // The routines hold the piece only until their first wait.
  engine::Routine DestroyRowBooster(Item* item);
  engine::Routine DestroyColumnBooster(Item* item);
  engine::Routine DestroyRainbowBooster(Item* item);
  engine::Routine DestroyOvenBooster(Item* item);
  // Forgets the first piece chosen for an oven swap and unmarks every cell.
  void CancelOvenChoice();
  // Two pieces are being exchanged by the oven: touches and booster buttons wait for it.
  bool ovenSwapping = false;
  // What the booster bar asks of the board: whether a button press counts now, a press on an
  // in-level booster, arming and disarming one, and holding the board for a purchase popup.
  bool TakesBoosterButton() const {
    return state == GAME_STATE::WAITING_USER_SWAP && !lockSwap && !ovenSwapping;
  }
  void BoosterPressed(BOOSTER_TYPE booster);
  void ArmBooster(BOOSTER_TYPE booster) { this->booster = booster; }
  void DisarmBooster(BOOSTER_TYPE cancelled);
  void HoldForBoosterPopup() { state = GAME_STATE::OPENING_POPUP; }
  // The saved stock of an in-level booster (0 without saved progress or for another kind), and
  // taking one from it, never below 0; returns what is left.
  static int BoosterStock(BOOSTER_TYPE booster);
  static int TakeBoosterFromStock(BOOSTER_TYPE booster);

  // --- explosion areas and sweeps (specials/explosions.cpp) ---
  // Cells outside the board are left out; a cell without a piece gives a null entry, except
  // in XCrossItems, which lists only pieces.
  std::vector<Item*> ItemAround(Node* node) const;
  std::vector<Item*> XCrossItems(Node* node) const;
  std::vector<Item*> ColumnItems(int column) const;
  std::vector<Item*> RowItems(int row) const;
  void DestroySameColorList();
  engine::Routine StartDestroySameColorList();
  engine::Routine DestroyWholeBoard();
  // Same-colour sweeps running now, and the state the first of them found: the last one to
  // end gives that state back.
  int sameColorSweeps = 0;
  GAME_STATE stateBeforeSameColor = GAME_STATE::WAITING_USER_SWAP;

 private:
  // Creates a child of the cell from a template, named and placed at the cell position.
  engine::Object* CreateInCell(Node* node, const std::string& templatePath, const char* name,
                               engine::Vector3 offset = {});
  bool HasCollectibleGoal() const;
};
