// The map's coin shop and the play scene's coin shop.
#include "flow/shop.h"

#include <mutex>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_template.h"
#include "flow/end_popups.h"
#include "flow/map_scene.h"
#include "flow/popup.h"
#include "flow/sfx_manager.h"
#include "services/core_data.h"
#include "services/iap_manager.h"

namespace {

// Builds the two coin shops and reacts to purchases. UI_MapShop makes one ShopContent row per
// IAPManager product, folds the list and unfolds it on request, while UIShopPopupPlay fills five
// fixed slots and Buy handles their purchases. A press goes to IAPManager::BuyProduct, and the
// outcome returns through a listener that UI_MapShop and Buy add in Start and remove in OnDestroy.
// Products are addressed by index: 0 to 5 are packs, 6 onward plain coins, so the parallel arrays
// must keep one order. SetText skips missing labels and unchanged text.
void SetText(engine::Label* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

// A price for the player: the store's own string, or, before it has listed its products, the
// catalogue price so the row never reads blank.
std::string PriceText(size_t i) {
  auto local = IAPManager::GetProductLocalData(IAPManager::packIDs[i]);
  if (auto it = local.find("price"); it != local.end()) return it->second;
  // Prices are whole cents, and the remainder needs its own leading zero: 499 gives "$4.99", 1005
  // gives "$10.05".
  const int cents = IAPManager::packsPrice[i];
  return "$" + std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
}

int CoinBalance() { return CoreData::instance ? CoreData::instance->GetPlayerCoin() : 0; }

}  // namespace

// ---------------------------------------------------------------- ShopContent

void ShopContent::SetPackName(const std::string& value) { SetText(packNameText, value); }

void ShopContent::SetCoinsAmount(int value) { SetText(coinsAmountText, std::to_string(value)); }

void ShopContent::SetBoostersAmount(int value) {
  for (engine::Label* l : boostersText) SetText(l, "x" + std::to_string(value));
}

void ShopContent::SetPackCost(const std::string& value) { SetText(packCostText, value); }

// An empty path keeps the template's picture. The size is set after the picture, so that it
// follows the new one.
void ShopContent::SetPackImg(const std::string& picture) {
  if (!packImage || picture.empty()) return;
  packImage->picture = picture;
  packImage->SetNativeSize();
}

void ShopContent::SetProductId(const std::string& value) {
  productId_ = value;
  if (!button) return;
  button->AddListener("ShopContent.Click", [] {
    if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
  });
  // The listener holds its own copy of the id, so a press does not reach back into the row.
  button->AddListener("IAPManager.BuyProduct", [value] { IAPManager::BuyProduct(value); });
}

// ---------------------------------------------------------------- UI_MapShop

UI_MapShop::UI_MapShop() {
  // The art numbering restarts for the coin products: index 0 gives Pack1, 5 gives Pack6, then 6
  // gives Coins1.
  for (size_t i = 0; i < packImage.size(); ++i)
    packImage[i] = i < 6 ? "art/UI/Shop/Pack" + std::to_string(i + 1) + ".svg"
                         : "art/UI/Shop/Coins" + std::to_string(i - 5) + ".svg";
}

void UI_MapShop::Start() {
  if (!popup) popup = gameObject()->GetComponent<Popup>();
  engine::Engine& eng = engine::E();
  // Width over height: 1080 by 2400 gives 0.45 and takes the tall layout, 1080 by 1920 gives 0.56
  // and does not. The max prevents a division by zero.
  const float aspect = static_cast<float>(eng.screenWidth) / static_cast<float>(std::max(1, eng.screenHeight));
  if (aspect < 0.5f && top) {
    // A tall phone: a shorter header leaves the list more room.
    if (auto* r = top->GetComponent<engine::RectTransform>()) r->sizeDelta = {0, 345, 0};
    // The bracketed sum is the present top edge: the height above the pivot plus the pivot's
    // offset. With pivot.y 0, sizeDelta.y -300 and offset 0, the top is at -300, so 48 is added
    // and it lands at -252.
    if (auto* r = scrollView ? scrollView->GetComponent<engine::RectTransform>() : nullptr) {
      // The view's top edge 252 below its parent's top, the other edges where they were.
      r->sizeDelta.y += -252 - (r->sizeDelta.y * (1 - r->pivot.y) + r->anchoredPosition.y);
    }
  }
  // The callback is held by IAPManager, so it carries a handle it can test instead of a raw
  // pointer to this component.
  engine::Ref<UI_MapShop> self(this);
  listener_ = IAPManager::AddOnItemPurchaseListener([self](const std::string& id, const std::string& receipt) {
    if (self) self->OnPurchase(id, receipt);
  });
  shopContents.clear();
  SpawnShop();
}

void UI_MapShop::OnDestroy() {
  if (listener_) IAPManager::RemoveOnItemPurchaseListener(listener_);
  listener_ = 0;
}

void UI_MapShop::SpawnShop() {
  if (!content) {
    engine::Log("UI_MapShop: no content to fill");
    return;
  }
  auto* contentRect = content->GetComponent<engine::RectTransform>();
  // Rows span the content: its own width when it has one, else what its anchors give it.
  float width = 900.0f;
  // With equal x anchors, sizeDelta.x is the width itself. With stretched anchors it is only the
  // difference from the anchored span, so the laid-out rectangle is used. 900 serves a content
  // without a RectTransform.
  if (contentRect)
    width = contentRect->anchorMin.x == contentRect->anchorMax.x ? contentRect->sizeDelta.x
                                                                 : contentRect->CanvasRect().w;
  int y = initY;
  for (size_t i = 0; i < IAPManager::packIDs.size(); ++i) {
    const bool pack = i < 6;
    std::string error;
    engine::Object* row = engine::InstantiateTemplate(pack ? packPrefab : coinsPrefab, content.get(), &error);
    ShopContent* c = row ? row->GetComponent<ShopContent>() : nullptr;
    if (!c) {
      engine::Log("UI_MapShop: " + (row ? std::string("a row without ShopContent") : error));
      if (row) engine::Destroy(row);
      // The null keeps later rows at their product index, which the folding below counts on.
      shopContents.push_back(nullptr);
      continue;
    }
    row->name = IAPManager::packIDs[i];
    row->localScale = {1, 1, 1};
    if (auto* r = row->GetComponent<engine::RectTransform>()) {
      // Anchored to the middle of the content's top edge, so changing the content's height when
      // folding or unfolding does not shift the rows.
      r->anchorMin = {0.5f, 1, 0};
      r->anchorMax = {0.5f, 1, 0};
      r->pivot = {0.5f, 0.5f, 0};  // rows are placed by their centres
      r->sizeDelta = {width, pack ? 500.0f : 200.0f, 0};
      r->anchoredPosition = {0, static_cast<float>(y), 0};
      // Kept before the folding moves any row; ExpandList puts the row back here.
      c->originalPos = r->anchoredPosition;
    }
    // The step runs from centre to centre. Two coin rows, 200 high, need 200 plus the space
    // between them; the last pack, 500 high, and the first coin row need 250 + 100 = 350 plus that
    // space. The 150 more is why index 5 has its own step.
    y -= pack ? (i == 5 ? gapCoin + 150 : gapPack) : gapCoin;

    auto local = IAPManager::GetProductLocalData(IAPManager::packIDs[i]);
    // The store's title comes first, then packName. If the chosen one is empty, the amount makes
    // the title: 500 gives "500 Coins".
    std::string title = local.count("title") ? local["title"] : packName[i];
    if (title.empty()) title = std::to_string(IAPManager::packsCoinAmount[i]) + " Coins";
    c->SetPackName(title);
    c->SetCoinsAmount(IAPManager::packsCoinAmount[i]);
    c->SetBoostersAmount(IAPManager::packsBoosterAmount[i]);
    c->SetPackCost(PriceText(i));
    c->SetPackImg(packImage[i]);
    c->SetProductId(IAPManager::packIDs[i]);
    shopContents.push_back(c);
  }

  // Folded: the first two packs and the first two coin products, the rest behind a control.
  for (size_t i = 0; i < shopContents.size(); ++i)
    if (ShopContent* c = shopContents[i]) c->gameObject()->SetActive(!((i >= 2 && i <= 5) || i >= 8));
  auto place = [this](size_t i, int rowY) {
    if (i < shopContents.size() && shopContents[i])
      if (auto* r = shopContents[i]->gameObject()->GetComponent<engine::RectTransform>())
        r->anchoredPosition = {0, static_cast<float>(rowY), 0};
  };
  // Indices 6 and 7 are the coin rows left visible; they move up into the room of the hidden packs
  // 2 to 5. Rows 0 and 1 stay where they were placed.
  place(6, foldedCoinY1);
  place(7, foldedCoinY2);
  if (moreOffers) {
    moreOffers->SetActive(true);
    if (auto* r = moreOffers->GetComponent<engine::RectTransform>())
      r->anchoredPosition = {0, static_cast<float>(foldedMoreOffersY), 0};
  }
  if (contentRect) contentRect->sizeDelta.y = static_cast<float>(foldedHeight);
  expanded_ = false;
}

// Undoes the folding without building rows again. Nothing here folds the list back; only SpawnShop
// sets the folded layout.
void UI_MapShop::ExpandList() {
  if (moreOffers) moreOffers->SetActive(false);
  for (ShopContent* c : shopContents) {
    if (!c) continue;
    if (auto* r = c->gameObject()->GetComponent<engine::RectTransform>()) r->anchoredPosition = c->originalPos;
    c->gameObject()->SetActive(true);
  }
  if (content)
    if (auto* r = content->GetComponent<engine::RectTransform>()) r->sizeDelta.y = static_cast<float>(unfoldedHeight);
  expanded_ = true;
}

// Any purchase closes the shop, whatever the product. The closing() test keeps one that arrives
// while the popup is already closing from calling Close again.
void UI_MapShop::OnPurchase(const std::string& /*productId*/, const std::string& /*receipt*/) {
  // The goods are already saved by IAPManager; the shop only steps aside.
  if (popup && !popup->closing()) popup->Close();
  if (SFXManager::instance) SFXManager::instance->CoinAddAudio();
}

void UI_MapShop::CloseButtonClick() {
  ButtonClickAudio();
  if (popup && !popup->closing()) popup->Close();
}

void UI_MapShop::ButtonClickAudio() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
}

// ---------------------------------------------------------------- the play scene's shop

void UIShopPopupPlay::Start() {
  UpdateCoinAmountLabel();
  // The five cheapest coin products of the store.
  for (size_t k = 0; k < 5; ++k) {
    // Coin products start at index 6: slot 0 shows product 6 and slot 4 product 10.
    // Buy::buyProduct relies on the same mapping, so change both together.
    SetText(coin[k], std::to_string(IAPManager::packsCoinAmount[6 + k]));
    SetText(cost[k], PriceText(6 + k));
  }
}

void UIShopPopupPlay::UpdateCoinAmountLabel() { SetText(coinAmount, std::to_string(CoinBalance())); }

void UIShopPopupPlay::ButtonClickAudio() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
}

void Buy::Start() {
  // The latest Buy takes the pointer. OnDestroy clears it only when it is still its own, so an
  // older one going away does not drop a newer one.
  instance = this;
  if (!popUp) popUp = gameObject()->GetComponent<Popup>();
  engine::Ref<Buy> self(this);
  listener_ = IAPManager::AddOnItemPurchaseListener([self](const std::string&, const std::string&) {
    if (!self) return;
    // The balance is refreshed first; Close comes last, when nothing more is asked of this
    // component.
    self->UpdateCoinAmountLabel();
    if (SFXManager::instance) SFXManager::instance->CoinAddAudio();
    if (self->popUp && !self->popUp->closing()) self->popUp->Close();
  });
}

void Buy::OnDestroy() {
  if (listener_) IAPManager::RemoveOnItemPurchaseListener(listener_);
  listener_ = 0;
  if (instance == this) instance = nullptr;
}

void Buy::buyProduct(int k) {
  // k counts from 1, as in the operation names: 1 becomes index 6 and 5 becomes index 10. Other
  // values are dropped before the cast to size_t could turn a negative index into a huge one.
  if (k < 1 || k > 5) return;
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
  IAPManager::BuyProduct(IAPManager::packIDs[static_cast<size_t>(5 + k)]);
}

void Buy::UpdateCoinAmountLabel() {
  // A UIShopPopupPlay on the same object means the play scene's shop, where an open lose popup
  // shows the balance too. Without one, the label to refresh is the map's.
  if (auto* shop = gameObject()->GetComponent<UIShopPopupPlay>()) {
    shop->UpdateCoinAmountLabel();
    if (engine::Object* lose = FindOpenPopup("LosePopup(Clone)"))
      if (auto* p = lose->GetComponent<UILosePopup>()) SetText(p->coinText, std::to_string(CoinBalance()));
    return;
  }
  if (engine::Object* map = engine::E().Find("MapScene"))
    if (auto* m = map->GetComponent<MapScene>()) m->UpdateCoinAmountLabel();
}

void Buy::CloseButtonClick() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
  if (popUp && !popUp->closing()) popUp->Close();
}

// ---------------------------------------------------------------- registration

void RegisterStoreClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::ObjectField;
    using engine::Operation;
    using engine::ValueField;
    using engine::WidgetField;
    using engine::Label;
    auto& registry = engine::ComponentRegistry::Global();
    RegisterPurchaseSheetClasses();

    registry.Register<ShopContent>(
        "ShopContent",
        {WidgetField<ShopContent, Label>("packNameText", &ShopContent::packNameText),
         WidgetField<ShopContent, Label>("coinsAmountText", &ShopContent::coinsAmountText),
         engine::WidgetListField<ShopContent, Label>("boostersText", &ShopContent::boostersText),
         WidgetField<ShopContent, Label>("packCostText", &ShopContent::packCostText),
         WidgetField<ShopContent, engine::Image>("packImage", &ShopContent::packImage),
         WidgetField<ShopContent, engine::AnimatedButton>("button", &ShopContent::button)},
        {});

    registry.Register<UI_MapShop>(
        "UI_MapShop",
        {ObjectField("top", &UI_MapShop::top), ObjectField("scrollView", &UI_MapShop::scrollView),
         ObjectField("content", &UI_MapShop::content), ObjectField("moreOffers", &UI_MapShop::moreOffers),
         ValueField("packPrefab", &UI_MapShop::packPrefab), ValueField("coinsPrefab", &UI_MapShop::coinsPrefab),
         ValueField("gapPack", &UI_MapShop::gapPack), ValueField("gapCoin", &UI_MapShop::gapCoin),
         ValueField("initY", &UI_MapShop::initY), ValueField("foldedCoinY1", &UI_MapShop::foldedCoinY1),
         ValueField("foldedCoinY2", &UI_MapShop::foldedCoinY2),
         ValueField("foldedMoreOffersY", &UI_MapShop::foldedMoreOffersY),
         ValueField("foldedHeight", &UI_MapShop::foldedHeight),
         ValueField("unfoldedHeight", &UI_MapShop::unfoldedHeight)},
        {Operation("ExpandList", &UI_MapShop::ExpandList), Operation("CloseButtonClick", &UI_MapShop::CloseButtonClick),
         Operation("ButtonClickAudio", &UI_MapShop::ButtonClickAudio)});

    std::vector<engine::ComponentField> playFields = {
        WidgetField<UIShopPopupPlay, Label>("coinAmount", &UIShopPopupPlay::coinAmount)};
    // Each array element gets a field of its own, numbered from 1: "coin1" fills coin[0] and
    // "cost5" fills cost[4]. k is captured by value, so each field keeps its index after the loop.
    for (size_t k = 0; k < 5; ++k) {
      auto slot = [k](std::string name, std::array<Label*, 5> UIShopPopupPlay::*member) {
        return engine::ComponentField{std::move(name), [k, member](engine::Component* c, engine::Object* o) {
                                        auto* self = dynamic_cast<UIShopPopupPlay*>(c);
                                        auto* label = o ? o->GetComponent<Label>() : nullptr;
                                        // False reports that the slot was not filled: another
                                        // component type, no object, or an object without a Label.
                                        if (!self || !label) return false;
                                        (self->*member)[k] = label;
                                        return true;
                                      }};
      };
      playFields.push_back(slot("coin" + std::to_string(k + 1), &UIShopPopupPlay::coin));
      playFields.push_back(slot("cost" + std::to_string(k + 1), &UIShopPopupPlay::cost));
    }
    registry.Register<UIShopPopupPlay>(
        "UIShopPopupPlay", std::move(playFields),
        {Operation("UpdateCoinAmountLabel", &UIShopPopupPlay::UpdateCoinAmountLabel),
         Operation("ButtonClickAudio", &UIShopPopupPlay::ButtonClickAudio)});

    std::vector<engine::ComponentOperation> buyOps = {
        Operation("UpdateCoinAmountLabel", &Buy::UpdateCoinAmountLabel),
        Operation("CloseButtonClick", &Buy::CloseButtonClick)};
    // An operation receives only the component, so the slot number is fixed in each one and
    // templates choose it by name, "buyProduct1" to "buyProduct5".
    for (int k = 1; k <= 5; ++k)
      buyOps.push_back({"buyProduct" + std::to_string(k), [k](engine::Component* c) {
                          if (auto* self = dynamic_cast<Buy*>(c)) self->buyProduct(k);
                        }});
    registry.Register<Buy>("Buy", {}, std::move(buyOps));
  });
}
