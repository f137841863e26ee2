// The purchase manager and the local store behind it.
#include "services/iap_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_template.h"
#include "services/analytics.h"
#include "services/core_data.h"
#include "services/notices.h"

using json = nlohmann::json;

// The four arrays are parallel: Awake pairs them by index, so a product is added, removed or moved
// in all of them at once. Index 1, for example, is pack02 with 125 coins, 2 of each booster and a
// price of 599.
const std::array<std::string, 12> IAPManager::packIDs = {
    K::IAP::pack01,  K::IAP::pack02,  K::IAP::pack03,  K::IAP::pack04,
    K::IAP::pack05,  K::IAP::pack06,  K::IAP::coins01, K::IAP::coins02,
    K::IAP::coins03, K::IAP::coins04, K::IAP::coins05, K::IAP::coins06};
const std::array<int, 12> IAPManager::packsCoinAmount = {50,  125, 250, 500, 1000, 2000,
                                                         50,  125, 250, 500, 1000, 2000};
// The zeros are the coin products: they pass through the same AddGoods as the packs and leave each
// stock as it was.
const std::array<int, 12> IAPManager::packsBoosterAmount = {1, 2, 3, 5, 12, 25, 0, 0, 0, 0, 0, 0};
const std::array<int, 12> IAPManager::packsPrice = {199, 599, 1099, 2099, 4099, 9999,
                                                    199, 499, 999,  1999, 3999, 7999};

namespace {

// Only this many finished purchases stay in the file, for a person to look at; unfinished
// ones always stay.
constexpr size_t kKeptComplete = 50;

// A few kilobytes for a player's whole purchase history.
constexpr size_t kMaxTransactionsBytes = 4u * 1024 * 1024;

// Plain concatenation: dataDir must already end in a separator unless kTransactionsFile brings
// one. Callers test for an empty dataDir first, because empty means memory only.
std::string TransactionsPath() { return LocalStore::dataDir + LocalStore::kTransactionsFile; }

// Uses find, not operator[], so asking for an unknown key gives 0 without adding an entry.
// BuyProductID tests whether a product exists with packsAmountData.count, which a stray entry
// would upset.
int Amount(const std::string& key) {
  auto it = IAPManager::packsAmountData.find(key);
  return it == IAPManager::packsAmountData.end() ? 0 : it->second;
}

// The coins and the stocks a purchase changes, as they stand.
json GrantedPart(const CoreDataValues& v) {
  // These must be the same fields that AddGoods changes. ProcessPurchase compares this object with
  // a transaction's note to tell whether the goods already reached the progress file, so a field
  // changed there but left out here would not count in that comparison.
  return {{"playerCoin", v.playerCoin},         {"singleBreaker", v.singleBreaker},
          {"rowBreaker", v.rowBreaker},         {"columnBreaker", v.columnBreaker},
          {"rainbowBreaker", v.rainbowBreaker}, {"ovenBreaker", v.ovenBreaker},
          {"beginFiveMoves", v.beginFiveMoves}};
}

// Works on the values in memory only; the caller saves them. With the first-run values, pack02
// takes playerCoin from 200 to 325 and the six listed stocks from 3 to 5, while beginRainbow and
// beginBombBreaker stay at 3.
void AddGoods(CoreDataValues& v, const std::string& productId) {
  const int boosters = Amount(productId + "_booster");
  v.playerCoin = SaturatingAdd(v.playerCoin, Amount(productId));
  for (int* stock : {&v.singleBreaker, &v.rowBreaker, &v.columnBreaker, &v.rainbowBreaker, &v.ovenBreaker,
                     &v.beginFiveMoves})
    *stock = SaturatingAdd(*stock, boosters);
}

void Busy(const std::string& text) { ShowServiceBusy(text); }

// Where a run that keeps no files (the bot's) keeps its transactions.
thread_local std::vector<StoreTransaction> inMemory;
thread_local int inMemoryNext = 1;

// The sheet on screen, if any: the store asks about one purchase at a time.
thread_local engine::Ref<PurchaseSheet> sheet;

}  // namespace

// ---------------------------------------------------------------- LocalStore

std::optional<StoreOutcome> LocalStore::ParseOutcome(const std::vector<std::string>& words,
                                                     std::string* reason, std::string* why) {
  // Gives parse failures one exit: the text goes to why when the caller passed one, and the empty
  // optional says that no outcome was read.
  auto refuse = [why](std::string text) -> std::optional<StoreOutcome> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  if (words.empty()) return refuse("store needs ok, cancel, fail REASON or offline");
  const std::string& w = words[0];
  // The one form with a second word: {"fail", "NoFunds"} gives Fail with reason set to "NoFunds".
  // The other outcomes leave reason untouched.
  if (w == "fail") {
    if (words.size() != 2) return refuse("store fail needs one REASON word");
    if (reason) *reason = words[1];
    return StoreOutcome::Fail;
  }
  if (words.size() != 1) return refuse("store " + w + " takes nothing more");
  if (w == "ok") return StoreOutcome::Ok;
  if (w == "cancel") return StoreOutcome::Cancel;
  if (w == "offline") return StoreOutcome::Offline;
  return refuse("store needs ok, cancel, fail REASON or offline, got '" + w + "'");
}

// The file is read on each call, so an edited catalogue is noticed; only the parsing is skipped
// when path and text equal those of the last call on this thread. An unreadable file returns an
// empty list and leaves the kept result alone.
std::vector<StoreListing> LocalStore::ReadCatalogue(const std::string& path, std::string* error) {
  std::vector<StoreListing> out;
  engine::files::ReadResult file = engine::files::ReadRegularFile(path, 1024 * 1024);
  if (!file) {
    if (error) *error = path + ": " + file.error;
    return out;
  }
  // Every game set up on a thread reads the same catalogue: keep what its last text gave.
  struct Last {
    std::string path, text, error;
    std::vector<StoreListing> listings;
    bool valid = false;
  };
  thread_local Last last;
  if (!last.valid || last.text != file.bytes || last.path != path) {
    // Marked invalid until all the members belong together again: should parsing throw halfway,
    // the next call parses afresh instead of returning a mixture.
    last.valid = false;
    std::string why;
    last.listings = ParseCatalogue(file.bytes, path, &why);
    last.error = std::move(why);
    last.path = path;
    // Moved only now, because ParseCatalogue above still needed the bytes.
    last.text = std::move(file.bytes);
    last.valid = true;
  }
  // The kept error is reported on cached calls too, so a game set up later on this thread hears of
  // a bad entry just as the first one did.
  if (error && !last.error.empty()) *error = last.error;
  return last.listings;
}

// Returns the usable products in file order. An error does not mean an empty list: if the second
// of three entries lacks a price, two listings come back and error names /products/1. With several
// bad entries error holds the last one.
std::vector<StoreListing> LocalStore::ParseCatalogue(const std::string& text,
                                                     const std::string& path, std::string* error) {
  std::vector<StoreListing> out;
  // With exceptions off, broken JSON yields a discarded value, which is not an object and so fails
  // the shape test below.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || !doc.contains("products") || !doc["products"].is_array()) {
    if (error) *error = path + ": needs an object with a \"products\" list";
    return out;
  }
  for (size_t i = 0; i < doc["products"].size(); ++i) {
    const json& p = doc["products"][i];
    // Turns a missing key, a value of another type and an entry that is no object into the same
    // empty text, so a single emptiness test covers them all.
    auto str = [&p](const char* key) {
      return p.is_object() && p.contains(key) && p[key].is_string() ? p[key].get<std::string>()
                                                                    : std::string();
    };
    StoreListing l{str("id"), str("title"), str("price")};
    if (l.id.empty() || l.title.empty() || l.price.empty()) {
      // One bad entry costs that product only.
      if (error) *error = path + ": /products/" + std::to_string(i) + ": needs id, title and price texts";
      continue;
    }
    out.push_back(std::move(l));
  }
  return out;
}

// Returns the stored transactions in file order and, when asked, the number for the next id. A
// missing, unreadable or damaged file gives an empty list and number 1, so the result alone does
// not tell these apart; WriteTransactions therefore checks the file again itself.
std::vector<StoreTransaction> LocalStore::ReadTransactions(int* nextNumber) {
  std::vector<StoreTransaction> out;
  if (nextNumber) *nextNumber = 1;
  if (dataDir.empty()) {
    if (nextNumber) *nextNumber = inMemoryNext;
    return inMemory;
  }
  const std::string path = TransactionsPath();
  engine::files::ReadResult file = engine::files::ReadRegularFile(path, kMaxTransactionsBytes);
  if (file.status == engine::files::ReadStatus::Missing) return out;
  if (file.status == engine::files::ReadStatus::Failed) {
    // Not damaged: it stays where it is, and WriteTransactions will not write over it.
    engine::Log("LocalStore: " + path + " " + file.error + "; it is left as it is");
    return out;
  }
  json doc = json::parse(file.bytes, nullptr, false);
  // A read that is neither Missing nor Failed but still has no usable contents is handled as
  // damaged, like bad JSON or a wrong shape.
  bool ok = file && doc.is_object() && doc.contains("transactions") && doc["transactions"].is_array();
  if (ok) {
    for (const json& t : doc["transactions"]) {
      auto isText = [&t](const char* key) { return t.contains(key) && t[key].is_string(); };
      // The object test must come first, since isText looks up keys in t. Unlike in the catalogue,
      // one malformed entry rejects the whole file: skipping it would let the next write drop a
      // purchase for good.
      if (!t.is_object() || !isText("id") || !isText("product") ||
          (t.contains("receipt") && !isText("receipt")) ||
          (t.contains("complete") && !t["complete"].is_boolean())) {
        ok = false;
        break;
      }
      StoreTransaction s;
      s.id = t["id"];
      s.product = t["product"];
      s.receipt = t.value("receipt", std::string());
      // An entry without the flag counts as open, so it is still delivered rather than taken as
      // finished.
      s.complete = t.value("complete", false);
      // Kept as text and parsed again when it is compared or written; an entry without a note
      // leaves the field empty, which ProcessPurchase reads as never noted.
      if (t.contains("grantedProgress") && t["grantedProgress"].is_object()) s.grantedProgress = t["grantedProgress"].dump();
      out.push_back(std::move(s));
    }
  }
  if (!ok) {
    // Money may stand behind what is in it: keep it for a person to look at.
    std::string why;
    if (auto aside = engine::files::KeepAside(path, "bad", &why))
      engine::Log("LocalStore: " + path + " is not a transactions file; kept as " + *aside);
    else
      engine::Log("LocalStore: " + path + " is not a transactions file and could not be kept aside: " + why);
    // Drops the entries read before the bad one, so callers never act on part of a file.
    out.clear();
    return out;
  }
  // Checked as 64 bits before narrowing. A stored number outside 1 to INT32_MAX - 1 is ignored and
  // 1 stays, so the next + 1 in SheetConfirmed cannot overflow.
  if (nextNumber && doc.contains("next") && doc["next"].is_number_integer() &&
      doc["next"].get<int64_t>() >= 1 && doc["next"].get<int64_t>() < INT32_MAX)
    *nextNumber = static_cast<int>(doc["next"].get<int64_t>());
  return out;
}

// Replaces the whole file, so callers pass the full list they have just read together with its
// next number; passing 1 instead would make later purchases reuse ids. False means nothing was
// replaced, and SheetConfirmed and NoteUnsaved act on it.
bool LocalStore::WriteTransactions(const std::vector<StoreTransaction>& list, int nextNumber) {
  if (dataDir.empty()) {
    inMemory = list;
    inMemoryNext = nextNumber;
    return true;
  }
  size_t completeCount = 0;
  for (const auto& t : list) completeCount += t.complete ? 1 : 0;
  json arr = json::array();
  for (const auto& t : list) {
    // Drops the oldest finished entries, as new ones are appended at the end. With 52 finished,
    // the first two are skipped while the count falls from 52 to 50, and the remaining 50 are
    // kept. Open entries are not counted.
    if (t.complete && completeCount > kKeptComplete) {
      --completeCount;
      continue;
    }
    json entry = {{"id", t.id}, {"product", t.product}, {"receipt", t.receipt}, {"complete", t.complete}};
    // The note matters only while a purchase is open, so completing a transaction also removes its
    // note from the file.
    if (!t.complete && !t.grantedProgress.empty())
      entry["grantedProgress"] = json::parse(t.grantedProgress, nullptr, false);
    arr.push_back(std::move(entry));
  }
  json doc = {{"next", nextNumber}, {"transactions", arr}};
  // The caller's list came from a read of this same file. If that read failed the list is empty,
  // and writing it back would wipe every purchase in a file that may become readable again.
  if (engine::files::ReadRegularFile(TransactionsPath(), kMaxTransactionsBytes).status ==
      engine::files::ReadStatus::Failed) {
    engine::Log("LocalStore: " + TransactionsPath() + " cannot be read, so it is not written over");
    return false;
  }
  if (engine::files::WriteFileAtomic(TransactionsPath(), doc.dump(1) + "\n")) return true;
  engine::Log("LocalStore: could not write " + TransactionsPath());
  return false;
}

// ---------------------------------------------------------------- IAPManager

void IAPManager::Awake() {
  // A second manager removes its own object and never becomes instance. Start and OnDestroy test
  // for this, so the duplicate neither installs the save hooks nor clears those of the first.
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
  products.assign(packIDs.begin(), packIDs.end());
  // Builds three keys per product: the bare id for coins, id plus "_booster" and id plus "_cost".
  // For pack02 they hold 125, 2 and 599. AddGoods and Complete build the same suffixes, so they
  // must change together.
  packsAmountData.clear();
  for (size_t i = 0; i < packIDs.size(); ++i) {
    packsAmountData[packIDs[i]] = packsCoinAmount[i];
    packsAmountData[packIDs[i] + "_booster"] = packsBoosterAmount[i];
    packsAmountData[packIDs[i] + "_cost"] = packsPrice[i];
  }
}

// The hooks are set before InitializePurchasing because deliveries depend on them: without
// beforeWrite no note is written, and without afterWrite a saved purchase would never leave
// unsaved_. The lambdas capture nothing, as plain function pointers require, and look up instance
// at each save.
void IAPManager::Start() {
  if (instance != this) return;
  // Goods that could not be saved go out with the next save that can.
  CoreData::beforeWrite = [](const CoreDataValues& saving) { return !instance || instance->NoteUnsaved(saving); };
  CoreData::afterWrite = [] {
    if (instance) instance->UnsavedSaved();
  };
  if (!initialized_) InitializePurchasing();
}

// The hooks are cleared together with instance, so a save made after the manager is gone goes
// ahead without asking it.
void IAPManager::OnDestroy() {
  if (instance == this) {
    instance = nullptr;
    CoreData::beforeWrite = nullptr;
    CoreData::afterWrite = nullptr;
  }
}

// A pause is treated like a quit, since a paused app may be ended without a further call.
void IAPManager::OnApplicationPause(bool paused) {
  if (paused) OnApplicationQuit();
}

// One more try for goods that are in memory but not yet in the progress file. The ordinary save is
// enough: its hooks write the note and complete the purchases.
void IAPManager::OnApplicationQuit() {
  if (instance == this && !unsaved_.empty() && CoreData::instance)
    CoreData::instance->SaveGameData(CoreData::instance->PrepareGameData());
}

void IAPManager::InitializePurchasing() {
  // Both flags are needed: initialized_ covers a store that is ready, initializing_ the wait
  // before it, when a second call would start a second coroutine and deliver twice.
  if (initialized_ || initializing_) return;
  initializing_ = true;
  StartCoroutine(InitializeLater());
}

engine::Routine IAPManager::InitializeLater() {
  co_await engine::Wait(LocalStore::kInitSeconds);
  // Leaves initialized_ false and initializing_ true, so BuyProductID answers that it can't
  // connect and a further InitializePurchasing returns at once.
  if (LocalStore::outcome == StoreOutcome::Offline) {
    // An unreachable store keeps the game waiting, as a phone without a network does.
    engine::Log("LocalStore: offline; purchasing stays unavailable");
    co_return;
  }
  std::string error;
  // A catalogue that cannot be read is only logged. The store still becomes ready, because
  // purchases left open must be delivered, but with no listings BuyProductID refuses each product.
  listings_ = LocalStore::ReadCatalogue(engine::E().resources.assetDir() + "/store/catalogue.json", &error);
  if (!error.empty()) engine::Log("LocalStore: " + error);
  initializing_ = false;
  OnInitialized();
}

// Control comes here once per start-up, after the listings are in place. Purchases that an earlier
// run left open are handed over at once, before the player buys anything new.
void IAPManager::OnInitialized() {
  engine::Log("OnInitialized: PASS");
  initialized_ = true;
  DeliverPending();
}

void IAPManager::OnInitializeFailed(const std::string& reason) {
  engine::Log("OnInitializeFailed InitializationFailureReason:" + reason);
}

// Iterates over a copy of the list, which matters because ProcessPurchase rewrites the file while
// the loop runs. That method reads the file again for each id, so the copies here only say what to
// try.
void IAPManager::DeliverPending() {
  std::vector<std::string> seen;
  for (const StoreTransaction& t : LocalStore::ReadTransactions(nullptr)) {
    // One grant per transaction, however many times the file lists it.
    if (t.complete || std::find(seen.begin(), seen.end(), t.id) != seen.end()) continue;
    seen.push_back(t.id);
    ProcessPurchase(t);
  }
}

// Returns the handle that RemoveOnItemPurchaseListener takes, or 0 when there is no manager and
// nothing was registered. A listener added after start-up deliveries is not told of them.
int IAPManager::AddOnItemPurchaseListener(PurchaseListener cb) {
  if (!instance) return 0;
  const int id = instance->nextListener_++;
  instance->OnItemPurchased.push_back({id, std::move(cb)});
  return id;
}

void IAPManager::RemoveOnItemPurchaseListener(int handle) {
  if (!instance) return;
  std::erase_if(instance->OnItemPurchased, [handle](const Listener& l) { return l.id == handle; });
}

// The pointer refers into listings_ and holds only until that list is replaced; null means the
// catalogue has no usable entry for the product.
const StoreListing* IAPManager::Listing(const std::string& productId) const {
  for (const auto& l : listings_)
    if (l.id == productId) return &l;
  return nullptr;
}

// Empty until the store is ready and for products that are not listed, so callers must cope with
// missing "title" and "price" keys.
std::map<std::string, std::string> IAPManager::GetProductLocalData(const std::string& productId) {
  if (!instance || !instance->initialized_) return {};
  const StoreListing* l = instance->Listing(productId);
  if (!l) return {};
  return {{"title", l->title}, {"price", l->price}};
}

bool IAPManager::HasReceipt(const std::string& productId) {
  // Consumables hold a receipt only until their goods are handed over.
  for (const StoreTransaction& t : LocalStore::ReadTransactions(nullptr))
    if (t.product == productId && !t.complete) return true;
  return false;
}

void IAPManager::BuyProduct(const std::string& productId) {
  if (!instance) {
    engine::Log("IAPManager: no purchase manager; " + productId + " not bought");
    return;
  }
  Busy("Initiating...");
  instance->BuyProductID(productId);
}

// Checks that the store is ready, the product is known and no purchase is running, then opens the
// sheet. Nothing is charged or written here; that starts in SheetConfirmed. Each early exit shows
// a message, so the busy notice from BuyProduct is followed by an answer.
void IAPManager::BuyProductID(const std::string& productId) {
  if (!initialized_) {
    engine::Log("BuyProductID FAIL. Not initialized.");
    ShowServiceMessage("Can't connect to the store");
    return;
  }
  const StoreListing* listing = Listing(productId);
  // Both sources are required: the catalogue gives the title and price to show, packsAmountData
  // the goods to hand over. A product in only one of them could not be sold properly.
  if (!listing || !packsAmountData.count(productId)) {
    engine::Log("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
    ShowServiceMessage("Transaction Failed!");
    return;
  }
  if (purchasing_) {
    // A second press while the store still handles the first one.
    OnPurchaseFailed(productId, "ExistingPurchasePending");
    return;
  }
  engine::Log("Purchasing product asychronously: '" + productId + "'");
  // Must run before the template is instantiated, so that the PurchaseSheet component named in it
  // can be created and its buttons bound.
  RegisterPurchaseSheetClasses();
  std::string error;
  engine::Object* root = engine::InstantiateTemplate(LocalStore::kSheetTemplate, nullptr, &error);
  PurchaseSheet* s = root ? root->GetComponent<PurchaseSheet>() : nullptr;
  if (!s) {
    engine::Log("LocalStore: " + (root ? LocalStore::kSheetTemplate + " has no PurchaseSheet" : error));
    // A template that loaded without the component is removed again; otherwise a sheet that nobody
    // can answer would stay on screen.
    if (root) engine::Destroy(root);
    OnPurchaseFailed(productId, "PurchasingUnavailable");
    return;
  }
  root->name = LocalStore::kSheetTemplate;
  // The store's sheet stays over whatever the game shows until it is answered.
  root->dontDestroyOnLoad = true;
  s->productId = productId;
  if (s->questionText) s->questionText->text = "Buy " + listing->title + " for " + listing->price + "?";
  if (s->priceText) s->priceText->text = "Total: " + listing->price;
  sheet = s;
  // Set only once a sheet is really up, since ProcessLater, reached through either button, is what
  // clears it. The failures above leave it false, so the player can try again.
  purchasing_ = true;
}

void IAPManager::SheetConfirmed(const std::string& productId) {
  // Read once, at the press, and handed on by value: changing the outcome during the wait does not
  // alter this purchase.
  const StoreOutcome result = LocalStore::outcome;
  std::string transactionId;
  if (result == StoreOutcome::Ok) {
    // The money is taken here: from now on the purchase must reach the player, even if the
    // app dies before the store reports it.
    int next = 1;
    std::vector<StoreTransaction> list = LocalStore::ReadTransactions(&next);
    char number[16];
    // Zero-padded to six digits: 42 becomes "T000042". The largest number, 2147483646, needs 12
    // characters with its T and terminator, so the buffer of 16 holds it.
    std::snprintf(number, sizeof number, "T%06d", next);
    transactionId = number;
    json receipt = {{"Store", "LocalStore"}, {"TransactionID", transactionId}, {"Payload", productId}};
    list.push_back({transactionId, productId, receipt.dump(), false});
    // Stores the open transaction and the raised number in one write, so an id is not handed out
    // again after a restart. Should the app stop after this line, DeliverPending finds the entry
    // at the next start.
    if (!LocalStore::WriteTransactions(list, next + 1)) {
      // Not written, not charged.
      StartCoroutine(ProcessLater(productId, StoreOutcome::Fail, "TransactionNotSaved", ""));
      return;
    }
  }
  StartCoroutine(ProcessLater(productId, result, LocalStore::failReason, transactionId));
}

void IAPManager::SheetCancelled(const std::string& productId) {
  StartCoroutine(ProcessLater(productId, StoreOutcome::Cancel, "", ""));
}

// The arguments are taken by value because the coroutine runs on after the sheet that held
// productId has been destroyed; references would dangle after the wait.
engine::Routine IAPManager::ProcessLater(std::string productId, StoreOutcome result,
                                         std::string reason, std::string transactionId) {
  co_await engine::Wait(result == StoreOutcome::Cancel && transactionId.empty() ? 0.1f
                                                                                : LocalStore::kProcessSeconds);
  // Cleared before the result is handled, so a listener or message that leads to a new purchase is
  // not refused as ExistingPurchasePending.
  purchasing_ = false;
  switch (result) {
    case StoreOutcome::Ok:
      // Looks the purchase up again by id, as the file may have changed during the wait; one that
      // is already complete is passed over.
      for (const StoreTransaction& t : LocalStore::ReadTransactions(nullptr))
        if (t.id == transactionId && !t.complete) ProcessPurchase(t);
      break;
    case StoreOutcome::Cancel:
      OnPurchaseFailed(productId, "UserCancelled");
      break;
    case StoreOutcome::Fail:
      OnPurchaseFailed(productId, reason);
      break;
    case StoreOutcome::Offline:
      OnPurchaseFailed(productId, "PurchasingUnavailable");
      break;
  }
}

// Hands over one open purchase: checks it against the file, adds the goods in memory, then saves.
// Within that save NoteUnsaved records the expected progress, the progress is written, and
// UnsavedSaved completes the transaction. Listeners hear of it only when all this reached the
// progress file.
void IAPManager::ProcessPurchase(const StoreTransaction& transaction) {
  engine::Log("purchased: " + transaction.product);
  // The file is the truth: a copy read earlier (two entries of one id, a purchase delivered
  // since) must not grant again.
  const StoreTransaction* current = nullptr;
  std::vector<StoreTransaction> list = LocalStore::ReadTransactions(nullptr);
  for (const StoreTransaction& t : list)
    if (t.id == transaction.id && !current) current = &t;
  // The unsaved_ test covers goods already added in memory whose save failed: their entry is still
  // open in the file, and adding them again would double them.
  if (!current || current->complete || std::find(unsaved_.begin(), unsaved_.end(), transaction.id) != unsaved_.end()) {
    engine::Log("IAPManager: " + transaction.id + " is already granted or waiting to be saved; not again");
    return;
  }
  CoreData* data = CoreData::instance;
  if (!data) {
    engine::Log("IAPManager: no progress to add " + transaction.product + " to; " + transaction.id + " stays open");
    return;
  }
  // Nothing else changes the progress between the note and the save, so the progress file
  // holds either the coins and stocks from before the goods or exactly those noted.
  const bool alreadyGranted = !current->grantedProgress.empty() &&
                              json::parse(current->grantedProgress, nullptr, false) == GrantedPart(*data);
  // Say pack02 raised 200 coins to 325 and the note holds 325. If the app stopped before the save,
  // the progress still has 200, the two differ and the goods are added. If it stopped after the
  // save, both say 325 and only the completion is missing.
  if (alreadyGranted) {
    engine::Log("IAPManager: " + transaction.id + " was granted before the app stopped; not again");
    Complete(*current, /*eventMayBeSent=*/true);
  } else {
    AddGoods(*data, transaction.product);
    // Must come before the save: NoteUnsaved writes no note while unsaved_ is empty, and
    // UnsavedSaved would have nothing to complete.
    unsaved_.push_back(transaction.id);
    // One write for the whole purchase: never half of it saved. The note and the completion
    // ride on the save (SaveGameData's hooks), this one or, when it fails, a later one.
    data->SaveGameData(data->PrepareGameData());
  }
  // UnsavedSaved empties the list within a successful save, so an id still here means the progress
  // was not written. The goods stay in memory and go out with a later save; listeners are not
  // called for this purchase.
  if (std::find(unsaved_.begin(), unsaved_.end(), transaction.id) != unsaved_.end()) {
    engine::Log("IAPManager: the goods of " + transaction.id + " could not be saved; it stays open");
    ShowServiceMessage("Your purchase is kept and will be delivered when it can be saved");
    return;
  }
  // Listeners may close popups and add listeners: call a copy.
  std::vector<Listener> listeners = OnItemPurchased;
  for (const Listener& l : listeners)
    if (l.call) l.call(transaction.product, transaction.receipt);
  ShowServiceMessage("Purchase Successful!");
}

// Runs before each progress write. All waiting purchases get the same note because the values
// being saved contain the goods of all of them: two unsaved pack02 from 200 coins both note 450.
// Returning false holds the progress back, since saved goods without a note would be granted again
// after a restart.
bool IAPManager::NoteUnsaved(const CoreDataValues& saving) {
  if (unsaved_.empty()) return true;
  int next = 1;
  std::vector<StoreTransaction> list = LocalStore::ReadTransactions(&next);
  const std::string note = GrantedPart(saving).dump();
  for (StoreTransaction& t : list)
    if (std::find(unsaved_.begin(), unsaved_.end(), t.id) != unsaved_.end()) t.grantedProgress = note;
  return LocalStore::WriteTransactions(list, next);
}

void IAPManager::UnsavedSaved() {
  if (unsaved_.empty()) return;
  // The ids are taken out first, so unsaved_ is already empty when Complete runs and
  // ProcessPurchase, once its save returns, sees the purchase as saved.
  const std::vector<std::string> saved = std::move(unsaved_);
  unsaved_.clear();
  std::vector<std::string> done;
  for (const StoreTransaction& t : LocalStore::ReadTransactions(nullptr))
    if (std::find(saved.begin(), saved.end(), t.id) != saved.end() && !t.complete &&
        std::find(done.begin(), done.end(), t.id) == done.end()) {
      // Remembers finished ids so that a transaction listed twice in the file is completed, and
      // its event sent, only once.
      done.push_back(t.id);
      engine::Log("IAPManager: the goods of " + t.id + " are saved");
      Complete(t, /*eventMayBeSent=*/false);
    }
}

// Sends the business event, then closes the transaction. eventMayBeSent is true only on the path
// that finds goods saved by an earlier run; a fresh grant cannot have sent its event yet, so the
// search of the log is skipped.
void IAPManager::Complete(const StoreTransaction& transaction, bool eventMayBeSent) {
  // A run that died after the goods were saved may or may not have sent the event: the log
  // says which. It is on the disk before the purchase is marked complete.
  if (!eventMayBeSent || !Analytics::HasBusinessEvent(transaction.receipt)) {
    if (Analytics::instance)
      Analytics::instance->BusinessEvent(Amount(transaction.product + "_cost"),
                                         transaction.product.find("coins") != std::string::npos ? "Coins" : "Pack",
                                         transaction.product, "Shop_" + engine::E().activeScene(),
                                         transaction.receipt);
  }
  int next = 1;
  // Read afresh rather than taken from the caller, whose copy may be older than other purchases'
  // changes. Every entry with this id is marked, so duplicates close together.
  std::vector<StoreTransaction> list = LocalStore::ReadTransactions(&next);
  for (StoreTransaction& t : list)
    if (t.id == transaction.id) t.complete = true;
  // Not written: still open, with its note matching the saved progress, so the next start
  // completes it without granting again.
  LocalStore::WriteTransactions(list, next);
}

void IAPManager::OnPurchaseFailed(const std::string& productId, const std::string& reason) {
  engine::Log("OnPurchaseFailed: FAIL. Product: '" + productId + "', PurchaseFailureReason: " + reason);
  ShowServiceMessage("Purchase Failed! Reason: " + reason);
}

void IAPManager::RestoreTransactions() {
  if (!instance || !instance->initialized_) {
    engine::Log("IAPManager: the store is not ready; nothing to restore");
    return;
  }
  Busy("Please Wait...");
  instance->StartCoroutine(instance->RestoreLater());
}

engine::Routine IAPManager::RestoreLater() {
  // Waits as long as a purchase does, so the notice from RestoreTransactions is on screen before
  // the answer follows.
  co_await engine::Wait(LocalStore::kProcessSeconds);
  // Consumables have nothing to restore: only whether the store answered is news.
  const bool answered = LocalStore::outcome == StoreOutcome::Ok || LocalStore::outcome == StoreOutcome::Cancel;
  engine::Log(std::string("IAPManager: restore ") + (answered ? "succeeded" : "failed"));
  ShowServiceMessage(answered ? "All transactions restored successfully!"
                              : "Something went wrong!");
}

// ---------------------------------------------------------------- the sheet

void PurchaseSheet::BuyClick() {
  // Only the first press of either button counts: done_ is shared with CancelClick, so a double
  // press cannot charge twice, nor can a purchase be both confirmed and cancelled.
  if (done_) return;
  done_ = true;
  // productId is still read below, so this relies on Destroy leaving the component alive until the
  // handler returns.
  engine::Destroy(gameObject());
  if (sheet.get() == this) sheet = nullptr;
  if (IAPManager::instance) IAPManager::instance->SheetConfirmed(productId);
}

// Mirrors BuyClick but writes no transaction: the manager only reports UserCancelled after a short
// wait and allows the next purchase.
void PurchaseSheet::CancelClick() {
  if (done_) return;
  done_ = true;
  engine::Destroy(gameObject());
  if (sheet.get() == this) sheet = nullptr;
  if (IAPManager::instance) IAPManager::instance->SheetCancelled(productId);
}

void RegisterPurchaseSheetClasses() {
  static std::once_flag once;
  // The registry is shared by the whole process while games may run on several threads, so
  // call_once lets one thread register and makes the others wait until it is done. Calling this
  // before every purchase therefore costs next to nothing.
  std::call_once(once, [] {
    using engine::Operation;
    using engine::WidgetField;
    // The quoted names are what the sheet's template refers to; renaming one here without the
    // template would break the binding of that label or button.
    engine::ComponentRegistry::Global().Register<PurchaseSheet>(
        "PurchaseSheet",
        {WidgetField<PurchaseSheet, engine::Label>("questionText", &PurchaseSheet::questionText),
         WidgetField<PurchaseSheet, engine::Label>("priceText", &PurchaseSheet::priceText)},
        {Operation("BuyClick", &PurchaseSheet::BuyClick), Operation("CancelClick", &PurchaseSheet::CancelClick)});
  });
}
