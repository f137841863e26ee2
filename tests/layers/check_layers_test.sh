#!/usr/bin/env bash
# The layer check against small trees: each case is a file put in an otherwise clean tree,
# and whether the check must refuse it.
set -euo pipefail
check="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# folder/file | content | expected: pass or fail
cases=(
  'turn/a.cpp|#include "board/item_grid.h"|pass'
  'turn/a.cpp|#include "flow/popup.h"|fail'
  'specials/a.cpp|#include "flow/ui_top.h"|fail'
  'board/a.h|#include "turn/x.h"|fail'
  'services/a.cpp|#include "flow/shop.h"|fail'
  'flow/a.cpp|#include "services/core_data.h"|pass'
  'rules/a.h|#include "engine/math.h"|fail'
  'rules/a.h|#include <vector>|pass'
  'rules/a.h|#include <nlohmann/json.hpp>|fail'
  'rules/a.h|#include "../engine/math.h"|fail'
  'foundation/a.cpp|#include <SDL2/SDL.h>|fail'
  'engine/sdl/a.cpp|#include <SDL2/SDL.h>|pass'
  'engine/a.h|#include "foundation/board_types.h"|fail'
  'engine/a.h|#include "rules/random.h"|pass'
  'app/a.cpp|#include "flow/popup.h"|pass'
)
status=0
for c in "${cases[@]}"; do
  IFS='|' read -r file content expected <<<"$c"
  rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")"
  printf '%s\n' "$content" > "$tmp/tree/$file"
  if "$check" "$tmp/tree" > "$tmp/out" 2>&1; then got=pass; else got=fail; fi
  # A refusal must name the file that was refused.
  if [ "$got" = fail ] && ! grep -q "^$file:" "$tmp/out"; then got="fail without naming $file"; fi
  if [ "$got" != "$expected" ]; then
    echo "layers: $file with '$content' should $expected, did $got"; cat "$tmp/out"; status=1
  fi
done
[ "$status" = 0 ] && echo "layers: the check refuses every include the wrong way"
exit "$status"
