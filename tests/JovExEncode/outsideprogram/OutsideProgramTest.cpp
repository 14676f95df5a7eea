/*
 * Starts real child processes from a recording program and checks what they were given and how
 * they end. Environment variables steer the child: where it writes its record, which exit code it
 * returns and whether it hangs. StartOutsideProgram gives a process id, which a CProgramWatch then
 * takes over until the program exits, runs out of time or the watch itself is destroyed. The file
 * check is tested apart from this, on copies with different modes and owners.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "JovExEncode/outsideprogram/CProgramWatch.h"
#include "JovExEncode/outsideprogram/OutsideProgram.h"
#include "RecordedRun.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

class OutsideProgram : public testing::Test {
 protected:
  void SetUp() override { environment_.Set("VYRA_TEST_PROGRAM_RECORD", record_.string()); }

  // A copy of the recording program with the mode given.
  fs::path CopyWithMode(const std::string& name, fs::perms mode) const {
    // The mode is set explicitly after copying, so the umask has no say in it. Each name can be
    // used once per test, because copy_file throws when the target exists.
    const fs::path copy = folder_.File(name);
    fs::copy_file(RecordingProgramPath(), copy);
    fs::permissions(copy, mode);
    return copy;
  }

  TemporaryFolder folder_;
  // Must stay below folder_, since members are initialised in declaration order and this path is
  // built from it.
  const fs::path record_ = folder_.File("run.record");
  ScopedEnvironment environment_;
};

TEST_F(OutsideProgram, OnlyAProgramNobodyElseCouldHavePutThereIsTrusted) {
  const fs::perms runnable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  const fs::path good = CopyWithMode("good", runnable);
  fs::create_symlink(good, folder_.File("link"));
  const fs::path foreign = CopyWithMode("foreign", runnable);
  // Giving a file to another owner needs privileges, so without them the test stops here.
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  fs::create_directory(folder_.File("folder"));
  // A link to an accepted program is accepted, while the bare name "good" is refused because it is
  // not a full path. The writable copies differ from the good one by a single mode bit.
  const struct {
    std::wstring path;
    bool trusted;
  } cases[] = {
      {platform::WideFromPath(good), true},
      {platform::WideFromPath(folder_.File("link")), true},
      {L"good", false},
      {platform::WideFromPath(folder_.File("missing")), false},
      {platform::WideFromPath(folder_.File("folder")), false},
      {platform::WideFromPath(CopyWithMode("group-writable", runnable | fs::perms::group_write)), false},
      {platform::WideFromPath(CopyWithMode("others-writable", runnable | fs::perms::others_write)), false},
      {platform::WideFromPath(CopyWithMode("not-runnable", fs::perms::owner_read | fs::perms::owner_write)), false},
      {platform::WideFromPath(foreign), false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTrustedProgramFile(c.path), c.trusted) << platform::WideToUtf8(c.path);
}

TEST_F(OutsideProgram, TheProgramGetsItsArgumentsAsTheyAreAndItsInputOnlyOnItsStandardInput) {
  // The third argument holds spaces, quotes and shell syntax; it arrives unchanged only if no
  // shell or re-quoting step comes between.
  const std::vector<std::string> arguments{RecordingProgramPath(), "-i", "/tmp/a b \"quoted\"; $(rm -rf x)", "-t", "-"};
  const pid_t child = StartOutsideProgram(arguments, "secret line\n");
  ASSERT_GT(child, 0);
  CProgramWatch watch(child, std::chrono::seconds(30), nullptr, 0);
  const ProgramOutcome outcome = watch.Wait();
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::Exited);
  EXPECT_EQ(outcome.value, 0);
  const auto run = WaitForRecordedRun(record_);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->arguments, arguments);
  EXPECT_EQ(run->input, "secret line\n");
  EXPECT_EQ(run->commandLine.find("secret"), std::string::npos);

  // Failures come back as negative errno values, so one return value carries either a process id
  // or the reason.
  EXPECT_EQ(StartOutsideProgram({folder_.File("missing").string()}, {}), -ENOENT);
  EXPECT_EQ(StartOutsideProgram({}, {}), -EINVAL);
}

TEST_F(OutsideProgram, TheWatchReportsTheExitCodeAndEndsAProgramAtItsLimit) {
  environment_.Set("VYRA_TEST_PROGRAM_EXIT", "7");
  pid_t child = StartOutsideProgram({RecordingProgramPath()}, {});
  ASSERT_GT(child, 0);
  {
    CProgramWatch watch(child, std::chrono::seconds(30), nullptr, 0);
    const ProgramOutcome outcome = watch.Wait();
    EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::Exited);
    EXPECT_EQ(outcome.value, 7);
  }

  environment_.Set("VYRA_TEST_PROGRAM_HANG", "1");
  child = StartOutsideProgram({RecordingProgramPath()}, {});
  ASSERT_GT(child, 0);
  const auto started = std::chrono::steady_clock::now();
  CProgramWatch watch(child, std::chrono::milliseconds(300), nullptr, 0);
  EXPECT_EQ(watch.Wait().kind, ProgramOutcome::Kind::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  // Signal 0 sends nothing and only asks whether the process exists. A zombie would still answer,
  // so the failure proves that it was also reaped.
  EXPECT_NE(::kill(child, 0), 0) << "the program is gone and reaped";
}

TEST_F(OutsideProgram, AWatchThatEndsFirstEndsTheProgram) {
  environment_.Set("VYRA_TEST_PROGRAM_HANG", "1");
  const pid_t child = StartOutsideProgram({RecordingProgramPath()}, {});
  ASSERT_GT(child, 0);
  // Waiting for the record makes sure the program is really running before its watch goes away.
  ASSERT_TRUE(WaitForRecordedRun(record_)) << "the program runs";
  { CProgramWatch watch(child, std::chrono::hours(1), nullptr, 0); }
  // Wait was never called and the limit was an hour, so only the watch's destructor can have ended
  // the program.
  EXPECT_NE(::kill(child, 0), 0);
}

}  // namespace
