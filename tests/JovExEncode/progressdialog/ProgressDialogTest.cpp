#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FakePreset.h"
#include "HostContent.h"
#include "JovExEncode/progressdialog/CDlgProgress.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "RecordedRun.h"
#include "ScriptedCodingProcess.h"
#include "TeskEncodeResult.h"
#include "TestJob.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Registry.h"
#include "support/FakeLogSink.h"
#include "support/FakeProduct.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;

// Notes the path and reports success without starting a program, so a test can check what would
// have been opened.
class RecordingOpener final : public platform::ui::DocumentOpener {
 public:
  bool Open(const std::wstring& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::wstring> opened;
};

// Valid just for the window of a CDlgProgress, as neither the type nor a null widget is checked.
// The process steps receive such a window.
CDlgProgress& DialogOf(HWND window) { return *static_cast<CDlgProgress*>(platform::ui::WidgetOf(window)); }
// Child widgets are found by their control number written as the object name: 6025 is the bar of
// the current job, 6027 the overall one. An unknown number gives a null pointer that is
// dereferenced at once, so a renumbered control ends the test run.
QProgressBar& Bar(CDlgProgress& dialog, const char* id) {
  return *dialog.findChild<QProgressBar*>(QString::fromLatin1(id));
}
std::wstring Label(CDlgProgress& dialog, const char* id) {
  return dialog.findChild<QLabel*>(QString::fromLatin1(id))->text().toStdWString();
}

// One job's process as the test scripts it.
struct JobScript {
  std::vector<ProcessStep> steps;
  std::vector<std::wstring> files;
  // What starting the process reports. With a failure code the steps still matter, because the
  // process posts its own error status.
  HRESULT startResult = S_OK;
};

// Progress 0, 50 and 100 %, the steps given in the middle, then the end of
// a successful run.
JobScript RunsThrough(std::vector<std::wstring> files, std::vector<ProcessStep> atHalf = {}) {
  // Progress is counted in thousandths, so 500 stands for 50.0 %. The extra steps go in after that
  // message and before 1000, which lets a check see the dialog exactly at half.
  JobScript script;
  script.steps = {Post(WM_ENCODE_PROGRESS, 0), Post(WM_ENCODE_PROGRESS, 500)};
  script.steps.insert(script.steps.end(), atHalf.begin(), atHalf.end());
  script.steps.push_back(Post(WM_ENCODE_PROGRESS, 1000));
  script.steps.push_back(Post(WM_ENCODE_FINISHED, S_OK));
  script.files = std::move(files);
  return script;
}

// A run that fails as a process reports it: status 200, then its end.
JobScript FailsWith(HRESULT code, std::vector<ProcessStep> afterStatus = {}) {
  // The error status comes before the end message, and both carry the same code. Steps placed
  // between them see the dialog when the error is known but the run has not ended.
  JobScript script;
  script.steps = {Post(WM_ENCODE_PROGRESS, 300), Post(WM_ENCODE_STATUS, EncodeStatus_Error, code)};
  script.steps.insert(script.steps.end(), afterStatus.begin(), afterStatus.end());
  script.steps.push_back(Post(WM_ENCODE_FINISHED, static_cast<UINT>(code)));
  return script;
}

class ProgressDialog : public testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    services_->documents = &opener_;
    // With feature 6 the dialog shows its overall bar; the test that clears this list expects the
    // bar to be left out.
    product_->playerFeatures = {6};
    product_->tempFolder = platform::WideFromPath(folder_.Path() / "Temp");
    // The expected texts below are the English ones, so the language is fixed here and put back in
    // TearDown.
    SetExEncodeLanguage(false);
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  ProgressDialogParams Params(size_t jobs, INT table = 0, INT postAction = ExportPostAction_DoNothing) {
    // The preset is shared by the whole fixture, so a second call with another table also changes
    // it for parameters built earlier.
    preset_->encoderTable = table;
    ProgressDialogParams params;
    params.product = platform::ComPtr<IJovProductPlayerSetting>(product_.Get());
    params.log = platform::ComPtr<IJovLogWriter>(log_.Get());
    params.preset = platform::ComPtr<ITeskDBEncoderSetting>(preset_.Get());
    for (size_t i = 0; i < jobs; ++i) {
      auto job = std::make_shared<ENCODE_JOB_INFO>();
      // Job i writes to /out/job<i>.ts. The messages about files not written are checked against
      // these names, while the files a process reports as made come from its script.
      job->job = MakeTestJob(L"/out/job" + std::to_wstring(i) + L".ts");
      params.jobs.push_back(job);
    }
    params.postAction = postAction;
    params.fileReaderType = 1;
    params.fileReaderIndexMode = 1;
    params.tempFolder = product_->tempFolder;
    return params;
  }

  // The jobs' processes in order, each made from the next script.
  ProgressDialogEnvironment Scripted(std::vector<JobScript> scripts) {
    // The factory captures this and reads scripts_ and processes_ when called, so the environment
    // must not be used after the fixture is gone. A further call to Scripted replaces the scripts
    // for an environment made earlier.
    scripts_ = std::move(scripts);
    ProgressDialogEnvironment environment;
    environment.makeProcess = [this](INT table, ITeskLogger*, ITeskDBEncoderSetting*, ITeskDBRegisterJobInfo*,
                                     UINT flags, ICodingProcess** out) -> HRESULT {
      // Recorded before the check below, so a request for one process too many also leaves its
      // trace.
      tables_.push_back(table);
      flags_.push_back(flags);
      // The number of processes made so far picks the next script: the second process gets
      // scripts_[1]. Asking beyond the last script fails with E_UNEXPECTED, so a job that should
      // not have started shows up as an error.
      if (processes_.size() >= scripts_.size()) return E_UNEXPECTED;
      const JobScript& script = scripts_[processes_.size()];
      processes_.emplace_back(new ScriptedCodingProcess(script.steps, script.files, script.startResult));
      *out = processes_.back().Get();
      (*out)->AddRef();
      // The dialog receives a reference of its own through the AddRef. The one in processes_ keeps
      // the process alive after the run, so that a test can still read its counters.
      return S_OK;
    };
    return environment;
  }

  int Run(CDlgProgress& dialog) {
    ScriptedModalRunner runner(kWaitCap);
    services_->modal = &runner;
    const int result = dialog.DoModal();
    // What the processes post after the end reaches the dialog and is let go.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    return result;
  }

  // Counts the log lines that contain the text, each line once however often it occurs there. The
  // log is not emptied within a test, so the count covers all runs of that test.
  int Lines(const std::wstring& text) const {
    int count = 0;
    for (const SinkLine& line : log_->Lines()) count += line.text.find(text) != std::wstring::npos;
    return count;
  }
  std::vector<std::wstring> BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& request : boxes_.Requests()) texts.push_back(request.text);
    return texts;
  }

  TemporaryFolder folder_;
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<FakeLogWriter> log_ = FakeLogWriter::Create();
  platform::ComPtr<FakePreset> preset_{new FakePreset()};
  ScriptedMessageBoxes boxes_;
  RecordingOpener opener_;
  ScopedServices services_;
  std::vector<JobScript> scripts_;
  std::vector<platform::ComPtr<ScriptedCodingProcess>> processes_;
  std::vector<INT> tables_;
  std::vector<UINT> flags_;
};

TEST_F(ProgressDialog, JobsRunOneAfterAnotherWithTheirProgressAndTheEndIsTold) {
  // Runs when the second of three jobs stands at half. The first job counts 1000 on the overall
  // bar, so it must show 1000 + 500 = 1500 while the current bar shows 500.
  const ProcessStep checkHalfOfSecondJob = [this](HWND window) {
    CDlgProgress& dialog = DialogOf(window);
    EXPECT_EQ(Bar(dialog, "6025").value(), 500);
    EXPECT_EQ(Bar(dialog, "6027").value(), 1500) << "the overall bar counts the jobs before";
    EXPECT_EQ(Label(dialog, "6042"), L"Current progress : 50.0%") << "no estimate before three seconds";
    EXPECT_EQ(Label(dialog, "6045"), L"Writing : /out/job1.ts");
    EXPECT_EQ(processes_.size(), 2u) << "one process at a time";
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter does not press Abort";
    SaveScreenshot(dialog, "progress");
  };
  CDlgProgress dialog(
      Params(3), nullptr,
      Scripted({RunsThrough({L"/out/a.ts"}), RunsThrough({L"/out/b.ts", L"/out/b-0001.ts"}, {checkHalfOfSecondJob}),
                RunsThrough({L"/out/c.ts"})}));
  // Three jobs of 1000 steps each give the overall bar its range, which is already set before the
  // run starts.
  EXPECT_EQ(Bar(dialog, "6027").maximum(), 3000);
  EXPECT_EQ(Bar(dialog, "6025").maximum(), 1000);

  EXPECT_EQ(Run(dialog), IDOK);
  EXPECT_EQ(dialog.Result(), 0);
  EXPECT_TRUE(Bar(dialog, "6027").isVisibleTo(&dialog));
  EXPECT_EQ(Bar(dialog, "6027").value(), 3000);
  EXPECT_EQ(Label(dialog, "6042"), L"Current progress : 100.0%");
  EXPECT_EQ(tables_, (std::vector<INT>{0, 0, 0}));
  EXPECT_EQ(flags_, (std::vector<UINT>{0, 0, 0})) << "reader type 1 with the index mode on";
  // One box for the whole run, not one for each job. It belongs to the dialog and is centred,
  // which needs the dialog's window still to exist when the end is told.
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Encoding completed");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(boxes_.Requests()[0].owner, dialog.Handle());
  EXPECT_TRUE(boxes_.Requests()[0].centred);
  EXPECT_EQ(Lines(L"create coding process"), 3);
  EXPECT_EQ(Lines(L"OnEncodeFinished(00000000)"), 3);
  EXPECT_EQ(Lines(L"use MainConcept new file reader"), 3);
  EXPECT_TRUE(opener_.opened.empty());
  SaveScreenshot(dialog, "end");
}

TEST_F(ProgressDialog, TheTimeLeftIsEachJobsOwnAtItsOwnRate) {
  // A clock the test moves by hand, starting at the epoch. The steps and the environment refer to
  // it by reference, so it has to outlive the dialog and be declared before it.
  auto now = std::chrono::steady_clock::time_point{};
  const auto at = [&now](int seconds) {
    return ProcessStep(
        [&now, seconds](HWND) { now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(seconds); });
  };
  const auto expectLabels = [](const wchar_t* file, const wchar_t* progress) {
    return ProcessStep([file, progress](HWND window) {
      EXPECT_EQ(Label(DialogOf(window), "6045"), file);
      EXPECT_EQ(Label(DialogOf(window), "6042"), progress);
    });
  };
  // The first job takes 100 seconds; the second is half done 10 seconds after its start.
  JobScript first;
  first.steps = {at(0),
                 Post(WM_ENCODE_PROGRESS, 0),
                 at(100),
                 Post(WM_ENCODE_PROGRESS, 1000),
                 expectLabels(L"Writing : /out/job0.ts", L"Current progress : 100.0% (00:00:00 left)"),
                 Post(WM_ENCODE_FINISHED, S_OK)};
  // The second job starts at 100 seconds and is half done at 110, so 10 seconds for 500 steps
  // leave 10 more. Had the rate been taken over both jobs, 110 seconds for 1500 steps would give
  // about 36 seconds left.
  JobScript second;
  second.steps = {Post(WM_ENCODE_PROGRESS, 0), at(110), Post(WM_ENCODE_PROGRESS, 500),
                  expectLabels(L"Writing : /out/job1.ts", L"Current progress : 50.0% (00:00:10 left)"),
                  Post(WM_ENCODE_FINISHED, S_OK)};
  ProgressDialogEnvironment environment = Scripted({first, second});
  // Replaces just the clock; the process factory from Scripted stays as it is.
  environment.now = [&now] { return now; };
  CDlgProgress dialog(Params(2), nullptr, environment);
  EXPECT_EQ(Run(dialog), IDOK);
  EXPECT_EQ(dialog.Result(), 0);
}

TEST_F(ProgressDialog, AFailureIsToldOnceWithTheFilesNotWrittenAndEndsTheRunKeepingWhatEarlierJobsMade) {
  const std::wstring notWritten = L"\n\nThese files were not written:\n/out/job1.ts\n/out/job2.ts";
  const struct {
    // A code with a text of its own is named in brackets and gives -7. A code without one falls
    // back to the bare sentence and gives -2. In both cases the list begins with job1, because
    // job0 was finished before the failure.
    HRESULT code;
    std::wstring text;
    INT result;
  } cases[] = {
      {TESK_E_CREATE_FILE, L"An error has occurred (failed to create file)" + notWritten, -7},
      {static_cast<HRESULT>(0x80049999), L"An error has occurred" + notWritten, -2},
  };
  for (const auto& c : cases) {
    // The loop runs the dialog again with new scripts. Without the clear, the index into the
    // scripts would go on from 2 and the first job would get the wrong one.
    processes_.clear();
    // Assigned in place rather than replaced by a new object, because services_ holds the address
    // of boxes_.
    boxes_ = ScriptedMessageBoxes();
    const ProcessStep afterStatus = [](HWND window) { SaveScreenshot(DialogOf(window), "error"); };
    CDlgProgress dialog(
        Params(3), nullptr,
        Scripted({RunsThrough({L"/out/a.ts"}), FailsWith(c.code, {afterStatus}), RunsThrough({L"/out/c.ts"})}));
    // The modal result is IDOK even though the run failed; the failure is told by Result(). Code
    // that asks DoModal alone would take this for a success.
    EXPECT_EQ(Run(dialog), IDOK);
    EXPECT_EQ(dialog.Result(), c.result);
    EXPECT_EQ(processes_.size(), 2u) << "the third job is never started";
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].text, c.text);
    EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
    EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONERROR);
  }
  // Totals over both rounds: each failure logs its status once, whereas the message line with
  // 8004050c belongs to one of the two codes.
  EXPECT_EQ(Lines(L"OnStatusUpdate() : 200"), 2);
  EXPECT_EQ(Lines(L"GetEncodeErrorMessage(8004050c)"), 1);
}

// An old output stays until the complete new file takes its name: a job
// that fails leaves the file it was allowed to replace as it was, and so do
// the jobs never started.
TEST_F(ProgressDialog, AFailedJobKeepsTheOldOutputItWasAllowedToReplace) {
  // The outcome must not depend on the permission to replace: with it or without it, the old bytes
  // have to be there after the failure.
  for (const bool mayReplace : {true, false}) {
    SCOPED_TRACE(mayReplace ? "may replace" : "may not replace");
    processes_.clear();
    boxes_ = ScriptedMessageBoxes();
    ProgressDialogParams params = Params(3);
    std::vector<std::filesystem::path> old;
    for (size_t i = 0; i < params.jobs.size(); ++i) {
      old.push_back(folder_.Path() / ("old" + std::to_string(i) + ".mp4"));
      // Each file gets a content of its own, "old 0" to "old 2", so a mix-up between files would
      // be seen as well as a loss.
      std::ofstream(old.back(), std::ios::binary) << "old " << i;
      ASSERT_EQ(params.jobs[i]->job->SetDestination(platform::WideFromPath(old.back()).c_str(), mayReplace ? 1 : 0),
                S_OK);
    }
    // The first job fails, so the second script is there but must not be used. The check on
    // processes_ below proves it.
    CDlgProgress dialog(params, nullptr, Scripted({FailsWith(TESK_E_CREATE_FILE), RunsThrough({})}));
    EXPECT_EQ(Run(dialog), IDOK);
    EXPECT_EQ(processes_.size(), 1u);
    for (size_t i = 0; i < old.size(); ++i) {
      std::ifstream in(old[i], std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old " + std::to_string(i)) << i;
    }
  }
}

TEST_F(ProgressDialog, AbortAsksAndOnlyYesStopsTheRunTellingWhatWasNotWrittenAndLeavingEarlierFiles) {
  // The answers are used in the order given: the first Escape gets No, the second gets Yes.
  boxes_.Answer(IDNO);
  boxes_.Answer(IDYES);
  const ProcessStep pressEscapeTwice = [](HWND window) {
    CDlgProgress& dialog = DialogOf(window);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "No goes on";
    QTest::keyClick(&dialog, Qt::Key_Escape);
  };
  auto params = Params(3);
  // params is moved into the dialog, so the job list is copied first. The entries are shared
  // pointers, and the test can therefore read each job's output files after the dialog is gone.
  const EncodeJobList jobs = params.jobs;
  {
    CDlgProgress dialog(std::move(params), nullptr,
                        Scripted({RunsThrough({L"/out/a.ts"}), RunsThrough({L"/out/b.ts"}, {pressEscapeTwice})}));
    EXPECT_EQ(Run(dialog), IDCANCEL);
    EXPECT_EQ(dialog.result(), IDCANCEL) << "the process's end after the abort changes nothing";
    EXPECT_EQ(dialog.Result(), -1);
    EXPECT_EQ(processes_[1]->stops, 1) << "the process is stopped before the user is told";
  }
  EXPECT_EQ(processes_.size(), 2u);
  // The finished job keeps its file in the list. The stopped one has none, although its script
  // named /out/b.ts, because the files count only for a job that came to its end.
  EXPECT_EQ(jobs[0]->outputFiles, (std::vector<std::wstring>{L"/out/a.ts"}));
  EXPECT_TRUE(jobs[1]->outputFiles.empty());
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{
                            L"Do you want to stop encoding?", L"Do you want to stop encoding?",
                            L"Encoding was stopped.\n\nThese files were not written:\n/out/job1.ts\n/out/job2.ts"}));
  EXPECT_EQ(boxes_.Requests()[2].style, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  // The second button, No, is the default, so a hasty Enter in the question lets the encoding go
  // on.
  EXPECT_EQ(boxes_.Requests()[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // One line for each of the two answers: the No is logged as the cancel being called off, the Yes
  // as carried out.
  EXPECT_EQ(Lines(L"cancel aborted"), 1);
  EXPECT_EQ(Lines(L"do cancel"), 1);
}

TEST_F(ProgressDialog, APresetNoProcessRunsOrAProcessThatCannotBeMadeIsToldWithItsReason) {
  // No environment is passed here, so the dialog uses its own factory, and the table numbers are
  // turned down by the real selection.
  for (const INT table : {11, 240, 241, 17, 18, -1}) {
    boxes_ = ScriptedMessageBoxes();
    CDlgProgress dialog(Params(1, table));
    EXPECT_EQ(Run(dialog), IDCANCEL) << table;
    EXPECT_EQ(dialog.Result(), -3) << table;
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"An error has occurred (encoding parameter is invalid)\n\n"
                                                     L"These files were not written:\n/out/job0.ts"}))
        << table;
  }
  // Table 11 is refused with the same box and result as 240 and -1, yet leaves no such line in the
  // log.
  EXPECT_EQ(Lines(L"unknown encoder table : 240"), 1);
  EXPECT_EQ(Lines(L"unknown encoder table : -1"), 1);
  EXPECT_EQ(Lines(L"unknown encoder table : 11"), 0);

  boxes_ = ScriptedMessageBoxes();
  ProgressDialogEnvironment failing;
  // Fails without touching the out pointer. The result is -3 as above, but the box carries no
  // reason in brackets, so the text depends on the code the factory returned.
  failing.makeProcess = [](INT, ITeskLogger*, ITeskDBEncoderSetting*, ITeskDBRegisterJobInfo*, UINT, ICodingProcess**) {
    return E_OUTOFMEMORY;
  };
  CDlgProgress dialog(Params(1), nullptr, failing);
  // When no process got going the modal result is IDCANCEL, unlike a job that fails while running,
  // which ends with IDOK.
  EXPECT_EQ(Run(dialog), IDCANCEL);
  EXPECT_EQ(dialog.Result(), -3);
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::wstring>{L"An error has occurred\n\nThese files were not written:\n/out/job0.ts"}));
}

// The script posts the error status but no end message, so the dialog has to close on the failed
// start itself. The reason must appear in a single box, although both the start result and the
// status report the same failure. Both jobs are listed as not written, since the first failure
// ends the run.
TEST_F(ProgressDialog, AStartThatFailsIsToldByTheProcessItself) {
  JobScript script;
  script.startResult = TESK_E_DISK_FULL;
  script.steps.push_back(Post(WM_ENCODE_STATUS, EncodeStatus_Error, TESK_E_DISK_FULL));
  CDlgProgress dialog(Params(2), nullptr, Scripted({script}));
  EXPECT_EQ(Run(dialog), IDCANCEL);
  EXPECT_EQ(processes_.size(), 1u);
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"An error has occurred (insufficient disk space)\n"
                                                   L"The output destination must keep at least 100 MB of free "
                                                   L"space.\n\n"
                                                   L"These files were not written:\n/out/job0.ts\n/out/job1.ts"}));
  EXPECT_EQ(Lines(L"OnErrorAbort()"), 1);
}

TEST_F(ProgressDialog, WithOneChannelPerExportTheOverallBarIsLeftOut) {
  CDlgProgress several(Params(2));
  // The features matter when a dialog is built: the one made before this line keeps its overall
  // bar, the one made after it has none.
  product_->playerFeatures.clear();
  CDlgProgress single(Params(2));
  // isVisibleTo tells whether the bar would show once the dialog does, so neither dialog has to be
  // on screen. Comparing the heights proves that the layout closes the gap and does not leave an
  // empty row.
  EXPECT_TRUE(Bar(several, "6027").isVisibleTo(&several));
  EXPECT_FALSE(Bar(single, "6027").isVisibleTo(&single));
  EXPECT_FALSE(single.findChild<QLabel*>(QStringLiteral("6041"))->isVisibleTo(&single));
  EXPECT_LT(single.sizeHint().height(), several.sizeHint().height());
  single.show();
  SaveScreenshot(single);
}

// The first job reports no file, so the folder has to come from the second job's list. A dialog
// that looked at the first job alone would open nothing.
TEST_F(ProgressDialog, OpeningTheFileLocationOpensTheFolderOfTheFirstFileMade) {
  const fs::path made = folder_.Path() / "exports";
  fs::create_directories(made);
  CDlgProgress dialog(Params(2, 0, ExportPostAction_OpenFileLocation), nullptr,
                      Scripted({RunsThrough({}), RunsThrough({platform::WideFromPath(made / "b.ts")})}));
  EXPECT_EQ(Run(dialog), IDOK);
  EXPECT_EQ(opener_.opened, (std::vector<std::wstring>{platform::WideFromPath(made)}));
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Encoding completed"}));
}

class ProgressDialogRegistration : public ProgressDialog {
 protected:
  // The base SetUp comes first, since the fixture's services must stand before the additions. The
  // two variables are set before the key is created, so that the entry goes into the test's own
  // folder.
  void SetUp() override {
    ProgressDialog::SetUp();
    environment_.Set("VYRA_REGISTRY_FOLDER", folder_.File("registry").string());
    environment_.Set("VYRA_TEST_PROGRAM_RECORD", record_.string());
    platform::RegistryKey key;
    ASSERT_EQ(platform::RegistryKey::Create(
                  platform::RegistryRoot::LocalMachine,
                  L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Sorvand6ContentInstaller.exe", key),
              S_OK);
    // The unnamed value of an App Paths key holds the full path of the program. Here it names the
    // recording program, which is run in place of the installer.
    ASSERT_EQ(key.SetString(L"", platform::Utf8ToWide(RecordingProgramPath())), S_OK);
  }

  ProgressDialogParams Registering() {
    // Registration is asked for with a single job and table 1, together with the content parser
    // and the server data.
    ProgressDialogParams params = Params(1, 1, ExportPostAction_RegisterToSorvand);
    params.contentParser = platform::ComPtr<IUnknown>(host_.Get());
    params.serverInfo = std::make_shared<CONTENT_INSTALLER_ARG_INFO>(
        CONTENT_INSTALLER_ARG_INFO{L"server.example", L"U-17", L"T-secret"});
    return params;
  }

  const fs::path record_ = folder_.File("installer.record");
  ScopedEnvironment environment_;
  platform::ComPtr<IPaxContentParser> host_ = HostContent({{7, L"Endoscope", L"/rec/scope.ts"}});
};

TEST_F(ProgressDialogRegistration, TheFilesAreRegisteredAfterTheLastJobAndTheEndToldAfterTheInstaller) {
  // The output is a real transport stream on disk, not merely a name as in the tests above,
  // because this run goes on to work with the finished file.
  const std::wstring output = MakeTransportStream(folder_.File("out.ts"), 1);
  CDlgProgress dialog(Registering(), nullptr, Scripted({RunsThrough({output})}));
  EXPECT_EQ(Run(dialog), IDOK);
  EXPECT_EQ(dialog.Result(), 0);
  // The record is written by another process, so it is waited for and tested before use. Its input
  // holds the second and third server values, one on each line.
  const auto run = WaitForRecordedRun(record_);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->input, "U-17\nT-secret\n");
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Encoding completed"}));
  EXPECT_EQ(Lines(L"ContentInstaller exit code : 0"), 1);
}

TEST_F(ProgressDialogRegistration, AFailedRegistrationIsToldInsteadOfTheEnd) {
  // Makes the recording program end with code 4, which the dialog must take as a failed
  // registration.
  environment_.Set("VYRA_TEST_PROGRAM_EXIT", "4");
  const std::wstring output = MakeTransportStream(folder_.File("out.ts"), 1);
  CDlgProgress dialog(Registering(), nullptr, Scripted({RunsThrough({output})}));
  // The encoding itself succeeded, so the dialog still ends with IDOK, and the made file stays.
  // The error box takes the place of the completion box instead of following it.
  EXPECT_EQ(Run(dialog), IDOK);
  ASSERT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Failed to register to SORVAND"}));
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONERROR);
  EXPECT_EQ(Lines(L"Failed to register to SORVAND"), 1);
  EXPECT_TRUE(fs::exists(folder_.File("out.ts")));
}

TEST_F(ProgressDialog, MessagesOfAProcessToADialogThatIsGoneAreLetGo) {
  int started = 0;
  for (int round = 0; round < StressRounds(500); ++round) {
    // Created outside the inner block so that the process outlives the dialog and can go on
    // posting to a window that no longer exists.
    platform::ComPtr<PostingCodingProcess> process(new PostingCodingProcess(200));
    ProgressDialogEnvironment environment;
    environment.makeProcess = [&](INT, ITeskLogger*, ITeskDBEncoderSetting*, ITeskDBRegisterJobInfo*, UINT,
                                  ICodingProcess** out) {
      *out = process.Get();
      (*out)->AddRef();
      ++started;
      return S_OK;
    };
    {
      CDlgProgress dialog(Params(1), nullptr, environment);
      // The start message is posted by hand in place of DoModal, so no modal loop runs and the
      // dialog can be destroyed in the middle of the job. sendPostedEvents then handles the
      // message, which creates the process.
      platform::ui::PostMessage(dialog.Handle(), WM_START_CODING_PROCESS, 0, 0);
      QCoreApplication::sendPostedEvents();
      // Some progress arrives while the dialog lives, the rest after.
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // Join waits until the process has posted its last message. Only then does the final
    // sendPostedEvents find everything that was sent, and nothing spills over into the next round.
    process->Join();
    QCoreApplication::sendPostedEvents();
  }
  // Proves that each round really started its process; otherwise the test could pass without a
  // message ever being sent.
  EXPECT_EQ(started, StressRounds(500));
}

}  // namespace
