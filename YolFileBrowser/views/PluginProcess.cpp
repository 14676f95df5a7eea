#include "YolFileBrowser/views/PluginProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "common/ChildProcess.h"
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

// Ends the plug-in and every process of its group: SIGTERM, and SIGKILL for
// what is left after the grace time. The group keeps its number while any
// member lives, so the signals reach only its own processes.
void EndGroup(pid_t child, std::chrono::milliseconds grace, int& status) {
  ::kill(-child, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + grace;
  bool reaped = false;
  for (;;) {
    reaped = reaped || Reap(child, std::chrono::milliseconds(0), status);
    if (reaped && ::kill(-child, 0) != 0) return;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(kPoll);
  }
  ::kill(-child, SIGKILL);
  if (!reaped) Reap(child, std::chrono::hours(1), status);
}

// A plug-in takes its one argument as the movie's path; one that begins with
// '-' would read as an option, so it goes as a path from the current folder.
std::string MovieArgument(const std::wstring& movie) {
  std::string text = platform::WideToUtf8(movie);
  if (text.starts_with('-')) text.insert(0, "./");
  return text;
}

// The plug-in's process id, or the error of the start as a negative value.
pid_t Spawn(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (std::string& text : arguments) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  CloseDescriptorsAboveStandard(actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const ChildEnvironment environment(environ);
  pid_t child = 0;
  // The program is run by its own path, never looked up or handed to a shell.
  const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environment.Get());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -spawned;
}

}  // namespace

HRESULT ExecuteProcessWithStopControl(const std::wstring& program, const std::wstring& argument, platform::Event* stop,
                                      IJovLogWriter* log, std::chrono::milliseconds grace,
                                      std::chrono::milliseconds timeLimit) {
  const CJovLog logger(log);
  logger.Info(L"ExecuteProcessWithStopControl - exe: %s, args: %s", program.c_str(), argument.c_str());
  std::vector<std::string> arguments = {platform::WideToUtf8(program)};
  if (!argument.empty()) arguments.push_back(MovieArgument(argument));
  const pid_t child = Spawn(arguments);
  if (child < 0) {
    logger.Error(L"CreateProcess failed. Error: %d", static_cast<int>(-child));
    return platform::HResultFromErrno(static_cast<int>(-child));
  }
  logger.Info(L"Process created successfully. PID: %d", static_cast<int>(child));
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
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
      EndGroup(child, grace, status);
      logger.Info(L"Process terminated successfully");
      return E_ABORT;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      logger.Error(L"Process time limit of %I64d s passed. Terminating process...",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count()));
      EndGroup(child, grace, status);
      return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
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
