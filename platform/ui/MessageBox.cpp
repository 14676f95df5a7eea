/*
 * Runs a box from the current service and destroys it once answered.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/Services.h"

namespace platform::ui {

int ShowMessageBox(const MessageBoxRequest& request) { return CurrentServices().messageBoxes->Create(request)->Run(); }

}  // namespace platform::ui
