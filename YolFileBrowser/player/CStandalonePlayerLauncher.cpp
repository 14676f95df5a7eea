#include "YolFileBrowser/player/CStandalonePlayerLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "YolFileBrowser/player/PlayerCommandLine.h"
#include "YolFileBrowser/player/PlayerStrings.h"
#include "common/plugins/ChildProcess.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Module.h"

extern char** environ;

namespace {

constexpr const char* kPasswordFromInput = "-";

// Owns both ends of a pipe; -1 marks an end that is not open. Pass it by reference, since a copy
// would close the same descriptors a second time.
struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// A pipe already holding the password line, so that the write can neither
// block nor meet a reader that is gone.
[[nodiscard]] bool FillPasswordPipe(const std::string& password, Pipe& pipe) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  pipe.read = ends[0];
  pipe.write = ends[1];
  const std::string line = password + "\n";
  const ssize_t written = ::write(pipe.write, line.data(), line.size());
  ::close(pipe.write);
  pipe.write = -1;
  return written == static_cast<ssize_t>(line.size());
}

// The child's process id, or the system's error number as a negative value.
pid_t Spawn(const std::vector<std::string>& arguments, int input) {
  // The vector borrows the strings' storage, so arguments must stay unchanged until posix_spawn
  // returns.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0)
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // File actions run in the order they were added, so input is already duplicated onto standard
  // input when the other descriptors are closed.
  CloseDescriptorsAboveStandard(actions);
  const ChildEnvironment environment(environ);
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.Get());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno; negated, as in -ENOENT, it
  // cannot be mistaken for a process id.
  return error == 0 ? child : -error;
}

}  // namespace

HRESULT CreateStandalonePlayerLauncher(IYolPlayerLauncher** launcher, std::shared_ptr<CBrowserSetting> settings,
                                       IJovLogWriter* log, IYolProductBrowserSetting* product) {
  return platform::CreateComObject<CStandalonePlayerLauncher>(launcher, platform::NoInit{}, std::move(settings), log,
                                                              product);
}

CStandalonePlayerLauncher::CStandalonePlayerLauncher(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                                                     IYolProductBrowserSetting* product)
    : settings_(std::move(settings)), log_(log), product_(product) {}

HRESULT CStandalonePlayerLauncher::ShowPlayerSettings(HWND, BOOL) noexcept { return E_NOTIMPL; }

HRESULT CStandalonePlayerLauncher::StartPlayer(std::shared_ptr<PlayerLaunchParam> param) noexcept {
  if (!param || !param->clip) return E_INVALIDARG;
  return platform::GuardResult([&] { return Start(*param); });
}

HRESULT CStandalonePlayerLauncher::Start(const PlayerLaunchParam& param) {
  const wchar_t* name = product_ ? product_->GetStandalonePlayerExeName() : nullptr;
  // A name with a folder part would lead out of the program folder.
  if (!name || !*name || std::wstring(name).find(L'/') != std::wstring::npos) {
    log_.Error(L"GetStandalonePlayerFileName() failed");
    return E_FAIL;
  }
  const std::string program = (platform::ProgramFolder() / platform::WideToUtf8(name)).string();
  const std::wstring programText = platform::Utf8ToWide(program);
  log_.Info(L"Standalone player path : %s", programText.c_str());
  struct stat status {};
  if (::stat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    log_.Error(L"%s", PlayerString(kPlayerStringPlayerMissing).c_str());
    ShowPlayerError(param.mainWindow, kPlayerStringPlayerMissing);
    return E_FAIL;
  }

  const wchar_t* project = param.clip->GetProjectPath();
  const std::wstring contentFile = project ? project : L"";
  std::vector<std::string> arguments{program, "-file", platform::WideToUtf8(contentFile)};
  // Only for the log: argv elements need no quoting, so arguments holds the raw path.
  std::wstring shown = L"-file " + QuoteCommandLineValue(contentFile);
  Pipe input;
  bool inputReady = true;
  if (!param.encryptionPassword.empty()) {
    arguments.insert(arguments.end(), {"-encrypt", kPasswordFromInput});
    shown += L" -encrypt xxxxxx";
    inputReady = FillPasswordPipe(platform::WideToUtf8(param.encryptionPassword), input);
  }
  log_.Info(L"Standalone player : %s %s", programText.c_str(), shown.c_str());

  // A pipe that could not be filled takes the same failure path as a failed spawn. The read end
  // stays open here until Start returns, when the child already has its own duplicate.
  const pid_t child = inputReady ? Spawn(arguments, input.read) : -EPIPE;
  if (child < 0) {
    log_.Error(L"ShellExecuteEx() failed : %d", static_cast<INT>(-child));
    log_.Error(L"%s", PlayerString(kPlayerStringStartFailed).c_str());
    ShowPlayerError(param.mainWindow, kPlayerStringStartFailed);
    return E_FAIL;
  }
  log_.Info(L"ShellExecuteEx() succeeded");
  // The player runs on its own; only its exit status is collected.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  platform::ui::PostMessage(param.contentWindow, WM_PLAYER_CLOSED, 0, 0);
  return S_OK;
}
