/*
 * Carries a signal into the Qt event loop through a pipe, because a handler may call only
 * async-signal-safe functions such as write.
 */
#include "VyraBrowser/CloseOnSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "platform/ui/CloseWindows.h"

namespace {

// At file scope because a signal handler receives no context.
int closeSignalPipe[2] = {-1, -1};

void OnCloseSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(closeSignalPipe[1], &byte, 1);
}

}  // namespace

CloseOnSignals::CloseOnSignals(std::function<HWND()> mainWindow, QObject& owner) : mainWindow_(std::move(mainWindow)) {
  if (pipe2(closeSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(closeSignalPipe[0], QSocketNotifier::Read, &owner);
  // Captures this, so the object must live as long as owner delivers events.
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, [this] {
    char byte = 0;
    // Empties the non-blocking pipe, so several pending signals cause one close.
    while (read(closeSignalPipe[0], &byte, 1) > 0) {
    }
    requested_ = true;
    CloseWhenThere();
  });
  std::signal(SIGTERM, OnCloseSignal);
  std::signal(SIGINT, OnCloseSignal);
}

void CloseOnSignals::CloseWhenThere() const {
  if (!requested_) return;
  if (const HWND window = mainWindow_(); platform::ui::IsWindow(window)) platform::ui::CloseTopLevelWindows(window);
}
