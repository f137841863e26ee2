// The in-level booster bar: which of the five boosters this level has unlocked, arming and
// disarming one, opening its purchase popup, and taking one from the stock once it was used.
#pragma once

#include <array>
#include <functional>

#include "board/board_listener.h"
#include "engine/object.h"
#include "foundation/board_types.h"

class itemGrid;
class PopupOpener;

class Booster : public engine::Component, public BoosterListener {
 public:
  // The first bar created; another one stays a plain component.
  static inline thread_local Booster* instance = nullptr;

  engine::Ref<itemGrid> board;  // the object "Board" when the scene leaves it unset

  // Screen objects of the bar. The widgets that draw them are not built yet; until they are,
  // the bar only shows and hides these objects and tells the hooks below the rest.
  engine::Ref<engine::Object> singleBoosterUnlocked, singleBoosterLocked;
  engine::Ref<engine::Object> rowBoosterUnlocked, rowBoosterLocked;
  engine::Ref<engine::Object> columnBoosterUnlocked, columnBoosterLocked;
  engine::Ref<engine::Object> rainbowBoosterUnlocked, rainbowBoosterLocked;
  engine::Ref<engine::Object> ovenBoosterUnlocked, ovenBoosterLocked;
  engine::Ref<engine::Object> singleActive, rowActive, columnActive, rainbowActive, ovenActive;
  engine::Ref<engine::Object> singleAmount, rowAmount, columnAmount, rainbowAmount, ovenAmount;
  engine::Ref<PopupOpener> singleBoosterPopup, rowBoosterPopup, columnBoosterPopup,
      rainbowBoosterPopup, ovenBoosterPopup;
  // The strip that says what an armed booster waits for and offers to put it back.
  engine::Ref<engine::Object> armedStrip;

  // The screen follows the buttons' interactable flags and the stocks they show.
  std::function<void(BOOSTER_TYPE, bool)> onInteractableChanged;
  std::function<void(BOOSTER_TYPE, int)> onAmountChanged;
  // The booster now armed, NONE once none is.
  std::function<void(BOOSTER_TYPE)> onArmedChanged;

  // Hook point of the tutorial, which is not built yet: each moment is reported only on a
  // level where the tutorial has a booster step, and the bar itself does nothing more.
  enum class TutorialMoment {
    BarShown,       // the bar started on the level that unlocks `kind`
    ButtonPressed,  // the button of `kind` was pressed on its unlock level
    BoosterUsed,    // the armed `kind` took effect on a level with a booster step
  };
  std::function<void(TutorialMoment, BOOSTER_TYPE)> onTutorial;

  ~Booster() override;
  void Awake() override;
  // Shows every button locked, then the ones this level has unlocked with their stocks.
  void Start() override;
  void OnDestroy() override;

  // The five buttons.
  void SingleBoosterClick();
  void RowBoosterClick();
  void ColumnBoosterClick();
  void RainbowBoosterClick();
  void OvenBoosterClick();
  // The armed strip's cancel: disarms whichever booster is armed, costing nothing; refused as
  // a button press is, while the board is not waiting for a tap.
  void CancelArmedBooster();

  // Opens the purchase popup of an in-level booster; without one, logs and changes nothing.
  void ShowPopup(BOOSTER_TYPE booster);
  void ActiveBooster(BOOSTER_TYPE booster);
  void CancelBooster(BOOSTER_TYPE booster);
  // The armed booster took effect: disarm it and take one from its stock.
  void BoosterComplete() override;

  bool IsInteractable(BOOSTER_TYPE booster) const;
  bool IsUnlocked(BOOSTER_TYPE booster) const;
  // The board reports a use; the tutorial hears of it on the levels it has a step for.
  void ReportBoosterUsed(BOOSTER_TYPE booster) override;

  // Of the in-level boosters (1..5): the first level that offers it (a tunable) and its
  // saved stock (0 without saved progress). Other kinds give 0.
  static int UnlockLevel(BOOSTER_TYPE booster);
  static int Stock(BOOSTER_TYPE booster);
  // Lowers the saved stock by one, never below 0, and returns what is left.
  static int TakeFromStock(BOOSTER_TYPE booster);

 private:
  void Click(BOOSTER_TYPE booster);
  void SetInteractable(BOOSTER_TYPE booster, bool on);
  itemGrid* Board();

  // Indexed by BOOSTER_TYPE - 1: single, column, row, rainbow, oven.
  std::array<bool, 5> interactable_{};
  std::array<bool, 5> unlocked_{};
};
