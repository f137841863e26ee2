// The coin shops: the map's shop popup with a row per store product (two packs and two coin
// products at first, all twelve behind "More offers"), and the play scene's smaller one with
// five coin products. Both buy through IAPManager, which grants what is bought whether or
// not a shop is open; the open shop only closes itself and plays the coin sound.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

class Popup;
namespace engine {
class Label;
class Image;
class AnimatedButton;
}  // namespace engine

class ShopContent : public engine::Component {
 public:
  engine::Vector3 originalPos;
  engine::Label* packNameText = nullptr;
  engine::Label* coinsAmountText = nullptr;
  std::vector<engine::Label*> boostersText;
  engine::Label* packCostText = nullptr;
  engine::Image* packImage = nullptr;
  engine::AnimatedButton* button = nullptr;

  void SetPackName(const std::string& value);
  void SetCoinsAmount(int value);
  void SetBoostersAmount(int value);
  void SetPackCost(const std::string& value);
  void SetPackImg(const std::string& picture);
  // Wires the row's button to buy the product.
  void SetProductId(const std::string& value);
  const std::string& productId() const { return productId_; }

 private:
  std::string productId_;
};

class UI_MapShop : public engine::Component {
 public:
  Popup* popup = nullptr;
  engine::Ref<engine::Object> top, scrollView, content, moreOffers;
  std::string packPrefab = "ShopPackRow", coinsPrefab = "ShopCoinsRow";
  int gapPack = 530, gapCoin = 210, initY = -300;
  // Where the folded list puts the two coin rows and the more-offers control, and the
  // content's height folded and unfolded.
  int foldedCoinY1 = -1209, foldedCoinY2 = -1423, foldedMoreOffersY = -740;
  int foldedHeight = 1730, unfoldedHeight = 4500;
  std::vector<ShopContent*> shopContents;
  // Shown before the store has listed its titles.
  std::array<std::string, 12> packName = {"Starter Pack", "Pro Pack", "Ultimate Pack", "Supreme Pack",
                                          "Giant Pack", "Super Snack Pack"};
  std::array<std::string, 12> packImage;

  UI_MapShop();
  void Start() override;
  void OnDestroy() override;
  void SpawnShop();
  void ExpandList();
  void OnPurchase(const std::string& productId, const std::string& receipt);
  void CloseButtonClick();
  void ButtonClickAudio();
  bool expanded() const { return expanded_; }

 private:
  int listener_ = 0;
  bool expanded_ = false;
};

class UIShopPopupPlay : public engine::Component {
 public:
  engine::Label* coinAmount = nullptr;
  std::array<engine::Label*, 5> coin{}, cost{};

  void Start() override;
  void UpdateCoinAmountLabel();
  void ButtonClickAudio();
};

class Buy : public engine::Component {
 public:
  static inline thread_local Buy* instance = nullptr;
  Popup* popUp = nullptr;

  void Start() override;
  void OnDestroy() override;
  // The five coin products, cheapest first.
  void buyProduct(int k);
  void UpdateCoinAmountLabel();
  void CloseButtonClick();

 private:
  int listener_ = 0;
};

void RegisterStoreClasses();
