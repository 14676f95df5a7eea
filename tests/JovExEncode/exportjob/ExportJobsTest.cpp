#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FakePreset.h"
#include "JovExEncode/exportjob/ExportJobs.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "TeskDBJobRegister.h"
#include "TestTimeline.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingLogWriter::Level;

class RecordingNotify final : public platform::ComObject<IJovEncodeNotifyCallback> {
 public:
  std::vector<std::int32_t> started;
  std::vector<std::int32_t> endResults;
  // Serves only as a token: its address is handed out at the start and compared at the end, and
  // nothing here reads through it.
  RECORD_LOG_ID* record = reinterpret_cast<RECORD_LOG_ID*>(&started);

  HRESULT WriteEncodeStartLog(std::int32_t count, const std::int32_t* indexes, RECORD_LOG_ID** out) noexcept override {
    started.assign(indexes, indexes + count);
    *out = record;
    return S_OK;
  }
  HRESULT WriteEncodeEndLog(RECORD_LOG_ID* given, std::int32_t result) noexcept override {
    EXPECT_EQ(given, record);
    endResults.push_back(result);
    return S_OK;
  }
};

// Gives a fixed answer, so the outcome does not depend on the drives of the machine that runs the
// tests.
HRESULT NoOpticalDrive(IJovLogWriter*, HWND, const wchar_t*, int* optical, int* writable) {
  *optical = 0;
  *writable = 1;
  return S_OK;
}

void WriteOldFile(const std::wstring& path) {
  std::FILE* file = std::fopen(platform::PathFromWide(path).c_str(), "wb");
  // A fatal assertion leaves only this helper; the calling test carries on after the failure is
  // recorded.
  ASSERT_NE(file, nullptr);
  std::fputs("old", file);
  std::fclose(file);
}

bool Exists(const std::wstring& path) { return std::filesystem::exists(platform::PathFromWide(path)); }

class ExportJobsTest : public testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    SetExEncodeLanguage(false);
    // If loading fails, the fatal failure in SetUp keeps the test body from running without a job
    // library.
    ASSERT_EQ(jobLibrary_.Load(), S_OK);
    auto a = ScriptedFileReader::Create(L"/media/first.mp4");
    auto b = ScriptedFileReader::Create(L"/media/second.mp4");
    // One channel per file, each covering 0 to 100. The ranges 10 to 20 and 30 to 40 in Request()
    // therefore lie inside their files.
    player_ = MakeTimeline({{{0, 100, a}}, {{0, 100, b}}});
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  // Builds a fresh request on each call, so a test can alter one field without affecting the next.
  // The job library is passed by address and stays owned by the fixture.
  ExportJobsRequest Request() {
    ExportJobsRequest request;
    request.log = CJovLog(writer_.Get());
    request.player = player_.Get();
    request.preset = platform::ComPtr<ITeskDBEncoderSetting>(preset_.Get());
    request.channels = {{0, L"A", {}}, {1, L"B", {}}};
    request.inOuts = {{{10, 20}}, {{30, 40}}};
    request.jobLibrary = &jobLibrary_;
    request.folder = folder_;
    request.typedName = L"clip.mp4";
    request.checkOpticalDrive = NoOpticalDrive;
    return request;
  }

  // The run of the progress dialog: records what it was given.
  ExportRun Run(INT result = 0) {
    ExportRun run;
    run.notify = notify_.Get();
    run.runProgress = [this, result](EncodeJobList jobs) {
      ++runs_;
      jobs_ = std::move(jobs);
      // Records the two output paths in the order first, second, before any job could have written
      // them. Each run appends two entries, so comparing with a pair works only after a single
      // run.
      for (const std::wstring& path : {first_, second_}) existedAtRun_.push_back(Exists(path));
      return result;
    };
    run.saveSettings = [this] { ++saved_; };
    return run;
  }

  TemporaryFolder temporary_;
  // Members are initialised in declaration order: folder_ needs temporary_, and the two paths
  // below need folder_.
  const std::wstring folder_ = platform::WideFromPath(temporary_.Path());
  const std::wstring first_ = folder_ + L"/clip.mp4";
  // The name expected for the second channel when clip.mp4 was typed; the first channel keeps the
  // typed name as it is.
  const std::wstring second_ = folder_ + L"/clip_-0001.mp4";
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  platform::ServerClient jobLibrary_{L"TeskDBJobRegister.dll", CLSID_TeskDBJobRegister};
  platform::ComPtr<FakeTimeLinePlayer> player_;
  platform::ComPtr<FakePreset> preset_{new FakePreset()};
  platform::ComPtr<RecordingNotify> notify_{new RecordingNotify()};
  int runs_ = 0;
  std::vector<bool> existedAtRun_;
  EncodeJobList jobs_;
  int saved_ = 0;
};

TEST_F(ExportJobsTest, EachChannelGetsAJobWithThePresetsEncoderAndItsOwnOutput) {
  EXPECT_EQ(PrepareJobInfo(Request(), Run(-7)), S_OK);
  ASSERT_EQ(jobs_.size(), 2u);
  const std::wstring expected[] = {first_, second_};
  const std::wstring names[] = {L"first", L"second"};
  for (size_t i = 0; i < jobs_.size(); ++i) {
    ITeskDBRegisterJobInfo& job = *jobs_[i]->job.Get();
    LPCWSTR path = nullptr;
    INT overwrite = 0;
    ASSERT_EQ(job.GetDestination(&path, &overwrite), S_OK);
    EXPECT_EQ(std::wstring(path), expected[i]);
    EXPECT_EQ(overwrite, 0) << "nothing existed: the engine takes a free name";
    INT table = 0;
    INT id = 0;
    ASSERT_EQ(job.GetEncoder(&table, &id), S_OK);
    EXPECT_EQ(table, 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(std::wstring(job.GetName()), names[i]);
  }
  EXPECT_EQ(runs_, 1);
  EXPECT_TRUE(boxes_.Requests().empty());
  EXPECT_EQ(notify_->started, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(notify_->endResults, std::vector<std::int32_t>{-7}) << "the end log has the dialog's result";
  EXPECT_EQ(saved_, 1);
  EXPECT_EQ(writer_->Count(Level::Info, L"### encoder : test preset - table : 0, id : 1"), 2);
}

TEST_F(ExportJobsTest, KeepingExistingFilesRunsNothingAndOverwritingDeletesNothingBeforeTheJobsStart) {
  WriteOldFile(second_);
  boxes_.Answer(IDNO);
  EXPECT_EQ(PrepareJobInfo(Request(), Run()), E_FAIL);
  EXPECT_EQ(runs_, 0);
  EXPECT_TRUE(notify_->started.empty());
  EXPECT_EQ(saved_, 0);
  EXPECT_TRUE(Exists(second_));
  EXPECT_TRUE(writer_->Mentions(L"export cancelled"));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The specified file exists. Are you sure you want to overwrite it?");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION));

  boxes_.Answer(IDYES);
  EXPECT_EQ(PrepareJobInfo(Request(), Run()), S_OK);
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(existedAtRun_, (std::vector<bool>{false, true})) << "the old file is still there when the run begins";
  EXPECT_EQ(boxes_.Requests().size(), 2u);
  ASSERT_EQ(jobs_.size(), 2u);
  const INT allowed[] = {0, 1};
  for (size_t i = 0; i < jobs_.size(); ++i) {
    LPCWSTR path = nullptr;
    INT overwrite = -1;
    ASSERT_EQ(jobs_[i]->job->GetDestination(&path, &overwrite), S_OK);
    EXPECT_EQ(overwrite, allowed[i]) << "only the file the user was asked about may be replaced";
  }
}

TEST_F(ExportJobsTest, AChannelThatCannotBeBuiltEndsTheExportBeforeAnyJobRuns) {
  WriteOldFile(first_);
  ExportJobsRequest request = Request();
  // The second channel's file ends at 100, so this range lies past it and no job can be built. The
  // first channel is still valid, which shows that one bad channel stops the whole export.
  request.inOuts[1] = {{500, 600}};
  EXPECT_EQ(PrepareJobInfo(request, Run()), E_FAIL);
  EXPECT_EQ(runs_, 0);
  EXPECT_TRUE(boxes_.Requests().empty()) << "no overwrite question";
  EXPECT_TRUE(Exists(first_));
  EXPECT_TRUE(notify_->started.empty());
}

TEST_F(ExportJobsTest, AnOutputPathTooLongForTheJobEndsTheExportBeforeAnyJobRuns) {
  ExportJobsRequest request = Request();
  for (int level = 0; level < 6; ++level) request.folder += L"/" + std::wstring(200, L'd');
  EXPECT_EQ(PrepareJobInfo(request, Run()), E_INVALIDARG);
  EXPECT_EQ(runs_, 0);
  EXPECT_TRUE(notify_->started.empty());
}

TEST_F(ExportJobsTest, TheSmartRendererTakesOnlyTheFirstChannelAndTheEndLogHasTheHandOffsResult) {
  WriteOldFile(first_);
  // Both rounds share one fixture: the end results, warnings and saves add up to two, whereas the
  // start log is replaced each round.
  for (const HRESULT handOff : {S_OK, E_FAIL}) {
    std::vector<std::pair<INT, std::wstring>> handedOff;
    ExportRun run = Run();
    run.smartRender = [&](INT channel, const std::wstring& path) {
      handedOff.emplace_back(channel, path);
      return handOff;
    };
    // The result is S_OK even when the hand-off fails; the failure shows up only in the end log.
    // The folder callback leaves its argument alone, so the path is the one built from the
    // request's folder.
    EXPECT_EQ(StartExport(Request(), run, true, [](std::wstring&) { return S_OK; }), S_OK);
    ASSERT_EQ(handedOff.size(), 1u);
    EXPECT_EQ(handedOff[0].first, 0);
    EXPECT_EQ(handedOff[0].second, first_);
    EXPECT_EQ(notify_->started, std::vector<std::int32_t>{0});
  }
  EXPECT_EQ(notify_->endResults, (std::vector<std::int32_t>{0, E_FAIL}));
  EXPECT_EQ(runs_, 0) << "no job runs through the progress dialog";
  EXPECT_TRUE(boxes_.Requests().empty()) << "no overwrite question on this path";
  EXPECT_EQ(writer_->Count(Level::Warn, L"TMSR supports only one channel. so some channels are ignored."), 2);
  EXPECT_EQ(saved_, 2);
}

TEST_F(ExportJobsTest, WithoutADestinationFolderNothingIsPlannedOrRun) {
  int handedOff = 0;
  ExportRun run = Run();
  run.smartRender = [&](INT, const std::wstring&) { return ++handedOff, S_OK; };
  for (const bool smart : {false, true})
    EXPECT_EQ(StartExport(Request(), run, smart, [](std::wstring&) { return E_ABORT; }), E_FAIL);
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(handedOff, 0);
  EXPECT_TRUE(notify_->started.empty());

  std::wstring given;
  EXPECT_EQ(StartExport(Request(), Run(), false,
                        [&](std::wstring& folder) {
                          given = folder;
                          folder = folder_ + L"/picked";
                          return S_OK;
                        }),
            S_OK);
  EXPECT_EQ(given, folder_) << "the page's folder comes in";
  ASSERT_EQ(jobs_.size(), 2u);
  LPCWSTR path = nullptr;
  INT overwrite = 0;
  ASSERT_EQ(jobs_[0]->job->GetDestination(&path, &overwrite), S_OK);
  EXPECT_EQ(std::wstring(path), folder_ + L"/picked/clip.mp4");
}

}  // namespace
