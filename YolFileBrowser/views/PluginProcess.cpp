#include "YolFileBrowser/views/PluginProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "common/JovLog.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

extern char** environ;

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);

HRESULT FromExitCode(int code) {
  if (code == 0) return S_OK;
  return static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(code) & 0xFFFFu));
}

// Waits for the child up to the time; true when it was reaped.
bool Reap(pid_t child, std::chrono::milliseconds time, int& status) {
  const auto end = std::chrono::steady_clock::now() + time;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

// A plug-in takes its one argument as the movie's path; one that begins with
// '-' would read as an option, so it goes as a path from the current folder.
std::string MovieArgument(const std::wstring& movie) {
  std::string text = platform::WideToUtf8(movie);
  if (text.starts_with('-')) text.insert(0, "./");
  return text;
}

}  // namespace

HRESULT ExecuteProcessWithStopControl(const std::wstring& program, const std::wstring& argument, platform::Event* stop,
                                      IJovLogWriter* log, std::chrono::milliseconds grace) {
  const CJovLog logger(log);
  logger.Info(L"ExecuteProcessWithStopControl - exe: %s, args: %s", program.c_str(), argument.c_str());
  std::vector<std::string> arguments = {platform::WideToUtf8(program)};
  if (!argument.empty()) arguments.push_back(MovieArgument(argument));
  std::vector<char*> argv;
  for (std::string& text : arguments) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t child = 0;
  // The program is run by its own path, never looked up or handed to a shell.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    logger.Error(L"CreateProcess failed. Error: %d", spawned);
    return platform::HResultFromErrno(spawned);
  }
  logger.Info(L"Process created successfully. PID: %d", static_cast<int>(child));
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      logger.Error(L"WaitForMultipleObjects failed. Error: %d", errno);
      return E_FAIL;
    }
    if (stop && stop->Wait(static_cast<DWORD>(kPoll.count())) == WAIT_OBJECT_0) {
      logger.Info(L"Stop event signaled. Terminating process...");
      ::kill(child, SIGTERM);
      if (!Reap(child, grace, status)) {
        ::kill(child, SIGKILL);
        Reap(child, std::chrono::hours(1), status);
      }
      logger.Info(L"Process terminated successfully");
      return E_ABORT;
    }
    if (!stop) std::this_thread::sleep_for(kPoll);
  }
  if (!WIFEXITED(status)) {
    logger.Error(L"GetExitCodeProcess failed. Error: %d", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return E_FAIL;
  }
  logger.Info(L"Process completed normally. Exit code: %d", WEXITSTATUS(status));
  return FromExitCode(WEXITSTATUS(status));
}
