// The piece-kind rules that take the engine's vectors.
#include "foundation/board_types.h"

ITEM_TYPE ItemKind::GetColRowBreaker(ITEM_TYPE check, engine::Vector3 direction) {
  return KindRules::GetColRowBreaker(check, direction.x, direction.y);
}
