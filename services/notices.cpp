// The services' notices, shown by whoever the program set to show them.
#include "services/notices.h"

#include "engine/log.h"

void ShowServiceMessage(const std::string& text) {
  if (ServiceNotices::showMessage)
    ServiceNotices::showMessage(text);
  else
    engine::Log("Message: " + text);
}

void ShowServiceBusy(const std::string& text) {
  if (ServiceNotices::showBusy) ServiceNotices::showBusy(text);
}
