// Hints while the player is idle, and what happens when the board has no move left: the
// no-moves popup, the board sliding away to be recoloured, and its return.
#include <algorithm>
#include <vector>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/tween.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {

const char* const kHintTween = "HintAnimation";
constexpr float kHintShakeSeconds = 1.0f;
// The turn back upright after a shake has its own name, so that a new shake or the touch
// feedback (which shares the shake's name) can stop it.
const char* const kHintResetTween = "HintReset";
const char* const kNoMatchesPopupName = "NoMatchesdPopup(Clone)";
// Recolouring a board that cannot hold a pair (no two adjacent cells take movable plain
// pieces) never finds one; this many tries and the board is given up.
constexpr int kMaxRegenerations = 100;

bool ShowHintsOn() {
  return Configuration::instance && Configuration::instance->showHint;
}

void RotateBackToZero(Item* item) {
  engine::TweenSpec back;
  back.kind = engine::TweenSpec::Kind::Rotate;
  back.to = engine::Vector3::zero();
  back.duration = 0.2f;
  back.name = kHintResetTween;
  engine::E().tweens.Start(item->gameObject(), back);
}

// One screen width, in world units, for the board's slide.
float ScreenWorldWidth() {
  const engine::Engine& eng = engine::E();
  const float aspect =
      static_cast<float>(eng.screenWidth) / static_cast<float>(std::max(1, eng.screenHeight));
  const engine::Camera* cam = engine::Camera::main();
  return aspect * (cam ? cam->orthographicSize : 8.0f) * 2.0f;
}

void SlideBoardTo(engine::Object* board, float x) {
  engine::TweenSpec slide;
  slide.kind = engine::TweenSpec::Kind::MoveLocal;
  slide.to = {x, board->localPosition.y, board->localPosition.z};
  slide.duration = 0.5f;
  slide.ease = engine::Ease::OutBack;
  slide.name = "NoMatchesSlide";
  engine::E().tweens.Start(board, slide);
}

bool HoldsMovable(const Node* node) {
  return node && node->item && node->item->Movable();
}

}  // namespace

void itemGrid::ReadyForMove() {
  if (tutorialTakesTurn && tutorialTakesTurn(*this)) return;
  StartCoroutine(CheckHint());
}

void itemGrid::Hint() {
  StartCoroutine(CheckHint());
}

engine::Routine itemGrid::CheckHint() {
  if (checkHintCall++ >= 1) {
    --checkHintCall;
    co_return;
  }
  // Hints off or no moves: the counter stays raised, so no check runs until someone resets it.
  if (!ShowHintsOn() || moveLeft < 1) co_return;
  if (engine::Time() < hintShownUntil) {
    // A hint is shaking and its own cycle looks again once it is over.
    --checkHintCall;
    co_return;
  }
  HideHint();

  // Both at once: a turn that ends with its goals met starts the pre-win play, which takes
  // the board away while this waits for the lock; the board must not be looked at (nor
  // recoloured, nor lost) behind it.
  while (state != GAME_STATE::WAITING_USER_SWAP || lockSwap) co_await engine::Wait(0.1f);

  // A lone special is a move too: a tap fires it without a partner.
  if (GetHintByRainbowItem() || GetHintByBreaker() || GetHintByColor() || GetHintBySpecial()) {
    StartCoroutine(ShowHint());
    --checkHintCall;
    co_return;
  }

  // No move left.
  if (listener && listener->IsPopupOpen(kNoMatchesPopupName)) {
    --checkHintCall;
    co_return;
  }
  state = GAME_STATE::NO_MATCHES_REGENERATING;
  lockSwap = true;
  PlayCue(SOUND_CUE::PopupNoMatchesAudio);
  OpenBoardPopup(noMatchesPopup);
  co_await engine::Wait(1.0f);

  CloseBoardPopup(kNoMatchesPopupName);
  co_await engine::Wait(0.5f);

  SlideBoardTo(gameObject(), -ScreenWorldWidth());
  co_await engine::Wait(0.5f);

  NoMoveRegenerate();
  int recolourings = 1;
  bool found = GetHintByColor();
  while (!found && recolourings < kMaxRegenerations) {
    NoMoveRegenerate();
    ++recolourings;
    co_await engine::EndOfFrame();
    found = GetHintByColor();
  }

  SlideBoardTo(gameObject(), 0.0f);
  co_await engine::Wait(0.2f);

  if (found) {
    state = GAME_STATE::WAITING_USER_SWAP;
    StartCoroutine(DestroyMatches());  // its last step gives the board back to the player
  } else {
    // Nothing the player could tap would ever clear a group: the level is lost rather than
    // left showing a board that cannot be played.
    engine::Log("CheckHint: no pair after " + std::to_string(kMaxRegenerations) +
                " recolourings; the level is lost");
    state = GAME_STATE::OPENING_POPUP;
    lockSwap = false;
    OpenBoardPopup(losePopup);
    PlayCue(SOUND_CUE::PopupLoseAudio);
  }
  --checkHintCall;
}

engine::Routine itemGrid::ShowHint() {
  if (showHintCall++ >= 1) {
    --showHintCall;
    co_return;
  }
  if (!ShowHintsOn()) co_return;
  co_await engine::Wait(Configuration::instance->hintDelay);

  while (state != GAME_STATE::WAITING_USER_SWAP) co_await engine::Wait(0.1f);
  // A turn that ends under the settings popup must not start shaking pieces behind it.
  while (lockSwap || !Configuration::isclick) co_await engine::Wait(0.1f);

  engine::Engine& eng = engine::E();
  for (Item* item : GetListItems()) {
    if (!item) continue;
    if (std::find(hintItems.begin(), hintItems.end(), item) != hintItems.end()) continue;
    eng.tweens.Kill(item->gameObject(), kHintTween);
    eng.tweens.Kill(item->gameObject(), kHintResetTween);
    item->gameObject()->localEulerAngles = engine::Vector3::zero();
  }
  if (!hintItems.empty()) hintShownUntil = engine::Time() + kHintShakeSeconds;
  for (engine::Ref<Item>& hinted : hintItems) {
    if (!hinted) continue;
    engine::TweenSpec shake;
    shake.kind = engine::TweenSpec::Kind::ShakeRotation;
    shake.to = {0, 0, 50};
    shake.duration = kHintShakeSeconds;
    shake.ease = engine::Ease::OutBack;
    shake.name = kHintTween;
    engine::Ref<Item> piece = hinted;
    shake.onComplete = [this, piece] { OnCompleteShowHint(piece.get()); };
    eng.tweens.Kill(hinted->gameObject(), kHintResetTween);
    eng.tweens.Start(hinted->gameObject(), shake);
  }

  if (!hintItems.empty()) co_await engine::Wait(1.5f);
  --showHintCall;
  StartCoroutine(CheckHint());
}

void itemGrid::OnCompleteShowHint(Item* item) {
  if (!item || !item->gameObject()) return;
  RotateBackToZero(item);
}

void itemGrid::HideHint() {
  engine::Engine& eng = engine::E();
  hintShownUntil = -1;
  for (engine::Ref<Item>& hinted : hintItems) {
    if (!hinted) continue;
    eng.tweens.Kill(hinted->gameObject(), kHintTween);
    RotateBackToZero(hinted.get());
  }
  hintItems.clear();
}

// ---------------------------------------------------------------- searches

bool itemGrid::GetHintByRainbowItem() {
  for (int r = 0; r < height(); ++r)
    for (int c = 0; c < width(); ++c) {
      Node* node = GetNode(r, c);
      if (!HoldsMovable(node) || node->item->type != ITEM_TYPE::ITEM_COLORCONE) continue;
      if (HoldsMovable(node->LeftNeighbor()) || HoldsMovable(node->RightNeighbor()) ||
          HoldsMovable(node->TopNeighbor()) || HoldsMovable(node->BottomNeighbor())) {
        hintItems.emplace_back(node->item.get());
        return true;
      }
    }
  return false;
}

bool itemGrid::GetHintByBreaker() {
  for (int r = 0; r < height(); ++r)
    for (int c = 0; c < width(); ++c) {
      Node* node = GetNode(r, c);
      if (!HoldsMovable(node) || !Item::IsBreaker(node->item->type)) continue;
      for (Node* other : {node->LeftNeighbor(), node->RightNeighbor(), node->TopNeighbor(),
                          node->BottomNeighbor()}) {
        if (!HoldsMovable(other) || !Item::IsBreaker(other->item->type)) continue;
        hintItems.emplace_back(other->item.get());
        hintItems.emplace_back(node->item.get());
        return true;
      }
    }
  return false;
}

bool itemGrid::GetHintBySpecial() {
  for (int r = 0; r < height(); ++r)
    for (int c = 0; c < width(); ++c) {
      Node* node = GetNode(r, c);
      if (!HoldsMovable(node)) continue;
      const ITEM_TYPE type = node->item->type;
      if (!TapRules::Fires(type, type)) continue;
      hintItems.emplace_back(node->item.get());
      return true;
    }
  return false;
}

bool itemGrid::GetHintByColor() {
  StageLoader* level = StageLoader::instance;
  if (!level) return false;
  for (int color : Shuffle(level->usingColors)) {
    for (int c = 0; c < width(); ++c)
      for (int r = 0; r < height(); ++r) {
        if (!HoldsMovable(GetNode(r, c))) continue;
        const int pairs[4][4] = {
            {r, c, r + 1, c}, {r - 1, c, r, c}, {r, c, r, c + 1}, {r, c, r, c - 1}};
        for (const auto& p : pairs) {
          hintItems.clear();
          CheckHintNode(GetNode(p[0], p[1]), color, false);
          CheckHintNode(GetNode(p[2], p[3]), color, false);
          if (hintItems.size() == 2) return true;
        }
      }
  }
  hintItems.clear();
  return false;
}

void itemGrid::CheckHintNode(Node* node, int color, bool /*needMove*/) {
  if (!node || !node->item) return;
  Item* item = node->item.get();
  if (item->color == color && item->Matchable()) hintItems.emplace_back(item);
}

std::vector<int>& itemGrid::Shuffle(std::vector<int>& list) {
  // Which pair the hint shows changes nothing on the board, and hints run while the player
  // idles: drawing from the board's generator would make the refills depend on how long the
  // player waited. The cosmetic generator is seeded too, so the hint is still the same for the
  // same seed and taps, in the window and headless.
  engine::Random& random = engine::E().cosmetic;
  for (size_t n = list.size(); n >= 2; --n) {
    const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(n)));
    std::swap(list[k], list[n - 1]);
  }
  return list;
}

void itemGrid::NoMoveRegenerate() {
  StageLoader* level = StageLoader::instance;
  if (!level) return;
  for (Item* item : GetListItems()) {
    if (!item || !item->Movable() || !item->IsCookie()) continue;
    const int color = level->RandomColor();
    if (color < 1) continue;  // a level without drawable colours keeps its pieces
    item->color = color;
    item->ChangeSpriteAndType(color);
  }
}
