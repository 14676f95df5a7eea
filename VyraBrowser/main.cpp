// The launcher's process entry: one QApplication, the launcher's start-up,
// the one message loop (input to the browser core's filter, idle time to
// its idle function) and the shut-down. The finder's patient values are
// blanked in the argument vector once the command line holds them. SIGTERM
// and SIGINT close the windows as the user would, so the browser and an
// open player save their state before the end; whatever window is still
// there when the loop ends is closed before the application goes. Nothing
// of the process goes into a core dump.
#include <QApplication>
#include <string>
#include <vector>

#include "VyraBrowser/CVyraBrowserApp.h"
#include "VyraBrowser/CloseOnSignals.h"
#include "VyraBrowser/CoreDumps.h"
#include "VyraBrowser/FinderArguments.h"
#include "VyraBrowser/WindowsCommandLine.h"
#include "YolFileBrowser.h"
#include "platform/text/Utf.h"
#include "platform/ui/CloseWindows.h"
#include "platform/ui/MessageLoop.h"

namespace {

std::wstring ProcessCommandLine(int argc, char** argv) {
  std::vector<std::wstring> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(platform::Utf8ToWide(argv[i]));
  return JoinWindowsCommandLine(arguments);
}

}  // namespace

int main(int argc, char** argv) {
  KeepSecretsOutOfCoreDumps();
  // Taken before QApplication removes the options it reads for itself.
  const std::wstring commandLine = ProcessCommandLine(argc, argv);
  BlankFinderValues(argc, argv);
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);

  CVyraBrowserApp launcher;
  CloseOnSignals closeOnSignals([&launcher] { return launcher.MainWindow(); }, application);
  if (!launcher.InitInstance(commandLine)) {
    platform::ui::EndWindows();
    const int code = launcher.ExitInstance();
    return launcher.IsSecondInstance() ? code : 1;
  }
  closeOnSignals.CloseWhenThere();
  platform::ui::MessageLoop loop([](MSG* message) { return FilterDllMsg_FileBrowser(message); },
                                 [] { ProcessDllIdle_FileBrowser(); });
  loop.Run();
  platform::ui::EndWindows();
  return launcher.ExitInstance();
}
