// Compiled the way the rules library is, this must not build: the rules cannot see the engine.
#include "rules/kinds.h"
#include "engine/math.h"
