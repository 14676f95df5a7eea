// The support upload question and dialog against the test plug-in program
// built here under the support program's name: its outcomes with their
// messages and log lines, a program left running past the wait, and the
// program's end racing the wait.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QProgressBar>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "JovFilePlayer/dialogs/supportupload/CDlgUploadSupport.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

namespace {

const fs::path kProgramFolder = fs::path(SUPPORT_PROGRAM).parent_path();

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True while this process has a child it has not reaped.
bool HasUnreapedChild() {
  siginfo_t info{};
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

bool Running(pid_t pid) { return fs::exists("/proc/" + std::to_string(pid)) && ::kill(pid, 0) == 0; }

class UploadSupport : public testing::Test {
 protected:
  UploadSupport() {
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
  }
  void Plan(const std::string& steps) {
    std::ofstream(plan_) << steps;
    environment_.Set("VYRA_TEST_PLUGIN_PLAN", plan_.string());
  }
  int Run(const fs::path& folder, std::chrono::milliseconds wait = 10s) {
    boxes_.Answer(IDOK);
    CDlgUploadSupport dialog(nullptr, log_.Get(), {folder, wait});
    return dialog.DoModal();
  }
  // Waits until no child of the test is left to reap.
  bool AllReaped() {
    return WaitFor([] { return !HasUnreapedChild(); });
  }

  TemporaryFolder folder_;
  fs::path plan_ = folder_.File("plan");
  ScopedEnvironment environment_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  ScriptedModalRunner runner_{20s, [this](QDialog& dialog) { shown_(dialog); }};
  std::function<void(QDialog&)> shown_ = [](QDialog&) {};
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

}  // namespace

TEST_F(UploadSupport, EachOutcomeGivesItsMessageAndLogLine) {
  const fs::path args = folder_.File("args");
  const struct {
    const char* label;
    std::string plan;
    bool missing;
    std::wstring message;
    std::wstring caption;
    UINT style;
    Level level;
    std::wstring logLine;
  } cases[] = {
      {"exit 0", "args " + args.string() + "\nexit 0\n", false, L"Support information uploaded successfully.",
       L"Confirm", MB_OK | MB_ICONINFORMATION, Level::Info, L"Registration succeeded"},
      {"exit 3", "exit 3\n", false, L"Support information upload failed.", L"Error", MB_OK | MB_ICONERROR, Level::Error,
       L"Registration failed. ExitCode : 3"},
      {"missing", "", true, L"Failed to start Sorvand6ClientSupport.", L"Error", MB_OK | MB_ICONERROR, Level::Error,
       L"ShellExecuteEx() failed. err : 2"},
  };
  for (const auto& c : cases) {
    Plan(c.plan);
    // A program of that name on the search path is never taken instead.
    if (c.missing) environment_.Set("PATH", kProgramFolder.string());
    const std::size_t before = boxes_.Requests().size();
    EXPECT_EQ(Run(c.missing ? folder_.Path() : kProgramFolder), IDOK) << c.label;
    ASSERT_EQ(boxes_.Requests().size(), before + 1) << c.label;
    const platform::ui::MessageBoxRequest& box = boxes_.Requests().back();
    EXPECT_EQ(box.text, c.message) << c.label;
    EXPECT_EQ(box.caption, c.caption) << c.label;
    EXPECT_EQ(box.style, c.style) << c.label;
    EXPECT_EQ(log_->Count(c.level, c.logLine), 1) << c.label;
  }
  EXPECT_EQ(ReadText(args), "-us\n") << "the option goes as it is";
  EXPECT_EQ(log_->Count(Level::Info, L"upload support file start"), 3);
  EXPECT_EQ(log_->Count(Level::Info, L"upload support file done"), 1);
  EXPECT_EQ(log_->Count(Level::Error, L"Support information upload failed."), 1);
  EXPECT_TRUE(AllReaped());
}

TEST_F(UploadSupport, AProgramOutlastingTheWaitRunsOnAndIsReapedWhenItEnds) {
  const fs::path pid = folder_.File("pid");
  Plan("pid " + pid.string() + "\nsleep 1500\nexit 0\n");
  bool moving = false;
  shown_ = [&](QDialog& dialog) {
    const auto& progress = static_cast<CDlgUploadSupport&>(dialog).Progress();
    moving = progress.minimum() == 0 && progress.maximum() == 0;
    EXPECT_EQ(CutControls(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog, "uploading");
  };
  EXPECT_EQ(Run(kProgramFolder, 200ms), IDOK);
  EXPECT_TRUE(moving) << "an endless bar while it runs";
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Support information upload timed out.");
  EXPECT_EQ(log_->Count(Level::Warn, L"Process wait timeout"), 1);
  pid_t program = 0;
  std::ifstream(pid) >> program;
  ASSERT_GT(program, 0);
  EXPECT_TRUE(Running(program)) << "left running after the wait";
  WaitFor([&] { return !Running(program); });
  EXPECT_FALSE(Running(program)) << "reaped once it ended, no zombie left";
  EXPECT_TRUE(AllReaped());
}

TEST_F(UploadSupport, TheQuestionRunsTheDialogOnlyOnYes) {
  Plan("exit 0\n");
  boxes_.Answer(IDNO);
  UploadSupportFiles(nullptr, log_.Get(), {kProgramFolder, 10s});
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Would you like to upload the support information to the SORVAND server?");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(log_->Count(Level::Info, L"upload support file cancelled"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"upload support file start"), 0);

  boxes_.Answer(IDYES);
  boxes_.Answer(IDOK);
  UploadSupportFiles(nullptr, log_.Get(), {kProgramFolder, 10s});
  ASSERT_EQ(boxes_.Requests().size(), 3u);
  EXPECT_EQ(boxes_.Requests()[2].text, L"Support information uploaded successfully.");
  EXPECT_EQ(log_->Count(Level::Info, L"do upload support file"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"upload support file menu selected"), 2);
}

TEST_F(UploadSupport, TheProgramsEndRacingTheWaitGivesOneOutcome) {
  // The wait ends at any moment of a run, from before the program has
  // started to after its end: it is spread over twice the time one run
  // takes here.
  Plan("sleep 40\nexit 0\n");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(kProgramFolder), IDOK);
  const auto once = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(87);
  std::uniform_int_distribution<long> waits(1, 2 * once.count());
  const int rounds = StressRounds(100);
  for (int round = 0; round < rounds; ++round) {
    const std::size_t before = boxes_.Requests().size();
    const int outcomesBefore =
        log_->Count(Level::Info, L"Registration succeeded") + log_->Count(Level::Warn, L"Process wait timeout");
    ASSERT_EQ(Run(kProgramFolder, std::chrono::milliseconds(waits(random))), IDOK) << "round " << round;
    ASSERT_EQ(boxes_.Requests().size(), before + 1) << "one message in round " << round;
    const int outcomes =
        log_->Count(Level::Info, L"Registration succeeded") + log_->Count(Level::Warn, L"Process wait timeout");
    ASSERT_EQ(outcomes, outcomesBefore + 1) << "one outcome in round " << round;
  }
  EXPECT_TRUE(AllReaped());
}
