// Purchases with real money. A desktop has no platform store, so the game talks to a local
// one that behaves like a real store: it reads its listings from assets/store/catalogue.json,
// initializes after a short delay (or never, offline), asks the player to confirm every
// purchase on its own sheet, and reports each result later through call-backs, never inside
// the call that started it. Every confirmed purchase is kept in transactions.json in the
// player's data folder until its goods are saved, so one confirmed just before the app dies
// is delivered again at the next start and granted once.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "services/core_data.h"

namespace engine {
class Label;
}

namespace K {
struct IAP {
  static inline const std::string pack01 = "coral_rush_1", pack02 = "coral_rush_2",
                                  pack03 = "coral_rush_3", pack04 = "coral_rush_4",
                                  pack05 = "coral_rush_5", pack06 = "coral_rush_6";
  static inline const std::string coins01 = "coral_rush_coins_1", coins02 = "coral_rush_coins_2",
                                  coins03 = "coral_rush_coins_3", coins04 = "coral_rush_coins_4",
                                  coins05 = "coral_rush_coins_5", coins06 = "coral_rush_coins_6";
};
}  // namespace K

// What the local store does with the next purchases (and, for Offline, its next start).
enum class StoreOutcome {
  Ok,       // the player's confirmation goes through
  Cancel,   // the player backs out at the payment step
  Fail,     // the store refuses the payment, with a reason
  Offline,  // the store cannot be reached: it never initializes, purchases are unavailable
};

struct StoreListing {
  std::string id, title, price;
};

// One purchase the store has taken the player's money for.
struct StoreTransaction {
  std::string id;       // "T000001", counted per data folder
  std::string product;  // the product id
  std::string receipt;  // what the store hands the game as proof
  bool complete = false;
  // Set just before the goods are saved: the coins and stocks the progress holds once they
  // are. A transaction found still open with these already in the progress was granted by a
  // run that died before it could mark it complete.
  std::string grantedProgress;
};

// The local store. One per game thread.
class LocalStore {
 public:
  static constexpr float kInitSeconds = 0.5f;
  static constexpr float kProcessSeconds = 1.0f;
  static inline const std::string kSheetTemplate = "PurchaseSheet";
  static inline const std::string kTransactionsFile = "transactions.json";

  // Set by the run: the next outcome (sessions: `store ...`) and the data folder.
  static inline thread_local StoreOutcome outcome = StoreOutcome::Ok;
  static inline thread_local std::string failReason = "PaymentDeclined";
  static inline thread_local std::string dataDir;

  // "ok", "cancel", "fail REASON", "offline" as words; nullopt (and *why) otherwise.
  static std::optional<StoreOutcome> ParseOutcome(const std::vector<std::string>& words,
                                                  std::string* reason, std::string* why);

  // The catalogue file's listings, in file order; *error says why it could not be read (then
  // the store sells nothing).
  static std::vector<StoreListing> ReadCatalogue(const std::string& path, std::string* error);
  // The same, from the catalogue's text; path names the file in *error.
  static std::vector<StoreListing> ParseCatalogue(const std::string& text, const std::string& path,
                                                  std::string* error);

  // The transactions file: missing reads as empty; an unreadable one is kept aside as
  // transactions.json.bad (logged) so nothing in it is lost, and reads as empty.
  static std::vector<StoreTransaction> ReadTransactions(int* nextNumber);
  static bool WriteTransactions(const std::vector<StoreTransaction>& list, int nextNumber);
};

class IAPManager : public engine::Component {
 public:
  static inline thread_local IAPManager* instance = nullptr;
  static const std::array<std::string, 12> packIDs;
  static const std::array<int, 12> packsCoinAmount, packsBoosterAmount, packsPrice;
  static inline thread_local std::vector<std::string> products;
  static inline thread_local std::map<std::string, int> packsAmountData;

  using PurchaseListener = std::function<void(const std::string& productId, const std::string& receipt)>;
  struct Listener {
    int id;
    PurchaseListener call;
  };
  std::vector<Listener> OnItemPurchased;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Goods still waiting to be saved are tried again before the app may be ended.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void InitializePurchasing();
  bool IsInitialized() const { return initialized_; }
  void OnInitialized();
  void OnInitializeFailed(const std::string& reason);

  // Returns a handle for RemoveOnItemPurchaseListener (0 when there is no manager).
  static int AddOnItemPurchaseListener(PurchaseListener cb);
  static void RemoveOnItemPurchaseListener(int handle);
  // "title" and "price" as the store lists them; empty before the store has initialized or
  // for a product it does not sell.
  static std::map<std::string, std::string> GetProductLocalData(const std::string& productId);
  static bool HasReceipt(const std::string& productId);
  static void BuyProduct(const std::string& productId);
  void BuyProductID(const std::string& productId);
  static void RestoreTransactions();

  // Store call-backs.
  void ProcessPurchase(const StoreTransaction& transaction);
  void OnPurchaseFailed(const std::string& productId, const std::string& reason);

  // From the confirmation sheet.
  void SheetConfirmed(const std::string& productId);
  void SheetCancelled(const std::string& productId);


  const std::vector<StoreListing>& listings() const { return listings_; }
  bool purchasing() const { return purchasing_; }

 private:
  engine::Routine InitializeLater();
  engine::Routine ProcessLater(std::string productId, StoreOutcome result, std::string reason,
                               std::string transactionId);
  engine::Routine RestoreLater();
  const StoreListing* Listing(const std::string& productId) const;
  void DeliverPending();
  // A purchase is complete only once its goods are in the saved progress: then its business
  // event goes out and it is marked complete. Before each save the purchases whose goods are
  // in memory only are noted with the values being saved (false: not noted, not saved).
  bool NoteUnsaved(const CoreDataValues& saving);
  void UnsavedSaved();
  void Complete(const StoreTransaction& transaction, bool eventMayBeSent);

  bool initializing_ = false, initialized_ = false, purchasing_ = false;
  std::vector<StoreListing> listings_;
  int nextListener_ = 1;
  std::vector<std::string> unsaved_;  // transactions whose goods are in memory, not yet saved
};

// The store's confirmation sheet over every screen: "Buy <title> for <price>?".
class PurchaseSheet : public engine::Component {
 public:
  engine::Label* questionText = nullptr;
  engine::Label* priceText = nullptr;
  std::string productId;

  void BuyClick();
  void CancelClick();

 private:
  bool done_ = false;
};

void RegisterPurchaseSheetClasses();
