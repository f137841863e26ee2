// The in-level displays, and the play screen they sit on.
#include "flow/ui_top.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "board/item_grid.h"
#include "engine/ui/button.h"
#include "flow/booster.h"
#include "flow/popup.h"
#include "flow/ui_settings.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_template.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {

// Fills and animates the displays shown during a level and builds the play screen that holds them.
// AttachLevelDisplay is the way in: it registers the classes, builds the screen from its template,
// gives the board its UITop and UITarget, wires the booster bar and sets up the goal anchors.
// Level figures come from StageLoader::instance. After Start a goal's remaining count lives only
// in its label's text, which is parsed back whenever it is needed. Score and progress bar run as
// coroutines in a watched game and jump to the end in an unwatched one.
constexpr const char* kPlayScreenTemplate = "PlayScreen";

// `k` counts from 0 here and must stay within 0 to 3, as it indexes the array directly; UITarget's
// Count, UpdateTargetAmount and SlotWorldPosition count slots from 1. With no level loaded the
// slot has type NONE.
TARGET_TYPE SlotType(int k) {
  const StageLoader* l = StageLoader::instance;
  if (!l) return TARGET_TYPE::NONE;
  const TARGET_TYPE types[] = {l->target1Type, l->target2Type, l->target3Type, l->target4Type};
  return types[k];
}

int SlotAmount(int k) {
  const StageLoader* l = StageLoader::instance;
  if (!l) return 0;
  const int amounts[] = {l->target1Amount, l->target2Amount, l->target3Amount, l->target4Amount};
  return amounts[k];
}

int SlotColor(int k) {
  const StageLoader* l = StageLoader::instance;
  if (!l) return 0;
  const int colors[] = {l->target1Color, l->target2Color, l->target3Color, l->target4Color};
  return colors[k];
}

// A label's text as a whole decimal number; 0 for anything else (an empty label, say).
int ParseCount(const engine::Label* label) {
  // A missing label counts as 0 too, so callers cannot tell it from a finished goal.
  if (!label) return 0;
  const std::string& t = label->text;
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The number must use up the whole text: "12" gives 12 and "-1" gives -1, but "12a", " 12" and a
  // value too big for an int all give 0.
  return ec == std::errc() && end == t.data() + t.size() ? value : 0;
}

// Takes a null component, since a template may leave out a tick or a label.
void Show(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

// The picture of a template's sprite, or empty when the template does not load. The template
// is built under an inactive holder, so for the moment it exists nothing updates or hits it.
std::string TemplatePicture(const std::string& path) {
  if (path.empty()) return {};
  engine::Engine& eng = engine::E();
  engine::Object* holder = eng.CreateObject("Template Holder");
  holder->SetActive(false);
  std::string picture;
  // The copy is parented to the inactive holder as it is created, so it is never active in
  // between.
  if (engine::Object* copy = eng.resources.Instantiate(path, holder))
    if (auto* sprite = copy->GetComponent<engine::SpriteRenderer>()) picture = sprite->picture;
  // The picture has already been copied into a string of its own, so the result does not depend on
  // the copy that is thrown away here.
  eng.Destroy(holder);
  return picture;
}

}  // namespace

// ---------------------------------------------------------------- UITop

void UITop::Start() {
  const StageLoader* level = StageLoader::instance;
  // With no level loaded the display still starts, showing "Level 0" and no moves.
  if (levelText) levelText->text = "Level " + std::to_string(level ? level->Stage : 0);
  SetScoreText(0);
  moves = level ? level->moves : 0;
  // The pre-level bonus is added before the first write: a level of 20 moves with plusMoves at 5
  // opens on 25.
  if (const Configuration* c = Configuration::instance; c && c->beginFiveMoves) moves += c->plusMoves;
  WriteMoves();
  // Without a level the star thresholds keep the values they were declared with.
  if (level) {
    star1 = level->score_Star_1;
    star2 = level->score_Star_2;
    star3 = level->score_Star_3;
  }
  // StartUpdateProgress begins from the bar's own value, so the bar has to be emptied before the
  // first score arrives.
  if (progess) progess->SetValue(0);
}

void UITop::SetScoreText(int value) {
  if (scoreText) scoreText->text = std::to_string(value);
}

// The three labels are copies of one number, so every change of `moves` goes through here to keep
// them equal. Each of them may be absent.
void UITop::WriteMoves() {
  const std::string text = std::to_string(moves);
  for (engine::Label* label : {movesText, movesTextShadow, movesTextDark})
    if (label) label->text = text;
}

// Gives the zero vector when there is no moves label, as ScreenElementWorldPosition does for a
// null element.
engine::Vector3 UITop::MovesWorldPosition() const {
  return ScreenElementWorldPosition(movesText ? movesText->gameObject() : nullptr);
}

void UITop::DecreaseMoves(int effect) {
  // A play that shows no effects (the bot's) does not work out where the ring would go.
  if (effect && engine::EffectPool::enabled)
    engine::EffectPool::Spawn(Configuration::RingExplosion(), MovesWorldPosition());
  // The count stops at 0 and the labels are rewritten only on a real change. The ring above does
  // not depend on this, so it can show even with no moves left.
  if (moves > 0) {
    --moves;
    WriteMoves();
  }
}

// Sets the count outright, without the floor at 0 that DecreaseMoves keeps, and has no switch of
// its own for the ring.
void UITop::SetMoves(int n) {
  if (engine::EffectPool::enabled)
    engine::EffectPool::Spawn(Configuration::RingExplosion(), MovesWorldPosition());
  moves = n;
  WriteMoves();
}

void UITop::UpdateScoreAmount(int score) {
  // Counted up frame by frame for the eye; a play no one watches shows the end at once.
  if (!engine::E().watched) {
    // `start` is the score the last finished count ended on. It is kept up to date here as well,
    // so a later animated count begins from the right number.
    start = score;
    SetScoreText(score);
    return;
  }
  StartCoroutine(StartUpdateScore(score));
}

// Counts the label from `start` to `target` over `duration` seconds. A duration of 0 skips the
// loop and shows the target at once.
engine::Routine UITop::StartUpdateScore(int target) {
  float elapsed = 0;
  while (elapsed < duration) {
    const float f = elapsed / duration;
    // A straight line between the two scores, cut down to a whole number: from 100 to 300, halfway
    // through, it shows 200.
    SetScoreText(static_cast<int>(static_cast<float>(start) + (static_cast<float>(target - start)) * f));
    co_await engine::NextFrame();
    elapsed += engine::E().clock.deltaTime();
  }
  // The loop ends before it ever draws the full fraction, so the exact target is written here.
  // `start` moves only now, because the loop measures from it on each frame.
  start = target;
  SetScoreText(target);
}

// Turns a score into a bar position. The stars sit at progress1, progress2 and progress3, and each
// band between two thresholds is stretched evenly between its two marks, whatever its width in
// points. A score equal to a threshold already belongs to the band above it, so the star is earned
// on the exact score.
void UITop::UpdateProgressBar(int score) {
  const float s = static_cast<float>(score);
  const float t1 = static_cast<float>(star1), t2 = static_cast<float>(star2),
              t3 = static_cast<float>(star3);
  // A band of zero width (equal thresholds) is passed at once rather than divided by.
  auto within = [](float from, float to, float at) { return to > from ? (at - from) / (to - from) : 1.0f; };
  if (s < t1) {
    progress = within(0, t1, s) * progress1;
  } else if (s < t2) {
    // With star1 at 1000, star2 at 3000, progress1 at 0.4 and progress2 at 0.7, a score of 2000 is
    // halfway through the band and gives 0.4 + 0.5 * 0.3 = 0.55.
    progress = progress1 + within(t1, t2, s) * (progress2 - progress1);
    // This method runs again for later scores in the same band; the flag lets the star's change
    // start only once.
    if (!greeting1) {
      greeting1 = true;
      StartCoroutine(Star2Gold(progressStar1));
    }
  } else if (s < t3) {
    progress = progress2 + within(t2, t3, s) * (progress3 - progress2);
    if (!greeting2) {
      greeting2 = true;
      StartCoroutine(Star2Gold(progressStar2));
    }
  } else {
    // From the third threshold on the bar stays at progress3, however high the score goes.
    progress = progress3;
    if (!greeting3) {
      greeting3 = true;
      StartCoroutine(Star2Gold(progressStar3));
    }
  }
  // Only the bar's movement is skipped for an unwatched game; a star's routine, if one was due,
  // has been started above.
  if (!engine::E().watched) {
    if (progess) progess->SetValue(progress);
    return;
  }
  StartCoroutine(StartUpdateProgress(progress));
}

// Starts from where the bar stands now rather than from the last target, so the bar does not jump
// at the start. From 0.2 to 0.6, a quarter of the way through, it stands at 0.3.
engine::Routine UITop::StartUpdateProgress(float to) {
  const float from = progess ? progess->value : 0.0f;
  float elapsed = 0;
  while (elapsed < duration) {
    if (progess) progess->SetValue(from + (to - from) * (elapsed / duration));
    co_await engine::NextFrame();
    elapsed += engine::E().clock.deltaTime();
  }
  // The last step lands short of the end; the bar settles on the score it counts to.
  if (progess) progess->SetValue(to);
}

// Waits the same `duration` as the bar's run, so the star turns gold about when the bar arrives.
engine::Routine UITop::Star2Gold(engine::Image* progressStar) {
  // The image belongs to this display's screen, which ends with this component.
  co_await engine::Wait(duration);
  if (!progressStar) co_return;
  const std::string picture = TemplatePicture(Configuration::ProgressGoldStar());
  // If the gold template gives no picture, the star keeps the one it has instead of going blank.
  if (!picture.empty()) progressStar->picture = picture;
}

// ---------------------------------------------------------------- UITarget

void UITarget::Start() {
  // A display in a popup reads the counts the play screen's display shows.
  // The play screen's own display is the one the board counts down; any other copy (the
  // goals popup's, say) only showed the counts as they were when it opened.
  const UITarget* partner = nullptr;
  // `levelAmounts` makes this display show the level's full goals: both searches for a partner are
  // skipped and the amounts come from StageLoader.
  engine::Object* boardObj = levelAmounts ? nullptr : engine::E().Find("Board");
  if (auto* grid = boardObj ? boardObj->GetComponent<itemGrid>() : nullptr;
      grid && grid->UITarget && grid->UITarget != this)
    partner = grid->UITarget;
  // Only when the board gives no other display is any active, enabled one taken; if there are
  // several, the last one visited wins.
  if (!partner && !levelAmounts)
    engine::E().ForEachActive([&](engine::Object& o) {
      if (auto* other = o.GetComponent<UITarget>(); other && other != this && other->enabled)
        partner = other;
    });
  for (int k = 0; k < 4; ++k) {
    const size_t s = static_cast<size_t>(k);
    // Slots count from 0 in this loop but from 1 in Count, hence the k + 1.
    const int amount = partner ? partner->Count(k + 1) : SlotAmount(k);
    // Has to come before the choice between tick and cross below, because Count reads the number
    // back from this very label.
    if (targetAmount[s]) targetAmount[s]->text = std::to_string(amount);
    // The order matters: 0 is the amount, 1 the tick, 2 the cross, and the choice below goes by
    // these indexes.
    const std::array<engine::Object*, 3> group = {
        targetAmount[s] ? targetAmount[s]->gameObject() : nullptr,
        targetTick[s] ? targetTick[s]->gameObject() : nullptr,
        targetCross[s] ? targetCross[s]->gameObject() : nullptr};
    const TARGET_TYPE type = SlotType(k);
    engine::Object* slot = target[s] ? target[s]->gameObject()->parent() : nullptr;
    // A slot whose goal type is not shown is switched off whole, which also keeps it out of the
    // centring at the end.
    if (!Configuration::GoalShown(type)) {
      if (slot) slot->SetActive(false);
      continue;
    }
    if (slot) slot->SetActive(true);
    if (target[s]) target[s]->gameObject()->SetActive(true);
    // A normal display shows the number. A `fail` display judges each goal instead: 3 still to
    // collect gives the cross, 0 gives the tick.
    engine::Object* pick = !fail ? group[0] : (Count(k + 1) > 0 ? group[2] : group[1]);
    SetStatus(group, pick);
    if (target[s]) {
      const std::string picture = TemplatePicture(Configuration::GoalTemplate(type, SlotColor(k)));
      if (!picture.empty()) target[s]->picture = picture;
      // A scale of 0 or less means the type has none of its own, and the icon keeps its template's
      // size.
      if (const float scale = Configuration::GoalIconScale(type); scale > 0)
        target[s]->gameObject()->localScale = {scale, scale, 0};
    }
    if (targetAmount[s]) targetAmount[s]->text = std::to_string(amount);
  }
  // Runs after the loop because it goes by which slots were left switched on.
  CentreShownSlots();
}

void UITarget::CentreShownSlots() {
  // Slots side by side in equal shares of their panel; those a level uses close up in the
  // middle, so two goals do not sit at one end with empty room at the other.
  std::vector<engine::RectTransform*> shown;
  for (engine::Image* icon : target) {
    engine::Object* slot = icon ? icon->gameObject()->parent() : nullptr;
    auto* rect = slot ? slot->GetComponent<engine::RectTransform>() : nullptr;
    if (rect && slot->activeSelf()) shown.push_back(rect);
  }
  if (shown.empty()) return;
  // The first shown slot's width stands for all of them, so the slots must have equal shares in
  // the template.
  const float share = shown.front()->anchorMax.x - shown.front()->anchorMin.x;
  // Slots without a width in anchors, or too wide to fit side by side, stay where the template put
  // them. The small allowance over 1 lets a full row pass despite float rounding.
  if (share <= 0 || share * static_cast<float>(shown.size()) > 1.0001f) return;
  // Half of the free room goes to the left. Two slots of 0.25 leave 0.5 free, so they take 0.25 to
  // 0.5 and 0.5 to 0.75.
  float left = (1.0f - share * static_cast<float>(shown.size())) / 2;
  for (engine::RectTransform* rect : shown) {
    rect->anchorMin.x = left;
    rect->anchorMax.x = left + share;
    left += share;
  }
}

// Everything is hidden first, so at most one of the three shows; a null `select` leaves the slot
// with none.
void UITarget::SetStatus(const std::array<engine::Object*, 3>& from, engine::Object* select) {
  for (engine::Object* o : from)
    if (o) o->SetActive(false);
  if (select) select->SetActive(true);
}

// Takes one piece off goal `k`, counted from 1; other numbers and slots without a label are
// ignored.
void UITarget::UpdateTargetAmount(int k) {
  if (k < 1 || k > 4) return;
  const size_t s = static_cast<size_t>(k - 1);
  engine::Label* label = targetAmount[s];
  if (!label) return;
  // The label is the counter itself, so nothing else may write other text into it during play:
  // text that does not parse counts as 0 and becomes -1 here.
  label->text = std::to_string(ParseCount(label) - 1);
  // The last piece swaps the number for the tick. Further calls take the hidden number below 0,
  // which still counts as done.
  if (ParseCount(label) <= 0) {
    Show(label, false);
    Show(targetTick[s], true);
  }
}

// Pieces left of goal `k`, counted from 1. An unknown slot or a missing label gives 0, the same as
// a finished goal.
int UITarget::Count(int k) const {
  if (k < 1 || k > 4) return 0;
  return ParseCount(targetAmount[static_cast<size_t>(k - 1)]);
}

// Where the slot's icon lies in the world; the zero vector for a slot outside 1 to 4 or one
// without an icon.
engine::Vector3 UITarget::SlotWorldPosition(int k) const {
  if (k < 1 || k > 4) return {};
  const engine::Image* icon = target[static_cast<size_t>(k - 1)];
  return ScreenElementWorldPosition(icon ? icon->gameObject() : nullptr);
}

// ---------------------------------------------------------------- anchors

engine::Vector3 ScreenElementWorldPosition(const engine::Object* element) {
  // Maps the centre of a canvas element through the main camera to a world point. With no camera,
  // no element or no RectTransform the answer is the zero vector, which looks the same as a real
  // position at the origin.
  engine::Camera* camera = engine::Camera::main();
  const auto* rect = element ? element->GetComponent<engine::RectTransform>() : nullptr;
  if (!camera || !rect) return {};
  engine::Vector3 world = camera->ScreenToWorldPoint(rect->ScreenCenter());
  // The depth is dropped so that the point lies in the z = 0 plane whatever the camera's own
  // distance.
  world.z = 0;
  return world;
}

// Gathers what the mapping from screen to world depends on: the screen's size and the camera's
// zoom and position. Without a camera the last two keep their defaults.
ScreenAnchor::View ScreenAnchor::CurrentView() {
  const engine::Engine& eng = engine::E();
  const engine::Camera* camera = engine::Camera::main();
  View v;
  v.width = eng.screenWidth;
  v.height = eng.screenHeight;
  if (camera) {
    v.size = camera->orthographicSize;
    v.at = camera->gameObject()->position();
  }
  return v;
}

// The position is worked out again only when the view has changed. An element that moves within
// its canvas while the view stays the same is not followed.
void ScreenAnchor::Update() {
  if (!(CurrentView() == followed_)) Follow();
}

void ScreenAnchor::Follow() {
  // The view is recorded even without an element, so an element set after this point is not picked
  // up until the view next changes. AttachLevelDisplay therefore sets it right after adding the
  // component.
  followed_ = CurrentView();
  if (element) gameObject()->SetPosition(ScreenElementWorldPosition(element.get()));
}

// ---------------------------------------------------------------- the play screen

namespace {
// Declared ahead because its caller comes before the definition.
void RegisterClassesOnce();
}

void RegisterLevelDisplayClasses() {
  // The registry is shared by the whole process; call_once lets the first caller fill it while
  // others arriving at the same time wait until it is done.
  static std::once_flag once;
  std::call_once(once, RegisterClassesOnce);
  RegisterSettingsClasses();  // the top bar's settings button and its popup
}

namespace {

// Ties the names used in screen templates to members and operations. The strings are what
// templates refer to, odd spellings such as "progess" included, so changing one means changing the
// templates with it.
void RegisterClassesOnce() {
  using engine::ComponentField;
  using engine::WidgetField;
  auto& registry = engine::ComponentRegistry::Global();
  registry.Register<UITop>(
      "UITop",
      {WidgetField<UITop, engine::Label>("levelText", &UITop::levelText),
       WidgetField<UITop, engine::Label>("scoreText", &UITop::scoreText),
       WidgetField<UITop, engine::Label>("movesText", &UITop::movesText),
       WidgetField<UITop, engine::Label>("movesTextShadow", &UITop::movesTextShadow),
       WidgetField<UITop, engine::Label>("movesTextDark", &UITop::movesTextDark),
       WidgetField<UITop, engine::Slider>("progess", &UITop::progess),
       WidgetField<UITop, engine::Image>("doll", &UITop::doll),
       WidgetField<UITop, engine::Image>("progressStar1", &UITop::progressStar1),
       WidgetField<UITop, engine::Image>("progressStar2", &UITop::progressStar2),
       WidgetField<UITop, engine::Image>("progressStar3", &UITop::progressStar3)},
      {});
  std::vector<ComponentField> targetFields;
  // Gives the fields target1 to target4, each also with Amount, Tick and Cross. They are built by
  // hand because the members are arrays and each name stands for one element.
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    const size_t s = static_cast<size_t>(k);
    // Makes the setter for element `s` of one array. Both `s` and the member pointer are captured
    // by value, since the setter is called long after this loop has ended.
    auto slot = [s](auto member) {
      return [s, member](engine::Component* c, engine::Object* o) {
        auto* self = dynamic_cast<UITarget*>(c);
        using Widget = std::remove_pointer_t<typename std::remove_reference_t<decltype((self->*member)[0])>>;
        // The widget type is deduced from the array's element type, so one lambda serves both the
        // images and the labels.
        auto* widget = o ? o->GetComponent<Widget>() : nullptr;
        // False reports that the field could not be set, and the element keeps its old value.
        if (!self || !widget) return false;
        (self->*member)[s] = widget;
        return true;
      };
    };
    targetFields.push_back({"target" + n, slot(&UITarget::target)});
    targetFields.push_back({"target" + n + "Amount", slot(&UITarget::targetAmount)});
    targetFields.push_back({"target" + n + "Tick", slot(&UITarget::targetTick)});
    targetFields.push_back({"target" + n + "Cross", slot(&UITarget::targetCross)});
  }
  targetFields.push_back(engine::ValueField("fail", &UITarget::fail));
  targetFields.push_back(engine::ValueField("levelAmounts", &UITarget::levelAmounts));
  registry.Register<UITarget>("UITarget", std::move(targetFields), {});

  using engine::ObjectField;
  using engine::Operation;
  // The five purchase popup openers are not among these fields; WireBoosterBar fills them in once
  // the screen is built.
  registry.Register<Booster>(
      "Booster",
      {ObjectField("singleBoosterUnlocked", &Booster::singleBoosterUnlocked),
       ObjectField("singleBoosterLocked", &Booster::singleBoosterLocked),
       ObjectField("rowBoosterUnlocked", &Booster::rowBoosterUnlocked),
       ObjectField("rowBoosterLocked", &Booster::rowBoosterLocked),
       ObjectField("columnBoosterUnlocked", &Booster::columnBoosterUnlocked),
       ObjectField("columnBoosterLocked", &Booster::columnBoosterLocked),
       ObjectField("rainbowBoosterUnlocked", &Booster::rainbowBoosterUnlocked),
       ObjectField("rainbowBoosterLocked", &Booster::rainbowBoosterLocked),
       ObjectField("ovenBoosterUnlocked", &Booster::ovenBoosterUnlocked),
       ObjectField("ovenBoosterLocked", &Booster::ovenBoosterLocked),
       ObjectField("singleActive", &Booster::singleActive),
       ObjectField("rowActive", &Booster::rowActive),
       ObjectField("columnActive", &Booster::columnActive),
       ObjectField("rainbowActive", &Booster::rainbowActive),
       ObjectField("ovenActive", &Booster::ovenActive),
       ObjectField("singleAmount", &Booster::singleAmount),
       ObjectField("rowAmount", &Booster::rowAmount),
       ObjectField("columnAmount", &Booster::columnAmount),
       ObjectField("rainbowAmount", &Booster::rainbowAmount),
       ObjectField("ovenAmount", &Booster::ovenAmount),
       ObjectField("armedStrip", &Booster::armedStrip)},
      {Operation("SingleBoosterClick", &Booster::SingleBoosterClick),
       Operation("RowBoosterClick", &Booster::RowBoosterClick),
       Operation("ColumnBoosterClick", &Booster::ColumnBoosterClick),
       Operation("RainbowBoosterClick", &Booster::RainbowBoosterClick),
       Operation("OvenBoosterClick", &Booster::OvenBoosterClick),
       Operation("CancelArmedBooster", &Booster::CancelArmedBooster)});
}

}  // namespace

namespace {

// The bar's looks follow its state: each button's stock on its badge (a "+" badge for an empty
// stock, where a press offers more) and whether it takes a press.
void WireBoosterBar(Booster& bar) {
  // The hooks belong to the bar and only the bar calls them, so it outlives every call.
  Booster* self = &bar;
  // Looks the object up through the bar on each call, so it follows the bar's fields as they are
  // then; a kind without a button gives null.
  auto amountOf = [self](BOOSTER_TYPE kind) -> engine::Object* {
    switch (kind) {
      case BOOSTER_TYPE::SINGLE_BREAKER: return self->singleAmount.get();
      case BOOSTER_TYPE::ROW_BREAKER: return self->rowAmount.get();
      case BOOSTER_TYPE::COLUMN_BREAKER: return self->columnAmount.get();
      case BOOSTER_TYPE::RAINBOW_BREAKER: return self->rainbowAmount.get();
      case BOOSTER_TYPE::OVEN_BREAKER: return self->ovenAmount.get();
      default: return nullptr;
    }
  };
  // The bar has no field for the buttons themselves, so the button is reached from the armed
  // marker inside it. This relies on the template's nesting.
  auto buttonOf = [self](BOOSTER_TYPE kind) -> engine::AnimatedButton* {
    engine::Object* active = nullptr;
    switch (kind) {
      case BOOSTER_TYPE::SINGLE_BREAKER: active = self->singleActive.get(); break;
      case BOOSTER_TYPE::ROW_BREAKER: active = self->rowActive.get(); break;
      case BOOSTER_TYPE::COLUMN_BREAKER: active = self->columnActive.get(); break;
      case BOOSTER_TYPE::RAINBOW_BREAKER: active = self->rainbowActive.get(); break;
      case BOOSTER_TYPE::OVEN_BREAKER: active = self->ovenActive.get(); break;
      default: break;
    }
    // The armed marker's grandparent carries the button.
    engine::Object* holder = active && active->parent() ? active->parent()->parent() : nullptr;
    return holder ? holder->GetComponent<engine::AnimatedButton>() : nullptr;
  };
  // The helpers are captured by value because they are locals of this function, while the hook
  // stays with the bar.
  bar.onAmountChanged = [amountOf](BOOSTER_TYPE kind, int stock) {
    engine::Object* amount = amountOf(kind);
    if (!amount) return;
    if (auto* label = amount->GetComponent<engine::Label>()) label->text = std::to_string(stock);
    engine::Object* badge = amount->parent();
    // "Plus" is looked up beside the badge, under the badge's parent, and not inside the badge.
    engine::Object* plus = badge && badge->parent() ? badge->parent()->FindChild("Plus") : nullptr;
    // Badge and plus are opposites: a stock of 3 shows the badge with "3", a stock of 0 shows the
    // plus.
    if (badge) badge->SetActive(stock > 0);
    if (plus) plus->SetActive(stock <= 0);
  };
  bar.onInteractableChanged = [buttonOf](BOOSTER_TYPE kind, bool on) {
    if (engine::AnimatedButton* button = buttonOf(kind)) button->interactable = on;
  };
  // The strip shows the armed booster's own picture, taken from its button.
  bar.onArmedChanged = [self, buttonOf](BOOSTER_TYPE kind) {
    // Each step allows for a missing piece; if any is absent, or the kind has no button, the strip
    // keeps the picture it had.
    engine::Object* strip = self->armedStrip.get();
    engine::AnimatedButton* button = buttonOf(kind);
    engine::Object* unlocked = button ? button->gameObject()->FindChild("Unlocked") : nullptr;
    engine::Object* from = unlocked ? unlocked->FindChild("Icon") : nullptr;
    engine::Object* to = strip ? strip->FindChild("Icon") : nullptr;
    auto* source = from ? from->GetComponent<engine::Image>() : nullptr;
    auto* target = to ? to->GetComponent<engine::Image>() : nullptr;
    if (source && target) target->picture = source->picture;
  };
  // A locked button names the level that opens it, which is a tunable.
  const std::pair<engine::Ref<engine::Object> Booster::*, BOOSTER_TYPE> locks[] = {
      {&Booster::singleBoosterLocked, BOOSTER_TYPE::SINGLE_BREAKER},
      {&Booster::rowBoosterLocked, BOOSTER_TYPE::ROW_BREAKER},
      {&Booster::columnBoosterLocked, BOOSTER_TYPE::COLUMN_BREAKER},
      {&Booster::rainbowBoosterLocked, BOOSTER_TYPE::RAINBOW_BREAKER},
      {&Booster::ovenBoosterLocked, BOOSTER_TYPE::OVEN_BREAKER}};
  // The level number is written once, as the bar is wired, and not refreshed afterwards.
  for (const auto& [member, kind] : locks) {
    engine::Object* look = (bar.*member).get();
    engine::Object* text = look ? look->FindChild("LockedText") : nullptr;
    if (auto* label = text ? text->GetComponent<engine::Label>() : nullptr)
      label->text = "Level " + std::to_string(Booster::UnlockLevel(kind));
  }
  // Each button's purchase popup, for when its stock runs out.
  const std::pair<engine::Ref<PopupOpener> Booster::*, const char*> popups[] = {
      {&Booster::singleBoosterPopup, "SingleBoosterPopup"},
      {&Booster::rowBoosterPopup, "RowBoosterPopup"},
      {&Booster::columnBoosterPopup, "ColumnBoosterPopup"},
      {&Booster::rainbowBoosterPopup, "RainbowBoosterPopup"},
      {&Booster::ovenBoosterPopup, "OvenBoosterPopup"}};
  for (const auto& [member, name] : popups) {
    // An opener that is already set is kept, so wiring a bar again does not pile up more of them.
    if (bar.*member) continue;
    // All the openers sit on the bar's own object and differ only in the popup they name.
    auto* opener = bar.gameObject()->AddComponent<PopupOpener>();
    opener->popupPrefab = name;
    bar.*member = opener;
  }
}

}  // namespace

// Builds the play screen for `grid` and returns its root. If the template cannot be built, it logs
// why and returns null with the board's fields untouched.
engine::Object* AttachLevelDisplay(itemGrid& grid) {
  // Must come before the template is built, which finds its components by their registered names.
  RegisterLevelDisplayClasses();
  engine::Engine& eng = engine::E();
  std::string error;
  engine::Object* screen = engine::InstantiateTemplate(kPlayScreenTemplate, nullptr, &error);
  if (!screen) {
    engine::Log("AttachLevelDisplay: " + error);
    return nullptr;
  }
  screen->name = "Canvas";
  UITop* top = nullptr;
  UITarget* goals = nullptr;
  // Walks the tree depth first and keeps the first UITop and the first UITarget it meets. It is a
  // std::function because the lambda has to call itself.
  std::function<void(engine::Object&)> find = [&](engine::Object& o) {
    if (!top) top = o.GetComponent<UITop>();
    if (!goals) goals = o.GetComponent<UITarget>();
    for (auto& child : o.children()) find(*child);
  };
  find(*screen);
  // Either may be null if the template has no such display.
  grid.UITop = top;
  grid.UITarget = goals;
  // Unlike the search above, this does not stop at the first match: every booster bar on the
  // screen is wired.
  std::function<void(engine::Object&)> wire = [&](engine::Object& o) {
    if (auto* bar = o.GetComponent<Booster>()) WireBoosterBar(*bar);
    for (auto& child : o.children()) wire(*child);
  };
  wire(*screen);
  // The flying goal pieces are world objects: each heads for an anchor that stays over its
  // slot's icon on the screen.
  engine::Object* anchors = eng.CreateObject("Goal Anchors");
  // Pointers to the board's own fields, so the loop can fill target1 to target4 by index.
  engine::Ref<engine::Object>* slots[] = {&grid.target1, &grid.target2, &grid.target3, &grid.target4};
  // All four anchors are made even if a goal has no icon, so the board's four fields are always
  // set; an anchor without an element simply stays where it was created.
  for (int k = 0; k < 4; ++k) {
    engine::Object* anchor = eng.CreateObject("Target" + std::to_string(k + 1), anchors);
    auto* follow = anchor->AddComponent<ScreenAnchor>();
    if (goals && goals->target[static_cast<size_t>(k)])
      follow->element = goals->target[static_cast<size_t>(k)]->gameObject();
    *slots[k] = anchor;
  }
  return screen;
}
