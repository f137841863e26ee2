// Message popups.
#include "flow/popup_manager.h"

#include "engine/log.h"

void ShowMessage(const std::string& text) {
  // Until the message popup has its screen, the player's message goes to the log.
  engine::Log("Message: " + text);
}
