// The directory watcher on temporary trees, with short settle and period
// times, against a window that records what it is sent.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ScopedVariable.h"
#include "StubCatalogStore.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"
#include "YolFileBrowser/watcher/WatchChangeRule.h"
#include "common/plugins/AnalysisPlugins.h"
#include "platform/text/Path.h"
#include "platform/win/Registry.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The settle time the watcher waits after the last change before it posts a check.
constexpr auto kSettle = 300ms;
// The length of one minute on the watcher's clock: a period of 3 in the settings lasts 600 ms
// here.
constexpr auto kMinute = 200ms;

// The temporary stream creates, writes and closes the file in one statement, so one call causes
// several inotify events. The tests expect a single check from them, as they fall within one
// settle time.
void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

class DirectoryWatcherTest : public testing::Test {
 protected:
  // Adds a folder to the list of watcher_; call it while that watcher is stopped. Tests with a
  // watcher of their own copy the list over. A failed ASSERT leaves just this helper, not the test
  // that called it.
  void Watch(const fs::path& folder, bool subTree, IYolCatalogInfoManager* store = nullptr) {
    platform::ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(setting->SetFolderPath(platform::WideFromPath(folder).c_str()), S_OK);
    setting->SetSearchSubFolder(subTree ? 1 : 0);
    ASSERT_EQ(setting->SetCatalogInfoManager(store), S_OK);
    watcher_.folders.push_back(setting);
  }

  int Count(UINT message) const {
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const RecordedMessage& m) { return m.message == message; }));
  }
  // Runs the UI loop until the count of message reaches wanted.
  bool WaitForMessages(UINT message, int wanted) {
    // Returns as soon as the count is reached, so it can't show that no further message follows.
    // Tests that need an exact number pump for a while and compare Count() afterwards.
    return QTest::qWaitFor([&] { return Count(message) >= wanted; }, kWaitCapMs);
  }
  // Waits with the event loop running; during a plain sleep posted messages would stay in the
  // queue and a count of 0 would prove nothing.
  void Pump(std::chrono::milliseconds time) { QTest::qWait(static_cast<int>(time.count())); }
  // Whether an inotify instance of this process watches every one of the
  // folders: the watcher sets its watches up on its own thread, at the
  // lowest priority.
  static bool Watched(std::initializer_list<fs::path> folders) {
    std::vector<std::string> watches;
    for (const auto& entry : fs::directory_iterator("/proc/self/fdinfo")) {
      std::ifstream info(entry.path());
      // The kernel lists each watch of an inotify descriptor on a line of its own, with the inode
      // of the watched folder in hexadecimal.
      for (std::string line; std::getline(info, line);)
        if (line.starts_with("inotify ")) watches.push_back(line);
    }
    return std::all_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
      struct stat status {};
      // A folder that does not exist yet counts as not watched, so WaitUntilWatched() goes on
      // polling.
      if (stat(folder.c_str(), &status) != 0) return false;
      char inode[32];
      // The spaces on both sides make the whole number match; without them inode 1a would also be
      // found in 1ab.
      std::snprintf(inode, sizeof inode, " ino:%llx ", static_cast<unsigned long long>(status.st_ino));
      return std::any_of(watches.begin(), watches.end(),
                         [&](const std::string& watch) { return watch.find(inode) != std::string::npos; });
    });
  }
  static bool WaitUntilWatched(std::initializer_list<fs::path> folders) {
    return QTest::qWaitFor([&] { return Watched(folders); }, kWaitCapMs);
  }

  static std::shared_ptr<CBrowserSetting> LoadedSettings(IYolProductBrowserSetting* product) {
    auto settings = std::make_shared<CBrowserSetting>(nullptr, product, nullptr, [] { return MonitorList{}; });
    settings->Load();
    return settings;
  }

  TemporaryFolder folder_;
  TemporaryFolder registry_;
  TemporaryFolder runtime_;
  // The variables name folders declared above them, which therefore exist first and outlive them.
  // With the registry in a temporary folder, a test sees just the plugins it registers itself.
  ScopedVariable registryVariable_{"VYRA_REGISTRY_FOLDER", registry_.Path().string()};
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
  std::vector<RecordedMessage> log_;
  MessageRecorder window_{log_};
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  std::shared_ptr<CBrowserSetting> settings_ = LoadedSettings(product_.Get());
  // Declared last and so destroyed first, before the window it posts to, the log behind that
  // window and the settings it reads.
  CDirectoryWatcher watcher_{window_.Handle(), settings_, nullptr, {}, {kSettle, kMinute}};
};

// Writes the given values under the plugin's key. A value left out of the list stays unset, which
// the plugin tests use for a missing type.
void RegisterPlugin(const wchar_t* key, std::initializer_list<std::pair<const wchar_t*, std::wstring>> values) {
  platform::RegistryKey plugin;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine,
                                          std::wstring(L"SOFTWARE\\Halden\\Quillon\\Plugins\\") + key, plugin),
            S_OK);
  for (const auto& [name, value] : values) ASSERT_EQ(plugin.SetString(name, value), S_OK);
}

}  // namespace

TEST_F(DirectoryWatcherTest, AChangeDeepInA130FolderTreePostsOneCheckAfterTheSettleTime) {
  const fs::path root = folder_.File("records");
  std::vector<fs::path> folders;
  for (int i = 0; i < 130; ++i) {
    // Thirteen day folders with ten case folders each; number 125 is day12/case125, near the end
    // of the tree.
    folders.push_back(root / ("day" + std::to_string(i / 10)) / ("case" + std::to_string(i)));
    fs::create_directories(folders.back());
  }
  Watch(root, true);
  ASSERT_EQ(watcher_.Start(), S_OK);
  ASSERT_TRUE(WaitUntilWatched({root, folders[125]}));
  // Taken before the file is written, so the measured time can't come out shorter than the real
  // wait.
  const auto changed = std::chrono::steady_clock::now();
  Touch(folders[125] / "clip.mp4");
  ASSERT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 1));
  EXPECT_GE(std::chrono::steady_clock::now() - changed, kSettle);
  // Two more settle times, in which a second check for the same change would turn up.
  Pump(2 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 1);

  // A folder made after the start is watched with its sub-tree too.
  fs::create_directories(root / "new" / "deeper");
  // The check for the new folders must arrive before the file is written. Otherwise both changes
  // could fall into one settle time and the third message would never come.
  ASSERT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 2));
  Touch(root / "new" / "deeper" / "late.mp4");
  EXPECT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 3));
}

TEST_F(DirectoryWatcherTest, OwnFilesAndPluginResultsTriggerNothing) {
  // The type is in capitals and the file below ends in .ana, so the match must ignore case. The
  // watcher object already exists here, so a list of types read in its constructor would miss this
  // plugin.
  RegisterPlugin(L"Scope", {{L"PluginName", L"scope"}, {L"Type", L"ANA"}});
  const fs::path root = folder_.File("records");
  fs::create_directories(root / "sub");
  Watch(root, false);
  ASSERT_EQ(watcher_.Start(), S_OK);
  ASSERT_TRUE(WaitUntilWatched({root}));
  Touch(root / "ClipCache.sqlite3");
  Touch(root / "clip.mp4.ana");
  Touch(root / "sub" / "not-watched.mp4");
  Pump(3 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 0);
  // A file that does count shows that the watcher was running and that the zero above was not the
  // silence of a dead one.
  Touch(root / "README");
  EXPECT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 1)) << "a file without extension counts";
}

TEST_F(DirectoryWatcherTest, TheBrowsersOwnFilesInAWatchedTreeTriggerNothing) {
  const fs::path root = folder_.File("records");
  const fs::path data = root / "data";
  fs::create_directories(data / "Log");
  fs::create_directories(root / "case");
  // Named through a link, as a home folder may be.
  fs::create_directory_symlink(root, folder_.File("link"));
  // The data folder is given through the link while the tree is watched under its real path, so
  // comparing the two as plain text would never match. Temp does not exist yet when the watcher
  // starts.
  CDirectoryWatcher watcher(
      window_.Handle(), settings_, nullptr,
      {platform::WideFromPath(folder_.File("link") / "data"), platform::WideFromPath(root / "Temp")},
      {kSettle, kMinute});
  Watch(root, true);
  // Watch() fills the list of the fixture's watcher, which is never started in this test.
  watcher.folders = watcher_.folders;
  ASSERT_EQ(watcher.Start(), S_OK);
  ASSERT_TRUE(WaitUntilWatched({root, data / "Log", root / "case"}));
  Touch(data / "Log" / "Vyra Browser.log");
  // Renaming a log the way a rotation does gives it the extension .1, which no extension rule
  // covers; the folder has to decide.
  fs::rename(data / "Log" / "Vyra Browser.log", data / "Log" / "Vyra Browser.log.1");
  fs::create_directories(data / "Thumbnails" / "BrowserThumbnail");
  Touch(data / "Thumbnails" / "BrowserThumbnail" / "0001.jpg");
  fs::create_directories(root / "Temp");
  Touch(root / "Temp" / "clip.hdx");
  // These two lie outside the browser's own folders, so here it is the database extension in front
  // of the suffix that keeps them quiet.
  Touch(root / "case" / "ClipCache.sqlite3-journal");
  Touch(root / "case" / "ClipCache.sqlite3-wal");
  Pump(3 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 0);
  Touch(root / "case" / "clip.mp4");
  EXPECT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 1));
  watcher.Stop();
}

TEST_F(DirectoryWatcherTest, AStreamOfChangesPostsOnlyAfterItStops) {
  const fs::path root = folder_.File("records");
  fs::create_directories(root);
  Watch(root, false);
  Watch(root, true);  // the same folder again: its first listing decides
  ASSERT_EQ(watcher_.Start(), S_OK);
  ASSERT_TRUE(WaitUntilWatched({root}));
  // Changes come well inside the settle time of each other, so that a busy
  // machine waking the test late still keeps the stream going.
  auto last = std::chrono::steady_clock::now();
  auto widestGap = std::chrono::steady_clock::duration::zero();
  // Twelve changes 75 ms apart take about 900 ms, three settle times. A wait counted from the
  // first change instead of the latest would have posted a check in the meantime.
  for (int i = 0; i < 12; ++i) {
    Touch(root / ("part" + std::to_string(i) + ".mp4"));
    const auto now = std::chrono::steady_clock::now();
    widestGap = std::max(widestGap, now - last);
    last = now;
    Pump(kSettle / 4);
  }
  // After a gap as long as the settle time a check in mid-stream would be correct, so the run
  // proves nothing and is skipped.
  if (widestGap >= kSettle) GTEST_SKIP() << "the machine held the test longer than the settle time";
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 0);
  ASSERT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 1));
  Pump(2 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 1);
}

TEST_F(DirectoryWatcherTest, StopEndsTheSettleWaitWithoutACheck) {
  // A settle time far longer than any stop, so that a stop that waited it
  // out shows on the busiest machine and a prompt one passes on it too.
  constexpr auto kLongSettle = std::chrono::minutes(2);
  const fs::path root = folder_.File("records");
  fs::create_directories(root);
  CDirectoryWatcher watcher(window_.Handle(), settings_, nullptr, {}, {kLongSettle, kMinute});
  Watch(root, true);
  watcher.folders = watcher_.folders;
  ASSERT_EQ(watcher.Start(), S_OK);
  ASSERT_TRUE(WaitUntilWatched({root}));
  Touch(root / "clip.mp4");
  // Gives the change time to reach the watcher, so that Stop() meets a settle wait already under
  // way.
  Pump(kSettle / 3);
  const auto stopping = std::chrono::steady_clock::now();
  watcher.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, kLongSettle / 2);
  Pump(2 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 0);
  // Stopping a watcher that is already stopped must do no harm.
  watcher.Stop();
}

TEST_F(DirectoryWatcherTest, PeriodicChecksFollowTheSettingsOfTheFolderKind) {
  const fs::path root = folder_.File("records");
  fs::create_directories(root);
  settings_->SetIsEnableDirectoryWatch(1);
  settings_->SetDirectoryWatchPeriod(1);
  settings_->SetIsEnableNetworkDirectoryWatch(0);
  Watch(root, true);
  ASSERT_EQ(watcher_.Start(), S_OK);
  EXPECT_TRUE(WaitForMessages(WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE, 2));
  watcher_.Stop();

  // A folder of the network store switches to the network setting, off here.
  auto store = StubCatalogStore::Create();
  // The class id of its store makes a folder a network folder. The local folder is still in the
  // list, so one network folder is enough to switch the periodic check for all of them.
  store->clsid = CLSID_YolNetworkCatalogInfoManager;
  Watch(folder_.File("elsewhere"), false, store.Get());
  log_.clear();
  ASSERT_EQ(watcher_.Start(), S_OK);
  // Four minutes of the watcher's clock, 800 ms, long enough for a check at the local period to
  // show.
  Pump(4 * kMinute);
  EXPECT_EQ(Count(WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE), 0);
  watcher_.Stop();
  // Drops the folder settings that were handed the local store before that store goes out of
  // scope.
  watcher_.folders.clear();
}

TEST_F(DirectoryWatcherTest, AShareThatIsNotMountedIsCheckedAtTheNetworkPeriod) {
  settings_->SetIsEnableDirectoryWatch(1);
  settings_->SetDirectoryWatchPeriod(1);
  settings_->SetIsEnableNetworkDirectoryWatch(0);
  // No store is given, so the form of the path alone must mark the folder as a network one.
  Watch("//records.example/Befunde/Müller", true);
  ASSERT_EQ(watcher_.Start(), S_OK);
  Pump(4 * kMinute);
  EXPECT_EQ(Count(WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE), 0) << "the local period does not apply";
  watcher_.Stop();

  settings_->SetIsEnableNetworkDirectoryWatch(1);
  settings_->SetNetworkDirectoryWatchPeriod(3);
  log_.clear();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(watcher_.Start(), S_OK);
  EXPECT_TRUE(WaitForMessages(WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE, 1));
  // Three minutes of 200 ms each, 600 ms. The start time is taken before Start(), so the watcher's
  // own starting can only lengthen the measured time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * kMinute);
  watcher_.Stop();
  watcher_.folders.clear();
}

// The settings belong to the UI thread, which goes on reading and writing
// them while the watcher's threads start.
TEST_F(DirectoryWatcherTest, TheUiThreadKeepsUsingTheSettingsWhileTheWatcherStarts) {
  const fs::path root = folder_.File("records");
  fs::create_directories(root);
  Watch(root, true);
  for (INT round = 1; round <= 20; ++round) {
    ASSERT_EQ(watcher_.Start(), S_OK);
    // Written straight after Start(), without waiting for the watches, so that the writes overlap
    // with the starting threads. Twenty rounds give that overlap many chances.
    settings_->SetDirectoryWatchPeriod(round);
    settings_->SetIsEnableDirectoryWatch(round % 2);
    EXPECT_EQ(settings_->GetDirectoryWatchPeriod(), round);
    watcher_.Stop();
  }
}

TEST_F(DirectoryWatcherTest, APeriodBelowTheShortestOfferedIsHeldToIt) {
  const fs::path root = folder_.File("records");
  fs::create_directories(root);
  Watch(root, true);
  settings_->SetIsEnableDirectoryWatch(1);
  // The shortest period offered is two minutes: at most two checks fit here.
  for (const INT minutes : {0, -3}) {
    settings_->SetDirectoryWatchPeriod(minutes);
    log_.clear();
    ASSERT_EQ(watcher_.Start(), S_OK);
    EXPECT_TRUE(WaitForMessages(WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE, 1)) << minutes;
    Pump(2 * kMinute);
    watcher_.Stop();
    // Held to two minutes, checks come about 400 ms apart: one ends the wait and the pump has room
    // for a second. The third allows for a slow machine, while a period really taken as 0 would
    // give far more.
    EXPECT_LE(Count(WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE), 3) << minutes;
  }
}

TEST_F(DirectoryWatcherTest, FoldersMovedAwayAreNoLongerWatched) {
  const fs::path root = folder_.File("records");
  const fs::path outside = folder_.File("elsewhere");
  fs::create_directories(root / "day1" / "case");
  fs::create_directories(root / "day2");
  fs::create_directories(outside);
  Watch(root, true);
  ASSERT_EQ(watcher_.Start(), S_OK);
  ASSERT_TRUE(WaitUntilWatched({root, root / "day1" / "case", root / "day2"}));

  // An inotify watch stays with the folder itself, not with its path. Unless the watcher removes
  // the watches of day1 and of case below it, the files written next would still be reported.
  fs::rename(root / "day1", outside / "day1");
  ASSERT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 1));
  Touch(outside / "day1" / "case" / "clip.mp4");
  Touch(outside / "day1" / "clip.mp4");
  Pump(3 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 1) << "a folder moved out of the tree";

  // Moved within the tree, a folder is watched under its new path, and so is
  // what is made in it afterwards.
  fs::create_directories(root / "day3" / "case");
  // Creating and moving follow each other at once and settle into one check, the second. The
  // counts in this test run on, as the log is never cleared.
  fs::rename(root / "day3", root / "day2" / "day3");
  ASSERT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 2));
  fs::create_directories(root / "day2" / "day3" / "case" / "later");
  ASSERT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 3));
  // Each step waits for its own check. The third shows that the nested case folder is watched
  // after the move, and this file shows the same for a folder made there later.
  Touch(root / "day2" / "day3" / "case" / "later" / "clip.mp4");
  EXPECT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 4));

  // A watched search folder moved away takes its watches along.
  fs::rename(root, outside / "records");
  ASSERT_TRUE(WaitForMessages(WM_CHECK_IMPORTER_START, 5));
  Touch(outside / "records" / "day2" / "clip.mp4");
  Pump(3 * kSettle);
  EXPECT_EQ(Count(WM_CHECK_IMPORTER_START), 5);
}

TEST(WatchChangeRule, IgnoredExtensionsLostRecordsAndFolderEvents) {
  // The set holds extensions in lower case with their dot; names in capitals must still match.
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
      {IN_CREATE, L"ClipCache.sqlite3-journal", false},
      {IN_MODIFY, L"Catalog.sqlite3-wal", false},
      {IN_MODIFY, L"Catalog.sqlite3-shm", false},
      {IN_CREATE, L"notes.txt-journal", true},
      {IN_CREATE, L"-journal", true},
  };
  // A queue overflow counts without a name, since the lost records may have held a change. The dot
  // in dir.d belongs to a folder and makes no extension. A database suffix is taken off first:
  // ClipCache.sqlite3-journal is judged as .sqlite3 and ignored, notes.txt-journal as .txt and
  // reported.
  for (const auto& c : cases) EXPECT_EQ(IsRelevantChange(c.mask, c.name, ignored), c.relevant) << c.name;
}

TEST(WatchChangeRule, PathsInTheBrowsersOwnFolders) {
  // The paths are UTF-8 bytes, with the umlaut as two of them. A match must end at a folder
  // boundary: database starts with data but is a different folder, while the own folder itself
  // counts as inside.
  const std::vector<std::string> own = {"/home/m\xc3\xbcller/data", "/srv/temp"};
  const struct {
    const char* path;
    bool own;
  } cases[] = {
      {"/home/m\xc3\xbcller/data", true},
      {"/home/m\xc3\xbcller/data/Log/Vyra Browser.log", true},
      {"/home/m\xc3\xbcller/database/clip.mp4", false},
      {"/home/m\xc3\xbcller/dat", false},
      {"/srv/temp/x", true},
      {"/srv/clip.mp4", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInOwnFolder(c.path, own), c.own) << c.path;
}

TEST(AnalysisPlugins, ReadsEachPluginKeyFreshly) {
  TemporaryFolder registry;
  ScopedVariable variable("VYRA_REGISTRY_FOLDER", registry.Path().string());
  auto log = RecordingLogWriter::Create();
  AnalysisPluginList plugins;
  // The result is 0 with no plugins and again with three, so it is a status and not a count.
  EXPECT_EQ(EnumAnalysisPlugins(log.Get(), plugins), 0);
  EXPECT_TRUE(plugins.empty());
  EXPECT_TRUE(log->Lines().empty()) << "no key, no log";

  RegisterPlugin(L"A", {{L"PluginName", L"scope"},
                        {L"DisplayName", L"Scope analysis"},
                        {L"InstallPath", L"/opt/scope/bin/scope"},
                        {L"Type", L"ana"}});
  RegisterPlugin(L"B", {{L"PluginName", L"only"}});
  // The longest name that fits and a type one character too long. At two bytes a character, 2,048
  // and the terminator need 4,098 bytes, over the limit of 4,096.
  RegisterPlugin(L"C", {{L"PluginName", std::wstring(2047, L'p')}, {L"Type", std::wstring(2048, L't')}});
  // An entry put in beforehand takes index 0, so the plugins A, B and C follow at 1 to 3.
  plugins.push_back(std::make_shared<ANALYSIS_PLUGIN_INFO>());
  EXPECT_EQ(EnumAnalysisPlugins(log.Get(), plugins), 0);
  ASSERT_EQ(plugins.size(), 4u) << "entries already in the list stay";
  EXPECT_EQ(plugins[1]->DisplayName, L"Scope analysis");
  EXPECT_EQ(plugins[1]->Type, L"ana");
  EXPECT_EQ(plugins[2]->PluginName, L"only");
  // A missing type and one that is too long both come out empty, and the plugin is listed all the
  // same.
  EXPECT_EQ(plugins[2]->Type, L"");
  EXPECT_EQ(plugins[3]->PluginName.size(), 2047u) << "4,096 bytes with the terminator still fit";
  EXPECT_EQ(plugins[3]->Type, L"") << "a longer value is not taken";
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Info, L"analysis plugin detected. PluginName : scope"), 1);
}
