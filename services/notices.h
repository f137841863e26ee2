// The messages and the busy notice the services show the player ("Purchase Successful!",
// "Processing…"). The popups (flow/) show them; the services never include a screen.
#pragma once

#include <string>

struct ServiceNotices {
  // Set once, when the program starts, by the popups that show them (flow/popup.cpp): both
  // create the message popup's manager when the scene has none, whatever thread asks.
  static inline void (*showMessage)(const std::string& text) = nullptr;
  static inline void (*showBusy)(const std::string& text) = nullptr;
};

void ShowServiceMessage(const std::string& text);
void ShowServiceBusy(const std::string& text);
