// The lives popup.
#include "flow/life_popup.h"

#include <mutex>
#include <utility>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/label.h"
#include "flow/popup.h"
#include "flow/sfx_manager.h"
#include "foundation/configuration.h"
#include "services/core_data.h"
#include "services/life.h"

namespace {

// Runs the popup that shows the stock of lives and sells a full refill for coins. Start prices the
// missing lives and starts Tick; from then on Update and Tick both call Refresh, which advances
// the life clock in Configuration and rewrites the labels, handing over to ShowFull once nothing
// is missing. RecoveryButtonClick takes the coins through CoreData and fills the stock, through
// the lives bar when the scene has one. Lives and coins stay in those two shared objects; the
// popup itself keeps just the price, the full state and what Play does.
void SetText(engine::Label* label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

void LifePopup::Start() {
  Configuration* cfg = Configuration::instance;
  if (!cfg) return;
  cfg->UpdateLifeClock();
  if (cfg->life < cfg->maxLife) {
    SetText(lifeRemain, "Life: " + std::to_string(cfg->life) + "/" + std::to_string(cfg->maxLife));
    // The price covers each missing life: with 2 of 5 lives and 10 coins per life it is (5 - 2) *
    // 10 = 30.
    cost = (cfg->maxLife - cfg->life) * cfg->recoveryCostPerLife;
    SetText(recoveryCost, std::to_string(cost));
    // Play is hidden while lives are missing; ShowFull brings it back in exchange for the refill
    // button.
    if (playButton) playButton->SetActive(false);
  } else {
    ShowFull();
  }
  Refresh();
  StartCoroutine(Tick());
}

void LifePopup::Update() { Refresh(); }

engine::Routine LifePopup::Tick() {
  for (;;) {
    co_await engine::Wait(ToNextWholeSecond());
    Refresh();
  }
}

void LifePopup::Refresh() {
  Configuration* cfg = Configuration::instance;
  if (!cfg) return;
  // Off the map no lives bar runs the clock; a life that comes in while the popup is open
  // shows here either way.
  cfg->UpdateLifeClock();
  if (cfg->life >= cfg->maxLife) {
    // full_ makes the switch of buttons happen once, although Refresh runs every frame.
    if (!full_) ShowFull();
    SetText(timerText, "Your lives are full");
    return;
  }
  SetText(lifeRemain, "Life: " + std::to_string(cfg->life) + "/" + std::to_string(cfg->maxLife));
  SetText(timerText, "Next life in " + cfg->LifeTimerText());
}

void LifePopup::ShowFull() {
  Configuration* cfg = Configuration::instance;
  if (!cfg) return;
  full_ = true;
  SetText(lifeRemain, "Life: " + std::to_string(cfg->maxLife) + "/" + std::to_string(cfg->maxLife));
  SetText(timerText, "Your lives are full");
  if (recoveryButton) recoveryButton->SetActive(false);
  // The price label's parent is hidden, not just the label, so whatever else sits in that group
  // goes with it.
  if (recoveryCost && recoveryCost->gameObject()->parent())
    recoveryCost->gameObject()->parent()->SetActive(false);
  // The refill's place does not stay empty: the way on to the level takes it.
  if (playButton) playButton->SetActive(true);
}

void LifePopup::RecoveryButtonClick() {
  Configuration* cfg = Configuration::instance;
  CoreData* data = CoreData::instance;
  if (!cfg || !data) return;
  // Lives may have come in while the popup was open: the price is what is missing now.
  cfg->UpdateLifeClock();
  // A stock that filled up by itself ends here, before any coins are taken.
  if (cfg->life >= cfg->maxLife) {
    ShowFull();
    return;
  }
  cost = (cfg->maxLife - cfg->life) * cfg->recoveryCostPerLife;
  SetText(recoveryCost, std::to_string(cost));
  if (data->playerCoin < cost) {
    engine::Log("LifePopup: " + std::to_string(data->playerCoin) + " coins, the refill costs " +
                std::to_string(cost));
    PopupOpener* shop = shopPopup ? shopPopup->GetComponent<PopupOpener>() : nullptr;
    if (shop && shop->HasTemplate()) shop->OpenPopup();
    return;
  }
  // Reached only when the coins cover the price, so the balance cannot drop below zero here.
  data->SavePlayerCoin(data->playerCoin - cost);
  if (SFXManager::instance) SFXManager::instance->PlaySingleSound(SFXManager::instance->coinPay);
  Life* bar = nullptr;
  if (engine::Object* lifeBar = engine::E().Find("LifeBar")) bar = lifeBar->GetComponent<Life>();
  if (bar) {
    bar->AddLife(cfg->maxLife);
  } else {
    // Paid for is paid for, bar or no bar.
    cfg->life = cfg->maxLife;
    // A full stock waits for no next life, so the running timer is cleared and saved together with
    // the lives.
    cfg->timer = 0;
    cfg->SaveLifeInfo();
  }
  ShowFull();
}

void LifePopup::PlayButtonClick() {
  ButtonClickAudio();
  // Closing may free this component: what Play goes on to is taken out first.
  std::function<void()> play = std::move(onPlay);
  onPlay = nullptr;
  Close();
  if (play) play();
}

void LifePopup::ButtonClickAudio() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
}

void LifePopup::CloseButtonClick() {
  ButtonClickAudio();
  Close();
}

// Looks for the nearest Popup from this object upwards and lets it do the closing; with none on
// the way up, just this object is destroyed.
void LifePopup::Close() {
  for (engine::Object* o = gameObject(); o; o = o->parent())
    if (auto* popup = o->GetComponent<Popup>()) {
      popup->Close();
      return;
    }
  engine::Destroy(gameObject());
}

void RegisterLifePopupClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::ObjectField;
    using engine::Operation;
    using engine::ValueField;
    using engine::WidgetField;
    auto& registry = engine::ComponentRegistry::Global();
    // The quoted names are the keys for looking up fields and operations, so renaming a member
    // here does not rename its key.
    registry.Register<LifePopup>(
        "LifePopup",
        {WidgetField<LifePopup, engine::Label>("lifeRemain", &LifePopup::lifeRemain),
         WidgetField<LifePopup, engine::Label>("recoveryCost", &LifePopup::recoveryCost),
         WidgetField<LifePopup, engine::Label>("timerText", &LifePopup::timerText),
         ObjectField("recoveryButton", &LifePopup::recoveryButton),
         ObjectField("playButton", &LifePopup::playButton),
         ObjectField("shopPopup", &LifePopup::shopPopup), ValueField("cost", &LifePopup::cost)},
        {Operation("RecoveryButtonClick", &LifePopup::RecoveryButtonClick),
         Operation("PlayButtonClick", &LifePopup::PlayButtonClick),
         Operation("ButtonClickAudio", &LifePopup::ButtonClickAudio),
         Operation("CloseButtonClick", &LifePopup::CloseButtonClick)});
    RegisterLivesAndAdsClasses();
    // The lives popup holds the opener of the coin shop.
    RegisterPopupClasses();
  });
}
