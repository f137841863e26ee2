// The level start popup and the booster purchase popup.
#include "flow/level_popups.h"

#include <mutex>

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "flow/booster.h"
#include "flow/popup.h"
#include "flow/tutorial.h"
#include "flow/service_calls.h"
#include "flow/sfx_manager.h"
#include "flow/transition.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

// Drives choosing boosters before a level and buying more of any booster. The level popup reads
// stock and unlock levels for three slots and keeps the player's picks as flags in Configuration,
// while the purchase popup takes coins or requests a video and then writes the new stock to
// CoreData. A pre-level purchase comes back through ShowBought, which replays the slot click so
// the new booster is picked at once; an in-level one goes to the booster bar and the board
// instead. Stock must therefore be saved before either screen is told. Two tables of member
// pointers let one body of code serve each group of boosters.
int Stage() { return StageLoader::instance ? StageLoader::instance->Stage : 0; }

void Click() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
}

void Show(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

// Pre-level slot n (1..3) is booster 5 + n.
struct BeginSlot {
  // These are pointers to members, not values: they are applied to the current Configuration or
  // CoreData at each call, so the table itself holds no state.
  bool ConfigurationValues::*armed;
  int ConfigurationValues::*level;
  int (CoreData::*stock)() const;
  void (CoreData::*save)(int);
};

// Row order matters: Grant turns booster 6, 7 or 8 into row 0, 1 or 2, and UI_Level uses the same
// index for its widget arrays.
const BeginSlot kBeginSlots[3] = {
    {&ConfigurationValues::beginFiveMoves, &ConfigurationValues::beginFiveMovesLevel,
     &CoreData::GetBeginFiveMoves, &CoreData::SaveBeginFiveMoves},
    {&ConfigurationValues::beginRainbow, &ConfigurationValues::beginRainbowLevel,
     &CoreData::GetBeginRainbow, &CoreData::SaveBeginRainbow},
    {&ConfigurationValues::beginBombBreaker, &ConfigurationValues::beginBombBreakerLevel,
     &CoreData::GetBeginBombBreaker, &CoreData::SaveBeginBombBreaker},
};

// The slot here and in the next two helpers counts from 0, while the click handlers take 1 to 3.
int Stock(int slot) {
  return CoreData::instance ? (CoreData::instance->*kBeginSlots[slot].stock)() : 0;
}

// Returns a reference so that callers can flip the setting itself. Without a Configuration, one
// static dummy shared by all three slots takes the writes.
bool& Armed(int slot) {
  static bool none = false;
  return Configuration::instance ? Configuration::instance->*kBeginSlots[slot].armed : none;
}

// Falls back to the default settings without a Configuration, so slots still lock and unlock by
// level.
int UnlockLevel(int slot) {
  static const ConfigurationValues defaults;
  return Configuration::instance ? Configuration::instance->*kBeginSlots[slot].level
                                 : defaults.*kBeginSlots[slot].level;
}

void SetAnchored(engine::Object* o, float x, float y) {
  if (auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr) rect->anchoredPosition = {x, y, 0};
}

// The in-level boosters' stock setters and their purchase popups' open names.
struct InLevel {
  BOOSTER_TYPE kind;
  void (CoreData::*save)(int);
  engine::Ref<engine::Object> Booster::*amount;
  // Must equal the name of the open popup, with its "(Clone)" ending, because BarUpdate hands it
  // to ClosePopup.
  const char* popup;
};

const InLevel kInLevel[] = {
    {BOOSTER_TYPE::SINGLE_BREAKER, &CoreData::SaveSingleBreaker, &Booster::singleAmount, "SingleBoosterPopup(Clone)"},
    {BOOSTER_TYPE::COLUMN_BREAKER, &CoreData::SaveColumnBreaker, &Booster::columnAmount, "ColumnBoosterPopup(Clone)"},
    {BOOSTER_TYPE::ROW_BREAKER, &CoreData::SaveRowBreaker, &Booster::rowAmount, "RowBoosterPopup(Clone)"},
    {BOOSTER_TYPE::RAINBOW_BREAKER, &CoreData::SaveRainbowBreaker, &Booster::rainbowAmount, "RainbowBoosterPopup(Clone)"},
    {BOOSTER_TYPE::OVEN_BREAKER, &CoreData::SaveOvenBreaker, &Booster::ovenAmount, "OvenBoosterPopup(Clone)"},
};

// Also serves as the test for the kind of booster: null means it is not one of the five in-level
// ones. Rows are matched by kind, so their order is free.
const InLevel* InLevelOf(BOOSTER_TYPE kind) {
  for (const InLevel& b : kInLevel)
    if (b.kind == kind) return &b;
  return nullptr;
}

itemGrid* Board() {
  engine::Object* o = engine::E().Find("Board");
  return o ? o->GetComponent<itemGrid>() : nullptr;
}

// Only opens the shop or logs; the purchase that led here has already been refused and is not
// resumed.
void OpenShopOrSay(PopupOpener* shop) {
  if (shop && shop->HasTemplate()) {
    shop->OpenPopup();
    return;
  }
  engine::Log("Not enough coins: the coin shop is not built yet");
}

}  // namespace

// ---------------------------------------------------------------- UI_Level

void UI_Level::Start() {
  const int level = Stage();
  if (levelText) levelText->text = "Level " + std::to_string(level);
  // Picks from an earlier opening are cleared, so each start of this popup begins with nothing
  // armed, matching the hidden ticks.
  for (int k = 0; k < 3; ++k) Armed(k) = false;

  const int stars = CoreData::instance ? CoreData::instance->GetLevelStar(level) : 0;
  for (int i = 0; i < 3; ++i) {
    // Each position shows exactly one of its two images: with 2 stars, positions 0 and 1 are gold
    // and position 2 is silver.
    Show(starsGold[static_cast<size_t>(i)], i < stars);
    Show(starsSilver[static_cast<size_t>(i)], i >= stars);
  }

  for (int k = 0; k < 3; ++k) {
    const size_t s = static_cast<size_t>(k);
    // The unlock level itself counts as unlocked. The result is kept because BeginBoosterClick
    // relies on it to refuse locked slots.
    avaialbe[s] = level >= UnlockLevel(k);
    if (avaialbe[s]) {
      const int stock = Stock(k);
      // A stock below zero is shown as 0, and the add mark appears in that case too.
      if (number[s]) number[s]->text = stock > 0 ? std::to_string(stock) : "0";
      Show(add[s], stock <= 0);
      Show(tick[s], false);
      if (bg[s]) bg[s]->picture = bgActive;
      if (locked[s]) locked[s]->SetActive(false);
    } else {
      if (number[s]) {
        number[s]->text = "0";
        // Hides the object that holds the number, not just the label, so nothing of the counter
        // remains on a locked slot.
        if (engine::Object* parent = number[s]->gameObject()->parent()) parent->SetActive(false);
      }
      if (bg[s]) bg[s]->picture = bgInactive;
      Show(add[s], false);
      Show(tick[s], false);
      Show(booster[s], false);
      if (locked[s]) locked[s]->SetActive(true);
      if (lockedText[s]) lockedText[s]->text = "Level " + std::to_string(UnlockLevel(k));
    }
  }
}

void UI_Level::BeginBoosterClick(int slotNumber) {
  if (slotNumber < 1 || slotNumber > 3) return;
  const int k = slotNumber - 1;
  const size_t s = static_cast<size_t>(k);
  // A locked slot ignores the press entirely: the tutorial is not told and no sound plays.
  if (!avaialbe[s]) return;
  if (Help::instance) Help::instance->BeginBoosterPressed();
  Click();
  // With nothing in stock the press leads to the purchase popup, and the slot's armed flag stays
  // as it was.
  if (Stock(k) < 1) {
    if (PopupOpener* opener = beginBoosterPopup[s].get())
      opener->OpenPopup();
    else
      engine::Log("UI_Level: no purchase popup for pre-level slot " + std::to_string(slotNumber));
    return;
  }
  // The reference points at the Configuration flag, so a press arms the slot and a second one
  // disarms it. The tick and the number swap places on screen; the stock is not lowered here.
  bool& armed = Armed(k);
  armed = !armed;
  Show(tick[s], armed);
  if (number[s]) number[s]->gameObject()->SetActive(!armed);
}

// Finishes a purchase by pressing the slot for the player. The stock must already be saved:
// BeginBoosterClick reads it again, and at 0 it would open the purchase popup once more. Buying 3
// for slot 2 writes "3", hides the add mark, then arms the slot and shows its tick.
void UI_Level::ShowBought(int slotNumber, int amount) {
  if (slotNumber < 1 || slotNumber > 3) return;
  const size_t s = static_cast<size_t>(slotNumber - 1);
  if (number[s]) number[s]->text = std::to_string(amount);
  Show(add[s], false);
  BeginBoosterClick(slotNumber);
}

void UI_Level::PlayButtonClick() {
  Click();
  // Read before the transition starts, so the progress report below names the level that was
  // chosen here.
  const int level = Stage();
  // Playing costs a life, given back by a win. With none left the lives popup opens instead.
  if (!TakeLife()) {
    // The lives popup may outlast this one, so its callback checks the Ref. The retry goes through
    // the whole handler and takes its life there.
    engine::Ref<UI_Level> self(this);
    OpenLivesPopup([self] {
      if (self) self->PlayButtonClick();
    });
    return;
  }
  if (transition)
    transition->PerformTransition();
  else
    Transition::LoadLevel("Play", 1.0f, {0, 0, 0, 1});
  // Sent only once a life was taken, so a press refused for lack of lives does not count as a
  // start. The stars are those already saved for the level.
  SendProgression("start", level, CoreData::instance ? CoreData::instance->GetLevelStar(level) : 0);
}

void UI_Level::ButtonClickAudio() { Click(); }

// ---------------------------------------------------------------- UI_Booster

int UI_Booster::Price(BOOSTER_TYPE kind) {
  static const ConfigurationValues defaults;
  const ConfigurationValues& c = Configuration::instance ? *Configuration::instance : defaults;
  switch (kind) {
    case BOOSTER_TYPE::SINGLE_BREAKER: return c.singleBreakerCost1;
    case BOOSTER_TYPE::COLUMN_BREAKER: return c.columnBreakerCost1;
    case BOOSTER_TYPE::ROW_BREAKER: return c.rowBreakerCost1;
    case BOOSTER_TYPE::RAINBOW_BREAKER: return c.rainbowBreakerCost1;
    case BOOSTER_TYPE::OVEN_BREAKER: return c.ovenBreakerCost1;
    case BOOSTER_TYPE::BEGIN_FIVE_MOVES: return c.beginFiveMovesCost1;
    case BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER: return c.beginRainbowCost1;
    case BOOSTER_TYPE::BEGIN_BOMB_BREAKER: return c.beginBombBreakerCost1;
    // Marks a kind without a price: Start leaves the cost label's text alone when it gets a
    // negative value.
    default: return -1;
  }
}

void UI_Booster::Start() {
  // Chooses between the two layouts of the buy button: coin icon with a price, or video icon
  // without one, each with its own positions.
  const bool iap = K::Config::revModel == K::RevModel::IAP;
  if (cost) cost->gameObject()->SetActive(iap);
  SetAnchored(iconRect.get(), iap ? -33.0f : -95.7f, 0);
  SetAnchored(equipTextRect.get(), iap ? 71.6f : 36.0f, 0);
  if (icon) {
    icon->picture = iap ? coinIcon : adIcon;
    // The picture has to be set first, since the size is taken from it.
    icon->SetNativeSize();
  }
  SetAnchored(equipRect.get(), 0, iap ? -250.0f : -193.0f);
  SetAnchored(boosterNameRect.get(), 0, iap ? -274.0f : -240.0f);
  if (adText) adText->SetActive(false);
  if (const int price = Price(booster); price >= 0 && cost) cost->text = std::to_string(price);
}

// Reopens the buy button one second after a press. It runs on its own, so the early returns in
// BuyButtonClick need not clear the flag.
engine::Routine UI_Booster::ResetButtonClick() {
  co_await engine::Wait(1.0f);
  clicking = false;
}

void UI_Booster::BuyButtonClick(int /*package*/) {
  // A second press within the second is dropped, so a quick double tap cannot charge twice.
  if (clicking) return;
  clicking = true;
  StartCoroutine(ResetButtonClick());
  static const ConfigurationValues defaults;
  // The amount comes from the first package's setting whichever argument the button passes, as the
  // parameter is unused.
  const int amount = Configuration::instance ? Configuration::instance->package1Amount : defaults.package1Amount;
  const bool iap = K::Config::revModel == K::RevModel::IAP;
  // Outside the coin model the price is 0, so the balance check below passes and saving the
  // balance leaves it as it was.
  const int price = iap ? std::max(0, Price(booster)) : 0;
  CoreData* data = CoreData::instance;
  if (!data) return;
  // Coins equal to the price suffice: 100 coins against a price of 100 pass and leave 0. On a
  // shortfall nothing is charged or granted.
  if (data->GetPlayerCoin() < price) {
    OpenShopOrSay(shopPopup.get());
    return;
  }
  data->SavePlayerCoin(data->GetPlayerCoin() - price);
  if (SFXManager::instance) SFXManager::instance->CoinPayAudio();

  if (InLevelOf(booster) && !iap) {
    // The video's reward arrives later, perhaps after this popup has gone.
    const BOOSTER_TYPE kind = booster;
    if (!RequestRewardedVideo([kind, amount] {
          const InLevel* item = InLevelOf(kind);
          // Saved progress is looked up again when the reward arrives, not carried over from the
          // press.
          if (!item || !CoreData::instance) return;
          (CoreData::instance->*item->save)(amount);
          BarUpdate(kind, amount);
        }))
      engine::Log("UI_Booster: no video to watch; nothing granted");
    return;
  }
  Grant(amount);
}

void UI_Booster::Grant(int amount) {
  CoreData* data = CoreData::instance;
  if (!data) return;
  // In-level boosters take this branch and return; what follows concerns only those picked before
  // a level.
  if (const InLevel* b = InLevelOf(booster)) {
    (data->*b->save)(amount);
    BarUpdate(booster, amount);
    return;
  }
  // Booster 7 gives slot 2, whose save function is row 1 of the table. Kinds outside 6 to 8 are
  // turned away on the next line.
  const int slot = static_cast<int>(booster) - 5;  // 1..3
  if (slot < 1 || slot > 3) return;
  (data->*kBeginSlots[slot - 1].save)(amount);
  // Follows the save above, because ShowBought reads the stock again. If the level popup is not
  // open, the purchase still stands and only the display update is skipped.
  if (engine::Object* levelPopup = FindOpenPopup("LevelPopup(Clone)"))
    if (auto* level = levelPopup->GetComponent<UI_Level>()) level->ShowBought(slot, amount);
  // The popup's name is built from the slot, for example "BeginBooster2Popup(Clone)". The second
  // popup is closed only if the first one was found and closed.
  if (ClosePopup("BeginBooster" + std::to_string(slot) + "Popup(Clone)")) ClosePopup("LevelPlay(Clone)");
  // The map's coin label follows the balance by itself.
}

void UI_Booster::BarUpdate(BOOSTER_TYPE booster, int amount) {
  const InLevel* b = InLevelOf(booster);
  if (!b) return;
  // The bar may be absent; closing the popup below does not depend on it. When present, it hears
  // the new amount before ActiveBooster is called.
  if (Booster* bar = Booster::instance) {
    if (bar->onAmountChanged) bar->onAmountChanged(booster, amount);
    bar->ActiveBooster(booster);
  }
  // The board returns to waiting for a swap only if the purchase popup was really closed, so a
  // late video reward does not overwrite the state of a board that has moved on.
  if (ClosePopup(b->popup))
    if (itemGrid* grid = Board()) grid->state = GAME_STATE::WAITING_USER_SWAP;
}

void UI_Booster::CloseButtonClick() {
  Click();
  // Puts the board back to waiting for a swap, as a completed purchase does. Without a board this
  // does nothing beyond the click sound.
  if (itemGrid* grid = Board()) grid->state = GAME_STATE::WAITING_USER_SWAP;
}

void UI_Booster::ButtonClickAudio() { Click(); }

// ---------------------------------------------------------------- registration

void RegisterLevelPopupClasses() {
  // Guards against registering the same classes twice when this is called more than once.
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::WidgetField;
    auto& registry = engine::ComponentRegistry::Global();
    std::vector<engine::ComponentField> level = {
        WidgetField<UI_Level, engine::Label>("levelText", &UI_Level::levelText),
        engine::ValueField("bgActive", &UI_Level::bgActive),
        engine::ValueField("bgInactive", &UI_Level::bgInactive),
        {"transition", [](engine::Component* c, engine::Object* o) {
           auto* self = dynamic_cast<UI_Level*>(c);
           auto* change = o ? o->GetComponent<SceneTransition>() : nullptr;
           if (!self || !change) return false;
           self->transition = change;
           return true;
         }}};
    // Makes the setter for one element of a widget array. The widget class is deduced from the
    // array's element type, so one lambda covers images, labels and the rest. It returns false and
    // stores nothing when the object lacks that widget.
    auto arrayField = [](std::string name, auto member, size_t k) {
      return engine::ComponentField{std::move(name), [member, k](engine::Component* c, engine::Object* o) {
        auto* self = dynamic_cast<UI_Level*>(c);
        using Widget = std::remove_pointer_t<typename std::remove_reference_t<decltype((self->*member)[0])>>;
        auto* widget = o ? o->GetComponent<Widget>() : nullptr;
        if (!self || !widget) return false;
        (self->*member)[k] = widget;
        return true;
      }};
    };
    for (size_t k = 0; k < 3; ++k) {
      // Scene names count from 1 and array indexes from 0: k = 1 registers "tick2", which fills
      // tick[1].
      const std::string n = std::to_string(k + 1);
      level.push_back(arrayField("starSilver" + n, &UI_Level::starsSilver, k));
      level.push_back(arrayField("starGold" + n, &UI_Level::starsGold, k));
      level.push_back(arrayField("tick" + n, &UI_Level::tick, k));
      level.push_back(arrayField("add" + n, &UI_Level::add, k));
      level.push_back(arrayField("number" + n, &UI_Level::number, k));
      level.push_back(arrayField("bg" + n, &UI_Level::bg, k));
      level.push_back(arrayField("booster" + n, &UI_Level::booster, k));
      level.push_back(arrayField("lockedText" + n, &UI_Level::lockedText, k));
      // Stores the object itself, with no component to look for, so it cannot go through
      // arrayField.
      level.push_back({"locked" + n, [k](engine::Component* c, engine::Object* o) {
                         auto* self = dynamic_cast<UI_Level*>(c);
                         if (!self || !o) return false;
                         self->locked[k] = o;
                         return true;
                       }});
      // Needs a PopupOpener on the object; BeginBoosterClick uses it when the slot's stock is
      // empty.
      level.push_back({"beginBooster" + n + "Popup", [k](engine::Component* c, engine::Object* o) {
                         auto* self = dynamic_cast<UI_Level*>(c);
                         auto* opener = o ? o->GetComponent<PopupOpener>() : nullptr;
                         if (!self || !opener) return false;
                         self->beginBoosterPopup[k] = opener;
                         return true;
                       }});
    }
    registry.Register<UI_Level>("UI_Level", std::move(level),
                                {engine::Operation("BeginBoosterClick", &UI_Level::BeginBoosterClick),
                                 engine::Operation("PlayButtonClick", &UI_Level::PlayButtonClick),
                                 engine::Operation("ButtonClickAudio", &UI_Level::ButtonClickAudio)});

    registry.Register<UI_Booster>(
        "UI_Booster",
        {{"booster", {}, {}, [](engine::Component* c, const engine::FieldValue& v) {
            auto* self = dynamic_cast<UI_Booster*>(c);
            const double* d = std::get_if<double>(&v);
            // Accepts numbers from 1 to 8, the five in-level kinds and the three pre-level ones.
            // The cast drops any fraction, so 6.5 becomes 6; anything else leaves the booster
            // unchanged.
            if (!self || !d || *d < 1 || *d > 8) return false;
            self->booster = static_cast<BOOSTER_TYPE>(static_cast<int>(*d));
            return true;
          }},
         WidgetField<UI_Booster, engine::Label>("cost", &UI_Booster::cost),
         engine::ObjectField("iconRect", &UI_Booster::iconRect),
         engine::ObjectField("equipTextRect", &UI_Booster::equipTextRect),
         engine::ObjectField("equipRect", &UI_Booster::equipRect),
         engine::ObjectField("boosterNameRect", &UI_Booster::boosterNameRect),
         WidgetField<UI_Booster, engine::Image>("icon", &UI_Booster::icon),
         engine::ObjectField("adText", &UI_Booster::adText),
         {"shopPopup", [](engine::Component* c, engine::Object* o) {
            auto* self = dynamic_cast<UI_Booster*>(c);
            auto* opener = o ? o->GetComponent<PopupOpener>() : nullptr;
            if (!self || !opener) return false;
            self->shopPopup = opener;
            return true;
          }}},
        {engine::Operation("BuyButtonClick", &UI_Booster::BuyButtonClick),
         engine::Operation("CloseButtonClick", &UI_Booster::CloseButtonClick),
         engine::Operation("ButtonClickAudio", &UI_Booster::ButtonClickAudio)});
  });
}
