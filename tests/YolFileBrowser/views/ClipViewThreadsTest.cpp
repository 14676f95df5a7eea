// The clip views' background threads against a fake thumbnail creator and
// shell-script analysis plug-ins, with a window that records what it is sent.

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "ClipDoubles.h"
#include "ScopedVariable.h"
#include "StubCatalogStore.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/views/CAnalysisPluginThread.h"
#include "YolFileBrowser/views/CThumbnailCheckThread.h"
#include "YolFileBrowser/views/ThumbnailFileCleanup.h"
#include "common/clips/CClipInfoEntry.h"
#include "platform/smb/ShareFiles.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/SambaServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using platform::ComPtr;
using platform::QueryAs;
namespace fs = std::filesystem;

namespace {

// Records every call; a clip whose recorded single path is empty has no file.
class FakeCreator final : public ClipThumbnailService {
 public:
  // One recorded call. The clip is identified by its check sum, and the folder stays empty for a
  // copy, which is given none.
  struct Call {
    std::string operation;
    int clip;
    INT kind;
    std::wstring folder;
  };

  HRESULT CheckThumbnailFile(INT kind, IYolClipInfo* clip, const std::wstring& folder, INT* updated) override {
    Record("check", clip, kind, folder);
    *updated = 0;
    // This look-up may block for as long as the server is silent. It runs after Record has
    // released the lock, so the test can still read the calls meanwhile.
    if (!sharedFileLookedAt.empty()) {
      platform::smb::ShareEntryInfo info;
      if (platform::smb::StatSharePath(sharedFileLookedAt, info) != 0) return E_FAIL;
    }
    const auto info = QueryAs<IYolClipAdditionalInfo>(clip);
    // Failure means that there is no thumbnail yet and is what sends the thread on to
    // CreateThumbnail. Success with updated left at 0 means that nothing changed.
    return std::wstring(kind == 0 ? info->GetSingleThumbnail() : info->GetMultipleThumbnail()).empty() ? E_FAIL : S_OK;
  }
  HRESULT CheckSpecialThumbnailFileExists(INT kind, IYolClipInfo* clip, const std::wstring& folder,
                                          INT* updated) override {
    // Reports an update, so the thread announces the clip although no picture was made.
    Record("server", clip, kind, folder);
    *updated = 1;
    return S_OK;
  }
  HRESULT CopyThumbnailFile(INT kind, IYolClipInfo* clip, INT* copied) override {
    Record("copy", clip, kind, L"");
    *copied = 1;
    return S_OK;
  }
  HRESULT CreateThumbnail(HWND, INT kind, INT clipIndex, IYolClipInfo* clip, platform::Event* stop,
                          const std::wstring& folder) override {
    Record("create", clip, kind, folder);
    // Holds the worker until Stop signals the event, which imitates a long creation that can be
    // interrupted.
    if (blockCreate) {
      stop->Wait();
      return E_ABORT;
    }
    // Stores the clip's index as its path. The path is then no longer empty, so a later check of
    // this clip succeeds.
    return QueryAs<IYolClipAdditionalInfo>(clip)->SetSingleThumbnail(std::to_wstring(clipIndex).c_str());
  }

  std::vector<Call> Calls() {
    // Hands out a copy made under the lock, because the worker may add calls while the test looks
    // at them.
    std::lock_guard<std::mutex> held(lock_);
    return calls_;
  }
  // Not guarded by the lock, so it is to be set only while no worker runs, as the tests do before
  // Start.
  bool blockCreate = false;
  // A file on a share that each check looks at, as one of a clip on a share.
  std::string sharedFileLookedAt;

 private:
  void Record(const char* operation, IYolClipInfo* clip, INT kind, const std::wstring& folder) {
    std::lock_guard<std::mutex> held(lock_);
    calls_.push_back({operation, static_cast<int>(clip->GetCheckSum()), kind, folder});
  }
  std::mutex lock_;
  std::vector<Call> calls_;
};

// A log that, while shut, holds whichever thread writes to it: the worker's
// first line comes before its first clip, so a test can paint clips first
// however late the machine lets it.
class GateLog final : public platform::ComObject<IJovLogWriter> {
 public:
  void Shut() { Set(true); }
  // A test that shuts the gate has to open it again before waiting for results, or the worker
  // stays at its first log line.
  void Open() { Set(false); }
  // All four levels go through the same gate, so it does not matter at which one the worker writes
  // first.
  LONG InfoLog(const wchar_t*, ...) noexcept override { return Pass(); }
  LONG DebugLog(const wchar_t*, ...) noexcept override { return Pass(); }
  LONG WarnLog(const wchar_t*, ...) noexcept override { return Pass(); }
  LONG ErrorLog(const wchar_t*, ...) noexcept override { return Pass(); }

 private:
  void Set(bool shut) {
    {
      // The flag changes under the lock that the waiting side holds while testing it, so a thread
      // about to wait cannot miss the opening.
      std::lock_guard<std::mutex> held(lock_);
      shut_ = shut;
    }
    opened_.notify_all();
  }
  LONG Pass() {
    std::unique_lock<std::mutex> held(lock_);
    // The condition is tested before waiting and after each wake-up. An open gate costs no wait,
    // and a spurious wake-up does not let a thread through.
    opened_.wait(held, [this] { return !shut_; });
    return 0;
  }
  std::mutex lock_;
  std::condition_variable opened_;
  bool shut_ = false;
};

// Puts a thumbnail thread between a fake creator and a recording window. The thread calls
// creator_, writes paths to the cache of the clips' owner and posts a message per updated clip to
// window_, so the three records together show its work and its order. The members are initialised
// from one another and must stay in this order; thumbnails_ comes last and so is destroyed before
// everything it was given.
class ClipViewThreads : public testing::Test {
 protected:
  // The number becomes the check sum, by which FakeCreator names the clip. Posted messages and
  // Prioritize instead use the position in the list given to Start, so the tests mostly keep both
  // equal.
  ComPtr<IYolClipInfo> Clip(int number, DWORD caps = 0, const wchar_t* single = L"") {
    ComPtr<IYolClipInfo> clip;
    EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
    auto setter = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    // The clip's owner leads the thread to the thumbnail folder and the clip cache of store_.
    setter->SetOwner(static_cast<IYolCatalogInfoManager*>(store_.Get()));
    setter->SetClipCaps(caps);
    QueryAs<IYolClipInfoSetter>(clip.Get())->SetCheckSum(number);
    EXPECT_EQ(QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetSingleThumbnail(single), S_OK);
    return clip;
  }
  // Other messages are skipped, and the rest keep the order in which they arrived.
  std::vector<int> Posted() const {
    std::vector<int> clips;
    for (const RecordedMessage& message : log_)
      if (message.message == WM_CLIP_ITEM_UPDATED) clips.push_back(static_cast<int>(message.wParam));
    return clips;
  }
  bool WaitForPosts(size_t count) {
    // A message posted by a worker is delivered only when this thread runs its event loop, which
    // qWait does between two looks. Plain sleeping would wait in vain.
    return WaitFor([&] { return Posted().size() >= count; }, kWaitCap, [] { QTest::qWait(10); });
  }

  TemporaryFolder folder_;
  TemporaryFolder registry_;
  // Directs the registry to a temporary folder, so the plug-in keys written by the tests do not
  // touch real settings.
  ScopedVariable registryVariable_{"VYRA_REGISTRY_FOLDER", registry_.Path().string()};
  ComPtr<RecordingClipOwner> owner_ = RecordingClipOwner::Create();
  ComPtr<StubCatalogStore> store_ = [this] {
    auto store = StubCatalogStore::Create();
    store->thumbnailFolder = platform::WideFromPath(folder_.Path() / "Thumbnail");
    store->clipCache = ComPtr<IYolClipCacheControl>(owner_.Get());
    return store;
  }();
  std::vector<RecordedMessage> log_;
  MessageRecorder window_{log_};
  // The browser's picture folder differs from the store's, so a test can tell which of the two the
  // thread chose.
  ComPtr<FakeProduct> product_ = [this] {
    auto product = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
    product->browserThumbnailFolder = platform::WideFromPath(folder_.Path() / "Browser");
    return product;
  }();
  FakeCreator creator_;
  bool clipDetection_ = true;
  ComPtr<GateLog> gate_{new GateLog()};
  // Clip detection is asked through a function, so a test changes the member and the thread sees
  // it. The kind is always 0, the single thumbnail.
  CThumbnailCheckThread thumbnails_{{window_.Handle(), &creator_, product_.Get(), [] { return 0; },
                                     [this] { return clipDetection_; }, gate_.Get(), 50ms}};
};

}  // namespace

TEST_F(ClipViewThreads, ThumbnailsAreMadeInQueueOrderWithPaintedClipsFirst) {
  // One clip for each way through the thread: 0 and 4 have no picture, 1 is copied because of its
  // capability bit, 2 has a server address and 3 has a file already.
  std::vector<ComPtr<IYolClipInfo>> clips = {Clip(0), Clip(1, 0x80), Clip(2, 0, L"http://server/a.jpg"),
                                             Clip(3, 0, L"/thumbs/3.jpg"), Clip(4)};
  // Without the gate the worker might take clip 0 before the next lines ask for clip 4 first.
  gate_->Shut();
  ASSERT_EQ(thumbnails_.Start(clips), 0);
  EXPECT_EQ(thumbnails_.Start(clips), 1) << "a running thread is not queued again";
  thumbnails_.Prioritize(4);
  gate_->Open();
  // Both counts are needed: clip 3 is checked last and posts nothing, so four posts alone would
  // not show that the queue is through.
  ASSERT_TRUE(WaitFor([&] { return Posted().size() >= 4 && creator_.Calls().size() >= 7; }, kWaitCap,
                      [] { QTest::qWait(10); }));
  EXPECT_EQ(Posted(), (std::vector<int>{4, 0, 1, 2})) << "clip 3's file was there already";
  const auto calls = creator_.Calls();
  std::vector<std::string> seen;
  for (const auto& call : calls) seen.push_back(call.operation + std::to_string(call.clip));
  // Clips 4 and 0 take two calls each, a failed check and then a creation. The other three take
  // one each, and that makes seven.
  EXPECT_EQ(seen, (std::vector<std::string>{"check4", "create4", "check0", "create0", "copy1", "server2", "check3"}));
  EXPECT_EQ(calls[0].folder, store_->thumbnailFolder);
  EXPECT_EQ(calls[5].folder, product_->browserThumbnailFolder) << "server pictures go to the browser folder";
  EXPECT_TRUE(fs::is_directory(folder_.Path() / "Thumbnail"));
  EXPECT_EQ(owner_->calls.size(), 4u) << "each updated clip's path reaches the clip cache";

  // A drained queue waits for the next painted clip rather than ending.
  ASSERT_EQ(QueryAs<IYolClipAdditionalInfo>(clips[3].Get())->SetSingleThumbnail(L""), S_OK);
  // The clip's path was just emptied, so this time the check fails and a picture is made, which
  // brings the fifth post.
  thumbnails_.Prioritize(3);
  ASSERT_TRUE(WaitForPosts(5));
  EXPECT_EQ(Posted().back(), 3);
  // The list has five clips, so index 17 must be passed over without reading beyond it.
  thumbnails_.Prioritize(17);  // past the snapshot: skipped
  thumbnails_.Stop();
}

TEST_F(ClipViewThreads, ClipDetectionOffStillRepaintsAndStopCutsACreationShort) {
  clipDetection_ = false;
  ASSERT_EQ(thumbnails_.Start({Clip(0)}), 0);
  ASSERT_TRUE(WaitForPosts(1));
  // The window is told to repaint, but with clip detection off the path does not go to the clip
  // cache.
  EXPECT_TRUE(owner_->calls.empty());
  thumbnails_.Stop();

  // The thread has been stopped, so the flag can change without a worker reading it.
  creator_.blockCreate = true;
  ASSERT_EQ(thumbnails_.Start({Clip(1)}), 0);
  // The title is set once the creation begins, a moment after the clip is taken.
  ASSERT_TRUE(WaitFor([&] { return !thumbnails_.WorkingTitle().empty(); }));
  // The position in the list, not the check sum, which is 1 for this clip.
  EXPECT_EQ(thumbnails_.CurrentIndex(), 0);
  EXPECT_EQ(thumbnails_.WorkingTitle(), L" ") << "an empty title shows as a blank";
  const auto stopping = std::chrono::steady_clock::now();
  thumbnails_.Stop();
  // The creator waits for nothing but the stop event, so Stop returns only if it sets that event
  // before it waits for the worker.
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
  EXPECT_EQ(thumbnails_.CurrentIndex(), -1);
}

TEST_F(ClipViewThreads, StoppingEndsAShareCallWhoseServerHangsAtOnce) {
  if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
  SambaServer server;
  if (!server.Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server.Failure();
  const ScopedVariable port("VYRA_TEST_SMB_PORT", std::to_string(server.Port()));
  // Sessions opened earlier would be reused and bypass the port just set.
  smb_sessions::CloseAll();
  std::ofstream(fs::path(server.WritableFolder()) / "clip.mp4") << "recording";
  // Connecting has to happen while the server still answers; only the later look at the file is
  // meant to hang.
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  creator_.sharedFileLookedAt = "//127.0.0.1/writable/clip.mp4";

  server.Pause();
  // Resumes the server however the test ends, also after a failed ASSERT. It is declared after the
  // server and so runs before the server is destroyed.
  struct Resumed {
    SambaServer& server;
    ~Resumed() {
      server.Resume();
      smb_sessions::CloseAll();
    }
  } resumed{server};
  ASSERT_EQ(thumbnails_.Start({Clip(0)}), 0);
  // The server answers nothing for the library's whole time-out (15 s).
  ASSERT_TRUE(server.AwaitUnreadRequest()) << "the check never reached the server";
  const auto stopping = std::chrono::steady_clock::now();
  thumbnails_.Stop();
  // Five seconds are well below the library's time-out, so a Stop that merely waited for the call
  // to give up would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
}

TEST_F(ClipViewThreads, DeletingThumbnailsStaysInsideTheFolders) {
  const fs::path thumbnails = folder_.Path() / "Thumbnail";
  const fs::path browser = folder_.Path() / "Browser";
  const fs::path sibling = folder_.Path() / "Thumbnail2";
  for (const fs::path& folder : {thumbnails, browser, sibling}) fs::create_directories(folder);
  for (const fs::path& file : {thumbnails / "a.jpg", browser / "a.jpg", sibling / "b.jpg", folder_.Path() / "c.jpg"})
    std::ofstream(file) << "x";
  // The link lies inside the thumbnail folder, but its target does not.
  fs::create_symlink(folder_.Path() / "c.jpg", thumbnails / "link.jpg");
  // Only the first path is a plain file within the folder. The second lies in a folder with the
  // same beginning in its name, the third climbs out through "..", and the fourth is the link.
  std::vector<ComPtr<IYolClipInfo>> clips = {Clip(0, 0, platform::WideFromPath(thumbnails / "a.jpg").c_str()),
                                             Clip(1, 0, platform::WideFromPath(sibling / "b.jpg").c_str()),
                                             Clip(2, 0, platform::WideFromPath(thumbnails / ".." / "c.jpg").c_str()),
                                             Clip(3, 0, platform::WideFromPath(thumbnails / "link.jpg").c_str())};
  // Zero although three of the four clips are passed over: a path outside the folders does not
  // count as a failure.
  EXPECT_EQ(DeleteThumbnailFiles(clips, platform::WideFromPath(browser)), 0);
  EXPECT_FALSE(fs::exists(thumbnails / "a.jpg"));
  // No clip names this file. It goes because it has the same name as the first clip's thumbnail.
  EXPECT_FALSE(fs::exists(browser / "a.jpg"));
  EXPECT_TRUE(fs::exists(sibling / "b.jpg")) << "a folder whose name only begins alike";
  EXPECT_TRUE(fs::exists(folder_.Path() / "c.jpg"));
  EXPECT_TRUE(fs::is_symlink(thumbnails / "link.jpg"));
}

namespace {

fs::path Script(const fs::path& folder, const std::string& name, const std::string& body) {
  const fs::path path = folder / name;
  // The stream is a temporary and closes at the end of the statement. A script still open for
  // writing could not be started.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // A newly written file is not executable, and the plug-in is run as a program.
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

}  // namespace

TEST_F(ClipViewThreads, AnalysisRunsThePresetsPluginOncePerMovie) {
  const fs::path movies = folder_.Path() / "movies";
  fs::create_directories(movies);
  // The script leaves a result next to the movie, named after the movie, the plug-in name and the
  // type, as in a.mp4.scope.xyz. It also adds a line per run to a file beside itself, from which
  // the test reads the order.
  const fs::path plugin =
      Script(folder_.Path(), "scope.sh", "echo done > \"$1.scope.xyz\"\necho \"$1\" >> \"$0.runs\"");
  platform::RegistryKey key;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine,
                                          L"SOFTWARE\\Halden\\Quillon\\Plugins\\Scope", key),
            S_OK);
  ASSERT_EQ(key.SetString(L"PluginName", L"scope"), S_OK);
  ASSERT_EQ(key.SetString(L"DisplayName", L"Scope analysis"), S_OK);
  ASSERT_EQ(key.SetString(L"InstallPath", platform::WideFromPath(plugin)), S_OK);
  ASSERT_EQ(key.SetString(L"Type", L"xyz"), S_OK);

  ComPtr<IYolCatalogInfo> preset;
  EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), L"Surgery", kCatalogTypeUser, nullptr, store_.Get()),
            S_OK);
  ComPtr<IYolWatchFolderSetting> setting;
  EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  // Written like the registry key here, while the test below uses the lower-case PluginName value.
  // Either spelling has to find the plug-in.
  ASSERT_EQ(setting->SetAnalysisPluginName(L"Scope"), S_OK);
  ASSERT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
  // The thread gets from a clip to its plug-in by way of the preset: the clip names it, the store
  // holds it, and its watch folder setting names the plug-in.
  store_->presets[L"Surgery"] = preset;

  auto clip = Clip(0);
  auto setter = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) std::ofstream(movies / name) << "m";
  ASSERT_EQ(setter->AddChannelMovie(0, platform::WideFromPath(movies / "a.mp4").c_str(), 1), S_OK);
  ASSERT_EQ(setter->AddChannelMovie(0, platform::WideFromPath(movies / "b.mp4").c_str(), 1), S_OK);
  ASSERT_EQ(setter->AddChannelMovie(1, platform::WideFromPath(movies / "c.mp4").c_str(), 1), S_OK);
  ASSERT_EQ(setter->AddChannelMovie(1, platform::WideFromPath(movies / "d.mp4").c_str(), 1), S_OK);
  // The result for b.mp4 exists beforehand, so the plug-in must not run for that movie.
  std::ofstream(movies / "b.mp4.scope.xyz") << "already";
  ASSERT_EQ(QueryAs<IYolClipInfoSetter>(clip.Get())->AddPreset(L"Surgery", preset->GetCatalogGuid()), S_OK);
  auto noPreset = Clip(1);

  // Start refuses without this feature, as the last lines of the test show.
  product_->browserFeatures.insert(kFeatureAnalysisPlugins);
  CAnalysisPluginThread analysis({window_.Handle(), product_.Get(), nullptr, 50ms, 500ms});
  ASSERT_EQ(analysis.Start({clip, noPreset}), 0);
  ASSERT_TRUE(WaitForPosts(1));
  // Leaves time for a second, unwanted message about the clip without a preset; stopping at the
  // first post could hide it.
  QTest::qWait(200);
  analysis.Stop();
  EXPECT_EQ(Posted(), (std::vector<int>{0})) << "only the clip with a plug-in is marked";
  EXPECT_EQ(clip->GetClipType() & kClipTypeAnalysed, kClipTypeAnalysed);
  std::ifstream runs(plugin.string() + ".runs");
  std::vector<std::string> ran;
  // The script records full paths, so only the file names are compared.
  for (std::string line; std::getline(runs, line);) ran.push_back(fs::path(line).filename().string());
  EXPECT_EQ(ran, (std::vector<std::string>{"a.mp4", "c.mp4", "d.mp4"})) << "in channel order, b's result existed";

  product_->browserFeatures.clear();
  EXPECT_EQ(analysis.Start({clip}), 1) << "switched off";
}

TEST_F(ClipViewThreads, StoppingTheAnalysisEndsARunningPluginAtOnce) {
  const fs::path movie = folder_.Path() / "long.mp4";
  std::ofstream(movie) << "m";
  // exec replaces the shell with sleep under the same process id, so ending that process leaves no
  // sleeping child behind. The id is written first, as a sign that the script has started.
  const fs::path plugin = Script(folder_.Path(), "slow.sh", "echo $$ > \"$0.pid\"\nexec sleep 30");
  platform::RegistryKey key;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine,
                                          L"SOFTWARE\\Halden\\Quillon\\Plugins\\Slow", key),
            S_OK);
  ASSERT_EQ(key.SetString(L"PluginName", L"slow"), S_OK);
  ASSERT_EQ(key.SetString(L"DisplayName", L"Slow scope"), S_OK);
  ASSERT_EQ(key.SetString(L"InstallPath", platform::WideFromPath(plugin)), S_OK);
  ASSERT_EQ(key.SetString(L"Type", L"xyz"), S_OK);
  ComPtr<IYolCatalogInfo> preset;
  EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), L"Ward", kCatalogTypeUser, nullptr, store_.Get()), S_OK);
  ComPtr<IYolWatchFolderSetting> setting;
  EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(setting->SetAnalysisPluginName(L"slow"), S_OK);
  ASSERT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
  store_->presets[L"Ward"] = preset;
  auto clip = Clip(0);
  ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(clip.Get())->AddChannelMovie(0, platform::WideFromPath(movie).c_str(), 1),
            S_OK);
  ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(clip.Get())->SetTitle(L"Long case"), S_OK);
  ASSERT_EQ(QueryAs<IYolClipInfoSetter>(clip.Get())->AddPreset(L"Ward", preset->GetCatalogGuid()), S_OK);

  product_->browserFeatures.insert(kFeatureAnalysisPlugins);
  // The long last value leaves room for the time check below: had Stop used up all five seconds,
  // the limit of four would be missed.
  CAnalysisPluginThread analysis({window_.Handle(), product_.Get(), nullptr, 10ms, 5s});
  ASSERT_EQ(analysis.Start({clip}), 0);
  const fs::path pidFile = plugin.string() + ".pid";
  // The shell creates the file before it writes to it, so the size is checked as well as the name.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }));
  EXPECT_EQ(analysis.Running().title, L"Long case");
  // The registry's DisplayName is reported, not the name by which the preset refers to the
  // plug-in.
  EXPECT_EQ(analysis.Running().plugin, L"Slow scope");
  const auto stopping = std::chrono::steady_clock::now();
  analysis.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 4s) << "within the grace time, not after the plug-in's sleep";
  // The clip is marked only after its plug-ins have finished, so an interrupted run leaves no
  // message.
  EXPECT_TRUE(Posted().empty()) << "a stopped plug-in does not mark the clip";
  EXPECT_EQ(analysis.Running().title, L"") << "nothing runs once stopped";
  EXPECT_EQ(analysis.Running().plugin, L"");
}
