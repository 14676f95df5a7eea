#include "common/plugins/PluginProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "common/log/JovLog.h"
#include "common/log/UrlForLog.h"
#include "common/plugins/ChildProcess.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

extern char** environ;

namespace {

constexpr std::size_t kReadSize = 4096;
// Reads in one wake-up before the wait looks at the plug-in's end and the
// stop again, so a plug-in that prints without pause cannot hold it off.
constexpr int kReadsPerWake = 16;

class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(); }

  int Get() const { return descriptor_; }
  int Release() { return std::exchange(descriptor_, -1); }
  void Reset(int descriptor = -1) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_;
};

[[nodiscard]] HRESULT FromExitCode(int code) {
  if (code == 0) return S_OK;
  return static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(code) & 0xFFFFu));
}

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Paths are the only arguments that vary; one that begins with '-' would
// read as an option, so it goes as a path from the current folder.
std::string Argument(const std::wstring& text, bool asGiven) {
  std::string bytes = platform::WideToUtf8(text);
  if (!asGiven && bytes.starts_with('-')) bytes.insert(0, "./");
  return bytes;
}

// The arguments are movie paths: the log shows their names only.
std::wstring QuotedForLog(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  std::wstring text = L"\"" + program + L"\"";
  for (const std::wstring& argument : arguments) text += L" \"" + PathForLog(argument.c_str()) + L"\"";
  return text;
}

std::wstring JoinedForLog(const std::vector<std::wstring>& arguments) {
  std::wstring text;
  for (const std::wstring& argument : arguments) text += (text.empty() ? L"" : L" ") + PathForLog(argument.c_str());
  return text;
}

// Collects the plug-in's bytes into lines for the reader; a line that grows
// past kPluginLineLimit is dropped up to its line feed.
class LineCollector {
 public:
  LineCollector(const PluginLineReader& reader, const CJovLog& log) : reader_(reader), log_(log) {}

  void Add(std::string_view bytes) {
    // The output is C text: a zero byte ends what one read delivers.
    bytes = bytes.substr(0, bytes.find('\0'));
    std::size_t start = 0;
    std::size_t search = pending_.size();
    pending_.append(bytes);
    for (std::size_t end; (end = pending_.find('\n', search)) != std::string::npos; search = start = end + 1) {
      if (!dropping_) reader_(std::string_view(pending_).substr(start, end - start));
      dropping_ = false;
    }
    pending_.erase(0, start);
    if (pending_.size() <= kPluginLineLimit) return;
    if (!warned_) log_.Warn(L"plugin output line longer than %d bytes dropped", static_cast<int>(kPluginLineLimit));
    warned_ = true;
    pending_.clear();
    dropping_ = true;
  }

 private:
  const PluginLineReader& reader_;
  const CJovLog& log_;
  std::string pending_;
  bool dropping_ = false;
  bool warned_ = false;
};

// Reads what the pipe holds now; false once the output has ended.
[[nodiscard]] bool ReadAvailable(int output, LineCollector& lines) {
  char buffer[kReadSize];
  for (int i = 0; i < kReadsPerWake; ++i) {
    const ssize_t got = ::read(output, buffer, kReadSize - 1);
    if (got > 0) {
      lines.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

// The plug-in's process id, or the error of the start as a negative value.
// With readOutput its output and error go to output's pipe.
pid_t Spawn(std::vector<std::string>& arguments, bool readOutput, Descriptor& output) {
  int pipeEnds[2] = {-1, -1};
  if (readOutput && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return -errno;
  Descriptor readEnd(pipeEnds[0]);
  Descriptor writeEnd(pipeEnds[1]);
  std::vector<char*> argv;
  for (std::string& text : arguments) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  for (const int fd : {1, 2}) {
    if (readOutput)
      posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), fd);
    else
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
  }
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
  if (spawned != 0) return -spawned;
  if (readOutput) {
    ::fcntl(readEnd.Get(), F_SETFL, ::fcntl(readEnd.Get(), F_GETFL) | O_NONBLOCK);
    output.Reset(readEnd.Release());
  }
  return child;
}

// Ends the plug-in and every process of its group: SIGTERM, then SIGKILL
// once the plug-in has ended or the grace time is over, then the reaping.
// Until it is reaped the plug-in holds its group's number, so the signals
// reach only the group's own processes.
void EndGroup(pid_t child, int process, std::chrono::milliseconds grace, const CJovLog& log) {
  if (::kill(-child, SIGTERM) == 0)
    log.Info(L"Process terminated successfully");
  else
    log.Error(L"TerminateProcess failed. Error: %d", errno);
  bool ended = false;
  const auto end = std::chrono::steady_clock::now() + grace;
  while (process >= 0 && !ended) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd wait{process, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    ended = ready > 0;
    if (ready <= 0) break;
  }
  ::kill(-child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (ended) log.Info(L"Process exit code after termination: %d", ExitCodeOf(status));
}

[[nodiscard]] HRESULT Finish(pid_t child, const CJovLog& log) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno == EINTR) continue;
    log.Error(L"GetExitCodeProcess failed. Error: %d", errno);
    return E_FAIL;
  }
  if (!WIFEXITED(status)) {
    log.Error(L"GetExitCodeProcess failed. Error: %d", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return E_FAIL;
  }
  log.Info(L"Process completed normally. Exit code: %d", WEXITSTATUS(status));
  return FromExitCode(WEXITSTATUS(status));
}

// The program stays in its own group and runs on; the thread waits for it
// so that it leaves no zombie once it ends.
void LeaveRunning(pid_t child) {
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Called through syscall: the C library's header of this release lacks C
// linkage for it.
int OpenProcessDescriptor(pid_t process) { return static_cast<int>(::syscall(SYS_pidfd_open, process, 0)); }

int TimeoutUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
}

}  // namespace

PluginStopEvent::PluginStopEvent() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

PluginStopEvent::~PluginStopEvent() { ::close(descriptor_); }

void PluginStopEvent::Set() {
  const std::uint64_t one = 1;
  while (::write(descriptor_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void PluginStopEvent::Reset() {
  std::uint64_t count = 0;
  while (::read(descriptor_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

bool PluginStopEvent::IsSet() const {
  pollfd probe{descriptor_, POLLIN, 0};
  return ::poll(&probe, 1, 0) > 0;
}

HRESULT ExecuteProcessWithStopControl(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                      IJovLogWriter* log, const PluginRunOptions& options, PluginRunReport* report) {
  const CJovLog logger(log);
  PluginRunReport ownReport;
  PluginRunReport& result = report ? *report : ownReport;
  result = {};
  logger.Info(L"ExecuteProcessWithStopControl - exe: %s, args: %s", program.c_str(), JoinedForLog(arguments).c_str());
  logger.Debug(L"Command line: %s", QuotedForLog(program, arguments).c_str());
  std::vector<std::string> argv = {platform::WideToUtf8(program)};
  for (const std::wstring& argument : arguments) argv.push_back(Argument(argument, options.argumentsAsGiven));
  Descriptor output;
  const pid_t child = Spawn(argv, static_cast<bool>(options.onLine), output);
  if (child < 0) {
    logger.Error(L"CreateProcess failed. Error: %d", static_cast<int>(-child));
    return platform::HResultFromErrno(static_cast<int>(-child));
  }
  result.started = true;
  logger.Info(L"Process created successfully. PID: %d", static_cast<int>(child));

  const Descriptor process(OpenProcessDescriptor(child));
  if (process.Get() < 0) {
    const int error = errno;
    logger.Error(L"WaitForMultipleObjects failed. Error: %d", error);
    EndGroup(child, -1, options.grace, logger);
    return platform::HResultFromErrno(error);
  }
  LineCollector lines(options.onLine, logger);
  const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
  for (;;) {
    pollfd waits[3] = {{process.Get(), POLLIN, 0},
                       {output.Get(), POLLIN, 0},
                       {options.stop ? options.stop->Descriptor() : -1, POLLIN, 0}};
    const int ready = ::poll(waits, 3, TimeoutUntil(deadline));
    ++result.wakeUps;
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      logger.Error(L"WaitForMultipleObjects failed. Error: %d", error);
      EndGroup(child, process.Get(), options.grace, logger);
      return platform::HResultFromErrno(error);
    }
    if (waits[1].revents != 0 && !ReadAvailable(output.Get(), lines)) output.Reset();
    if (waits[0].revents != 0) {
      // What it printed before it ended still counts.
      if (output.Get() >= 0) (void)ReadAvailable(output.Get(), lines);  // the output ends with the child
      return Finish(child, logger);
    }
    if (waits[2].revents != 0) {
      logger.Info(L"Stop event signaled. Terminating process...");
      EndGroup(child, process.Get(), options.grace, logger);
      return E_ABORT;
    }
    if (ready == 0 && std::chrono::steady_clock::now() >= deadline) {
      const long long seconds =
          static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(options.timeLimit).count());
      if (options.leaveRunningAtTimeLimit) {
        logger.Warn(L"Process time limit of %I64d s passed. Left running.", seconds);
        LeaveRunning(child);
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
      }
      logger.Error(L"Process time limit of %I64d s passed. Terminating process...", seconds);
      EndGroup(child, process.Get(), options.grace, logger);
      return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
  }
}
