// The directory watcher on temporary trees, with short settle and period
// times, against a window that records what it is sent.

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "ScopedVariable.h"
#include "StubCatalogStore.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/watcher/AnalysisPlugins.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"
#include "YolFileBrowser/watcher/WatchChangeRule.h"
#include "platform/text/Path.h"
#include "platform/win/Registry.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto kSettle = 300ms;
constexpr auto kMinute = 200ms;

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

class DirectoryWatcherTest : public testing::Test {
 protected:
  void Watch(const fs::path& folder, bool subTree, IYolCatalogInfoManager* store = nullptr) {
    platform::ComPtr<IYolWatchFolderSetting> setting;
    CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf());
    setting->SetFolderPath(platform::WideFromPath(folder).c_str());
    setting->SetSearchSubFolder(subTree ? 1 : 0);
    setting->SetCatalogInfoManager(store);
    watcher_.folders.push_back(setting);
  }

  int Count(UINT message) const {
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const RecordedMessage& m) { return m.message == message; }));
  }
  // Runs the UI loop until the count of message reaches wanted or cap passes.
  bool WaitFor(UINT message, int wanted, std::chrono::milliseconds cap = 10s) {
    const auto end = std::chrono::steady_clock::now() + cap;
    while (Count(message) < wanted && std::chrono::steady_clock::now() < end) QTest::qWait(20);
    return Count(message) >= wanted;
  }
  void Pump(std::chrono::milliseconds time) { QTest::qWait(static_cast<int>(time.count())); }

  static std::shared_ptr<CBrowserSetting> LoadedSettings(IYolProductBrowserSetting* product) {
    auto settings = std::make_shared<CBrowserSetting>(nullptr, product, nullptr, [] { return MonitorList{}; });
    settings->Load();
    return settings;
  }

  TemporaryFolder folder_;
  TemporaryFolder registry_;
  TemporaryFolder runtime_;
  ScopedVariable registryVariable_{"VYRA_REGISTRY_FOLDER", registry_.Path().string()};
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
  std::vector<RecordedMessage> log_;
  MessageRecorder window_{log_};
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  std::shared_ptr<CBrowserSetting> settings_ = LoadedSettings(product_.Get());
  CDirectoryWatcher watcher_{window_.Handle(), settings_, nullptr, {kSettle, kMinute}};
};

void RegisterPlugin(const wchar_t* key, std::initializer_list<std::pair<const wchar_t*, std::wstring>> values) {
  platform::RegistryKey plugin;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine,
                                          std::wstring(L"SOFTWARE\\Halden\\Quillon\\Plugins\\") + key, plugin),
            S_OK);
  for (const auto& [name, value] : values) plugin.SetString(name, value);
}

}  // namespace

TEST_F(DirectoryWatcherTest, AChangeDeepInA130FolderTreePostsOneCheckAfterTheSettleTime) {
  const fs::path root = folder_.File("records");
  std::vector<fs::path> folders;
  for (int i = 0; i < 130; ++i) {
    folders.push_back(root / ("day" + std::to_string(i / 10)) / ("case" + std::to_string(i)));
    fs::create_directories(folders.back());
  }
  Watch(root, true);
  ASSERT_EQ(watcher_.Start(), S_OK);
  Pump(100ms);
  const auto changed = std::chrono::steady_clock::now();
  Touch(folders[125] / "clip.mp4");
  ASSERT_TRUE(WaitFor(WM_CHECK_IMPORTER_START, 1));
  EXPECT_GE(std::chrono::steady_clock::now() - changed, kSettle);
  Pump(2 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 1);

  // A folder made after the start is watched with its sub-tree too.
  fs::create_directories(root / "new" / "deeper");
  ASSERT_TRUE(WaitFor(WM_CHECK_IMPORTER_START, 2));
  Touch(root / "new" / "deeper" / "late.mp4");
  EXPECT_TRUE(WaitFor(WM_CHECK_IMPORTER_START, 3));
}

TEST_F(DirectoryWatcherTest, OwnFilesAndPluginResultsTriggerNothing) {
  RegisterPlugin(L"Scope", {{L"PluginName", L"scope"}, {L"Type", L"ANA"}});
  const fs::path root = folder_.File("records");
  fs::create_directories(root / "sub");
  Watch(root, false);
  ASSERT_EQ(watcher_.Start(), S_OK);
  Pump(100ms);
  Touch(root / "ClipCache.sqlite3");
  Touch(root / "clip.mp4.ana");
  Touch(root / "sub" / "not-watched.mp4");
  Pump(3 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 0);
  Touch(root / "README");
  EXPECT_TRUE(WaitFor(WM_CHECK_IMPORTER_START, 1)) << "a file without extension counts";
}

TEST_F(DirectoryWatcherTest, AStreamOfChangesPostsOnlyAfterItStops) {
  const fs::path root = folder_.File("records");
  fs::create_directories(root);
  Watch(root, false);
  Watch(root, true);  // the same folder again: its first listing decides
  ASSERT_EQ(watcher_.Start(), S_OK);
  Pump(100ms);
  for (int i = 0; i < 6; ++i) {
    Touch(root / ("part" + std::to_string(i) + ".mp4"));
    Pump(kSettle * 2 / 3);
  }
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 0);
  ASSERT_TRUE(WaitFor(WM_CHECK_IMPORTER_START, 1));
  Pump(2 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 1);
}

TEST_F(DirectoryWatcherTest, StopEndsTheSettleWaitWithoutACheck) {
  const fs::path root = folder_.File("records");
  fs::create_directories(root);
  Watch(root, true);
  ASSERT_EQ(watcher_.Start(), S_OK);
  Pump(100ms);
  Touch(root / "clip.mp4");
  Pump(kSettle / 3);
  const auto stopping = std::chrono::steady_clock::now();
  watcher_.Stop();
  // Generous: a loaded machine may be slow, but a stop never waits out a settle time.
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, kSettle);
  Pump(2 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 0);
  watcher_.Stop();
}

TEST_F(DirectoryWatcherTest, PeriodicChecksFollowTheSettingsOfTheFolderKind) {
  const fs::path root = folder_.File("records");
  fs::create_directories(root);
  settings_->SetIsEnableDirectoryWatch(1);
  settings_->SetDirectoryWatchPeriod(1);
  settings_->SetIsEnableNetworkDirectoryWatch(0);
  Watch(root, true);
  ASSERT_EQ(watcher_.Start(), S_OK);
  EXPECT_TRUE(WaitFor(WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE, 2));
  watcher_.Stop();

  // A folder of the network store switches to the network setting, off here.
  auto store = StubCatalogStore::Create();
  store->clsid = CLSID_YolNetworkCatalogInfoManager;
  Watch(folder_.File("elsewhere"), false, store.Get());
  log_.clear();
  ASSERT_EQ(watcher_.Start(), S_OK);
  Pump(4 * kMinute);
  EXPECT_EQ(Count(WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE), 0);
  watcher_.Stop();
  watcher_.folders.clear();
}

TEST(WatchChangeRule, IgnoredExtensionsLostRecordsAndFolderEvents) {
  const std::set<std::wstring> ignored = {L".sqlite3", L".ana"};
  const struct {
    unsigned mask;
    const wchar_t* name;
    bool relevant;
  } cases[] = {
      {IN_CREATE, L"clip.mp4", true},
      {IN_MODIFY, L"ClipCache.SQLITE3", false},
      {IN_CREATE, L"result.Ana", false},
      {IN_CREATE, L"noextension", true},
      {IN_CREATE, L"dir.d/file", true},
      {IN_Q_OVERFLOW, L"", true},
      {IN_IGNORED, L"", false},
      {IN_DELETE_SELF, L"", true},
      {IN_CREATE | IN_ISDIR, L"new.sqlite3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRelevantChange(c.mask, c.name, ignored), c.relevant) << c.name;
}

TEST(AnalysisPlugins, ReadsEachPluginKeyFreshly) {
  TemporaryFolder registry;
  ScopedVariable variable("VYRA_REGISTRY_FOLDER", registry.Path().string());
  auto log = RecordingLogWriter::Create();
  AnalysisPluginList plugins;
  EXPECT_EQ(EnumAnalysisPlugins(log.Get(), plugins), 0);
  EXPECT_TRUE(plugins.empty());
  EXPECT_TRUE(log->Lines().empty()) << "no key, no log";

  RegisterPlugin(L"A", {{L"PluginName", L"scope"},
                        {L"DisplayName", L"Scope analysis"},
                        {L"InstallPath", L"/opt/scope/bin/scope"},
                        {L"Type", L"ana"}});
  RegisterPlugin(L"B", {{L"PluginName", L"only"}});
  RegisterPlugin(L"C", {{L"PluginName", std::wstring(2047, L'p')}, {L"Type", std::wstring(2048, L't')}});
  plugins.push_back(std::make_shared<ANALYSIS_PLUGIN_INFO>());
  EXPECT_EQ(EnumAnalysisPlugins(log.Get(), plugins), 0);
  ASSERT_EQ(plugins.size(), 4u) << "entries already in the list stay";
  EXPECT_EQ(plugins[1]->DisplayName, L"Scope analysis");
  EXPECT_EQ(plugins[1]->Type, L"ana");
  EXPECT_EQ(plugins[2]->PluginName, L"only");
  EXPECT_EQ(plugins[2]->Type, L"");
  EXPECT_EQ(plugins[3]->PluginName.size(), 2047u) << "4,096 bytes with the terminator still fit";
  EXPECT_EQ(plugins[3]->Type, L"") << "a longer value is not taken";
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Info, L"analysis plugin detected. PluginName : scope"), 1);
}
