// Compiled the way the rules library is, this builds: the rules need nothing but themselves.
#include "rules/kinds.h"
#include "rules/level_data.h"
#include "rules/tunables.h"

int main() {
  return Traits(ITEM_TYPE::BlueBox).matchable ? 0 : 1;
}
