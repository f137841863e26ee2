// The booster bar's rules: unlocking by level, the button presses, arming one booster at a
// time, the purchase popup of an empty stock, and the stock taken after a use.
#include "flow/booster.h"

#include <string>

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "flow/popup.h"
#include "flow/sfx_manager.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {

using ObjectField = engine::Ref<engine::Object> Booster::*;

// Everything the bar keeps per in-level booster, in the order of BOOSTER_TYPE.
struct Slot {
  BOOSTER_TYPE kind;
  const char* name;
  ObjectField unlockedLook, lockedLook, active, amount;
  engine::Ref<PopupOpener> Booster::*popup;
  int ConfigurationValues::*level;
};

const Slot kSlots[] = {
    {BOOSTER_TYPE::SINGLE_BREAKER, "single breaker", &Booster::singleBoosterUnlocked,
     &Booster::singleBoosterLocked, &Booster::singleActive, &Booster::singleAmount,
     &Booster::singleBoosterPopup, &ConfigurationValues::singleBreakerLevel},
    {BOOSTER_TYPE::COLUMN_BREAKER, "column breaker", &Booster::columnBoosterUnlocked,
     &Booster::columnBoosterLocked, &Booster::columnActive, &Booster::columnAmount,
     &Booster::columnBoosterPopup, &ConfigurationValues::columnBreakerLevel},
    {BOOSTER_TYPE::ROW_BREAKER, "row breaker", &Booster::rowBoosterUnlocked,
     &Booster::rowBoosterLocked, &Booster::rowActive, &Booster::rowAmount,
     &Booster::rowBoosterPopup, &ConfigurationValues::rowBreakerLevel},
    {BOOSTER_TYPE::RAINBOW_BREAKER, "rainbow breaker", &Booster::rainbowBoosterUnlocked,
     &Booster::rainbowBoosterLocked, &Booster::rainbowActive, &Booster::rainbowAmount,
     &Booster::rainbowBoosterPopup, &ConfigurationValues::rainbowBreakerLevel},
    {BOOSTER_TYPE::OVEN_BREAKER, "oven", &Booster::ovenBoosterUnlocked, &Booster::ovenBoosterLocked,
     &Booster::ovenActive, &Booster::ovenAmount, &Booster::ovenBoosterPopup,
     &ConfigurationValues::ovenBreakerLevel},
};

const Slot* SlotOf(BOOSTER_TYPE kind) {
  const int k = static_cast<int>(kind) - 1;
  return k >= 0 && k < 5 ? &kSlots[k] : nullptr;
}

size_t IndexOf(const Slot& slot) {
  return static_cast<size_t>(&slot - kSlots);
}

int Stage() {
  return StageLoader::instance ? StageLoader::instance->Stage : 0;
}

void Show(const engine::Ref<engine::Object>& object, bool on) {
  if (object) object->SetActive(on);
}

}  // namespace

Booster::~Booster() {
  if (instance == this) instance = nullptr;
  if (BoosterListener::instance == this) BoosterListener::instance = nullptr;
}

void Booster::Awake() {
  if (instance) return;
  instance = this;
  BoosterListener::instance = this;
}

void Booster::OnDestroy() {
  if (instance == this) instance = nullptr;
  if (BoosterListener::instance == this) BoosterListener::instance = nullptr;
}

itemGrid* Booster::Board() {
  if (!board)
    if (engine::Object* found = engine::E().Find("Board")) board = found->GetComponent<itemGrid>();
  return board.get();
}

int Booster::UnlockLevel(BOOSTER_TYPE booster) {
  const Slot* slot = SlotOf(booster);
  if (!slot) return 0;
  static const ConfigurationValues defaults;
  return Configuration::instance ? Configuration::instance->*slot->level : defaults.*slot->level;
}

int Booster::Stock(BOOSTER_TYPE booster) {
  return itemGrid::BoosterStock(booster);
}

int Booster::TakeFromStock(BOOSTER_TYPE booster) {
  return itemGrid::TakeBoosterFromStock(booster);
}

bool Booster::IsInteractable(BOOSTER_TYPE booster) const {
  const Slot* slot = SlotOf(booster);
  return slot && interactable_[IndexOf(*slot)];
}

bool Booster::IsUnlocked(BOOSTER_TYPE booster) const {
  const Slot* slot = SlotOf(booster);
  return slot && unlocked_[IndexOf(*slot)];
}

void Booster::SetInteractable(BOOSTER_TYPE booster, bool on) {
  const Slot* slot = SlotOf(booster);
  if (!slot) return;
  interactable_[IndexOf(*slot)] = on;
  if (onInteractableChanged) onInteractableChanged(booster, on);
}

void Booster::Start() {
  Board();
  const int stage = Stage();
  for (const Slot& slot : kSlots) {
    Show(this->*slot.lockedLook, true);
    Show(this->*slot.unlockedLook, false);
    Show(this->*slot.active, false);
    unlocked_[IndexOf(slot)] = false;
    SetInteractable(slot.kind, false);
  }
  Show(armedStrip, false);
  for (const Slot& slot : kSlots) {
    const int level = UnlockLevel(slot.kind);
    if (stage < level) continue;
    unlocked_[IndexOf(slot)] = true;
    Show(this->*slot.lockedLook, false);
    Show(this->*slot.unlockedLook, true);
    SetInteractable(slot.kind, true);
    if (onAmountChanged) onAmountChanged(slot.kind, Stock(slot.kind));
    if (stage == level && onTutorial) onTutorial(TutorialMoment::BarShown, slot.kind);
  }
}

void Booster::SingleBoosterClick() {
  Click(BOOSTER_TYPE::SINGLE_BREAKER);
}
void Booster::RowBoosterClick() {
  Click(BOOSTER_TYPE::ROW_BREAKER);
}
void Booster::ColumnBoosterClick() {
  Click(BOOSTER_TYPE::COLUMN_BREAKER);
}
void Booster::RainbowBoosterClick() {
  Click(BOOSTER_TYPE::RAINBOW_BREAKER);
}
void Booster::OvenBoosterClick() {
  Click(BOOSTER_TYPE::OVEN_BREAKER);
}

void Booster::CancelArmedBooster() {
  itemGrid* grid = Board();
  if (!grid || !SlotOf(grid->booster)) return;
  // The same moments as the buttons': an oven exchange under way is part of the use.
  if (grid->state != GAME_STATE::WAITING_USER_SWAP || grid->lockSwap || grid->ovenSwapping) return;
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
  CancelBooster(grid->booster);
}

void Booster::Click(BOOSTER_TYPE booster) {
  // A button that is not interactable sends nothing: a locked one, or any other than the
  // armed one. That keeps a second booster from being armed over the first.
  if (!IsInteractable(booster)) return;
  itemGrid* grid = Board();
  // The oven's exchange is part of the booster's use: its button must not cancel it midway.
  if (!grid || !grid->TakesBoosterButton()) return;

  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
  grid->BoosterPressed(booster);
  if (Stage() == UnlockLevel(booster) && onTutorial)
    onTutorial(TutorialMoment::ButtonPressed, booster);

  if (Stock(booster) <= 0)
    ShowPopup(booster);
  else if (grid->booster != BOOSTER_TYPE::NONE)
    CancelBooster(booster);
  else
    ActiveBooster(booster);
}

void Booster::ShowPopup(BOOSTER_TYPE booster) {
  const Slot* slot = SlotOf(booster);
  if (!slot) return;
  PopupOpener* opener = (this->*slot->popup).get();
  // An opener without its popup would leave the board waiting for a popup that never
  // closes, so the board is only handed over when there is one to show.
  if (!opener || !opener->HasTemplate()) {
    engine::Log(std::string("Booster: no purchase popup for the ") + slot->name + " exists yet");
    return;
  }
  if (itemGrid* grid = Board()) grid->HoldForBoosterPopup();
  opener->OpenPopup();
}

void Booster::ActiveBooster(BOOSTER_TYPE booster) {
  const Slot* slot = SlotOf(booster);
  if (!slot) return;
  if (itemGrid* grid = Board()) grid->ArmBooster(booster);
  // Armed over another (only code can do that), the other's marker must not stay lit.
  for (const Slot& other : kSlots) {
    if (other.kind == booster) continue;
    Show(this->*other.active, false);
    SetInteractable(other.kind, false);
  }
  Show(this->*slot->active, true);
  Show(armedStrip, true);
  if (onArmedChanged) onArmedChanged(booster);
}

void Booster::CancelBooster(BOOSTER_TYPE booster) {
  const Slot* slot = SlotOf(booster);
  if (!slot) return;
  if (itemGrid* grid = Board()) grid->DisarmBooster(booster);
  Show(this->*slot->active, false);
  for (const Slot& other : kSlots)
    if (other.kind != booster) SetInteractable(other.kind, unlocked_[IndexOf(other)]);
  Show(armedStrip, false);
  if (onArmedChanged) onArmedChanged(BOOSTER_TYPE::NONE);
}

void Booster::BoosterComplete() {
  itemGrid* grid = Board();
  const BOOSTER_TYPE armed = grid ? grid->booster : BOOSTER_TYPE::NONE;
  if (!SlotOf(armed)) return;
  CancelBooster(armed);
  if (Stock(armed) < 1) return;
  const int left = TakeFromStock(armed);
  if (onAmountChanged) onAmountChanged(armed, left);
}

void Booster::ReportBoosterUsed(BOOSTER_TYPE booster) {
  if (!onTutorial || !SlotOf(booster)) return;
  const int stage = Stage();
  // The oven's step is on its own level; a breaker's use closes the step of any breaker level.
  bool stepLevel = false;
  if (booster == BOOSTER_TYPE::OVEN_BREAKER) {
    stepLevel = stage == UnlockLevel(booster);
  } else {
    for (const Slot& slot : kSlots)
      if (slot.kind != BOOSTER_TYPE::OVEN_BREAKER && stage == UnlockLevel(slot.kind))
        stepLevel = true;
  }
  if (stepLevel) onTutorial(TutorialMoment::BoosterUsed, booster);
}
