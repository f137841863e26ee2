// The lives popup.
#include "flow/life_popup.h"

#include <mutex>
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
    cost = (cfg->maxLife - cfg->life) * cfg->recoveryCostPerLife;
    SetText(recoveryCost, std::to_string(cost));
  } else {
    ShowFull();
  }
}

void LifePopup::ShowFull() {
  Configuration* cfg = Configuration::instance;
  if (!cfg) return;
  SetText(lifeRemain, "Life: " + std::to_string(cfg->maxLife) + "/" + std::to_string(cfg->maxLife));
  if (recoveryButton) recoveryButton->SetActive(false);
  if (recoveryCost && recoveryCost->gameObject()->parent())
    recoveryCost->gameObject()->parent()->SetActive(false);
}

void LifePopup::RecoveryButtonClick() {
  Configuration* cfg = Configuration::instance;
  CoreData* data = CoreData::instance;
  if (!cfg || !data) return;
  // Lives may have come in while the popup was open: the price is what is missing now.
  cfg->UpdateLifeClock();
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
  data->SavePlayerCoin(data->playerCoin - cost);
  if (SFXManager::instance) SFXManager::instance->PlaySingleSound(SFXManager::instance->coinPay);
  Life* bar = nullptr;
  if (engine::Object* lifeBar = engine::E().Find("LifeBar")) bar = lifeBar->GetComponent<Life>();
  if (bar) {
    bar->AddLife(cfg->maxLife);
  } else {
    // Paid for is paid for, bar or no bar.
    cfg->life = cfg->maxLife;
    cfg->timer = 0;
    cfg->SaveLifeInfo();
  }
  ShowFull();
}

void LifePopup::ButtonClickAudio() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
}

void LifePopup::CloseButtonClick() {
  ButtonClickAudio();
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
    registry.Register<LifePopup>(
        "LifePopup",
        {WidgetField<LifePopup, engine::Label>("lifeRemain", &LifePopup::lifeRemain),
         WidgetField<LifePopup, engine::Label>("recoveryCost", &LifePopup::recoveryCost),
         ObjectField("recoveryButton", &LifePopup::recoveryButton),
         ObjectField("shopPopup", &LifePopup::shopPopup), ValueField("cost", &LifePopup::cost)},
        {Operation("RecoveryButtonClick", &LifePopup::RecoveryButtonClick),
         Operation("ButtonClickAudio", &LifePopup::ButtonClickAudio),
         Operation("CloseButtonClick", &LifePopup::CloseButtonClick)});
    RegisterLivesAndAdsClasses();
    // The lives popup holds the opener of the coin shop.
    RegisterPopupClasses();
  });
}
