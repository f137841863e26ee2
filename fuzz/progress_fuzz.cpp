// Fuzz target: the progress file reader (CoreData::LoadGameData): the binary record around
// the text, then the JSON progress document, and the backup it falls back to.
//
// The first byte says what the rest is: bit 0 clear, the file's raw bytes; set, a JSON text
// that is wrapped in a well-formed record first, so that the fuzzer reaches the document
// reader without having to find the record layout. Bit 1 set: the same bytes are also the
// backup, else there is none.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "fuzz/fuzz_support.h"
#include "services/core_data.h"
#include "services/nrbf.h"

namespace {

bool SameProgress(const CoreData& a, const CoreData& b) {
  const CoreDataValues& x = a;
  const CoreDataValues& y = b;
  return x.playerCoin == y.playerCoin && x.openedLevel == y.openedLevel &&
         x.singleBreaker == y.singleBreaker && x.rowBreaker == y.rowBreaker &&
         x.columnBreaker == y.columnBreaker && x.rainbowBreaker == y.rainbowBreaker &&
         x.ovenBreaker == y.ovenBreaker && x.beginFiveMoves == y.beginFiveMoves &&
         x.beginRainbow == y.beginRainbow && x.beginBombBreaker == y.beginBombBreaker &&
         a.levelStatistics == b.levelStatistics;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CoreData::dataDir = fuzz::ScratchDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputScope scope;
  if (size == 0) return -1;
  const uint8_t mode = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 1) rest = nrbf::EncodeString(rest);
  fuzz::ClearScratch();
  fuzz::WriteScratch("items.dat", rest);
  if (mode & 2) fuzz::WriteScratch("items.dat.bak", rest);

  CoreData data1;
  CoreData::persist = true;
  std::optional<std::string> text = data1.LoadGameData();
  if (!text) return 0;
  // What was read is saved and read back unchanged.
  if (!data1.SaveGameData(data1.PrepareGameData())) std::abort();
  CoreData data2;
  if (!data2.LoadGameData() || !SameProgress(data1, data2)) std::abort();
  return 0;
}
