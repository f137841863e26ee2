// The local store's files: a catalogue with faults sells what it can and says what is wrong;
// the session's outcome words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <sys/stat.h>

#include "../child_process.h"
#include "services/iap_manager.h"

namespace {

struct CatalogueCase {
  const char* name;
  const char* text;
  std::vector<std::string> ids;  // what is for sale
  const char* error;             // part of the message ("" none)
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const CatalogueCase& c, std::ostream* os) {
  *os << c.name;
}

// GoogleTest lists these cases under Services/StoreCatalogue, apart from the plain StoreCatalogue
// tests further down; a filter on one name does not select the other.
class StoreCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

// Writes the case's text to a file, reads it back as a catalogue and compares the ids in their
// listed order. A fault in one entry does not empty the shop, so the listings and the error are
// both checked.
TEST_P(StoreCatalogue, SellsWhatIsWellListedAndNamesTheFault) {
  const CatalogueCase& c = GetParam();
  const std::string path = ::testing::TempDir() + "catalogue_" + c.name + "_" + std::to_string(::getpid()) + ".json";
  std::ofstream(path) << c.text;
  std::string error;
  auto listings = LocalStore::ReadCatalogue(path, &error);
  // The listings are already in memory, so the file can go before the checks, and a failed check
  // leaves nothing behind.
  std::filesystem::remove(path);
  std::vector<std::string> ids;
  for (const auto& l : listings) ids.push_back(l.id);
  EXPECT_EQ(ids, c.ids);
  // Without an expected fault the message has to stay completely empty; otherwise a part of it is
  // enough, since the full text also contains the path, which varies.
  if (std::string(c.error).empty())
    EXPECT_EQ(error, "");
  else
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// Faults come in two sizes. When the text is no JSON or has no products list, nothing is sold. A
// faulty entry is skipped alone: with the price missing from the first of two products, b is still
// for sale and the message points to /products/0, counted from zero.
INSTANTIATE_TEST_SUITE_P(
    Services, StoreCatalogue,
    ::testing::Values(
        CatalogueCase{"Good", R"({"products":[{"id":"a","title":"A","price":"$1"},{"id":"b","title":"B","price":"$2"}]})",
                      {"a", "b"}, ""},
        CatalogueCase{"NotJson", "{ products", {}, "needs an object"},
        CatalogueCase{"NoList", R"({"items":[]})", {}, "needs an object"},
        CatalogueCase{"OneWithoutPrice", R"({"products":[{"id":"a","title":"A"},{"id":"b","title":"B","price":"$2"}]})",
                      {"b"}, "/products/0"},
        CatalogueCase{"NumberForTitle", R"({"products":[{"id":"a","title":5,"price":"$1"}]})", {}, "/products/0"}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent file gives an empty list and a message that starts with its path, so the caller can
// tell it from a catalogue that is simply empty.
TEST(StoreCatalogue, AMissingFileSellsNothingAndSaysSo) {
  std::string error;
  EXPECT_TRUE(LocalStore::ReadCatalogue("/nonexistent/catalogue.json", &error).empty());
  EXPECT_NE(error.find("/nonexistent/catalogue.json: does not exist"), std::string::npos) << error;
}

// The last catalogue read is kept; an edited file, or another file, is read again.
TEST(StoreCatalogue, AnEditedCatalogueIsReadAgain) {
  const std::string dir = ::testing::TempDir() + "catalogue_edit_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/catalogue.json";
  const std::string other = dir + "/other.json";
  // Reads the file and reduces the listings to their ids. The error string is passed straight
  // through and not cleared, so each check below decides itself whether it starts out empty.
  auto ids = [](const std::string& file, std::string* error) {
    std::vector<std::string> out;
    for (const auto& l : LocalStore::ReadCatalogue(file, error)) out.push_back(l.id);
    return out;
  };
  const char* kGood = R"({"products":[{"id":"a","title":"A","price":"$1"}]})";
  std::ofstream(path) << kGood;
  std::string error;
  EXPECT_EQ(ids(path, &error), std::vector<std::string>{"a"});
  // This text is exactly as long as the one it replaces and is written right after it was read, so
  // a comparison of file sizes alone would go on selling product a.
  std::ofstream(path) << R"({"products":[{"id":"b","title":"B","price":"$2"}]})";
  EXPECT_EQ(ids(path, &error), std::vector<std::string>{"b"});
  EXPECT_EQ(error, "");
  // The same text under another name names that file in its fault.
  std::ofstream(path) << R"({"products":[{"id":"a","title":"A"}]})";
  std::ofstream(other) << R"({"products":[{"id":"a","title":"A"}]})";
  EXPECT_TRUE(ids(path, &error).empty());
  EXPECT_EQ(error, path + ": /products/0: needs id, title and price texts");
  // Cleared so that the next message must come from the read of the other file. Both hold the same
  // text, so a result kept by content alone would name the wrong path.
  error.clear();
  EXPECT_TRUE(ids(other, &error).empty());
  EXPECT_EQ(error, other + ": /products/0: needs id, title and price texts");
  // A good file read after a bad one leaves the caller's error alone.
  std::ofstream(path) << kGood;
  // The string starts empty, and the read of the repaired file must add nothing, not even the
  // fault remembered from the read before it.
  error.clear();
  EXPECT_EQ(ids(path, &error), std::vector<std::string>{"a"});
  EXPECT_EQ(error, "");
  std::filesystem::remove_all(dir);
}

// A transactions file whose entries hold the wrong kinds of values is kept aside like any
// unreadable one (they used to stop the game); one that may not be read is left alone and
// never written over.
TEST(StoreTransactionsFile, ValuesOfTheWrongKindAreKeptAsideAndAFileThatMayNotBeReadIsLeftAlone) {
  const std::string dir = ::testing::TempDir() + "transactions_" + std::to_string(::getpid()) + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The folder is a static setting shared by the whole process, and the file name is appended
  // directly, hence the slash at the end of dir.
  LocalStore::dataDir = dir;
  const std::string path = dir + LocalStore::kTransactionsFile;
  // A receipt that is a number, a completion flag that is text, and a counter too large for a
  // double. The first two are valid JSON, so the fault only shows when the values are read.
  const char* wrong[] = {
      R"({"transactions":[{"id":"t1","product":"p","receipt":5}]})",
      R"({"transactions":[{"id":"t1","product":"p","complete":"yes"}]})",
      R"({"next":1e400,"transactions":[]})",
  };
  // Earlier kept files stay in the folder, so the three rounds produce the suffixes bad-1, bad-2
  // and bad-3, each with the exact text of its round.
  int n = 0;
  for (const char* text : wrong) {
    SCOPED_TRACE(text);
    std::ofstream(path) << text;
    EXPECT_TRUE(LocalStore::ReadTransactions(nullptr).empty());
    std::ifstream kept(path + ".bad-" + std::to_string(++n));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
  }

  // This holds an unfinished purchase, which would be lost if an unreadable file were treated as
  // an empty one and written over.
  const std::string open = R"({"next":2,"transactions":[{"id":"t1","product":"p","complete":false}]})";
  std::ofstream(path) << open;
  // Mode 0 takes away read and write permission, yet whoever may write to the folder could still
  // rename or replace the file, so the store itself has to hold back.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // The root user ignores permission bits, so the check runs in a child process that gives up its
  // privileges without affecting the remaining tests. The exit code names the step that failed: 20
  // for dropping privileges, 21 for a read that returned entries, 22 for a write that reported
  // success.
  const int result = test_child::Run([&] {
    if (!test_child::BecomeUnprivileged(dir)) return 20;
    if (!LocalStore::ReadTransactions(nullptr).empty()) return 21;
    return LocalStore::WriteTransactions({}, 1) ? 22 : 0;
  });
  EXPECT_EQ(result, 0);
  ::chmod(path.c_str(), 0644);
  // Read after the permissions are restored, since an ordinary user could not open the file before
  // that.
  std::ifstream after(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), open);
  // Reset because later tests in this process would otherwise use the folder removed on the next
  // line.
  LocalStore::dataDir.clear();
  std::filesystem::remove_all(dir);
}

// The first word picks the outcome. Only fail takes a second word, which is handed back as the
// reason.
TEST(StoreOutcomeWords, EachWordAndItsMistakes) {
  std::string reason, why;
  EXPECT_EQ(LocalStore::ParseOutcome({"ok"}, &reason, &why), StoreOutcome::Ok);
  EXPECT_EQ(LocalStore::ParseOutcome({"cancel"}, &reason, &why), StoreOutcome::Cancel);
  EXPECT_EQ(LocalStore::ParseOutcome({"offline"}, &reason, &why), StoreOutcome::Offline);
  EXPECT_EQ(LocalStore::ParseOutcome({"fail", "DuplicateTransaction"}, &reason, &why), StoreOutcome::Fail);
  EXPECT_EQ(reason, "DuplicateTransaction");
  // No words, fail without a reason, ok with a word too many, and an unknown word. The first
  // element spells out its type because the compiler cannot deduce one from the nested braces
  // alone.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{}, {"fail"}, {"ok", "now"}, {"maybe"}}) {
    // Emptied in each round, so a message left from the previous mistake cannot satisfy the check
    // below.
    why.clear();
    EXPECT_FALSE(LocalStore::ParseOutcome(bad, &reason, &why).has_value());
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
