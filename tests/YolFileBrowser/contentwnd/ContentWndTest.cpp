// The content window offscreen over real preset stores on a temporary data
// folder, with the scripted test importer: a whole check cycle, the clip
// cache's save throttle on an injected clock, the end of a stopped check,
// network and missing folders, the first view and the status texts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "ClipDoubles.h"
#include "IdleImporter.h"
#include "ImporterPlugins/ScriptedImporterControl.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolBrowserPlugin.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/contentwnd/ContentWndMessages.h"
#include "YolFileBrowser/contentwnd/ContentWndStatusText.h"
#include "YolFileBrowser/dialogs/CDlgWaiting.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/importers/ImporterMessages.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/store/GuidText.h"
#include "YolFileBrowser/views/calendar/CClipCalendarDateView.h"
#include "YolFileBrowser/views/calendar/CClipCalendarMonthView.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Module.h"
#include "support/RunProgram.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/WaitFor.h"

using platform::ComPtr;

namespace {

// The main frame's message that resets the list bar's clip-type choice.
constexpr UINT kResetTypeFilterMessage = 41002;
// AddPreset and the library test write this id into their folder settings to name the scripted
// importer as the one that checks the folder.
constexpr GUID kScriptedImporterId = platform::MakeGuid("5D0E6A41-8C3B-4E92-A7F4-1B6C9E2D8A30");

// The main frame's part in the cycle: the list bar's filter on 40990, and a
// record of everything else the window posts to it.
class FrameStandIn final : public QWidget, public platform::ui::MessageTarget {
 public:
  // Notes each message before acting on it, so a test can count messages whether or not the frame
  // answers them. The filter request carries an event pointer in wParam, which goes back to the
  // window unchanged with the filter text.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    messages.push_back(message);
    // The frame exists before the window is assigned to it, so a message that arrives while the
    // window is being created finds no content and is only recorded.
    if (message == WM_APPLY_KEYWORD_FILTER && content)
      content->FilteringFreeWord(filterText, reinterpret_cast<platform::Event*>(wParam));
    return 0;
  }
  CContentWnd* content = nullptr;
  // Stays empty in these tests, and an empty filter lets every clip through.
  std::wstring filterText;
  std::vector<UINT> messages;
};

// An importer that counts the clip registrations and folders it is given
// before passing every call on to the scripted importer.
class CountingImporter final : public platform::ComObject<IYolImporter> {
 public:
  // Put in the importer list in place of the real one before the window is made; the wrapped
  // importer still does the work, so the scripted checks go on as usual.
  explicit CountingImporter(ComPtr<IYolImporter> inner) : inner_(std::move(inner)) {}
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override { return inner_->GetImporterDesc(desc); }
  HRESULT ClearClips() noexcept override { return inner_->ClearClips(); }
  HRESULT RegisterClips(ULONG count, IYolClipInfo** clips) noexcept override {
    // Counts calls, not clips: one call with twenty clips adds one.
    ++registrations;
    return inner_->RegisterClips(count, clips);
  }
  HRESULT RemoveClip(IYolClipInfo* clip) noexcept override { return inner_->RemoveClip(clip); }
  ULONG GetClipCount() noexcept override { return inner_->GetClipCount(); }
  HRESULT GetClip(ULONG index, IYolClipInfo** clip) noexcept override { return inner_->GetClip(index, clip); }
  HRESULT StartCheck(CheckClipInfoNotifyCallback callback, void* context) noexcept override {
    return inner_->StartCheck(callback, context);
  }
  HRESULT StopCheck() noexcept override { return inner_->StopCheck(); }
  HRESULT CommitCheck() noexcept override { return inner_->CommitCheck(); }
  HRESULT AddFolder(IYolWatchFolderSetting* folder) noexcept override {
    ++folders;
    return inner_->AddFolder(folder);
  }
  HRESULT ClearFolders() noexcept override { return inner_->ClearFolders(); }

  int registrations = 0;
  int folders = 0;

 private:
  ComPtr<IYolImporter> inner_;
};

// An importer whose checks never start.
class RefusingImporter final : public IdleImporter<> {
 public:
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = {L"Refusing", platform::MakeGuid("0B7C54E2-6A1D-4F38-9E25-C3D81A6F4B90"), 0, 0, L"Refusing", L""};
    return S_OK;
  }
  HRESULT StartCheck(CheckClipInfoNotifyCallback, void*) noexcept override { return E_FAIL; }
};

// An importer that, like the movie importer, answers S_FALSE to a start while
// its check runs and leaves that check alone; the test ends the check, which
// then reports under the context it was started with.
class KeepingImporter final : public IdleImporter<> {
 public:
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = {L"Keeping", platform::MakeGuid("7E2A9C14-3B5D-4F60-8A17-D4C2E9B0F635"), 0, 0, L"Keeping", L""};
    return S_OK;
  }
  HRESULT StartCheck(CheckClipInfoNotifyCallback callback, void* context) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    // The new context is dropped here, so the end of the check will be reported under the context
    // of the earlier run.
    if (callback_) return S_FALSE;
    callback_ = callback;
    context_ = context;
    return S_OK;
  }
  HRESULT StopCheck() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    // Forgetting the callback is all a stop does; a later Finish finds none and reports nothing.
    callback_ = nullptr;
    return S_OK;
  }
  // Ends the running check as a check that ran to its end does.
  void Finish() {
    std::unique_lock<std::mutex> held(lock_);
    const CheckClipInfoNotifyCallback callback = std::exchange(callback_, nullptr);
    void* const context = context_;
    // The lock is released before the calls below because std::mutex is not recursive: a callback
    // that came back into StartCheck or StopCheck on this thread would block on it.
    held.unlock();
    if (!callback) return;
    // The update comes before the end, both under the context stored at the start.
    callback(this, CheckClipInfoNotify_Update, nullptr, context);
    callback(this, CheckClipInfoNotify_CheckDone, nullptr, context);
  }

 private:
  std::mutex lock_;
  CheckClipInfoNotifyCallback callback_ = nullptr;
  void* context_ = nullptr;
};

// Gives each test the scripted importer, loaded settings and a local preset store, but no window.
// Tests first prepare presets, settings, labels and extra importers and then call MakeWindow,
// because the window receives these parts in its constructor.
class ContentWndTest : public SettingsFixture {
 protected:
  void SetUp() override {
    // Nothing else in the fixture works without the plug-in, so loading it is a fatal check.
    ASSERT_EQ(plugin_.LoadPath(std::filesystem::path(VYRA_IMPORTER_TEST_PLUGINS) / "TestImScripted.yoli"), S_OK);
    ASSERT_EQ(CreateImportersFromModule(plugin_, nullptr, nullptr, importers_), S_OK);
    // The script interface belongs to the importer at index 0, and the tests that add importers
    // append them behind it.
    script_ = platform::QueryAs<ITestScriptedImporter>(importers_.at(0).Get());
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    localStore_ = OpenStore(CLSID_YolLocalCatalogInfoManager, data_.Path() / "local");
    // The folder must exist before a preset that names it is selected; otherwise the preset would
    // count as one with a missing search folder.
    std::filesystem::create_directories(folder_);
  }

  // The window goes first, while the importers it uses are still there. Each importer is then
  // stopped before its folders and clips are cleared. Tests that have removed their window
  // themselves set both pointers to null, which makes the first two lines do nothing.
  void TearDown() override {
    if (content_) content_->Destroy();
    delete frame_;
    for (const auto& importer : importers_) {
      importer->StopCheck();
      importer->ClearFolders();
      importer->ClearClips();
    }
  }

  // The id decides whether the store is a local or a network one; everything else about the two is
  // the same apart from the folder.
  ComPtr<IYolCatalogInfoManager> OpenStore(const GUID& id, const std::filesystem::path& folder) {
    ComPtr<IYolCatalogInfoManager> store;
    const CatalogInfoManagerArguments arguments{id, platform::WideFromPath(folder), L"Library", L"Favorites",
                                                L"/thumbs"};
    EXPECT_EQ(CreateCatalogInfoManager(store.ReleaseAndGetAddressOf(), arguments, log_.Get()), S_OK);
    return store;
  }

  // A user preset of the store whose search folder the scripted importer checks.
  ComPtr<IYolCatalogInfo> AddPreset(IYolCatalogInfoManager* store, const wchar_t* name, const std::wstring& folder) {
    ComPtr<IYolCatalogInfo> preset;
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name, kCatalogTypeUser, nullptr, store), S_OK);
    ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetFolderPath(folder.c_str()), S_OK);
    EXPECT_EQ(setting->SetImporterGuid(&kScriptedImporterId), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
    EXPECT_EQ(store->AddCatalogInfo(preset.Get()), S_OK);
    ComPtr<IYolCatalogInfo> stored;
    // Returns the object the store hands out under this name rather than the one built above, so a
    // test works with what the store holds. Names must therefore be unique within a store.
    EXPECT_EQ(store->GetCatalogInfo(name, stored.ReleaseAndGetAddressOf()), S_OK);
    return stored;
  }

  // Does not remove an earlier window. A test that needs a second one must destroy the first and
  // delete its frame before calling this again.
  void MakeWindow(ComPtr<IYolCatalogInfoManager> networkStore = nullptr, ComPtr<IUnknown> plugin = nullptr) {
    frame_ = new FrameStandIn();
    frame_->resize(800, 600);
    content_ = new CContentWnd(ContentWndParts{settings_,
                                               ComPtr<IYolProductBrowserSetting>(product_.Get()),
                                               nullptr,
                                               nullptr,
                                               localStore_,
                                               std::move(networkStore),
                                               {},
                                               localLabels_,
                                               networkLabels_,
                                               importers_,
                                               std::move(plugin),
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               ComPtr<IJovLogWriter>(log_.Get()),
                                               {}});
    // The clock is injected before Create, so times taken during creation already come from now_.
    content_->SetTickSource([this] { return now_; });
    ASSERT_TRUE(content_->Create(frame_));
    content_->setGeometry(frame_->rect());
    // From here on the frame can answer the window's filter requests.
    frame_->content = content_;
    // The frame has to be shown because several tests ask whether a view inside it is visible.
    frame_->show();
  }

  void Select(IYolCatalogInfo* preset) {
    // The message is posted, so it is handled once the event loop runs. It carries a raw pointer:
    // the caller must hold the preset until then.
    platform::ui::PostMessage(platform::ui::HandleOf(content_), WM_CATALOG_SELECT_CHANGED,
                              reinterpret_cast<WPARAM>(preset), 0);
    // Waits for any selection, not for this preset, and so fits the first selection in a window.
    // With a preset already chosen it would return at once, which is why tests that change the
    // selection call OnMessage directly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content_->SelectedPreset() != nullptr; }, kWaitCapMs));
  }

  void WaitForShownClips(std::size_t count) {
    // Counts the clips left after filtering. A failure ends this helper only; the calling test
    // goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content_->GetClipDoc()->clips->size() == count; }, kWaitCapMs))
        << content_->GetClipDoc()->clips->size() << " clips shown, not " << count;
  }

  // Counts the log line written when a save begins, so a save that fails is counted as well.
  int Saves() const { return log_->Count(RecordingLogWriter::Level::Info, L"save DB to ClipInfoList"); }

  // Reads the cache file with the sqlite3 program, independently of the store's own code. The
  // output keeps its line end, hence expected values such as "2\n".
  std::string Sql(const std::filesystem::path& cache, const std::string& sql) const {
    const ProgramResult result = RunProgram({"sqlite3", cache.string(), sql});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
  }

  // Declared before the importers and the script interface because members are destroyed in
  // reverse order: the objects that come from the module are released before the module itself.
  platform::Module plugin_;
  ImporterList importers_;
  ComPtr<ITestScriptedImporter> script_;
  std::shared_ptr<CBrowserSetting> settings_;
  ComPtr<IYolCatalogInfoManager> localStore_;
  std::filesystem::path folder_ = data_.Path() / "recordings";
  // Both label stores stay null unless a test sets them before MakeWindow.
  std::shared_ptr<CLabelSetting> localLabels_;
  std::shared_ptr<CLabelSetting> networkLabels_;
  // Stores a test makes itself; they outlive the window, whose watcher
  // reads their presets' folders.
  std::vector<ComPtr<IYolCatalogInfoManager>> standInStores_;
  FrameStandIn* frame_ = nullptr;
  CContentWnd* content_ = nullptr;
  // The window's time in milliseconds. It moves only when a test sets it, so save intervals do not
  // depend on the speed of the machine.
  DWORD now_ = 1000;
};

TEST_F(ContentWndTest, ACheckCycleShowsTheClipsSavesThemAndMarksThePresetParsed) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  MakeWindow();
  Select(knee.Get());
  EXPECT_EQ(content_->ClipDetection(), 1);
  // The script refuses to run until the importer's check has started, so repeating the call
  // doubles as the wait for that start.
  ASSERT_TRUE(QTest::qWaitFor([&] { return script_->Run(ScriptFindClip, 11, L"/r/a.mp4") == S_OK; }, kWaitCapMs))
      << "the importer's check was started";
  ASSERT_EQ(script_->Run(ScriptFindClip, 12, L"/r/b.mp4"), S_OK);
  ASSERT_EQ(script_->Run(ScriptReport, 2, nullptr), S_OK);
  WaitForShownClips(2);
  EXPECT_EQ(Saves(), 0) << "no save within the first minute";
  // Filtering changes the shown list alone; the empty filter below brings both clips back without
  // a new check.
  content_->FilteringFreeWord(L"Yamada Taro", nullptr);
  EXPECT_EQ(content_->GetClipDoc()->clips->size(), 0u);
  // The log gives the length of the text, here 11 characters with the blank, in place of the text
  // itself.
  EXPECT_TRUE(log_->Mentions(L"Keyword filtering : 11 characters"));
  EXPECT_FALSE(log_->Mentions(L"Yamada")) << "the filter text may name a patient";
  content_->FilteringFreeWord(L"", nullptr);
  EXPECT_EQ(content_->GetClipDoc()->clips->size(), 2u);
  // The scripted importer's clips are new ones; a real importer marks what it
  // read as valid, and only valid clips are stored.
  for (ULONG i = 0; i < importers_[0]->GetClipCount(); ++i) {
    ComPtr<IYolClipInfo> clip;
    ASSERT_EQ(importers_[0]->GetClip(i, clip.ReleaseAndGetAddressOf()), S_OK);
    platform::QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetClipValid(1);
  }

  ASSERT_EQ(script_->Run(ScriptFinish, 0, nullptr), S_OK);
  // Waits for both conditions, the end of the check and the save, because either might be seen
  // first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return content_->GetClipDoc()->checkRunning == 0 && Saves() == 1; }, kWaitCapMs));
  ComPtr<IYolCatalogInfo> stored;
  ASSERT_EQ(localStore_->GetCatalogInfo(L"Knee", stored.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(stored->GetParseDone(), 1);

  const std::filesystem::path cache = data_.Path() / "local" / "ClipCache" / "ClipCache.sqlite3";
  EXPECT_EQ(Sql(cache, "SELECT COUNT(*) FROM t_clip;"), "2\n");
  // The cache knows a preset by a number of its own, so the join leads from the preset's GUID to
  // that number and on to its clips.
  EXPECT_EQ(Sql(cache, "SELECT COUNT(*) FROM t_clip_cache JOIN t_catalog_id USING (CatalogId) WHERE CatalogGuid = '" +
                           platform::WideToUtf8(FormatGuidText(*knee->GetCatalogGuid())) + "';"),
            "2\n");
  EXPECT_EQ(Sql(cache, "SELECT COUNT(*) FROM t_clip WHERE ClipId NOT IN (SELECT ClipId FROM t_clip_cache);"), "0\n")
      << "no clip without a preset";

  // Leaving the preset saves once more and empties the importers.
  content_->CloseCatalog();
  // One save came from the end of the check and the second from closing.
  EXPECT_EQ(Saves(), 2);
  EXPECT_EQ(importers_[0]->GetClipCount(), 0u);
  EXPECT_EQ(content_->GetClipDoc()->clips->size(), 0u);
}

TEST_F(ContentWndTest, ASaveTheClipCacheRefusesIsLoggedAsAFailure) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  MakeWindow();
  Select(knee.Get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return script_->Run(ScriptFindClip, 11, L"/r/a.mp4") == S_OK; }, kWaitCapMs));
  ASSERT_EQ(script_->Run(ScriptReport, 2, nullptr), S_OK);
  WaitForShownClips(1);
  ComPtr<IYolClipInfo> clip;
  ASSERT_EQ(importers_[0]->GetClip(0, clip.ReleaseAndGetAddressOf()), S_OK);
  // Without this mark the clip would not be stored, no insert would take place and the trigger
  // below would never fire.
  platform::QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetClipValid(1);
  const std::filesystem::path cache = data_.Path() / "local" / "ClipCache" / "ClipCache.sqlite3";
  // The trigger aborts every insert into t_clip, so the failure arises inside the database while
  // the file itself stays readable for the last check.
  Sql(cache, "CREATE TRIGGER refusing BEFORE INSERT ON t_clip BEGIN SELECT RAISE(ABORT, 'refused'); END;");

  content_->CloseCatalog();
  // The attempt is counted although it fails; the error line below is what tells the two apart.
  EXPECT_EQ(Saves(), 1);
  // 80004005 is E_FAIL in hexadecimal, and the GUID in brackets names the preset whose clips were
  // not saved.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"SaveCatalogClipInfoList() failed : 80004005 (" +
                                                              FormatGuidText(*knee->GetCatalogGuid()) + L")"),
            1);
  EXPECT_EQ(Sql(cache, "SELECT COUNT(*) FROM t_clip;"), "0\n");
}

TEST_F(ContentWndTest, TheClipCacheIsWrittenAtMostOnceAMinuteDuringACheck) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  MakeWindow();
  Select(knee.Get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return script_->Run(ScriptFindClip, 1, L"/r/a.mp4") == S_OK; }, kWaitCapMs));
  // Sets the clock to a time counted from the selection, lets the importer report, and waits for
  // the clips to appear. Only then has the window handled the report, so the number of saves can
  // be read.
  const auto report = [&](DWORD atMs, std::size_t shown) {
    now_ = 1000 + atMs;
    ASSERT_EQ(script_->Run(ScriptReport, 2, nullptr), S_OK);
    WaitForShownClips(shown);
  };
  // The clock moves from 1000 to 31000, which is less than a minute.
  report(30000, 1);
  EXPECT_EQ(Saves(), 0) << "30 s after the selection";
  // Each report needs a new clip. With an unchanged count the wait in report would be satisfied at
  // once, before the window had handled anything.
  ASSERT_EQ(script_->Run(ScriptFindClip, 2, L"/r/b.mp4"), S_OK);
  report(61000, 2);
  EXPECT_EQ(Saves(), 1) << "61 s after the selection";
  ASSERT_EQ(script_->Run(ScriptFindClip, 3, L"/r/c.mp4"), S_OK);
  // At 63000 the last save, made at 62000, is one second old. The minute is counted from that save
  // and no longer from the selection.
  report(62000, 3);
  EXPECT_EQ(Saves(), 1) << "1 s after the last save";
}

TEST_F(ContentWndTest, AnImporterWhoseCheckDoesNotStartLetsTheCheckOfTheOthersEnd) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  // Added before MakeWindow, since the window is given the importer list when it is constructed.
  importers_.push_back(ComPtr<IYolImporter>(new RefusingImporter()));
  MakeWindow();
  Select(knee.Get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return script_->Run(ScriptFindClip, 11, L"/r/a.mp4") == S_OK; }, kWaitCapMs))
      << "the scripted importer's check was started";
  // The importer that failed to start does not end the run for the one that is still working.
  EXPECT_EQ(content_->GetClipDoc()->checkRunning, 1);
  ASSERT_EQ(script_->Run(ScriptFinish, 0, nullptr), S_OK);
  EXPECT_TRUE(QTest::qWaitFor([&] { return content_->GetClipDoc()->checkRunning == 0; }, kWaitCapMs))
      << "the check ends once the importer that started has finished";
  EXPECT_TRUE(log_->Mentions(L"an importer's check did not start"));
}

TEST_F(ContentWndTest, ARunStartedWhileAnImporterKeepsItsEarlierCheckEnds) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  // Held under its own type as well, because Finish is not part of the importer interface.
  const ComPtr<KeepingImporter> keeping(new KeepingImporter());
  importers_.push_back(ComPtr<IYolImporter>(keeping.Get()));
  MakeWindow();
  Select(knee.Get());
  // The first run must be under way before the second starts; otherwise the importer would have no
  // earlier check to keep.
  ASSERT_TRUE(QTest::qWaitFor([&] { return content_->GetClipDoc()->checkRunning == 1; }, kWaitCapMs));
  // A settled change in the folders starts the next run while both checks run.
  content_->OnMessage(WM_CHECK_IMPORTER_START, 1, 0);
  ASSERT_EQ(script_->Run(ScriptFinish, 0, nullptr), S_OK);
  // This importer answered S_FALSE to the second start, so its end arrives under the context of
  // the first run. The second run has to accept it, or it would never end.
  keeping->Finish();
  EXPECT_TRUE(QTest::qWaitFor([&] { return content_->GetClipDoc()->checkRunning == 0; }, kWaitCapMs))
      << "the second run ends once every importer's check has ended";
}

TEST_F(ContentWndTest, TheEndOfAStoppedCheckDoesNotMarkTheNextPresetParsed) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  // Both presets use the same folder and importer, so a late end of the check cannot be told apart
  // by its source.
  const auto hip = AddPreset(localStore_.Get(), L"Hip", platform::WideFromPath(folder_));
  MakeWindow();
  Select(knee.Get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return content_->GetClipDoc()->checkRunning == 1; }, kWaitCapMs));
  ASSERT_EQ(script_->Run(ScriptFinish, 0, nullptr), S_OK);
  // The notification thread posts the end of the check now; the window takes
  // it only after the next preset was chosen. A slow machine that posts later
  // makes this test pass without showing anything, never fail.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // A direct call is handled at once and so overtakes the end message that is already waiting in
  // the queue.
  content_->OnMessage(WM_CATALOG_SELECT_CHANGED, reinterpret_cast<WPARAM>(hip.Get()), 0);
  // Runs the event loop so that the waiting message from the first preset is delivered while the
  // second is selected.
  QTest::qWait(200);
  ComPtr<IYolCatalogInfo> stored;
  ASSERT_EQ(localStore_->GetCatalogInfo(L"Hip", stored.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(stored->GetParseDone(), 0);
  EXPECT_EQ(content_->GetClipDoc()->checkRunning, 1) << "the new preset's check still runs";
}

TEST_F(ContentWndTest, AReferenceOnlyNetworkPresetStartsNoCheckAndStillHandsTheEventBack) {
  // Turned off before the selection; this setting is what makes the network preset reference-only.
  settings_->SetNetworkShareUseClipDetect(0);
  const auto networkStore = OpenStore(CLSID_YolNetworkCatalogInfoManager, data_.Path() / "share");
  const auto shared = AddPreset(networkStore.Get(), L"Shared", platform::WideFromPath(folder_));
  MakeWindow(networkStore);
  Select(shared.Get());
  EXPECT_EQ(content_->ClipDetection(), 0);
  QTest::qWait(100);
  // The script answers E_UNEXPECTED while no check runs, which serves here as proof that none was
  // started.
  EXPECT_EQ(script_->Run(ScriptFindClip, 1, L"/r/a.mp4"), E_UNEXPECTED) << "no check was started";
  // Both the ordinary and the forced refresh are accepted as commands and still must not start a
  // check.
  for (const UINT refresh : {kCmdRefreshPresetView, kCmdForceRefreshPresetView}) {
    ASSERT_TRUE(content_->OnCommand(refresh));
    QTest::qWait(100);
    EXPECT_EQ(script_->Run(ScriptFindClip, 1, L"/r/a.mp4"), E_UNEXPECTED) << refresh << " started a check";
  }

  // Stands for a sender that waits until the window has taken its update. If the window skipped
  // the message without setting the event, such a sender would stay blocked.
  platform::Event handBack(platform::Event::ResetMode::Manual);
  content_->OnMessage(WM_CHECK_IMPORTER_CLIP_INFO_UPDATE, 1, reinterpret_cast<LPARAM>(&handBack));
  // A wait of 0 only looks at the event, so it must already be set when OnMessage returns.
  EXPECT_EQ(handBack.Wait(0), WAIT_OBJECT_0);
  content_->CloseCatalog();
  EXPECT_EQ(Saves(), 0) << "a reference-only preset never writes the clip cache";
}

TEST_F(ContentWndTest, ALostNetworkStoreEndsTheSelectionBeforeAnythingChanges) {
  const auto networkFolder = data_.Path() / "share";
  const auto networkStore = OpenStore(CLSID_YolNetworkCatalogInfoManager, networkFolder);
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  MakeWindow(networkStore);
  // The database file disappears after the store was opened. The preset chosen below is a local
  // one, so the test also shows that the network store is checked whichever store the preset comes
  // from.
  std::filesystem::remove(networkFolder / "Catalog" / "Catalog.sqlite3");
  ScopedServices services;
  ScriptedMessageBoxes boxes;
  services->messageBoxes = &boxes;
  // One answer is prepared for the one message box expected; the second selection must get by
  // without another.
  boxes.Answer(IDOK);
  content_->OnMessage(WM_CATALOG_SELECT_CHANGED, reinterpret_cast<WPARAM>(knee.Get()), 0);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, L"Confirm");
  // The selection is given up entirely, even though the local preset itself could be reached.
  EXPECT_EQ(content_->SelectedPreset(), nullptr);
  EXPECT_EQ(content_->findChild<CDlgWaiting*>(), nullptr) << "the waiting popup goes with the handler";
  // Once lost, the store is not asked again: the next selection goes through.
  content_->OnMessage(WM_CATALOG_SELECT_CHANGED, reinterpret_cast<WPARAM>(knee.Get()), 0);
  EXPECT_EQ(boxes.Requests().size(), 1u);
  EXPECT_NE(content_->SelectedPreset(), nullptr);
}

// Message boxes that note whether the content window shows its waiting popup.
class NoteWatchingBoxes final : public platform::ui::MessageBoxService {
 public:
  class Box final : public platform::ui::MessageBox {
   public:
    // Answers at once and shows nothing, so the handler is not held up.
    int Run() override { return IDOK; }
    void End(int) override {}
  };
  std::unique_ptr<platform::ui::MessageBox> Create(const platform::ui::MessageBoxRequest&) override {
    // The popup is found by its object name, which is its dialog id written as a number.
    auto* waiting = content ? content->findChild<CDlgWaiting*>(QString::number(CDlgWaiting::kDialogId)) : nullptr;
    // A popup that exists but is hidden gives an empty text, so the comparison in the test also
    // proves that it was visible.
    noteText = waiting && waiting->isVisible() ? waiting->Message()->text().toStdWString() : L"";
    if (waiting) {
      centredOnView = waiting->parentWidget() == content->CurrentView()->GetView();
      background = waiting->palette().color(QPalette::Window);
    }
    return std::make_unique<Box>();
  }
  CContentWnd* content = nullptr;
  std::wstring noteText;
  bool centredOnView = false;
  QColor background;
};

TEST_F(ContentWndTest, TheWaitingPopupStandsOverTheViewWhileAPresetLoads) {
  const auto networkFolder = data_.Path() / "share";
  const auto networkStore = OpenStore(CLSID_YolNetworkCatalogInfoManager, networkFolder);
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  MakeWindow(networkStore);
  // The lost store is what leads to a message box, and the box is the test's chance to look at the
  // popup while the selection is still being handled.
  std::filesystem::remove(networkFolder / "Catalog" / "Catalog.sqlite3");
  ScopedServices services;
  NoteWatchingBoxes boxes;
  boxes.content = content_;
  services->messageBoxes = &boxes;
  content_->OnMessage(WM_CATALOG_SELECT_CHANGED, reinterpret_cast<WPARAM>(knee.Get()), 0);
  // These values were stored by the box service during the call; afterwards the popup is gone.
  EXPECT_EQ(boxes.noteText, L"Loading preset information. Please wait a moment.");
  EXPECT_TRUE(boxes.centredOnView);
  EXPECT_EQ(boxes.background, QColor(67, 67, 67));
}

TEST_F(ContentWndTest, AMissingUncFolderWarnsAndKeepsTheClipCacheOfThatPreset) {
  // Names under .invalid are reserved and never resolve, so the folder is missing on every
  // machine.
  const auto far = AddPreset(localStore_.Get(), L"Far", L"//nohost.invalid/share/recordings");
  MakeWindow();
  Select(far.Get());
  // The two sentences follow each other without a blank, exactly as SearchFolderWarningText joins
  // them.
  EXPECT_EQ(content_->GetSearchFolderWarningText(),
            L"The search folder does not exist.Please check the network connection.");
  ASSERT_EQ(content_->UnreachablePresets().size(), 1u);
  // The preset is remembered by its GUID, not by its name or folder.
  EXPECT_EQ(content_->UnreachablePresets()[0], *far->GetCatalogGuid());
  content_->CloseCatalog();
  // Leaving the preset skips the save. The empty list only means that the folder could not be
  // reached, and saving it would wipe the clips stored earlier.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"Skipped as no update needed"), 1);
}

TEST_F(ContentWndTest, AShareLoginIsCheckedWithoutThePasswordReachingTheLog) {
  const auto share = AddPreset(localStore_.Get(), L"Share", platform::WideFromPath(folder_));
  ComPtr<IYolWatchFolderSetting> setting;
  ASSERT_EQ(share->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  // The login is set on the setting object that the stored preset handed out, before the window
  // exists to select the preset.
  ASSERT_EQ(setting->SetUserNamePassword(L"viewer", L"s3cret-share"), S_OK);
  MakeWindow();
  Select(share.Get());
  // The mask has six characters whatever the password is; the one used here has twelve, so the log
  // does not reveal its length either.
  EXPECT_TRUE(log_->Mentions(L"try connect network share folder. username : viewer, password : xxxxxx"));
  EXPECT_TRUE(log_->Mentions(L"connection succeeded")) << "a readable folder needs no login";
  EXPECT_FALSE(log_->Mentions(L"s3cret-share"));
}

TEST_F(ContentWndTest, AClipWithoutATypeCountsAsAVideoForTheClipTypeFilter) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  // Clips without a type are hidden by 0x20000 and shown by 0x10000, and therefore also by
  // 0x30000, which has both bits set.
  for (const auto& [filter, shown] : {std::pair{0x20000, 0u}, std::pair{0x10000, 2u}, std::pair{0x30000, 2u}}) {
    settings_->SetClipTypeFilter(filter);
    MakeWindow();
    Select(knee.Get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return script_->Run(ScriptFindClip, 1, L"/r/a.mp4") == S_OK; }, kWaitCapMs));
    ASSERT_EQ(script_->Run(ScriptFindClip, 2, L"/r/b.mp4"), S_OK);
    ASSERT_EQ(script_->Run(ScriptFinish, 0, nullptr), S_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return content_->GetClipDoc()->checkRunning == 0; }, kWaitCapMs));
    // Clips whose importer gave them no type; the list is built once more.
    for (ULONG i = 0; i < importers_[0]->GetClipCount(); ++i) {
      ComPtr<IYolClipInfo> clip;
      ASSERT_EQ(importers_[0]->GetClip(i, clip.ReleaseAndGetAddressOf()), S_OK);
      ASSERT_EQ(platform::QueryAs<IYolClipInfoSetter>(clip.Get())->SetClipType(0), S_OK);
    }
    // Each time the list is rebuilt the window asks the frame to apply the keyword filter, so a
    // higher count shows that the refresh has been carried out. The size of the list would not do
    // as a sign, as it may stay the same.
    const auto filtered = [&] { return std::ranges::count(frame_->messages, WM_APPLY_KEYWORD_FILTER); };
    const auto before = filtered();
    platform::ui::PostMessage(platform::ui::HandleOf(content_), WM_CLIP_LIST_REFRESH, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filtered() > before; }, kWaitCapMs));
    // The count before filtering stays at 2 in all three passes; the clip type only decides how
    // many of them are shown.
    EXPECT_EQ(content_->GetClipDoc()->unfilteredClipCount, 2) << filter;
    EXPECT_EQ(content_->GetClipDoc()->clips->size(), shown) << filter;
    content_->Destroy();
    delete frame_;
    // Both pointers are cleared so that TearDown does not touch the deleted window should the loop
    // end here.
    frame_ = nullptr;
    content_ = nullptr;
    // The importer outlives the window, and the next pass must not start with the folders and
    // clips of this one.
    importers_[0]->ClearFolders();
    importers_[0]->ClearClips();
  }
}

TEST_F(ContentWndTest, TheBackgroundTextNamesTheClipWhoseThumbnailIsMade) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  MakeWindow();
  Select(knee.Get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return script_->Run(ScriptFindClip, 1, L"/r/a.mp4") == S_OK; }, kWaitCapMs));
  ASSERT_EQ(script_->Run(ScriptFinish, 0, nullptr), S_OK);
  WaitForShownClips(1);
  ComPtr<IYolClipInfo> clip = (*content_->GetClipDoc()->clips)[0];
  ASSERT_EQ(platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get())->SetTitle(L"Knee arthroscopy"), S_OK);
  CClipBaseView* view = content_->CurrentView();
  // The index refers to the shown list, and a percentage below 100 means that the thumbnail is
  // still being made.
  view->progressIndex = 0;
  view->progressPercent = 40;
  EXPECT_EQ(content_->GetBackgroundTaskText(), L"Creating the thumbnail for title Knee arthroscopy");
  // At 100 the work is done and the text disappears, although the index still names the clip.
  view->progressPercent = 100;
  EXPECT_EQ(content_->GetBackgroundTaskText(), L"");
  view->progressIndex = 5;
  view->progressPercent = 0;
  EXPECT_EQ(content_->GetBackgroundTaskText(), L"") << "an index past the list names nothing";
}

TEST_F(ContentWndTest, LeavingAPresetClearsTheFiltersUnlessTheSamePresetIsChosenAgain) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  const auto hip = AddPreset(localStore_.Get(), L"Hip", platform::WideFromPath(folder_));
  MakeWindow();
  // Returns how often the frame was told to reset the clip type and to clear the keyword, in that
  // order.
  const auto resets = [&] {
    return std::pair{std::ranges::count(frame_->messages, kResetTypeFilterMessage),
                     std::ranges::count(frame_->messages, kClearKeywordMessage)};
  };
  // Calls the handler directly, then runs the event loop for a moment so that messages posted to
  // the frame arrive before they are counted.
  const auto choose = [&](IYolCatalogInfo* preset) {
    content_->OnMessage(WM_CATALOG_SELECT_CHANGED, reinterpret_cast<WPARAM>(preset), 0);
    QTest::qWait(50);
  };
  choose(knee.Get());
  // Whatever the first selection sends is the baseline; the checks below count from there.
  const auto first = resets();
  EXPECT_EQ(first.first, first.second);
  choose(hip.Get());
  EXPECT_EQ(resets().first, first.first + 1);
  EXPECT_EQ(resets().second, first.second + 1);
  // The same preset again, found anew by its name in another letter case.
  ComPtr<IYolCatalogInfo> again;
  ASSERT_EQ(localStore_->GetCatalogInfo(L"Hip", again.ReleaseAndGetAddressOf()), S_OK);
  // The changed name leaves the preset's identity as it was, so the window must see it as the
  // preset already chosen.
  EXPECT_EQ(again->SetCatalogName(L"HIP"), S_OK);
  choose(again.Get());
  EXPECT_EQ(resets().first, first.first + 1) << "the same preset keeps its filters";
  settings_->SetKeepCondition(1);
  // This is a different preset, so without the setting the count would rise by one, as it did from
  // Knee to Hip.
  choose(knee.Get());
  EXPECT_EQ(resets().first, first.first + 1) << "kept by the setting";
}

TEST_F(ContentWndTest, ASelectionReadsTheLabelsWithTheNetworkStoresWinningWhenOpen) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  // Saves a title to a label store in the given folder. The title also remains in the shared
  // settings afterwards, so each case overwrites it before the selection.
  const auto store = [&](const std::filesystem::path& folder, const wchar_t* title) {
    auto labels = std::make_shared<CLabelSetting>(log_.Get());
    EXPECT_EQ(labels->Open(platform::WideFromPath(folder).c_str()), S_OK);
    settings_->SetLabelTitle(0, title);
    EXPECT_EQ(labels->SaveLabelInfo(*settings_), S_OK);
    return labels;
  };
  localLabels_ = store(data_.Path() / "local-labels", L"Local red");
  networkLabels_ = std::make_shared<CLabelSetting>(log_.Get());  // never opened
  // If the selection did not read the labels, this text would still be there at the check.
  settings_->SetLabelTitle(0, L"Unsaved");
  MakeWindow();
  Select(knee.Get());
  EXPECT_STREQ(settings_->GetLabelTitle(0), L"Local red") << "a closed network store leaves the local labels";

  networkLabels_ = store(data_.Path() / "share-labels", L"Shared red");
  settings_->SetLabelTitle(0, L"Unsaved");
  // The label stores are handed over in the constructor, so the changed network store needs a new
  // window.
  content_->Destroy();
  delete frame_;
  MakeWindow();
  Select(knee.Get());
  EXPECT_STREQ(settings_->GetLabelTitle(0), L"Shared red");
}

TEST_F(ContentWndTest, TheDeleteMenuCommandRunsOnlyWhileTheDeleteButtonIsEnabled) {
  MakeWindow();
  settings_->SetDeleteButtonEnable(0);
  // The command counts as handled even when the button is disabled; the missing log line is what
  // shows that nothing was started.
  EXPECT_TRUE(content_->OnCommand(kCmdDeleteClip));
  EXPECT_FALSE(log_->Mentions(L"delete button pushed"));
  settings_->SetDeleteButtonEnable(1);
  EXPECT_TRUE(content_->OnCommand(kCmdDeleteClip));
  EXPECT_TRUE(log_->Mentions(L"delete button pushed"));
}

// A customisation plug-in that sets the idle logout.
class IdleLogoutPlugin final : public platform::ComObject<IYolPluginLogoutSetting> {
 public:
  HRESULT GetLogoutSetting(INT* enabled, INT* seconds) noexcept override {
    *enabled = 1;
    *seconds = 90;
    return answer;
  }
  HRESULT answer = S_OK;
};

TEST_F(ContentWndTest, TheCustomisationPluginSetsTheIdleLogout) {
  settings_->SetIdleLogout(0, 600);
  ComPtr<IdleLogoutPlugin> plugin(new IdleLogoutPlugin());
  plugin->answer = E_FAIL;
  // The cast picks the interface through which the object is handed over as IUnknown.
  MakeWindow(nullptr, ComPtr<IUnknown>(static_cast<IYolPluginLogoutSetting*>(plugin.Get())));
  EXPECT_EQ(settings_->GetIdleLogoutEnabled(), 0) << "a failed answer changes nothing";
  EXPECT_EQ(settings_->GetIdleLogoutSeconds(), 600);
  // The plug-in is asked while a window is being made, so its new answer takes effect only with a
  // second window.
  content_->Destroy();
  delete frame_;
  plugin->answer = S_OK;
  MakeWindow(nullptr, ComPtr<IUnknown>(static_cast<IYolPluginLogoutSetting*>(plugin.Get())));
  EXPECT_EQ(settings_->GetIdleLogoutEnabled(), 1);
  EXPECT_EQ(settings_->GetIdleLogoutSeconds(), 90);
}

TEST_F(ContentWndTest, TheBusyQueryAnswersWhetherClipsAreBeingDragged) {
  MakeWindow();
  const HWND window = platform::ui::HandleOf(content_);
  // SendMessage calls the handler and returns its result, which is how the frame learns the answer
  // without waiting.
  EXPECT_EQ(platform::ui::SendMessage(window, WM_QUERY_CLIP_DRAGGING, 0, 0), FALSE);
  content_->GetClipDoc()->dragging = 1;
  EXPECT_EQ(platform::ui::SendMessage(window, WM_QUERY_CLIP_DRAGGING, 0, 0), TRUE);
}

TEST_F(ContentWndTest, TheFreeSpaceTextFollowsTheSelectedPresetsFolder) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  const auto nowhere = AddPreset(localStore_.Get(), L"Nowhere", platform::WideFromPath(data_.Path() / "gone"));
  MakeWindow();
  EXPECT_EQ(content_->UpdateDiskFreeSpaceText(), S_FALSE) << "no preset selected";
  Select(knee.Get());
  // Searching backwards from position 0 can match at the start only, so this tests the beginning
  // of the text. The amount after it depends on the machine.
  EXPECT_EQ(content_->GetDiskFreeSpaceText().rfind(L"Free space : ", 0), 0u) << content_->GetDiskFreeSpaceText();
  // Sent directly, because Select would not wait while Knee is still the selected preset.
  content_->OnMessage(WM_CATALOG_SELECT_CHANGED, reinterpret_cast<WPARAM>(nowhere.Get()), 0);
  EXPECT_EQ(content_->GetDiskFreeSpaceText(), L"") << "a missing folder has no free space";
}

TEST_F(ContentWndTest, TheStartupViewTypeChoosesTheFirstView) {
  struct Case {
    INT startup;
    INT stored;
  };
  // Start types 1 and 2 are both stored as view type 1, and 5 stays 5. The values 7 and -2 fall
  // back to 0, and a view is open in every case.
  for (const Case c : {Case{2, 1}, Case{1, 1}, Case{7, 0}, Case{-2, 0}, Case{0, 0}, Case{5, 5}}) {
    settings_->SetStartupClipViewType(c.startup);
    MakeWindow();
    EXPECT_EQ(settings_->GetClipViewType(), c.stored) << c.startup;
    EXPECT_NE(content_->CurrentView(), nullptr) << c.startup;
    content_->Destroy();
    delete frame_;
    frame_ = nullptr;
    content_ = nullptr;
  }
}

TEST_F(ContentWndTest, FoldersMayBeDroppedOnlyWithAPresetOfALocalOrNetworkStore) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  MakeWindow();
  const HWND window = platform::ui::HandleOf(content_);
  // With no preset selected there is no folder setting that a dropped folder could go to.
  EXPECT_EQ(platform::ui::SendMessage(window, WM_QUERY_FOLDER_DROP, 0, 0), FALSE);
  Select(knee.Get());
  EXPECT_EQ(platform::ui::SendMessage(window, WM_QUERY_FOLDER_DROP, 0, 0), TRUE);
}

TEST_F(ContentWndTest, ALibraryHandsEachImporterTheClipsOfEachClipCacheAtOnce) {
  const auto networkStore = OpenStore(CLSID_YolNetworkCatalogInfoManager, data_.Path() / "share");
  AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  AddPreset(localStore_.Get(), L"Hip", platform::WideFromPath(folder_));
  // A preset in the other store with the same folder and importer; it must not be counted in the
  // local library's totals.
  AddPreset(networkStore.Get(), L"Shared", platform::WideFromPath(folder_));
  ComPtr<CountingImporter> counting(new CountingImporter(importers_[0]));
  // The wrapper takes the importer's place before the window is made, so it sees every
  // registration and folder.
  importers_[0] = ComPtr<IYolImporter>(counting.Get());
  MakeWindow(networkStore);
  ComPtr<IYolCatalogInfo> library;
  ASSERT_EQ(localStore_->GetLibraryCatalogInfo(library.ReleaseAndGetAddressOf()), S_OK);
  Select(library.Get());
  // The clips of both presets arrive in one call because they come from the same cache; handing
  // them over preset by preset would count 2.
  EXPECT_EQ(counting->registrations, 1) << "one clip cache, one importer";
  EXPECT_EQ(counting->folders, 2) << "the library's two presets";
  EXPECT_EQ(content_->GetClipDoc()->GetSearchFolderCount(), 2);
}

// A clip cache that loads one preset at a time: a preset it cannot load
// fails the library's selection whichever preset it is, so that no check
// starts over clips that were not loaded.
TEST_F(ContentWndTest, APresetTheClipCacheCannotLoadFailsALibrarySelection) {
  // loads holds one result for each preset in the order they are loaded, and conditionsLoaded
  // tells whether the selection gets as far as the presets' conditions.
  struct Case {
    const char* what;
    std::vector<HRESULT> loads;
    bool conditionsLoaded;
  };
  const Case cases[] = {
      {"every preset loaded", {S_OK, S_OK}, true},
      {"the first preset failed", {E_FAIL, S_OK}, false},
      {"the last preset failed", {S_OK, E_FAIL}, false},
  };
  MakeWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto cache = RecordingClipOwner::Create();
    cache->loadResults = c.loads;
    const auto store = StubCatalogStore::Create();
    store->clipCache = ComPtr<IYolClipCacheControl>(cache.Get());
    // Kept in the fixture because the window stays open across all cases and still refers to
    // earlier stores.
    standInStores_.emplace_back(store.Get());
    for (const wchar_t* name : {L"Knee", L"Hip"}) {
      ComPtr<IYolCatalogInfo> preset;
      ASSERT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name, kCatalogTypeUser, nullptr, store.Get()), S_OK);
      ComPtr<IYolWatchFolderSetting> setting;
      ASSERT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
      ASSERT_EQ(setting->SetFolderPath(platform::WideFromPath(folder_).c_str()), S_OK);
      ASSERT_EQ(setting->SetImporterGuid(&kScriptedImporterId), S_OK);
      ASSERT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
      store->userPresets.push_back(preset);
    }
    ComPtr<IYolCatalogInfo> library;
    ASSERT_EQ(
        CreateCatalogInfo(library.ReleaseAndGetAddressOf(), L"Library", kCatalogTypeLibrary, nullptr, store.Get()),
        S_OK);
    // The log grows across the cases, so each one compares with the count at its own start.
    const int conditionLoads = log_->Count(RecordingLogWriter::Level::Info, L"load preset condition");
    platform::ui::PostMessage(platform::ui::HandleOf(content_), WM_CATALOG_SELECT_CHANGED,
                              reinterpret_cast<WPARAM>(library.Get()), 0);
    // Waits for this very library. The selection of the previous case is still in place, so a wait
    // for any selection would end at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content_->SelectedPreset() == library.Get(); }, kWaitCapMs));
    // The second preset is loaded even after the first has failed; one failure does not cut the
    // loop short.
    EXPECT_EQ(cache->calls.size(), 2u) << "each preset is loaded";
    EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"load preset condition") > conditionLoads,
              c.conditionsLoaded);
  }
}

// The pane below the clip views, as far as the routing sees it.
class PaneStandIn final : public QWidget, public platform::ui::CommandTarget {
 public:
  using QWidget::QWidget;
  bool OnCommand(UINT id) override {
    // Records the command and claims it as handled, so the order of the recorded ids shows what
    // was routed here.
    commands.push_back(id);
    return true;
  }
  bool OnUpdateCommand(UINT, platform::ui::CommandState&) override { return false; }
  std::vector<UINT> commands;
};

TEST_F(ContentWndTest, CopyAndSelectAllFollowTheFocusIntoThePropertiesPane) {
  MakeWindow();
  auto* pane = new PaneStandIn(frame_);
  auto* field = new QLineEdit(pane);
  pane->setGeometry(0, 500, 800, 100);
  pane->show();
  // The window knows the pane by its handle alone; this is what it compares the focus with.
  content_->SetClipPropWnd(platform::ui::HandleOf(pane));
  frame_->activateWindow();
  // Keyboard focus needs an active window, and activation takes effect through the event loop,
  // hence the wait before and after setFocus.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == frame_; }, kWaitCapMs));
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, kWaitCapMs));
  // The focus is in a child of the pane, not in the pane itself, so the routing has to look at the
  // parents of the focused widget.
  content_->OnCommand(kCmdEditCopy);
  content_->OnCommand(kCmdSelectAll);
  content_->OnCommand(kCmdLabel1);
  EXPECT_EQ(pane->commands, (std::vector<UINT>{kCmdEditCopy, kCmdSelectAll})) << "labels always go to the view";

  content_->CurrentView()->GetView()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != field; }, kWaitCapMs));
  content_->OnCommand(kCmdEditCopy);
  // Still the two commands from before: the third copy did not reach the pane.
  EXPECT_EQ(pane->commands.size(), 2u) << "with the focus in a view, the view copies";
}

TEST_F(ContentWndTest, ADayOpenedInTheMonthViewShowsTheDayOrTheCalendarReport) {
  struct Case {
    INT moveTo;
    INT viewType;
    CContentWnd::ViewSlot slot;
  };
  // The setting decides where a day opens: 0 leads to the day view, stored as view type 5, and 1
  // to the calendar report, stored as 6.
  for (const Case c : {Case{0, 5, CContentWnd::kCalendarDateSlot}, Case{1, 6, CContentWnd::kCalendarReportSlot}}) {
    settings_->SetCalendarMonthMoveTo(c.moveTo);
    MakeWindow();
    ASSERT_TRUE(content_->OnCommand(kCmdCalendarMonthView));
    ASSERT_EQ(settings_->GetClipViewType(), 4);
    content_->OnMessage(WM_SHOW_CALENDAR_CLIP, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(settings_->GetClipViewType(), c.viewType) << c.moveTo;
    EXPECT_EQ(content_->CurrentView(), content_->View(c.slot)) << c.moveTo;
    EXPECT_TRUE(content_->CurrentView()->GetView()->isVisible()) << c.moveTo;
    // Both views live in the same window, so the month view has to be hidden when the other one is
    // shown.
    EXPECT_FALSE(content_->View(CContentWnd::kCalendarMonthSlot)->GetView()->isVisible()) << c.moveTo;
    content_->Destroy();
    delete frame_;
    frame_ = nullptr;
    content_ = nullptr;
  }
}

// The month view hands the day view the day pressed last when a click on a
// day without clips has cleared the selection and no clip is under the cursor.
TEST_F(ContentWndTest, TheDayViewOpensOnTheDayLastPressedInTheMonthView) {
  MakeWindow();
  ASSERT_TRUE(content_->OnCommand(kCmdCalendarMonthView));
  auto* month = dynamic_cast<CClipCalendarMonthView*>(content_->View(CContentWnd::kCalendarMonthSlot));
  ASSERT_NE(month, nullptr);
  // Three clips on each of 1 to 10 March 2024, check sums 1 to 30 in date order.
  auto clips = std::make_shared<ClipList>();
  for (LONG i = 0; i < 30; ++i) {
    ClipDoubleSpec spec;
    spec.checkSum = i + 1;
    // i / 3 gives the day and i % 3 the hour: for i = 13 the clip is on 5 March at 1 o'clock and
    // has check sum 14.
    spec.rawRecordDate = Date(2024, 3, static_cast<WORD>(1 + i / 3), static_cast<WORD>(i % 3));
    clips->push_back(MakeClipDouble(spec));
  }
  month->SetClipDoc(clips, TRUE);
  month->RefreshClips();
  QCoreApplication::processEvents();
  // Grabbing the viewport draws it, so the geometry read below belongs to a month that has been
  // laid out and painted.
  month->viewport()->grab();
  const CalendarMonthGeometry geometry = month->MonthGeometry();
  const auto dayCentre = [&](int day) {
    // Works out the middle of a day's cell from the view's own geometry, so the clicks do not
    // depend on fixed pixel positions.
    return geometry.DayCell(geometry.Grid(geometry.Block(0)), month->FirstMonth(), day).center();
  };
  QTest::mouseClick(month->viewport(), Qt::LeftButton, Qt::NoModifier, dayCentre(5));
  // The 20th has no clips. The click on it clears the selection, yet the day view is still
  // expected to open on 5 March.
  QTest::mouseClick(month->viewport(), Qt::LeftButton, Qt::NoModifier, dayCentre(20));
  ASSERT_TRUE(content_->GetClipDoc()->selection.empty());

  ASSERT_TRUE(content_->OnCommand(kCmdCalendarDateView));
  auto* date = dynamic_cast<CClipCalendarDateView*>(content_->View(CContentWnd::kCalendarDateSlot));
  ASSERT_NE(date, nullptr);
  // Without room to scroll the first clip would be at the top whatever day was asked for, and the
  // check below would say nothing.
  ASSERT_GT(date->verticalScrollBar()->maximum(), 0) << "the ten days do not fit";
  date->viewport()->grab();
  const int top = date->GetTopClipCheckSum();
  // Check sums 13 to 15 belong to 5 March, and (13 - 1) / 3 up to (15 - 1) / 3 all give 4, the
  // fifth day counted from 0. Any of its three clips may be at the top.
  EXPECT_EQ((top - 1) / 3, 4) << "a clip of 5 March at the top, not " << top;
}

// The parameter is the command that opens a view, so one test body serves several tile views.
class ContentWndViews : public ContentWndTest, public testing::WithParamInterface<UINT> {};

TEST_P(ContentWndViews, TileViewAfterACheck) {
  const auto knee = AddPreset(localStore_.Get(), L"Knee", platform::WideFromPath(folder_));
  MakeWindow();
  Select(knee.Get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return script_->Run(ScriptFindClip, 1, L"/r/a.mp4") == S_OK; }, kWaitCapMs));
  ASSERT_EQ(script_->Run(ScriptFindClip, 2, L"/r/b.mp4"), S_OK);
  ASSERT_EQ(script_->Run(ScriptFinish, 0, nullptr), S_OK);
  WaitForShownClips(2);
  ASSERT_TRUE(content_->OnCommand(GetParam()));
  // The state starts out cleared, so checked can only be true if the window sets it for the view
  // that is now open.
  platform::ui::CommandState state{};
  ASSERT_TRUE(content_->OnUpdateCommand(GetParam(), state));
  EXPECT_TRUE(state.checked);
  EXPECT_TRUE(content_->CurrentView()->GetView()->isVisible());
  // The view must fill the whole window, also when it was created after the window got its size.
  EXPECT_EQ(content_->CurrentView()->GetView()->geometry(), content_->rect());
  SaveScreenshot(*frame_);
}

INSTANTIATE_TEST_SUITE_P(Tiles, ContentWndViews, testing::Values(kCmdIconView, kCmdThumbListView));

TEST(ContentWndStatusText, FreeSpaceInTheLargestUnitItFills) {
  struct Case {
    ULONGLONG bytes;
    const wchar_t* text;
  };
  // Amounts are rounded down, never up: one byte less than 1 MB is 1023 KB, and 1.5 GB is shown as
  // 1 GB. GB is the largest unit, so 5 * 2^40 bytes become 5120 GB.
  const Case cases[] = {
      {0, L"Free space : 0 byte"},           {1023, L"Free space : 1023 byte"},
      {1024, L"Free space : 1 KB"},          {(1ULL << 20) - 1, L"Free space : 1023 KB"},
      {1ULL << 20, L"Free space : 1 MB"},    {(1ULL << 30) + (1ULL << 29), L"Free space : 1 GB"},
      {5ULL << 40, L"Free space : 5120 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeSpaceText(c.bytes), c.text) << c.bytes;
}

TEST(ContentWndStatusText, SearchFolderWarnings) {
  // The arguments are the missing folders and the number of folders searched. Nothing missing or
  // nothing searched gives no warning. With a single folder the text says that it does not exist,
  // with several that one of the presets lacks its folder. A missing path that starts with two
  // slashes adds the advice about the network.
  EXPECT_EQ(SearchFolderWarningText({}, 1), L"");
  EXPECT_EQ(SearchFolderWarningText({L"/gone"}, 0), L"");
  EXPECT_EQ(SearchFolderWarningText({L"/gone"}, 1), L"The search folder does not exist.");
  EXPECT_EQ(SearchFolderWarningText({L"/gone"}, 3), L"A preset without a search folder was found.");
  EXPECT_EQ(SearchFolderWarningText({L"/gone", L"//server/share"}, 3),
            L"A preset without a search folder was found.Please check the network connection.");
}

TEST(ContentWndStatusText, TheAnalysedClipIsNamedWithItsPlugin) {
  EXPECT_EQ(AnalysingClipText(L"Knee arthroscopy", L"Motion scope"),
            L"Analyzing clip Knee arthroscopy with Motion scope");
  // The title is a single blank, which together with the blanks on either side makes three in a
  // row.
  EXPECT_EQ(AnalysingClipText(L" ", L"Motion scope"), L"Analyzing clip   with Motion scope") << "an untitled clip";
  // The title is inserted as it is; if it served as a format string, %s would ask for an argument
  // that is not there.
  EXPECT_EQ(AnalysingClipText(L"%s case", L"Scope"), L"Analyzing clip %s case with Scope") << "names are not formats";
  EXPECT_EQ(AnalysingClipText(L"", L""), L"") << "no plug-in runs";
}

}  // namespace
