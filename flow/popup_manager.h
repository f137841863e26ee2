// Message and busy popups: what the game tells the player when something it was asked for
// cannot be done (a level that will not load, say).
#pragma once

#include <string>

// Tells the player `text` in a message popup.
void ShowMessage(const std::string& text);
