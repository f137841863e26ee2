// The message popup from anywhere (see PopupManager in flow/popup.h).
#pragma once

#include "flow/popup.h"
