#pragma once
// Runs an analysis plug-in program on one movie, for the browser's analysis
// thread and the player's analysis runs alike: started by its own path with
// an argument vector (never a shell; an argument that begins with '-' goes
// as "./-..." so that it never reads as an option), in a process group of
// its own with the environment and descriptors of ChildProcess.h and
// /dev/null as standard input. Standard output and error share one pipe to
// the caller's line reader, or go to /dev/null without one.
//
// The wait sleeps in poll on the pipe, the plug-in's pidfd and the stop
// event, so it wakes only for output, the plug-in's end, a stop or the time
// limit. A stop or the time limit ends the whole group (the plug-in and what
// it started): SIGTERM, SIGKILL after the grace time; the plug-in is always
// reaped. A caller may instead leave a program that outlasts its time limit
// running (see PluginRunOptions).

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "JovLogWriter.h"
#include "platform/com/Result.h"

// A manual-reset event that a poll can wait on. Set and Reset from any thread.
class PluginStopEvent {
 public:
  // Throws std::system_error when the system has no event descriptor left.
  PluginStopEvent();
  PluginStopEvent(const PluginStopEvent&) = delete;
  PluginStopEvent& operator=(const PluginStopEvent&) = delete;
  ~PluginStopEvent();

  void Set();
  void Reset();
  bool IsSet() const;
  // Readable while the event is set.
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

// 72 hours. A plug-in reads one movie, and a recording runs a day at the
// longest (a transport stream's clock wraps after 26.5 hours): an analysis
// that reads it at a third of its own speed still ends within this time, so
// a plug-in still running after it is taken to hang. A stop ends it sooner.
inline constexpr std::chrono::milliseconds kPluginTimeLimit = std::chrono::hours(72);
// A line of output longer than this is dropped instead of being collected
// without end.
inline constexpr std::size_t kPluginLineLimit = 64 * 1024;

// One complete line of the plug-in's output, without its line feed (a
// carriage return before it stays). Called on the thread of the run.
using PluginLineReader = std::function<void(std::string_view line)>;

struct PluginRunOptions {
  PluginStopEvent* stop = nullptr;
  // None: the output goes to /dev/null.
  PluginLineReader onLine;
  // How long a stopped plug-in may take to end before its group is killed.
  std::chrono::milliseconds grace{5000};
  std::chrono::milliseconds timeLimit = kPluginTimeLimit;
  // The arguments are the program's options, not paths: they go as given,
  // even when they begin with '-'.
  bool argumentsAsGiven = false;
  // At the time limit the program is left running instead of ended; it is
  // reaped on a thread of its own once it ends.
  bool leaveRunningAtTimeLimit = false;
};

struct PluginRunReport {
  // The program was started.
  bool started = false;
  // How often the wait came back from poll.
  int wakeUps = 0;
};

// 0 for exit code 0; HRESULT_FROM_WIN32 of a positive exit code; E_ABORT
// when stopped; HRESULT_FROM_WIN32(ERROR_TIMEOUT) when ended (or left
// running) at the time limit; E_FAIL for a plug-in ended by a signal; the errno result when it
// cannot start. log and report may be null.
[[nodiscard]] HRESULT ExecuteProcessWithStopControl(const std::wstring& program,
                                                    const std::vector<std::wstring>& arguments, IJovLogWriter* log,
                                                    const PluginRunOptions& options = {},
                                                    PluginRunReport* report = nullptr);
