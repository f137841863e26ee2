// The end-of-level popups.
#include "flow/end_popups.h"

#include <mutex>

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "flow/popup.h"
#include "flow/service_calls.h"
#include "flow/sfx_manager.h"
#include "flow/transition.h"
#include "flow/ui_top.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

// Runs the three screens shown when a level ends: each Start fills its widgets from the board, the
// saved coins and the price settings, and the button handlers then act on those same sources. A
// button either pays and resumes play on the board, or leaves through a scene change, sometimes
// noting in Configuration which level's popup the map is to open. Coins and lives are checked
// before anything is taken, and a shortfall leads to the shop or lives popup instead. Widgets and
// scene references are optional and tested before use. The registration at the end ties the field
// and operation names to these members.
int Stage() { return StageLoader::instance ? StageLoader::instance->Stage : 0; }

// Looks the board up by object name on each call instead of keeping a pointer, and gives null when
// the object or its itemGrid component is absent, so callers must test the result.
itemGrid* Board() {
  engine::Object* o = engine::E().Find("Board");
  return o ? o->GetComponent<itemGrid>() : nullptr;
}

void Click() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
}

// Switches the whole object that carries the component, not just the component; a null component
// is ignored, which lets callers pass unset widgets directly.
void Show(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

// Prefers the transition set on the popup; the fallback level name matters only when that
// reference is empty, so a button still leads somewhere without one.
void Change(SceneTransition* change, const char* fallback) {
  if (change)
    change->PerformTransition();
  else
    Transition::LoadLevel(fallback, 1.0f, {0, 0, 0, 1});
}

// Falls back to default-built settings so that prices can be read without a Configuration. The
// defaults are static because the function returns a reference, which must outlive the call.
const ConfigurationValues& Values() {
  static const ConfigurationValues defaults;
  return Configuration::instance ? *Configuration::instance : defaults;
}

// The opener alone is not enough: it must also have a template. Otherwise the shortfall is only
// logged. Either way no coins change here, and callers return right after it.
void OpenShopOrSay(PopupOpener* shop) {
  if (shop && shop->HasTemplate()) {
    shop->OpenPopup();
    return;
  }
  engine::Log("Not enough coins: the coin shop is not built yet");
}

// Does nothing when the object is null or has no RectTransform; the z position is reset to 0.
void SetAnchored(engine::Object* o, float x, float y) {
  if (auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr) rect->anchoredPosition = {x, y, 0};
}

}  // namespace

// ---------------------------------------------------------------- win

void UIWinPopup::Start() {
  // Without a board the popup still opens, showing 0 stars, score 0 and bonus 0.
  itemGrid* board = Board();
  stars_ = board ? board->star : 0;
  const int score = board ? board->score : 0;
  level_ = Stage();
  if (levelText) levelText->text = "LEVEL " + std::to_string(level_);
  // All three stars start hidden, because the routine only reveals the ones earned, one at a time.
  Show(star1, false);
  Show(star2, false);
  Show(star3, false);
  // ShowStars reads stars_ and level_, so both must be set before it is started.
  StartCoroutine(ShowStars());
  // What the win paid: a replay earns coins only for stars the level did not have before.
  if (bonusText) bonusText->text = std::to_string(board ? board->starBonus : 0);
  for (engine::Label* label : {scoreText, scoreTextShadow})
    if (label) label->text = "Score: " + std::to_string(score);
  // The life the level took when it started comes back with the win.
  GiveLife();
}

// k counts from 1 and is not checked: it must be 1, 2 or 3, since k - 1 indexes the array. The
// star is activated first, then its own sound plays, and the burst is spawned at its place on
// screen if the effect pool is enabled.
void UIWinPopup::ShowStar(int k) {
  engine::Image* images[] = {star1, star2, star3};
  engine::Image* star = images[k - 1];
  Show(star, true);
  if (SFXManager* sfx = SFXManager::instance) {
    if (k == 1) sfx->Star1Audio();
    if (k == 2) sfx->Star2Audio();
    if (k == 3) sfx->Star3Audio();
  }
  if (star && engine::EffectPool::enabled)
    engine::EffectPool::Spawn(Configuration::StarExplode(),
                              ScreenElementWorldPosition(star->gameObject()));
}

// Reports the finished level after the first second, then reveals the stars half a second apart.
// With three stars the waits add up to 1 + 0.5 + 0.5 + 1 + 1 = 4 seconds, with two to 3.5, and
// with one or none to 3.
engine::Routine UIWinPopup::ShowStars() {
  engine::Log("Show Stars on Win. Interstital Could be shown!");
  co_await engine::Wait(1.0f);
  SendProgression("complete", level_, stars_);
  if (stars_ >= 3) {
    ShowStar(1);
    co_await engine::Wait(0.5f);
    ShowStar(2);
    co_await engine::Wait(0.5f);
    ShowStar(3);
    co_await engine::Wait(1.0f);
  } else if (stars_ == 2) {
    ShowStar(1);
    co_await engine::Wait(0.5f);
    ShowStar(2);
    Show(star3, false);
    co_await engine::Wait(1.0f);
  } else if (stars_ == 1) {
    ShowStar(1);
    Show(star2, false);
    Show(star3, false);
    co_await engine::Wait(1.0f);
  } else {
    Show(star1, false);
    Show(star2, false);
    Show(star3, false);
    co_await engine::Wait(1.0f);
  }
  co_await engine::Wait(1.0f);
}

void UIWinPopup::MapAutoPopup() {
  // Leaves the number of the following level in Configuration: after level 12 it stores 13. It
  // changes no scene itself.
  if (Configuration::instance) Configuration::instance->autoPopup = Stage() + 1;
}

// ---------------------------------------------------------------- lose

void UILosePopup::Start() {
  // The balance is read once, when the popup starts; 0 stands in when there is no saved progress.
  if (coinText) coinText->text = std::to_string(CoreData::instance ? CoreData::instance->GetPlayerCoin() : 0);
  // This one flag picks the whole look of the continue button: with IAP it shows a coin icon and a
  // price, otherwise a video icon and no price, with the icon and text shifted to suit.
  const bool iap = K::Config::revModel == K::RevModel::IAP;
  if (coinsPanel) coinsPanel->SetActive(iap);
  const std::string text = iap ? "Add 5 moves to continue!" : "Watch a video to add 5 moves!";
  for (engine::Label* label : {addMovesText, addMovesShadow, addMovesDark})
    if (label) label->text = text;
  if (continueIcon) continueIcon->picture = iap ? coinIcon : adIcon;
  if (coinsCount) {
    coinsCount->gameObject()->SetActive(iap);
    coinsCount->text = std::to_string(Values().keepPlayingCost);
  }
  // Taken from the same setting that SkipButtonClick charges, so the price shown and the price
  // paid cannot drift apart.
  if (skipCost) skipCost->text = std::to_string(Values().skipLevelCost) + " coins";
  if (continueIcon) SetAnchored(continueIcon->gameObject(), iap ? -59.7f : -92.0f, iap ? 8.7f : 6.0f);
  SetAnchored(continueTextRect.get(), iap ? 74.4f : 47.0f, 10.0f);
  // Comes after the picture is chosen above, because the native size is that of the current
  // picture.
  if (continueIcon) continueIcon->SetNativeSize();
}

// Shared by the coin and video paths once the moves are earned. It charges nothing itself, so the
// caller must have settled payment first.
void UILosePopup::KeepPlaying() {
  if (itemGrid* board = Board()) {
    board->moveLeft = 5;  // set to five, not raised by five
    if (board->UITop) board->UITop->SetMoves(5);
    // The lost game goes back to waiting for a swap, and the hint counter is cleared before Hint
    // is called for the new turn.
    board->state = GAME_STATE::WAITING_USER_SWAP;
    board->checkHintCall = 0;
    board->Hint();
  }
  // The Popup is looked up on this same object, and closing it comes last, after the board is
  // ready to play again.
  if (auto* popup = gameObject()->GetComponent<Popup>()) popup->Close();
}

void UILosePopup::KeepButtonClick() {
  if (K::Config::revModel == K::RevModel::Ads) {
    Click();
    engine::Log("Reward Ad");
    // The reward may arrive after this popup is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<UILosePopup> self(this);
    RequestRewardedVideo([self] {
      if (self) {
        self->KeepPlaying();
      } else if (itemGrid* board = Board()) {
        // The popup went meanwhile: the moves are still earned.
        board->moveLeft = 5;
        if (board->UITop) board->UITop->SetMoves(5);
        board->state = GAME_STATE::WAITING_USER_SWAP;
        board->checkHintCall = 0;
        board->Hint();
      }
    });
    return;
  }
  CoreData* data = CoreData::instance;
  const int cost = Values().keepPlayingCost;
  // Missing saved progress counts as too few coins. A balance equal to the cost is enough and
  // leaves 0.
  if (!data || data->GetPlayerCoin() < cost) {
    OpenShopOrSay(shopPopup.get());
    return;
  }
  Click();
  // Bought moves are only moves: the level is not won yet, so nothing is saved for it and no
  // star bonus is paid until it is.
  data->SavePlayerCoin(data->GetPlayerCoin() - cost);
  // Reached only after the new balance is saved, so play never resumes on unpaid moves.
  KeepPlaying();
}

void UILosePopup::SkipButtonClick() {
  Click();
  CoreData* data = CoreData::instance;
  const int cost = Values().skipLevelCost;
  // The check precedes every change: on a shortfall no coins are taken, the level is not saved and
  // the scene stays.
  if (!data || data->GetPlayerCoin() < cost) {
    OpenShopOrSay(shopPopup.get());
    return;
  }
  if (SFXManager* sfx = SFXManager::instance) sfx->PlaySingleSound(sfx->coinPay);
  data->SavePlayerCoin(data->GetPlayerCoin() - cost);
  // The board records the level before the scene change. Skipping level 7 then leaves 8 for the
  // map to open.
  if (itemGrid* board = Board()) board->SaveLevelInfo();
  if (Configuration::instance) Configuration::instance->autoPopup = Stage() + 1;
  Change(toMap.get(), "Map");
}

void UILosePopup::ReplayButtonClick() {
  Click();
  // Replay goes by way of the map: the same level number is stored, not the next one, so its popup
  // is the one to open there.
  if (Configuration::instance) Configuration::instance->autoPopup = Stage();
  Change(toMap.get(), "Map");
}

void UILosePopup::ExitButtonClick() {
  // Uses the wired opener if there is one, otherwise opens the popup by name, so leaving still
  // passes through the lost popup.
  if (lostPopup)
    lostPopup->OpenPopup();
  else
    OpenPopupNamed("LostPopup");
}

void UILosePopup::FinalExitButtonClick() {
  // Unlike the replay and skip handlers, this leaves autoPopup as it is.
  Click();
  Change(toMap.get(), "Map");
}

void UILosePopup::CloseButtonClick() { Click(); }

// ---------------------------------------------------------------- lost

void UILostPopup::Start() {
  // The failure is reported when this popup starts, not when the lose popup does, so a player who
  // continues from there is not counted as failing at that point.
  SendProgression("fail", Stage(), 0);
  if (levelText) levelText->text = "LEVEL " + std::to_string(Stage());
}

void UILostPopup::ExitButtonClick() {
  Click();
  Change(toMap.get(), "Map");
}

void UILostPopup::ReplayButtonClick() {
  Click();
  // Playing again costs a life as starting from the map does; without one the lives popup
  // says so, and its Play (once lives are bought) is this replay.
  if (!TakeLife()) {
    // The retry runs this whole handler again, taking a life as a first press would, and is
    // dropped if the popup has gone by then.
    engine::Ref<UILostPopup> self(this);
    OpenLivesPopup([self] {
      if (self) self->ReplayButtonClick();
    });
    return;
  }
  Change(currentScene.get(), "Play");
}

// ---------------------------------------------------------------- registration

namespace {

// Builds a setter for a reference to a scene change. The setter is handed an object and stores the
// SceneTransition found on it; if the component is of another class or the object lacks one, it
// returns false and leaves the member untouched.
template <class C>
engine::ComponentField ChangeField(std::string name, engine::Ref<SceneTransition> C::*member) {
  return {std::move(name), [member](engine::Component* c, engine::Object* o) {
            auto* self = dynamic_cast<C*>(c);
            auto* change = o ? o->GetComponent<SceneTransition>() : nullptr;
            if (!self || !change) return false;
            self->*member = change;
            return true;
          }};
}

// The same scheme as ChangeField, but it looks for a PopupOpener on the object.
template <class C>
engine::ComponentField OpenerField(std::string name, engine::Ref<PopupOpener> C::*member) {
  return {std::move(name), [member](engine::Component* c, engine::Object* o) {
            auto* self = dynamic_cast<C*>(c);
            auto* opener = o ? o->GetComponent<PopupOpener>() : nullptr;
            if (!self || !opener) return false;
            self->*member = opener;
            return true;
          }};
}

}  // namespace

void RegisterEndPopupClasses() {
  // The once flag makes repeated calls harmless: the classes are registered a single time, even if
  // several threads call this.
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::Label;
    using engine::Image;
    using engine::Operation;
    using engine::WidgetField;
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<UIWinPopup>(
        "UIWinPopup",
        {WidgetField<UIWinPopup, Label>("levelText", &UIWinPopup::levelText),
         WidgetField<UIWinPopup, Label>("scoreText", &UIWinPopup::scoreText),
         WidgetField<UIWinPopup, Label>("scoreTextShadow", &UIWinPopup::scoreTextShadow),
         WidgetField<UIWinPopup, Label>("bonusText", &UIWinPopup::bonusText),
         WidgetField<UIWinPopup, Image>("doll", &UIWinPopup::doll),
         WidgetField<UIWinPopup, Image>("star1", &UIWinPopup::star1),
         WidgetField<UIWinPopup, Image>("star2", &UIWinPopup::star2),
         WidgetField<UIWinPopup, Image>("star3", &UIWinPopup::star3)},
        {Operation("MapAutoPopup", &UIWinPopup::MapAutoPopup)});
    registry.Register<UILosePopup>(
        "UILosePopup",
        {ChangeField("toMap", &UILosePopup::toMap), engine::ObjectField("coinsPanel", &UILosePopup::coinsPanel),
         WidgetField<UILosePopup, Label>("coinText", &UILosePopup::coinText),
         WidgetField<UILosePopup, Label>("addMovesText", &UILosePopup::addMovesText),
         WidgetField<UILosePopup, Label>("addMovesShadow", &UILosePopup::addMovesShadow),
         WidgetField<UILosePopup, Label>("addMovesDark", &UILosePopup::addMovesDark),
         WidgetField<UILosePopup, Label>("coinsCount", &UILosePopup::coinsCount),
         WidgetField<UILosePopup, Label>("skipCost", &UILosePopup::skipCost),
         engine::ObjectField("continueTextRect", &UILosePopup::continueTextRect),
         WidgetField<UILosePopup, Image>("continueIcon", &UILosePopup::continueIcon),
         OpenerField("shopPopup", &UILosePopup::shopPopup), OpenerField("lostPopup", &UILosePopup::lostPopup)},
        {Operation("KeepButtonClick", &UILosePopup::KeepButtonClick),
         Operation("SkipButtonClick", &UILosePopup::SkipButtonClick),
         Operation("ReplayButtonClick", &UILosePopup::ReplayButtonClick),
         Operation("ExitButtonClick", &UILosePopup::ExitButtonClick),
         Operation("FinalExitButtonClick", &UILosePopup::FinalExitButtonClick),
         Operation("CloseButtonClick", &UILosePopup::CloseButtonClick)});
    registry.Register<UILostPopup>(
        "UILostPopup",
        {ChangeField("toMap", &UILostPopup::toMap), ChangeField("currentScene", &UILostPopup::currentScene),
         OpenerField("lostPopup", &UILostPopup::lostPopup),
         WidgetField<UILostPopup, Label>("levelText", &UILostPopup::levelText)},
        {Operation("ExitButtonClick", &UILostPopup::ExitButtonClick),
         Operation("ReplayButtonClick", &UILostPopup::ReplayButtonClick)});
  });
}
