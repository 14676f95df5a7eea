// The runner of analysis plug-ins, against shell scripts and a plug-in
// program of the tests that follows a plan.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "common/plugins/PluginProcess.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"
#include "support/WholeFile.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

namespace {

// The runner takes wide strings, so the UTF-8 path of the test plug-in is converted once for all
// tests.
const std::wstring kPlugin = platform::Utf8ToWide(ANALYSIS_PLUGIN_DOUBLE);

// The temporary stream is closed at the end of its statement, before the script can be started:
// Linux refuses to execute a file that is still open for writing. A name used again overwrites the
// earlier script.
fs::path Script(const fs::path& folder, const std::string& name, const std::string& body) {
  const fs::path path = folder / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// Ended, or ended and waiting for the system to reap it.
bool Gone(pid_t pid) {
  // A process that has been reaped has no stat file, so the read leaves the text empty.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The command name stands in parentheses and may itself contain some, so the search runs from
  // the end. In "42 (sh) Z 1" the last one is at index 6 and the state letter at 8.
  const std::size_t close = text.rfind(')');
  return text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

// A killed process ends as soon as the system runs it again.
bool SoonGone(pid_t pid) {
  return WaitFor([&] { return Gone(pid); });
}

// The file can exist before its number is written, so reading is repeated until a positive id
// appears. The result stays 0 if none came, which callers must check before they signal or judge a
// process.
pid_t ReadPid(const fs::path& file) {
  pid_t pid = 0;
  WaitFor([&] {
    std::ifstream(file) >> pid;
    return pid > 0;
  });
  return pid;
}

// True while this process has a child it has not reaped.
bool HasUnreapedChild() {
  // With WNOHANG, waitid also returns 0 when no child has ended, so si_pid must start as 0 to tell
  // the two apart. Without children it fails, which counts as false here.
  siginfo_t info{};
  // WNOWAIT leaves the child's status in place; otherwise this check would itself reap the child
  // it is looking for.
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Runs the plan through the test plug-in with the movie, collecting its lines.
class PlannedPlugin : public testing::Test {
 protected:
  // The variable has to get through the runner's reduced environment. If it did not, the plug-in
  // would look for "<movie>.plan", find none and exit with 0, and a test that expects only S_OK
  // would still pass.
  void Plan(const std::string& steps) {
    std::ofstream(plan_) << steps;
    environment_.Set("VYRA_TEST_PLUGIN_PLAN", plan_.string());
  }
  HRESULT Run(const std::wstring& movie, PluginStopEvent* stop = nullptr, PluginRunReport* report = nullptr,
              std::chrono::milliseconds grace = 5s) {
    PluginRunOptions options;
    options.stop = stop;
    options.grace = grace;
    // The view does not own its text, so each line is copied. Lines of several runs add up until a
    // test clears them.
    options.onLine = [this](std::string_view line) { lines_.emplace_back(line); };
    return ExecuteProcessWithStopControl(kPlugin, {movie, L"/f"}, log_.Get(), options, report);
  }

  // Must stay ahead of plan_, whose initializer asks it for a path; members are initialized in the
  // order of their declaration.
  TemporaryFolder folder_;
  fs::path plan_ = folder_.File("plan");
  ScopedEnvironment environment_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  std::vector<std::string> lines_;
};

}  // namespace

TEST(PluginProcess, ExitCodesStopsAndMissingPrograms) {
  TemporaryFolder folder;
  // A non-zero exit code n comes back as 0x80070000 + n, so "exit 5" gives 0x80070005. A death by
  // signal has no exit code and gives E_FAIL.
  const struct {
    const char* body;
    HRESULT result;
  } cases[] = {{"exit 0", S_OK},
               {"exit 5", static_cast<HRESULT>(0x80070005)},
               {"exit 1", static_cast<HRESULT>(0x80070001)},
               {"kill -9 $$", E_FAIL}};
  for (const auto& c : cases)
    EXPECT_EQ(ExecuteProcessWithStopControl(platform::WideFromPath(Script(folder.Path(), "p.sh", c.body)),
                                            {L"movie.mp4"}, nullptr),
              c.result)
        << c.body;
  PluginRunReport report;
  EXPECT_EQ(ExecuteProcessWithStopControl(platform::WideFromPath(folder.Path() / "missing"), {}, nullptr, {}, &report),
            platform::HResultFromErrno(ENOENT));
  // The stubborn run below fills the same report, so this false is what makes its later true
  // meaningful.
  EXPECT_FALSE(report.started);

  // A plug-in that ignores SIGTERM is killed after the grace time and reaped.
  const fs::path stubborn = Script(folder.Path(), "stubborn.sh", "trap '' TERM\necho $$ > \"$0.pid\"\nsleep 30");
  PluginStopEvent stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stop.Set();
  });
  PluginRunOptions options;
  options.stop = &stop;
  // With the stop at 300 ms and 500 ms of grace, the kill is due after about 0.8 s, far below the
  // script's 30 s sleep.
  options.grace = 500ms;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ExecuteProcessWithStopControl(platform::WideFromPath(stubborn), {}, nullptr, options, &report), E_ABORT);
  stopper.join();
  EXPECT_TRUE(report.started);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  const pid_t pid = ReadPid(stubborn.string() + ".pid");
  ASSERT_GT(pid, 0);
  // Signal 0 only asks whether the process exists. A zombie still exists, so a failure here proves
  // that it was reaped and not merely killed.
  EXPECT_NE(::kill(pid, 0), 0) << "no process is left";
}

// What a plug-in starts ends with it, whether the run was stopped or went
// past its time limit, even when nothing stops it.
TEST(PluginProcess, StopAndTimeLimitEndTheWholeProcessGroup) {
  TemporaryFolder folder;
  // The shell starts a background sleep and writes that child's id and its own to files named
  // after the movie, its first argument.
  const fs::path plugin =
      Script(folder.Path(), "spawner.sh", "sleep 30 &\necho $! > \"$1.child\"\necho $$ > \"$1.main\"\nsleep 30");
  const fs::path movie = folder.Path() / "movie.mp4";
  const struct {
    const char* label;
    bool stopped;
    HRESULT result;
  } cases[] = {{"stopped", true, E_ABORT}, {"time limit", false, HRESULT_FROM_WIN32(ERROR_TIMEOUT)}};
  for (const auto& c : cases) {
    // Ids left by the case before would let ReadPid return at once with a process that is already
    // gone.
    fs::remove(movie.string() + ".child");
    fs::remove(movie.string() + ".main");
    PluginStopEvent stop;
    // Waiting for the child's id makes sure there is a child for the stop to reach. In the time
    // limit case the thread waits as well but sets nothing.
    std::thread stopper([&] {
      if (ReadPid(movie.string() + ".child") > 0 && c.stopped) stop.Set();
    });
    PluginRunOptions options;
    // Each case has one possible cause of ending: a stop under a limit of an hour, or a limit of
    // one second without a stop event.
    options.stop = c.stopped ? &stop : nullptr;
    options.grace = 500ms;
    options.timeLimit = c.stopped ? 1h : 1s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ExecuteProcessWithStopControl(platform::WideFromPath(plugin), {platform::WideFromPath(movie)}, nullptr,
                                            options),
              c.result)
        << c.label;
    stopper.join();
    // Both sleeps last 30 s, so within 20 s neither process can have ended by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << c.label;
    const pid_t child = ReadPid(movie.string() + ".child");
    const pid_t main = ReadPid(movie.string() + ".main");
    ASSERT_GT(child, 0) << c.label;
    EXPECT_TRUE(SoonGone(main)) << c.label;
    // Once the plug-in is gone its child belongs to another parent, so this process cannot reap
    // it; SoonGone therefore accepts a zombie too.
    EXPECT_TRUE(SoonGone(child)) << c.label << ": the plug-in's own child";
    // Keeps a failed test from leaving the sleeper behind.
    if (!Gone(child)) ::kill(child, SIGKILL);
  }
}

// A program left running at its time limit goes on, and is reaped once it
// ends without the caller waiting for it.
TEST(PluginProcess, AProgramLeftRunningAtTheTimeLimitIsReapedWhenItEnds) {
  TemporaryFolder folder;
  const fs::path program = Script(folder.Path(), "slow.sh", "echo $$ > \"$0.pid\"\nsleep 1\nexit 0");
  const platform::ComPtr<RecordingLogWriter> log = RecordingLogWriter::Create();
  PluginRunOptions options;
  // The limit passes at 200 ms of a sleep of one second, which leaves about 0.8 s to see the
  // program still alive.
  options.timeLimit = 200ms;
  options.leaveRunningAtTimeLimit = true;
  EXPECT_EQ(ExecuteProcessWithStopControl(platform::WideFromPath(program), {}, log.Get(), options),
            HRESULT_FROM_WIN32(ERROR_TIMEOUT));
  const pid_t pid = ReadPid(program.string() + ".pid");
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(Gone(pid)) << "still running after the time limit";
  EXPECT_EQ(log->Count(Level::Warn, L"Left running"), 1);
  EXPECT_EQ(log->Count(Level::Info, L"Process terminated"), 0);
  // Gone is already true for a zombie, so the second condition is what waits for the reaping.
  WaitFor([&] { return Gone(pid) && !HasUnreapedChild(); });
  EXPECT_TRUE(Gone(pid));
  EXPECT_FALSE(HasUnreapedChild()) << "no zombie once it has ended";
}

TEST(PluginProcess, APluginGetsAMinimalEnvironmentAndNoInheritedDescriptor) {
  TemporaryFolder folder;
  ScopedEnvironment environment;
  // The password is looked for by its value, so it would be found under whatever name it was
  // passed on; the three settings after it must arrive.
  environment.Set("SHARE_PASSWORD", "s3cret");
  environment.Set("LC_TIME", "C");
  environment.Set("XDG_SESSION_TYPE", "x11");
  environment.Set("DISPLAY", ":7");
  // Opened without O_CLOEXEC, so it would stay open across an exec unless the runner deals with
  // it.
  const int inherited = ::open((folder.Path() / "inherited.marker").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(inherited, 0);
  // The script stores its environment, then the target of each of its open descriptors, where a
  // file shows by its path and a pipe as "pipe:".
  const fs::path plugin =
      Script(folder.Path(), "probe.sh",
             "env > \"$1.env\"\nfor fd in /proc/$$/fd/*; do readlink \"$fd\"; done > \"$1.fds\"\nexit 0");
  const fs::path movie = folder.Path() / "movie.mp4";
  for (const bool reading : {false, true}) {
    PluginRunOptions options;
    // An empty callback is enough: the runner sets up the pipe because a reader is given, whatever
    // it does with the lines.
    if (reading) options.onLine = [](std::string_view) {};
    EXPECT_EQ(ExecuteProcessWithStopControl(platform::WideFromPath(plugin), {platform::WideFromPath(movie)}, nullptr,
                                            options),
              S_OK);
    const std::string environmentSeen = ReadWholeFile(movie.string() + ".env");
    for (const char* kept : {"PATH=", "LC_TIME=C", "XDG_SESSION_TYPE=x11", "DISPLAY=:7"})
      EXPECT_NE(environmentSeen.find(kept), std::string::npos) << kept;
    EXPECT_EQ(environmentSeen.find("s3cret"), std::string::npos);
    const std::string descriptors = ReadWholeFile(movie.string() + ".fds");
    EXPECT_NE(descriptors.find("/dev/null"), std::string::npos) << "standard input";
    EXPECT_EQ(descriptors.find("inherited.marker"), std::string::npos);
    EXPECT_EQ(descriptors.find("pipe:") != std::string::npos, reading) << "output on a pipe only for a reader";
  }
  ::close(inherited);
}

TEST_F(PlannedPlugin, EachArgumentArrivesWholeAndNoneReadsAsAnOption) {
  const fs::path args = folder_.File("args");
  Plan("args " + args.string() + "\n");
  const std::wstring inFolder = platform::WideFromPath(folder_.File("-a \"b\" c's M\u00fcller.mp4"));
  // A relative name with a leading dash gets "./" in front, so "--help" arrives as "./--help". The
  // full path starts with a slash and stays as it is, like "/f". An argument split at a blank or
  // quote would show as an extra line.
  const std::pair<std::wstring, std::string> cases[] = {
      {inFolder, platform::WideToUtf8(inFolder) + "\n/f\n"},
      {L"-a \"b\" c.mp4", "./-a \"b\" c.mp4\n/f\n"},
      {L"--help", "./--help\n/f\n"},
  };
  for (const auto& [movie, expected] : cases) {
    EXPECT_EQ(Run(movie), S_OK);
    EXPECT_EQ(ReadWholeFile(args), expected) << platform::WideToUtf8(movie);
  }
  EXPECT_EQ(ExecuteProcessWithStopControl(kPlugin, {}, nullptr), S_OK);
  // The file held the last case's arguments, so being empty shows that the plug-in ran and rewrote
  // it without any.
  EXPECT_EQ(ReadWholeFile(args), "") << "the program alone";
}

// A program whose arguments are its options gets them unchanged.
TEST_F(PlannedPlugin, ArgumentsGoAsGivenWhenTheyAreOptions) {
  const fs::path args = folder_.File("args");
  Plan("args " + args.string() + "\n");
  PluginRunOptions options;
  // Turns off the "./" in front of a dash. The blank in "--x y" must still not split it in two.
  options.argumentsAsGiven = true;
  EXPECT_EQ(ExecuteProcessWithStopControl(kPlugin, {L"-us", L"--x y"}, nullptr, options), S_OK);
  EXPECT_EQ(ReadWholeFile(args), "-us\n--x y\n");
}

TEST_F(PlannedPlugin, OutputAndErrorLinesReachTheReaderButNotAnUnfinishedTail) {
  Plan("print !SOVProg:50\nerror to standard error\nprint !SOVProg:33.39\r\nprint !SOVProg: 100\ntail !SOVProg:70");
  // Only a line feed ends a line, so the carriage return stays in the text and the tail, which has
  // none, is dropped. The comparison is ordered, so the error line must also arrive between its
  // two neighbours.
  EXPECT_EQ(Run(platform::WideFromPath(folder_.File("movie.mp4"))), S_OK);
  EXPECT_EQ(lines_,
            (std::vector<std::string>{"!SOVProg:50", "to standard error", "!SOVProg:33.39\r", "!SOVProg: 100"}));
}

// Clinical folders carry patients' names: the log shows the movie's name,
// while the plug-in gets the whole path.
TEST_F(PlannedPlugin, TheLogShowsTheMoviesNameWithoutItsFolders) {
  const fs::path folder = folder_.File("Doe Jane 1970-01-01");
  fs::create_directory(folder);
  const fs::path args = folder_.File("args");
  Plan("args " + args.string() + "\n");
  EXPECT_EQ(Run(platform::WideFromPath(folder / "movie.mp4")), S_OK);
  EXPECT_EQ(ReadWholeFile(args), (folder / "movie.mp4").string() + "\n/f\n");
  EXPECT_EQ(log_->Count(Level::Info, L"ExecuteProcessWithStopControl - exe: " + kPlugin + L", args: movie.mp4 /f"), 1);
  EXPECT_EQ(log_->Count(Level::Debug, L"Command line: \"" + kPlugin + L"\" \"movie.mp4\" \"/f\""), 1);
  // The two counts show that the shortened lines are there; this looks for the folder's name in
  // the rest of the log.
  EXPECT_FALSE(log_->Mentions(L"Doe Jane"));
}

TEST_F(PlannedPlugin, ALineWithoutEndIsDroppedOnceItPassesTheLimit) {
  // Floods arrive in pieces of 1000 bytes, so the limit is passed over many writes. "between"
  // shows that reading resumes after the next line feed.
  Plan("print first\nflood 200000\nprint between\nflood 70000\nprint last\n");
  EXPECT_EQ(Run(platform::WideFromPath(folder_.File("movie.mp4"))), S_OK);
  EXPECT_EQ(lines_, (std::vector<std::string>{"first", "between", "last"}));
  // Two lines were too long, 200000 and 70000 bytes, but one warning covers the run.
  EXPECT_EQ(log_->Count(Level::Warn, L"plugin output line longer than 65536 bytes dropped"), 1) << "logged once";
  Plan("flood 65536\n");
  // Only the second run's line may be counted below. Its 65536 bytes do not include the line feed.
  lines_.clear();
  EXPECT_EQ(Run(platform::WideFromPath(folder_.File("movie.mp4"))), S_OK);
  ASSERT_EQ(lines_.size(), 1u) << "a line of the limit is kept";
  EXPECT_EQ(lines_[0].size(), 65536u);
}

TEST_F(PlannedPlugin, AStopEndsThePluginAndItsChildLongBeforeItsOwnSleep) {
  const fs::path self = folder_.File("self.pid");
  const fs::path child = folder_.File("child.pid");
  // The plug-in writes its own id before it spawns, so once the child's id can be read both files
  // are there.
  Plan("pid " + self.string() + "\nspawn " + child.string() + "\nprint !SOVProg:10\nsleep 10000\n");
  PluginStopEvent stop;
  std::thread stopper([&] {
    if (ReadPid(child) > 0) stop.Set();
  });
  PluginRunReport report;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(platform::WideFromPath(folder_.File("movie.mp4")), &stop, &report), E_ABORT);
  const auto took = std::chrono::steady_clock::now() - start;
  stopper.join();
  // Also below the default grace of 5 s, so the plug-in ended at the request and not by the later
  // kill.
  EXPECT_LT(took, 5s);
  EXPECT_TRUE(SoonGone(ReadPid(self)));
  EXPECT_TRUE(SoonGone(ReadPid(child))) << "the plug-in's own child";
  EXPECT_FALSE(HasUnreapedChild());
  EXPECT_EQ(log_->Count(Level::Info, L"Stop event signaled. Terminating process..."), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"Process exit code after termination: "), 1);
}

TEST_F(PlannedPlugin, APluginIgnoringTheStopIsKilledAfterTheGraceTime) {
  const fs::path self = folder_.File("self.pid");
  // SIGTERM is ignored before the id is written. The stop waits for that id, so it cannot arrive
  // while the signal would still end the plug-in.
  Plan("ignoreterm\npid " + self.string() + "\nsleep 10000\n");
  PluginStopEvent stop;
  std::thread stopper([&] {
    if (ReadPid(self) > 0) stop.Set();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(platform::WideFromPath(folder_.File("movie.mp4")), &stop, nullptr, 300ms), E_ABORT);
  const auto took = std::chrono::steady_clock::now() - start;
  stopper.join();
  // The clock started before the run and the stop came later, so a kill after the full grace
  // cannot measure less than 300 ms.
  EXPECT_GE(took, 300ms) << "it had its grace time";
  EXPECT_LT(took, 5s);
  EXPECT_TRUE(SoonGone(ReadPid(self)));
  EXPECT_FALSE(HasUnreapedChild());
  EXPECT_EQ(log_->Count(Level::Info, L"Process exit code after termination: "), 0) << "it did not end in its time";
}

TEST_F(PlannedPlugin, ASilentRunWakesTheWaitOnlyForItsEnd) {
  Plan("sleep 2000\n");
  PluginStopEvent stop;
  PluginRunReport report;
  EXPECT_EQ(Run(platform::WideFromPath(folder_.File("movie.mp4")), &stop, &report), S_OK);
  EXPECT_GE(report.wakeUps, 1);
  // A wait that polled every 100 ms would count about 20 in these two seconds.
  EXPECT_LE(report.wakeUps, 3);
}

TEST_F(PlannedPlugin, AStopRacingThePluginsEndGivesOneResultAndLeavesNothingUnreaped) {
  // The stop comes at any moment of a run, from before the start to after
  // the end: its delay is spread over twice the time one run takes here.
  Plan("sleep 1\n");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(platform::WideFromPath(folder_.File("movie.mp4"))), S_OK);
  const auto once = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(84);
  // If one run takes 4000 us, delays reach 8000 us, so stops fall before, during and after the
  // plug-in's life. The fixed seed repeats the delays, though not the scheduling.
  std::uniform_int_distribution<long> delays(0, 2 * once.count());
  int stopped = 0;
  int ended = 0;
  const int rounds = StressRounds(200);
  for (int round = 0; round < rounds; ++round) {
    PluginStopEvent stop;
    const auto delay = std::chrono::microseconds(delays(random));
    std::thread stopper([&] {
      std::this_thread::sleep_for(delay);
      stop.Set();
    });
    // The log is kept over all rounds, so the endings are counted as a difference: one more line
    // of either kind for each run.
    const int before =
        log_->Count(Level::Info, L"Process completed normally") + log_->Count(Level::Info, L"Stop event");
    const HRESULT result = Run(platform::WideFromPath(folder_.File("movie.mp4")), &stop);
    // Joined before the first ASSERT, which returns from the test: destroying a thread that is
    // still joinable ends the program, and the thread refers to this round's stop.
    stopper.join();
    ASSERT_TRUE(result == S_OK || result == E_ABORT) << std::hex << result << " in round " << round;
    (result == S_OK ? ended : stopped) += 1;
    EXPECT_EQ(log_->Count(Level::Info, L"Process completed normally") + log_->Count(Level::Info, L"Stop event"),
              before + 1)
        << "one ending in round " << round;
    ASSERT_FALSE(HasUnreapedChild()) << "round " << round;
  }
  EXPECT_EQ(stopped + ended, rounds);
}

TEST(PluginStopEvent, StaysSetUntilReset) {
  PluginStopEvent stop;
  EXPECT_FALSE(stop.IsSet());
  stop.Set();
  // Setting twice is one state and not a count, so the single Reset below clears it.
  stop.Set();
  EXPECT_TRUE(stop.IsSet());
  EXPECT_TRUE(stop.IsSet()) << "asking does not reset it";
  stop.Reset();
  EXPECT_FALSE(stop.IsSet());
}
