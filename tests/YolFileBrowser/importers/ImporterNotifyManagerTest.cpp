// The importers' notification manager and its thread against a window that
// records what reaches it, driven by scripted importers whose check threads
// report as real ones do.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "ImporterPlugins/ScriptedImporterControl.h"
#include "YolFileBrowser/importers/CImporterNotifyManager.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/importers/ImporterMessages.h"
#include "platform/ui/Message.h"
#include "support/RecordingLogWriter.h"
#include "support/WaitFor.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kStopBound = 5s;
// Long enough for a message that should not come to have come.
constexpr int kQuietMs = 1500;

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  Clock::time_point time;
  LONG clipCheckSum = 0;
};

// The content window as the manager sees it: it records every message,
// hands the update event back at once unless told to hold it, and takes
// each status clip from the manager, reading it as the views would.
class RecordingContentWindow : public QWidget, public platform::ui::MessageTarget {
 public:
  HWND Handle() { return platform::ui::HandleOf(this); }
  void SetManager(CImporterNotifyManager* manager) { manager_ = manager; }
  void HoldHandBack(bool hold) { hold_ = hold; }
  // Sets the event of the last update that was held; answers a time taken
  // before, so that the rest the thread begins afterwards is counted whole.
  Clock::time_point HandBack() {
    const Clock::time_point before = Clock::now();
    held_->Set();
    held_ = nullptr;
    return before;
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    Received received{message, wParam, lParam, Clock::now()};
    if (message == WM_CHECK_CLIP_STATUS_UPDATE && manager_) {
      const platform::ComPtr<IYolClipInfo> clip = manager_->TakeStatusClip(wParam);
      received.clipCheckSum = clip ? clip->GetCheckSum() : -1;
    }
    if (message == WM_CHECK_IMPORTER_CLIP_INFO_UPDATE && lParam) {
      auto* handBack = reinterpret_cast<platform::Event*>(lParam);
      if (hold_)
        held_ = handBack;
      else
        handBack->Set();
    }
    log.push_back(received);
    return 0;
  }

  std::vector<Received> log;

 private:
  CImporterNotifyManager* manager_ = nullptr;
  bool hold_ = false;
  platform::Event* held_ = nullptr;
};

// One scripted importer from the test plug-in.
struct ScriptedImporter {
  platform::ComPtr<IYolImporter> importer;
  platform::ComPtr<ITestScriptedImporter> script;

  void Start(void* context) const {
    ASSERT_EQ(importer->StartCheck(CImporterNotifyManager::NotifyCallback, context), S_OK);
  }
  void Run(ScriptStep step, LONG checkSum = 0, const wchar_t* text = nullptr) const {
    ASSERT_EQ(script->Run(step, checkSum, text), S_OK);
  }
  void Report(ULONG kind, const wchar_t* text = nullptr) const { Run(ScriptReport, static_cast<LONG>(kind), text); }
};

class NotifyManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(plugin_.LoadPath(std::filesystem::path(VYRA_IMPORTER_TEST_PLUGINS) / "TestImScripted.yoli"), S_OK);
    window_.Handle();
  }
  // Every clip is gone once the importers forgot theirs and the manager
  // ended: nothing was held too long or leaked.
  void TearDown() override {
    for (const ScriptedImporter& scripted : importers_) {
      scripted.importer->StopCheck();
      scripted.importer->ClearClips();
    }
    manager_.reset();
    if (!importers_.empty()) {
      EXPECT_EQ(importers_.front().script->LiveClipCount(), 0);
    }
    importers_.clear();
  }

  void MakeManager(DWORD restMs = CImporterNotifyManager::kUpdateCycleRestMs) {
    manager_ = std::make_unique<CImporterNotifyManager>(log_.Get(), window_.Handle(), restMs);
    window_.SetManager(manager_.get());
    ASSERT_EQ(manager_->Start(), S_OK);
    EXPECT_EQ(manager_->Start(), S_FALSE) << "a second start leaves the running thread alone";
  }

  const ScriptedImporter& AddImporter() {
    ImporterList created;
    EXPECT_EQ(CreateImportersFromModule(plugin_, nullptr, nullptr, created), S_OK);
    ScriptedImporter scripted{created.at(0), platform::QueryAs<ITestScriptedImporter>(created.at(0).Get())};
    EXPECT_TRUE(scripted.script);
    importers_.push_back(scripted);
    return importers_.back();
  }

  // Waits until the window has received count messages.
  void WaitForMessages(std::size_t count) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.log.size() >= count; }, kWaitCapMs))
        << "only " << window_.log.size() << " of " << count << " messages came";
  }

  std::vector<std::pair<UINT, WPARAM>> Messages() const {
    std::vector<std::pair<UINT, WPARAM>> messages;
    for (const Received& received : window_.log) messages.emplace_back(received.message, received.wParam);
    return messages;
  }

  const std::pair<UINT, WPARAM> kUpdate{WM_CHECK_IMPORTER_CLIP_INFO_UPDATE, 0};
  const std::pair<UINT, WPARAM> kAllDone{WM_CHECK_IMPORTER_CLIP_INFO_UPDATE, 1};
  const std::pair<UINT, WPARAM> kDone{WM_CHECK_CLIP_DONE, 0};

  platform::Module plugin_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  RecordingContentWindow window_;
  std::deque<ScriptedImporter> importers_;
  std::unique_ptr<CImporterNotifyManager> manager_;
};

TEST_F(NotifyManagerTest, UpdateCyclesWaitForTheHandBackAndRestBeforeTheNext) {
  MakeManager();
  const ScriptedImporter& importer = AddImporter();
  importer.Start(manager_->BeginRun(1));
  window_.HoldHandBack(true);

  importer.Run(ScriptFindClip, 1, L"/f/one.mp4");
  importer.Report(CheckClipInfoNotify_Update);
  WaitForMessages(1);
  EXPECT_NE(window_.log[0].lParam, 0) << "an update cycle hands the window its event";
  EXPECT_EQ(importer.importer->GetClipCount(), 1u) << "the callback committed on the importer's thread";

  // Two more updates while the window holds the first: they wait, and then
  // make one cycle together.
  importer.Run(ScriptFindClip, 2, L"/f/two.mp4");
  importer.Report(CheckClipInfoNotify_Update);
  importer.Run(ScriptFindClip, 3, L"/f/three.mp4");
  importer.Report(CheckClipInfoNotify_Update);
  QTest::qWait(kQuietMs);
  ASSERT_EQ(window_.log.size(), 1u) << "no update is posted while the window holds the last one";

  window_.HoldHandBack(false);
  const Clock::time_point handedBack = window_.HandBack();
  WaitForMessages(2);
  EXPECT_GE(window_.log[1].time - handedBack, 1000ms);
  QTest::qWait(kQuietMs);
  EXPECT_EQ(Messages(), (std::vector{kUpdate, kUpdate}));
}

TEST_F(NotifyManagerTest, AnUpdateThatChangesNoCountStartsNoCycle) {
  MakeManager();
  const ScriptedImporter& importer = AddImporter();
  importer.Start(manager_->BeginRun(1));
  importer.Report(CheckClipInfoNotify_Update);
  importer.Report(0);
  importer.Report(99, L"ignored");
  QTest::qWait(kQuietMs);
  EXPECT_TRUE(window_.log.empty());
}

// Whatever an importer passes, the callback answers 0 and nothing that does
// not name an importer or a clip moves the run on.
TEST_F(NotifyManagerTest, ReportsWithoutAnImporterOrAClipChangeNothing) {
  MakeManager();
  const ScriptedImporter& importer = AddImporter();
  void* run = manager_->BeginRun(1);
  importer.Start(run);
  for (const ULONG kind : {0u, 1u, 2u, 3u, 4u, 5u, 0xFFFFFFFFu})
    EXPECT_EQ(CImporterNotifyManager::NotifyCallback(nullptr, kind, nullptr, run), 0) << kind;
  EXPECT_EQ(
      CImporterNotifyManager::NotifyCallback(importer.importer.Get(), CheckClipInfoNotify_CheckDone, nullptr, nullptr),
      0);
  EXPECT_EQ(manager_->GetParsingFileName(), L"");
  QTest::qWait(kQuietMs);
  EXPECT_TRUE(window_.log.empty());

  importer.Run(ScriptFinish);
  WaitForMessages(2);
  EXPECT_EQ(Messages(), (std::vector{kAllDone, kDone})) << "the run still waited for its one importer";
}

TEST_F(NotifyManagerTest, TheEndIsPostedOnceAfterTheLastImporterFinishes) {
  MakeManager();
  const ScriptedImporter& first = AddImporter();
  const ScriptedImporter& second = AddImporter();
  const ScriptedImporter& third = AddImporter();
  void* run = manager_->BeginRun(3);
  for (const ScriptedImporter& importer : {first, second, third}) importer.Start(run);

  first.Run(ScriptFinish);
  // An importer that reports its end again does not stand in for another.
  second.Report(CheckClipInfoNotify_CheckDone);
  second.Report(CheckClipInfoNotify_CheckDone);
  QTest::qWait(kQuietMs);
  ASSERT_TRUE(window_.log.empty());
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"CheckDone reported again by one importer"), 1);

  third.Run(ScriptFinish);
  WaitForMessages(2);
  QTest::qWait(kQuietMs);
  EXPECT_EQ(Messages(), (std::vector{kAllDone, kDone}));
  EXPECT_EQ(window_.log[0].lParam, 0);
}

TEST_F(NotifyManagerTest, AnUpdatePendingWithTheLastEndRunsBeforeIt) {
  MakeManager();
  const ScriptedImporter& importer = AddImporter();
  importer.Start(manager_->BeginRun(1));
  window_.HoldHandBack(true);
  importer.Run(ScriptFindClip, 1, L"/f/one.mp4");
  importer.Report(CheckClipInfoNotify_Update);
  WaitForMessages(1);

  importer.Run(ScriptFindClip, 2, L"/f/two.mp4");
  importer.Run(ScriptFinish);
  window_.HoldHandBack(false);
  const Clock::time_point handedBack = window_.HandBack();
  WaitForMessages(4);
  EXPECT_EQ(Messages(), (std::vector{kUpdate, kUpdate, kAllDone, kDone}));
  EXPECT_GE(window_.log[1].time - handedBack, 1000ms);
  EXPECT_GE(window_.log[2].time - window_.log[1].time, 1000ms) << "the end waits for the update cycle's rest";
}

TEST_F(NotifyManagerTest, StoppingEndsTheWaitForTheHandBackWithoutAFurtherPost) {
  MakeManager();
  const ScriptedImporter& importer = AddImporter();
  importer.Start(manager_->BeginRun(1));
  window_.HoldHandBack(true);
  importer.Run(ScriptFindClip, 1, L"/f/one.mp4");
  importer.Report(CheckClipInfoNotify_Update);
  WaitForMessages(1);
  importer.Run(ScriptFinish);

  const Clock::time_point stopping = Clock::now();
  manager_.reset();
  EXPECT_LT(Clock::now() - stopping, kStopBound);
  QTest::qWait(kQuietMs);
  EXPECT_EQ(Messages(), (std::vector{kUpdate}));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"ImporterNotifyManageThread end"), 1);
}

TEST_F(NotifyManagerTest, StoppingEndsTheRestAfterACycle) {
  constexpr DWORD kTenMinutes = 600000;
  MakeManager(kTenMinutes);
  const ScriptedImporter& importer = AddImporter();
  importer.Start(manager_->BeginRun(1));
  importer.Run(ScriptFindClip, 1, L"/f/one.mp4");
  importer.Report(CheckClipInfoNotify_Update);
  WaitForMessages(1);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return log_->Count(RecordingLogWriter::Level::Debug, L"Time taken to process the clip") == 1; },
      kWaitCapMs));

  const Clock::time_point stopping = Clock::now();
  manager_.reset();
  EXPECT_LT(Clock::now() - stopping, kStopBound);
}

TEST_F(NotifyManagerTest, ReportsOfAnEndedRunAreDropped) {
  MakeManager();
  const ScriptedImporter& importer = AddImporter();
  void* oldRun = manager_->BeginRun(1);
  importer.Start(oldRun);
  window_.HoldHandBack(true);
  importer.Run(ScriptFindClip, 1, L"/f/one.mp4");
  importer.Report(CheckClipInfoNotify_Update);
  WaitForMessages(1);
  // The old run finishes while the window still works on its update, then
  // the window leaves the preset and starts the next run.
  importer.Run(ScriptFindClip, 2, L"/f/two.mp4");
  importer.Run(ScriptFinish);
  importer.importer->StopCheck();
  void* newRun = manager_->BeginRun(1);
  EXPECT_NE(newRun, oldRun);
  importer.Start(newRun);
  window_.HoldHandBack(false);
  window_.HandBack();

  // An importer that kept its old check running reports with the old context.
  CImporterNotifyManager::NotifyCallback(importer.importer.Get(), CheckClipInfoNotify_Parsing, L"/f/old.mp4", oldRun);
  CImporterNotifyManager::NotifyCallback(importer.importer.Get(), CheckClipInfoNotify_Update, nullptr, oldRun);
  CImporterNotifyManager::NotifyCallback(importer.importer.Get(), CheckClipInfoNotify_CheckDone, nullptr, oldRun);
  QTest::qWait(kQuietMs);
  EXPECT_EQ(Messages(), (std::vector{kUpdate})) << "nothing of the ended run reaches the window";
  EXPECT_EQ(manager_->GetParsingFileName(), L"");

  // The new run's own end: its final commit empties the list the old run
  // published, which is one more update, then the end.
  importer.Report(CheckClipInfoNotify_Parsing, L"/f/new.mp4");
  EXPECT_EQ(manager_->GetParsingFileName(), L"/f/new.mp4");
  importer.Run(ScriptFinish);
  WaitForMessages(4);
  QTest::qWait(kQuietMs);
  EXPECT_EQ(Messages(), (std::vector{kUpdate, kUpdate, kAllDone, kDone}));
  EXPECT_EQ(manager_->GetParsingFileName(), L"") << "the end clears the parsing text";
}

TEST_F(NotifyManagerTest, AReportedClipLivesUntilTheWindowHasHandledIt) {
  MakeManager();
  const ScriptedImporter& importer = AddImporter();
  importer.Start(manager_->BeginRun(1));
  importer.Run(ScriptFindClip, 7, L"/f/seven.mp4");
  importer.Run(ScriptFindClip, 8, L"/f/eight.mp4");
  importer.Run(ScriptReportClipStatusAndForget, 7);
  // A second report of a clip that still waits adds no message.
  importer.Run(ScriptReportClipStatus, 8);
  importer.Run(ScriptReportClipStatusAndForget, 8);
  EXPECT_EQ(importer.script->LiveClipCount(), 2) << "the importer dropped both; the manager holds them";

  WaitForMessages(2);
  QTest::qWait(kQuietMs / 3);
  ASSERT_EQ(window_.log.size(), 2u);
  EXPECT_EQ(window_.log[0].message, WM_CHECK_CLIP_STATUS_UPDATE);
  EXPECT_EQ(window_.log[0].clipCheckSum, 7);
  EXPECT_EQ(window_.log[1].clipCheckSum, 8);
  EXPECT_EQ(importer.script->LiveClipCount(), 0) << "each clip is released once the window has handled it";
  EXPECT_EQ(manager_->TakeStatusClip(window_.log[0].wParam), nullptr) << "a clip is handed over once";
}

TEST_F(NotifyManagerTest, AClipForAClosedWindowIsReleased) {
  auto closing = std::make_unique<RecordingContentWindow>();
  manager_ = std::make_unique<CImporterNotifyManager>(log_.Get(), closing->Handle());
  ASSERT_EQ(manager_->Start(), S_OK);
  const ScriptedImporter& importer = AddImporter();
  importer.Start(manager_->BeginRun(1));
  importer.Run(ScriptFindClip, 7, L"/f/seven.mp4");
  importer.Run(ScriptReportClipStatusAndForget, 7);
  EXPECT_EQ(importer.script->LiveClipCount(), 1);

  // The window closes before it handles the message, then a clip is reported
  // to the closed window.
  closing.reset();
  QTest::qWait(kQuietMs / 3);
  importer.Run(ScriptFindClip, 8, L"/f/eight.mp4");
  importer.Run(ScriptReportClipStatusAndForget, 8);
  EXPECT_EQ(importer.script->LiveClipCount(), 1) << "a message that cannot be posted holds nothing";
  importer.importer->StopCheck();
  manager_.reset();
  EXPECT_EQ(importer.script->LiveClipCount(), 0) << "the manager releases what the window never took";
}

}  // namespace
