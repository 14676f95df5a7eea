/*
 * Tests how finished encodes are handed to an external content installer: finding the program,
 * building its command, writing the content file, starting the process and judging how it ended.
 * The fixture keeps the registry, the work folder and the outputs inside one temporary folder. A
 * recording program takes the installer's place and notes its arguments and standard input,
 * steered by environment variables. A full run calls RunContentInstaller and then Finish, after
 * which the tests read the record, the log, the message boxes and the written document. Old work
 * folders are checked separately.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "HostContent.h"
#include "JovExEncode/postaction/ContentInstaller.h"
#include "JovExEncode/postaction/HdxContentFile.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "RecordedRun.h"
#include "TestJob.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

constexpr const wchar_t* kAppPaths =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Sorvand6ContentInstaller.exe";
// Scale of the in points given to Job: 2 * kTicksPerSecond is 54000000 ticks, or two seconds.
constexpr INT64 kTicksPerSecond = 27000000;

std::wstring Wide(const fs::path& path) { return platform::WideFromPath(path); }

// Goes back in steps of 86400 seconds and formats the local date as year, month and day, so 2
// January 2019 gives 20190102. The eight digits and the terminator fit the 16-character buffer.
std::string DateNameDaysAgo(int days) {
  const time_t then = std::time(nullptr) - days * 86400;
  std::tm local{};
  localtime_r(&then, &local);
  char name[16];
  std::strftime(name, sizeof name, "%Y%m%d", &local);
  return name;
}

// Builds a job with a single source segment. Several outputs in one job stand for one recording
// that was written as consecutive files.
std::shared_ptr<ENCODE_JOB_INFO> Job(const std::wstring& source, INT64 in, std::vector<std::wstring> outputs) {
  auto job = std::make_shared<ENCODE_JOB_INFO>();
  job->job = MakeTestJob(L"", {{source, in, -1}});
  job->outputFiles = std::move(outputs);
  return job;
}

// Shared surroundings for the installer tests. Declaration order matters: record_ is computed from
// folder_, and members are destroyed in reverse, so the temporary folder outlives everything that
// points into it.
class ContentInstaller : public testing::Test {
 protected:
  void SetUp() override {
    // Set before a test body touches the registry, so that the LocalMachine entries written here
    // land in the temporary folder.
    environment_.Set("VYRA_REGISTRY_FOLDER", folder_.File("registry").string());
    environment_.Set("VYRA_TEST_PROGRAM_RECORD", record_.string());
    services_->messageBoxes = &boxes_;
    // Fixes the language because one test compares message box texts literally. TearDown undoes
    // it, as the setting outlives the fixture object.
    SetExEncodeLanguage(false);
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  // Returns void because the ASSERT macros need it. A failure ends only this helper, and the
  // calling test carries on with the failure recorded.
  static void RegisterInstaller(const std::wstring& path) {
    platform::RegistryKey key;
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, kAppPaths, key), S_OK);
    ASSERT_EQ(key.SetString(L"", path), S_OK);
  }

  // Writes a real stream of the given length, since the run reads duration and frame count from
  // the output files themselves.
  std::wstring Output(const std::string& name, int seconds) const {
    return MakeTransportStream(folder_.File(name), seconds);
  }

  std::wstring Temp() const { return Wide(folder_.Path() / "Temp"); }

  TemporaryFolder folder_;
  const fs::path record_ = folder_.File("installer.record");
  ScopedEnvironment environment_;
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(ContentInstaller, TheSecretsGoOnTheStandardInputAndAnEmptyTextLeavesItsOptionOut) {
  // Each row gives the texts, the arguments expected after the fixed start, and the expected
  // standard input. With only a ticket set, the arguments end in -t - -r and the input is one
  // line, "ticket". The dash tells that the value comes on the input, where the user line precedes
  // the ticket line.
  const struct {
    CONTENT_INSTALLER_ARG_INFO texts;
    std::vector<std::string> tail;
    std::string input;
  } cases[] = {
      {{}, {"-r"}, ""},
      {{L"server.example", L"U-17", L"T secret ü"},
       {"-s", "server.example", "-u", "-", "-t", "-", "-r"},
       "U-17\nT secret ü\n"},
      {{L"", L"", L"ticket"}, {"-t", "-", "-r"}, "ticket\n"},
      {{L"server.example", L"", L""}, {"-s", "server.example", "-r"}, ""},
  };
  for (const auto& c : cases) {
    ContentInstallerCommand command;
    ASSERT_EQ(BuildContentInstallerCommand(L"/opt/installer", L"/tmp/work \"1\".hdx", &c.texts, command), S_OK);
    // The quotes inside the file name stay as they are, because the arguments are separate strings
    // and no shell or parser splits them again.
    std::vector<std::string> expected{"/opt/installer", "-i", "/tmp/work \"1\".hdx", "-q"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(command.arguments, expected);
    EXPECT_EQ(command.input, c.input);
    // The logged form is the same for every row: it leaves out the server, user and ticket options
    // altogether, so no text from the caller can reach the log through it.
    EXPECT_EQ(command.logged, L"\"/opt/installer\" -i \"/tmp/work \"1\".hdx\" -q -r");
  }
  ContentInstallerCommand command;
  EXPECT_EQ(BuildContentInstallerCommand(L"/opt/installer", L"/tmp/w.hdx", nullptr, command), S_OK);
  // Values travel one per line, so a line break inside one would shift those after it. The server
  // text is held to the same rule although it goes as an argument. The explicit length of 3 keeps
  // the embedded null, at which the literal would otherwise end.
  for (const CONTENT_INSTALLER_ARG_INFO& bad :
       {CONTENT_INSTALLER_ARG_INFO{L"a\nb", L"", L""}, CONTENT_INSTALLER_ARG_INFO{L"", L"u\r", L""},
        CONTENT_INSTALLER_ARG_INFO{L"", L"", std::wstring(L"t\0x", 3)}})
    EXPECT_EQ(BuildContentInstallerCommand(L"/opt/installer", L"/tmp/w.hdx", &bad, command), E_INVALIDARG);
}

// Walks through the lookup one obstacle at a time: no key, a key without a path, a relative path,
// then an absolute path to an existing program. The log keeps growing across the calls, so a count
// of 1 also shows that each reason was given by one call only.
TEST_F(ContentInstaller, TheInstallerIsFoundOnlyWhenItsEntryNamesATrustedProgram) {
  std::wstring path;
  EXPECT_EQ(FindContentInstaller(log_.Get(), path), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Info, L"Sorvand6ContentInstaller.exe registry entry is not found"), 1);
  {
    // The key is created but no value is set, which separates a missing path from a missing entry.
    // The inner scope lets go of the key before the lookup.
    platform::RegistryKey key;
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, kAppPaths, key), S_OK);
  }
  EXPECT_EQ(FindContentInstaller(log_.Get(), path), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Info, L"Sorvand6ContentInstaller.exe path registry entry is not found"), 1);
  RegisterInstaller(L"relative/installer");
  EXPECT_EQ(FindContentInstaller(log_.Get(), path), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Info, L"Sorvand6ContentInstaller.exe is not found (relative/installer)"), 1);
  const std::wstring program = platform::Utf8ToWide(RecordingProgramPath());
  RegisterInstaller(program);
  EXPECT_EQ(FindContentInstaller(log_.Get(), path), S_OK);
  EXPECT_EQ(path, program);
}

TEST_F(ContentInstaller, TheInstallerRegistersOneChannelPerJobWithItsFilesAndTimes) {
  RegisterInstaller(platform::Utf8ToWide(RecordingProgramPath()));
  // The first path differs from the job's /rec/scope.ts only in case and is still expected to
  // match. The second channel belongs to no job and must not appear in the document.
  const auto host = HostContent({{7, L"Endoscope", L"/rec/Scope.TS"}, {9, L"Room", L"/rec/room.ts"}});
  ASSERT_TRUE(host);
  // The first job has an in point of two seconds and two outputs. The second has a source the host
  // does not know, so it covers the channel made without a match.
  const EncodeJobList jobs{
      Job(L"/rec/scope.ts", 2 * kTicksPerSecond, {Output("first-1.ts", 1), Output("first-2.ts", 2)}),
      Job(L"/elsewhere/x.ts", -1, {Output("second.ts", 1)}),
  };
  const CONTENT_INSTALLER_ARG_INFO texts{L"server.example", L"U-17", L"T-secret"};
  CContentInstallerRun run(nullptr, log_.Get(), 1, std::chrono::seconds(30), 0);
  ASSERT_EQ(run.RunContentInstaller(host.Get(), Temp(), &texts, jobs), S_OK);
  // Finish gives the verdict on the process, while the S_OK above says only that it was started.
  ASSERT_EQ(run.Finish(), S_OK);

  const auto recorded = WaitForRecordedRun(record_);
  ASSERT_TRUE(recorded);
  const std::string work = platform::WideToUtf8(run.WorkFile());
  EXPECT_EQ(recorded->arguments, (std::vector<std::string>{RecordingProgramPath(), "-i", work, "-q", "-s",
                                                           "server.example", "-u", "-", "-t", "-", "-r"}));
  EXPECT_EQ(recorded->input, "U-17\nT-secret\n");
  // The raw command line is searched as well as the argument list, since other processes on the
  // machine can read it.
  EXPECT_EQ(recorded->commandLine.find("secret"), std::string::npos);
  EXPECT_EQ(recorded->commandLine.find("U-17"), std::string::npos);
  EXPECT_FALSE(log_->Mentions(L"secret"));
  EXPECT_FALSE(log_->Mentions(L"U-17"));
  EXPECT_EQ(log_->Count(Level::Info, L"ContentInstaller exit code : 0"), 1);
  EXPECT_EQ(fs::path(work).parent_path(), folder_.Path() / "Temp" / "Plon6_ContentInstaller" / DateNameDaysAgo(0));

  // An outside parser checks that the file is well-formed XML, so the test does not rest only on
  // the project's own reader accepting its own output.
  EXPECT_EQ(RunProgram({"xmllint", "--noout", work}).exitCode, 0);
  const auto document = NewContentDocument();
  ASSERT_EQ(document->Load(run.WorkFile().c_str()), S_OK);
  // One channel per job, in job order, even when a job has several files.
  ASSERT_EQ(document->GetChannelCount(), 2);
  platform::ComPtr<IHdpChannel> matched;
  ASSERT_EQ(document->GetChannel(0, matched.ReleaseAndGetAddressOf()), S_OK);
  LONG id = 0;
  LPCWSTR name = nullptr;
  ASSERT_EQ(matched->GetId(&id), S_OK);
  ASSERT_EQ(matched->GetName(&name), S_OK);
  EXPECT_EQ(id, 7);
  EXPECT_STREQ(name, L"Endoscope");
  ASSERT_EQ(matched->GetMovieCount(), 1);
  platform::ComPtr<IHdpMovie> movie;
  ASSERT_EQ(matched->GetMovie(0, movie.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(movie->GetMovieItemCount(), 2);
  // Durations are in milliseconds and the frame counts follow from 25 frames a second: 1000 gives
  // 25 and 2000 gives 50. The in point puts the first file at 10:00:02, and its one second of
  // length puts the next at 10:00:03.
  const struct {
    std::wstring file;
    LONG duration;
    LONG frames;
    WORD second;
  } items[] = {
      {jobs[0]->outputFiles[0], 1000, 25, 2},
      // The second file starts where the first one ends.
      {jobs[0]->outputFiles[1], 2000, 50, 3},
  };
  for (LONG i = 0; i < 2; ++i) {
    platform::ComPtr<IHdpMovieItem> item;
    ASSERT_EQ(movie->GetMovieItem(i, item.ReleaseAndGetAddressOf()), S_OK);
    LPCWSTR file = nullptr;
    LONG duration = 0;
    LONG frames = 0;
    SYSTEMTIME time{};
    ASSERT_EQ(item->GetMovieFile(&file), S_OK);
    ASSERT_EQ(item->GetDuration(&duration), S_OK);
    ASSERT_EQ(item->GetFrameCount(&frames), S_OK);
    ASSERT_EQ(item->GetTime(&time), S_OK) << i;
    EXPECT_EQ(file, items[i].file) << i;
    EXPECT_EQ(duration, items[i].duration) << i;
    EXPECT_EQ(frames, items[i].frames) << i;
    EXPECT_EQ(time.wHour, 10) << i;
    EXPECT_EQ(time.wMinute, 0) << i;
    EXPECT_EQ(time.wSecond, items[i].second) << i;
  }
  platform::ComPtr<IHdpChannel> unmatched;
  ASSERT_EQ(document->GetChannel(1, unmatched.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(unmatched->GetId(&id), S_OK);
  // A channel without a match needs an id of its own. It must avoid 7, used in this document, and
  // also 9, which the host holds for a channel that is not written here.
  EXPECT_NE(id, 7);
  EXPECT_NE(id, 9);
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(ContentInstaller, AFailingOrHangingInstallerFailsTheRegistrationAndTheFilesStay) {
  RegisterInstaller(platform::Utf8ToWide(RecordingProgramPath()));
  const auto host = HostContent({{7, L"Endoscope", L"/rec/scope.ts"}});
  const EncodeJobList jobs{Job(L"/rec/scope.ts", -1, {Output("out.ts", 1)})};

  // Starting the program still succeeds here. The non-zero exit code is known only once it ends,
  // so the failure comes from Finish.
  environment_.Set("VYRA_TEST_PROGRAM_EXIT", "3");
  {
    CContentInstallerRun run(nullptr, log_.Get(), 1, std::chrono::seconds(30), 0);
    ASSERT_EQ(run.RunContentInstaller(host.Get(), Temp(), nullptr, jobs), S_OK);
    EXPECT_EQ(run.Finish(), E_FAIL);
    EXPECT_EQ(log_->Count(Level::Info, L"ContentInstaller exit code : 3"), 1);
  }

  environment_.Set("VYRA_TEST_PROGRAM_HANG", "1");
  // Without this the wait below would find the first run's record and return before the hanging
  // program had started.
  fs::remove(record_);
  const auto started = std::chrono::steady_clock::now();
  CContentInstallerRun run(nullptr, log_.Get(), 1, std::chrono::milliseconds(500), 0);
  ASSERT_EQ(run.RunContentInstaller(host.Get(), Temp(), nullptr, jobs), S_OK);
  // Makes sure the program is running, so that the timeout is measured on a live process and not
  // on a slow start.
  ASSERT_TRUE(WaitForRecordedRun(record_));
  EXPECT_EQ(run.Finish(), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
  // The limit is 500 milliseconds. The wide bound allows for a busy machine and still shows that
  // Finish gave up instead of waiting for the program.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(log_->Count(Level::Error, L"ContentInstaller did not end within"), 1);
  EXPECT_TRUE(fs::exists(platform::PathFromWide(jobs[0]->outputFiles[0])));
}

TEST_F(ContentInstaller, NothingIsStartedWhenAnOutputCannotBeReadOrTheInstallerIsMissing) {
  const auto host = HostContent({{7, L"Endoscope", L"/rec/scope.ts"}});
  // The missing file comes before a readable one, and the single error line shows that the job is
  // abandoned at the first failure.
  const EncodeJobList unreadable{Job(L"/rec/scope.ts", -1, {Wide(folder_.File("missing.ts")), Output("ok.ts", 1)})};
  // Registered for the first two cases, so that their failure cannot come from a missing
  // installer.
  RegisterInstaller(platform::Utf8ToWide(RecordingProgramPath()));
  {
    CContentInstallerRun run(nullptr, log_.Get(), 1, std::chrono::seconds(30), 0);
    EXPECT_TRUE(FAILED(run.RunContentInstaller(host.Get(), Temp(), nullptr, unreadable)));
    EXPECT_EQ(log_->Count(Level::Error, L"IRovaFileReader::Open() error : "), 1);
  }
  // Without the open content nothing can be described.
  {
    CContentInstallerRun run(nullptr, log_.Get(), 1, std::chrono::seconds(30), 0);
    EXPECT_TRUE(
        FAILED(run.RunContentInstaller(nullptr, Temp(), nullptr, {Job(L"/rec/scope.ts", -1, {Output("ok2.ts", 1)})})));
  }
  // Removed only now, for the last case: content and outputs are fine, and the start itself has to
  // fail.
  ASSERT_EQ(platform::DeleteRegistryTree(platform::RegistryRoot::LocalMachine, kAppPaths), S_OK);
  CContentInstallerRun run(nullptr, log_.Get(), 1, std::chrono::seconds(30), 0);
  EXPECT_EQ(run.RunContentInstaller(host.Get(), Temp(), nullptr, {Job(L"/rec/scope.ts", -1, {Output("ok3.ts", 1)})}),
            E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"CreateProcess() failed. err : "), 1);
  EXPECT_TRUE(fs::exists(platform::PathFromWide(run.WorkFile()))) << "the content file is written all the same";
  // Covers all three runs above, as any start of the program would have left this record.
  EXPECT_FALSE(fs::exists(record_));
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(ContentInstaller, AnUnusableWorkFolderIsShownOnceOverTheParent) {
  fs::create_directories(folder_.Path() / "Temp");
  // A plain file takes the name of the work folder, so the folder can neither be created nor used.
  std::ofstream(folder_.Path() / "Temp" / "Plon6_ContentInstaller") << "in the way";
  CContentInstallerRun run(nullptr, log_.Get(), 1, std::chrono::seconds(30), 0);
  // No channels and no jobs are passed, which leaves the blocked folder as the only cause of
  // failure. The temporary host content lives until the call has returned.
  EXPECT_EQ(run.RunContentInstaller(HostContent({}).Get(), Temp(), nullptr, {}), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Unable to access the output destination folder");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONERROR);
  EXPECT_EQ(log_->Count(Level::Error, L"dest folder is not directory"), 1);
}

TEST_F(ContentInstaller, WorkFoldersOlderThanSevenDaysAreRemovedAndNothingElse) {
  const fs::path root = folder_.Path() / "Temp" / "Plon6_ContentInstaller";
  const fs::path outside = folder_.File("outside");
  fs::create_directories(outside);
  std::ofstream(outside / "keep.hdx") << "x";
  // Only the first name is both a date and old enough. Six days and today are too recent, and the
  // others have seven digits, nine digits or letters, so they do not read as dates.
  for (const std::string& name : {DateNameDaysAgo(8), DateNameDaysAgo(6), DateNameDaysAgo(0), std::string("2019010"),
                                  std::string("201901011"), std::string("abcdefgh")}) {
    fs::create_directories(root / name);
    std::ofstream(root / name / "work.hdx") << "x";
  }
  // These two names are old dates, but one is a file and the other a link to a folder. Both must
  // stay, and keep.hdx shows that the link was not followed into its target.
  std::ofstream(root / "20190102") << "a file, not a folder";
  fs::create_directory_symlink(outside, root / "20190103");
  DeleteOldWorkFolders(log_.Get(), Temp());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root)) left.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected{DateNameDaysAgo(6), DateNameDaysAgo(0), "2019010", "20190102",
                                    "20190103",         "201901011",        "abcdefgh"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_TRUE(fs::exists(outside / "keep.hdx"));
  // Eight entries went in and seven are left, so exactly one removal is logged.
  EXPECT_EQ(log_->Count(Level::Info, L"delete old folder"), 1);
}

}  // namespace
