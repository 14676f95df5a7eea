/*
 * Queues the range-change notice, looking the main window up afresh at each call.
 */
#include "JovFilePlayer/services/marks/InOutMessages.h"

#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"

void PostInOutChanged(WPARAM edited) {
  if (HWND window = platform::ui::MainWindow()) platform::ui::PostMessage(window, WM_INOUT_CHANGED, edited, 0);
}
