// The launcher's process entry: one QApplication, the launcher's start-up,
// the one message loop (input to the browser core's filter, idle time to
// its idle function) and the shut-down. The finder's patient values are
// blanked in the argument vector once the command line holds them. SIGTERM
// and SIGINT close the main window as the user would, so the browser saves
// its state before the end. Nothing of the process goes into a core dump.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>

#include "VyraBrowser/CVyraBrowserApp.h"
#include "VyraBrowser/CoreDumps.h"
#include "VyraBrowser/FinderArguments.h"
#include "VyraBrowser/WindowsCommandLine.h"
#include "YolFileBrowser.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageLoop.h"

namespace {

int closeSignalPipe[2] = {-1, -1};

void OnCloseSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(closeSignalPipe[1], &byte, 1);
}

std::wstring ProcessCommandLine(int argc, char** argv) {
  std::vector<std::wstring> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(platform::Utf8ToWide(argv[i]));
  return JoinWindowsCommandLine(arguments);
}

// Taken from the start: a signal that arrives while the launcher is still
// starting (before its window exists) closes the window once it does,
// rather than ending the process before the browser could save anything.
class CloseOnSignals {
 public:
  CloseOnSignals(const CVyraBrowserApp& launcher, QObject& owner) : launcher_(launcher) {
    if (pipe2(closeSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(closeSignalPipe[0], QSocketNotifier::Read, &owner);
    QObject::connect(notifier, &QSocketNotifier::activated, &owner, [this] {
      char byte = 0;
      while (read(closeSignalPipe[0], &byte, 1) > 0) {
      }
      requested_ = true;
      CloseWhenThere();
    });
    std::signal(SIGTERM, OnCloseSignal);
    std::signal(SIGINT, OnCloseSignal);
  }

  // Call once the launcher's window exists.
  void CloseWhenThere() const {
    if (!requested_) return;
    if (QWidget* window = platform::ui::WidgetOf(launcher_.MainWindow())) window->close();
  }

 private:
  const CVyraBrowserApp& launcher_;
  bool requested_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  KeepSecretsOutOfCoreDumps();
  // Taken before QApplication removes the options it reads for itself.
  const std::wstring commandLine = ProcessCommandLine(argc, argv);
  BlankFinderValues(argc, argv);
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);

  CVyraBrowserApp launcher;
  const CloseOnSignals closeOnSignals(launcher, application);
  if (!launcher.InitInstance(commandLine)) {
    const int code = launcher.ExitInstance();
    return launcher.IsSecondInstance() ? code : 1;
  }
  closeOnSignals.CloseWhenThere();
  platform::ui::MessageLoop loop([](MSG* message) { return FilterDllMsg_FileBrowser(message); },
                                 [] { ProcessDllIdle_FileBrowser(); });
  loop.Run();
  return launcher.ExitInstance();
}
