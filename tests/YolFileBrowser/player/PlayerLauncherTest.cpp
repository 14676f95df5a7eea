// The player launchers: a whole in-process session with the scripted player
// (browser hidden and shown again, the player's markers and in/out points in
// the clip cache file, the temporary files gone, the content window told),
// its failures, the command line's quoting, and the stand-alone player's
// start with the password kept off its argument vector.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "PlayerDouble/ScriptedPlayer.h"
#include "PlayerTestClips.h"
#include "ScopedVariable.h"
#include "SettingsFixture.h"
#include "YolFileBrowser/clipcache/CClipDatabase.h"
#include "YolFileBrowser/player/PlayerCommandLine.h"
#include "YolFileBrowser/player/PlayerLauncher.h"
#include "YolFileBrowser/player/TempContentFile.h"
#include "common/text/WindowsCommandLine.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"
#include "support/MessageRecorder.h"
#include "support/RunProgram.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/WaitFor.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

constexpr GUID kMovieImporter = platform::MakeGuid("11111111-2222-3333-4444-555555555555");

// The fixture and the launcher both load the library from this one path.
const std::filesystem::path& PlayerLibrary() {
  static const std::filesystem::path path = platform::ProgramFolder() / "PlayerTestPrograms" / "TestJovFilePlayer.so";
  return path;
}

// Posted messages stay queued until something dispatches them. Tests call this before they count
// closed messages, also where they expect none, so that a message posted by mistake would be seen.
void DeliverPostedMessages() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

// Holds three in/out ranges: 10 to 20 and 30 to 40 in the plain track list, and 50 to 60 under
// preset 2. A session that stores them all leaves three rows in t_inout.
constexpr const char* kInOutUpload =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client version=\"1.00\"><trackList><track><trackID>1</trackID>"
    "<inoutList><inout><in>10</in><out>20</out></inout><inout><in>30</in><out>40</out></inout></inoutList></track>"
    "</trackList><presetList><preset><presetNo>2</presetNo><trackList><track><trackID>1</trackID><inoutList><inout>"
    "<in>50</in><out>60</out></inout></inoutList></track></trackList></preset></presetList></sov5client>";
// Neither marker matches the chapter at 700 that SetUp gives the clip, so the database shows
// whether the upload replaced the old chapters or was added to them.
constexpr const char* kMarkerUpload =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client version=\"1.00\"><markerList>"
    "<marker><trackNo>1</trackNo><markerMilliSec>1500</markerMilliSec></marker>"
    "<marker><trackNo>2</trackNo><markerMilliSec>2500</markerMilliSec><comment>two</comment></marker>"
    "</markerList></sov5client>";

class PlayerLauncherTest : public SettingsFixture {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    product_->tempFolder = platform::WideFromPath(data_.Path() / "tmp");
    settings_->Load();
    // The system loads a library file once per process, so the copy opened here and the one the
    // launcher opens share their static state. That is how a script set through player_ reaches
    // the launcher's player.
    ASSERT_EQ(library_.LoadPath(PlayerLibrary()), S_OK);
    // The state behind this pointer can outlive a test if the library stays loaded, so it is
    // overwritten with a fresh one before the new script is filled in.
    player_ = library_.Export<GetScriptedPlayerFunction>("GetScriptedPlayer")();
    close_ = library_.Export<CloseScriptedPlayerFunction>("CloseScriptedPlayer");
    *player_ = ScriptedPlayer{};
    player_->script.exchangeFolder = platform::WideFromPath(data_.Path() / "exchange");
    // The scripted player writes with plain file streams, which do not create folders. The "tmp"
    // folder is not made here, which lets a test put a file in its place.
    std::filesystem::create_directories(data_.Path() / "exchange");
    player_->script.inOutUpload = kInOutUpload;
    player_->script.markerUpload = kMarkerUpload;
    mainWindow_.show();

    ASSERT_EQ(
        CreateClipDatabase(cache_.ReleaseAndGetAddressOf(), platform::WideFromPath(data_.Path()).c_str(), log_.Get()),
        S_OK);
    param_->mainWindow = platform::ui::HandleOf(&mainWindow_);
    param_->contentWindow = content_.Handle();
    param_->clip = MakePlayerClip(L"/rec dir/case 1.mp4", kMovieImporter);
    ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(param_->clip.Get())->AddChannelMovie(0, L"/rec dir/case 1.mp4", 60),
              S_OK);
    // This chapter is what the player should receive in its marker download, as 700 milliseconds.
    ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(param_->clip.Get())->Add(nullptr, 3, 700), S_OK);
    QueryAs<IYolClipAdditionalInfo>(param_->clip.Get())->SetClipValid(kClipValid);
    param_->clipCache = cache_;
    // The clip as the content window knows it: already in the cache.
    ASSERT_EQ(cache_->UpdateChapter(param_->clip.Get()), S_OK);
  }

  ComPtr<IYolPlayerLauncher> MakeLauncher() {
    ComPtr<IYolPlayerLauncher> launcher;
    EXPECT_EQ(CreateJovFilePlayerLauncher(launcher.ReleaseAndGetAddressOf(), settings_, log_.Get(), product_.Get(),
                                          nullptr, platform::WideFromPath(PlayerLibrary()).c_str()),
              S_OK);
    return launcher;
  }

  // Counts only WM_PLAYER_CLOSED, so whatever else reaches the content window does not disturb the
  // tests.
  int ClosedMessages() const {
    int count = 0;
    for (const RecordedMessage& message : messages_) count += message.message == WM_PLAYER_CLOSED ? 1 : 0;
    return count;
  }

  // Asks the database file through the sqlite3 program, which has to be installed. Being a
  // separate process, it sees only what the cache has committed. Its output has one row a line
  // with '|' between the columns, as in "1|1500".
  std::string Sql(const std::string& statement) const {
    const ProgramResult result =
        RunProgram({"sqlite3", (data_.Path() / "ClipCache" / "ClipCache.sqlite3").string(), statement});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
  }

  std::shared_ptr<CBrowserSetting> settings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
  // Declared before the pointers that lead into the library. Members are destroyed in reverse
  // order, so the launch parameters and the cache go before it.
  platform::Module library_;
  ScriptedPlayer* player_ = nullptr;
  CloseScriptedPlayerFunction close_ = nullptr;
  QWidget mainWindow_;
  std::vector<RecordedMessage> messages_;
  // Keeps a reference to messages_, which therefore has to be declared first.
  MessageRecorder content_{messages_};
  ComPtr<IYolClipCacheControl> cache_;
  std::shared_ptr<PlayerLaunchParam> param_ = std::make_shared<PlayerLaunchParam>();
  ScriptedMessageBoxes boxes_;
  // Declared after boxes_, so the services, which hold a pointer to the boxes, are destroyed
  // before them.
  ScopedServices services_;
};

TEST_F(PlayerLauncherTest, ASessionHidesTheBrowserAndStoresWhatThePlayerUploaded) {
  ComPtr<IYolPlayerLauncher> launcher = MakeLauncher();
  ASSERT_EQ(launcher->StartPlayer(param_), S_OK);
  // The player is given a content file in TempHDX, not the clip's own path. Its name is derived
  // from the clip path, so the test can work it out with the same function.
  const std::filesystem::path content =
      data_.Path() / "tmp" / "TempHDX" / platform::PathFromWide(TempContentFileName(L"/rec dir/case 1.mp4"));
  EXPECT_TRUE(std::filesystem::exists(content));
  EXPECT_EQ(player_->record.commandLine, L"Fernhill.exe -file \"" + platform::WideFromPath(content) + L"\"");
  EXPECT_TRUE(player_->record.serverApiGiven);
  EXPECT_NE(player_->record.markerDownload.find("<markerMilliSec>700</markerMilliSec>"), std::string::npos);
  // At this point the list holds the five results from opening. The uploads happen in close_() and
  // are judged by the database rows below.
  for (HRESULT hr : player_->record.serverResults) EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << hr;
  EXPECT_TRUE(mainWindow_.isHidden());
  DeliverPostedMessages();
  EXPECT_EQ(ClosedMessages(), 0);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"Start Player"), 1);

  close_();
  // Checked before any posted message is dispatched: the window is shown again within the end
  // callback itself, while the closed message is only queued.
  EXPECT_FALSE(mainWindow_.isHidden());
  // The chapter at 700 from SetUp is gone, so the uploaded markers replace the clip's chapters.
  EXPECT_EQ(Sql("SELECT Channel, Time FROM t_chapter ORDER BY Time;"), "1|1500\n2|2500\n");
  // Two ranges from the track list and one from the preset.
  EXPECT_EQ(Sql("SELECT count(*) FROM t_inout;"), "3\n");
  // The whole folder has to go, not just the content file in it.
  EXPECT_FALSE(std::filesystem::exists(data_.Path() / "tmp" / "TempHDX"));
  DeliverPostedMessages();
  EXPECT_EQ(ClosedMessages(), 1);
}

TEST_F(PlayerLauncherTest, TheBrowsersLoopGetsThePlayerLibrarysHooks) {
  PlayerHooks hooks;
  int handed = 0;
  ComPtr<IYolPlayerLauncher> launcher;
  ASSERT_EQ(CreateJovFilePlayerLauncher(launcher.ReleaseAndGetAddressOf(), settings_, log_.Get(), product_.Get(),
                                        nullptr, platform::WideFromPath(PlayerLibrary()).c_str(),
                                        [&](PlayerHooks given) {
                                          ++handed;
                                          hooks = std::move(given);
                                        }),
            S_OK);
  ASSERT_EQ(launcher->StartPlayer(param_), S_OK);
  EXPECT_EQ(handed, 1);
  // An assertion, so that the calls below never go through an empty hook.
  ASSERT_TRUE(hooks.filter && hooks.idle);
  MSG key{nullptr, WM_KEYDOWN, 0x20, 0, 0, {}};
  MSG move{nullptr, WM_MOUSEMOVE, 0, 0, 0, {}};
  // The library's filter consumes key-downs only, so the two answers must differ. That both
  // messages appear in its record shows that the hook leads into the library.
  EXPECT_TRUE(hooks.filter(&key));
  EXPECT_FALSE(hooks.filter(&move));
  hooks.idle();
  EXPECT_EQ(player_->record.filtered, (std::vector<UINT>{WM_KEYDOWN, WM_MOUSEMOVE}));
  EXPECT_EQ(player_->record.idleCalls, 1);
  // The open player is not part of the state that SetUp resets, so the session is closed here and
  // not left for the next test.
  close_();
}

TEST_F(PlayerLauncherTest, PreservedTemporaryFilesStay) {
  // Set before the start, so it holds for the whole session. The upload and the end callback still
  // run; only the clean-up is expected to differ.
  settings_->SetIsTempFilePreserved(1);
  ComPtr<IYolPlayerLauncher> launcher = MakeLauncher();
  ASSERT_EQ(launcher->StartPlayer(param_), S_OK);
  close_();
  EXPECT_TRUE(std::filesystem::exists(data_.Path() / "tmp" / "TempHDX" /
                                      platform::PathFromWide(TempContentFileName(L"/rec dir/case 1.mp4"))));
}

TEST_F(PlayerLauncherTest, TheSessionOutlivesTheContentWindowsReference) {
  // The temporary launcher reference is gone at the end of this statement. From there on only
  // references held by the session itself can keep alive what the end callback works on.
  ASSERT_EQ(MakeLauncher()->StartPlayer(param_), S_OK);
  close_();
  EXPECT_FALSE(mainWindow_.isHidden());
  DeliverPostedMessages();
  EXPECT_EQ(ClosedMessages(), 1);
}

TEST_F(PlayerLauncherTest, APlayerThatFailsLeavesTheBrowserVisible) {
  struct Case {
    HRESULT create;
    HRESULT open;
  };
  // The first case fails in CreateJovFilePlayer, the second in OpenPlayer after a player was made.
  // In both, StartPlayer has to pass on the player's own error code unchanged.
  for (const Case& c : {Case{E_OUTOFMEMORY, S_OK}, Case{S_OK, E_ACCESSDENIED}}) {
    player_->script.createResult = c.create;
    player_->script.openResult = c.open;
    ComPtr<IYolPlayerLauncher> launcher = MakeLauncher();
    EXPECT_EQ(launcher->StartPlayer(param_), FAILED(c.create) ? c.create : c.open);
    EXPECT_FALSE(mainWindow_.isHidden());
  }
  DeliverPostedMessages();
  EXPECT_EQ(ClosedMessages(), 0);
  EXPECT_TRUE(boxes_.Requests().empty()) << "the player tells of its own failures";
}

TEST_F(PlayerLauncherTest, AMissingPlayerLibraryIsShownOverTheWindowThatAsked) {
  ComPtr<IYolPlayerLauncher> missing;
  ASSERT_EQ(CreateJovFilePlayerLauncher(missing.ReleaseAndGetAddressOf(), settings_, log_.Get(), product_.Get(),
                                        nullptr, L"NoSuchPlayer.dll"),
            S_OK);
  QWidget optionsParent;
  // Requests and owners run in parallel: entry i of owners is the window over which the message
  // box for request i has to appear. The start uses the main window, the settings use the parent
  // they were given.
  const std::function<HRESULT()> requests[] = {
      [&] { return missing->StartPlayer(param_); },
      [&] { return missing->ShowPlayerSettings(platform::ui::HandleOf(&optionsParent), FALSE); },
  };
  const HWND owners[] = {param_->mainWindow, platform::ui::HandleOf(&optionsParent)};
  for (size_t i = 0; i < std::size(requests); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(FAILED(requests[i]()));
    // Each request adds exactly one box, so after request i there are i + 1. The assertion also
    // guards the index used below.
    ASSERT_EQ(boxes_.Requests().size(), i + 1);
    EXPECT_EQ(boxes_.Requests()[i].text, L"Player application couldn't be found");
    EXPECT_EQ(boxes_.Requests()[i].caption, L"Error");
    // The mask leaves only the icon bits, so the box's buttons do not matter here.
    EXPECT_EQ(boxes_.Requests()[i].style & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(boxes_.Requests()[i].owner, owners[i]);
  }
  EXPECT_FALSE(mainWindow_.isHidden());
  // One entry for each request: the second request meets the missing library again and logs it
  // again.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"player library cannot be loaded : NoSuchPlayer.dll"), 2);
}

TEST_F(PlayerLauncherTest, AContentFileThatCannotBeWrittenStartsNoPlayer) {
  // The temporary stream closes at the end of the statement, so a plain file named "tmp" is in
  // place and the TempHDX folder cannot be created beneath it.
  std::ofstream((data_.Path() / "tmp").string()) << "a file where the folder should be";
  EXPECT_EQ(MakeLauncher()->StartPlayer(param_), E_FAIL);
  // The content file comes first: when it fails, the library is not even asked for a player.
  EXPECT_EQ(player_->record.created, 0);
  EXPECT_FALSE(mainWindow_.isHidden());
}

TEST_F(PlayerLauncherTest, ThePlayersOptionsOpenOverTheParent) {
  ComPtr<IYolPlayerLauncher> launcher = MakeLauncher();
  ASSERT_EQ(launcher->ShowPlayerSettings(param_->mainWindow, TRUE), S_OK);
  EXPECT_EQ(player_->record.settingsShown, 1);
  EXPECT_EQ(player_->record.settingsParent, param_->mainWindow);
  EXPECT_EQ(player_->record.exporterDisabled, TRUE);
  // The script is changed after a successful call. The second call can fail with this code only if
  // the launcher asks the library for a new player each time and does not reuse the first.
  player_->script.createResult = E_FAIL;
  EXPECT_EQ(launcher->ShowPlayerSettings(param_->mainWindow, FALSE), E_FAIL);
}

TEST(PlayerCommandLineTest, EveryValueComesBackWhole) {
  const std::wstring values[] = {
      L"/tmp/a b/c.hdx", L"pa\"ss word", L"trailing\\", L"\\\\\"quoted\\\"", L"-encrypt x", L"\t",
  };
  // Every value is tried as file and as password, which gives 36 pairs. This also shows that a
  // badly ended file name does not swallow the option after it.
  for (const std::wstring& file : values) {
    for (const std::wstring& password : values) {
      const std::vector<std::wstring> split = SplitWindowsCommandLine(InProcessPlayerCommandLine(file, password));
      EXPECT_EQ(split, (std::vector<std::wstring>{L"Fernhill.exe", L"-file", file, L"-encrypt", password}))
          << InProcessPlayerCommandLine(file, password);
    }
  }
  // An empty password leaves out -encrypt altogether and does not pass an empty value. Values are
  // quoted even when they contain no blank.
  EXPECT_EQ(InProcessPlayerCommandLine(L"/tmp/a.hdx", L""), L"Fernhill.exe -file \"/tmp/a.hdx\"");
  EXPECT_EQ(InProcessPlayerCommandLine(L"/tmp/a.hdx", L"pw"), L"Fernhill.exe -file \"/tmp/a.hdx\" -encrypt \"pw\"");
}

// A product identity that names the stand-alone player.
class StandaloneProduct final : public platform::ComObject<IYolProductBrowserSetting> {
 public:
  explicit StandaloneProduct(std::wstring name) : name_(std::move(name)) {}
  const wchar_t* GetProductName() noexcept override { return L"Test Product"; }
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO*) noexcept override { return E_NOTIMPL; }
  const wchar_t* GetManualFileName() noexcept override { return L""; }
  const wchar_t* GetExeFileName() noexcept override { return L""; }
  const wchar_t* GetDataFolder() noexcept override { return L""; }
  const wchar_t* GetTempFolder() noexcept override { return L""; }
  const wchar_t* GetSettingsFileName() noexcept override { return L""; }
  const wchar_t* GetBrowserThumbnailFolder() noexcept override { return L""; }
  const wchar_t* GetIdentityString() noexcept override { return L""; }
  const wchar_t* GetEditorExeName() noexcept override { return L""; }
  // The pointer leads into name_, which is not changed after construction, so it is good for as
  // long as this object lives.
  const wchar_t* GetStandalonePlayerExeName() noexcept override { return name_.c_str(); }
  BOOL IsFeatureEnabled(INT id) noexcept override { return id == 20; }

 private:
  std::wstring name_;
};

class StandalonePlayerTest : public PlayerLauncherTest {
 protected:
  ComPtr<IYolPlayerLauncher> MakeStandalone(const wchar_t* name) {
    ComPtr<StandaloneProduct> product(new StandaloneProduct(name));
    ComPtr<IYolPlayerLauncher> launcher;
    EXPECT_EQ(CreateStandalonePlayerLauncher(launcher.ReleaseAndGetAddressOf(), settings_, log_.Get(), product.Get()),
              S_OK);
    return launcher;
  }

  // What the started program recorded: its arguments and its input.
  std::vector<std::string> Recorded() {
    // The program runs in its own process, so the record has to be waited for. It is written under
    // a ".part" name and then renamed, so once it exists it is complete.
    WaitFor([&] { return std::filesystem::exists(record_); });
    std::ifstream file(record_, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text.str()) {
      // The system ends each argument with a zero byte, and the recorder adds line ends. "-"
      // followed by a zero byte, a line end, "--input--", a line end and "pw" becomes "-", "",
      // "--input--", "pw"; the empty entry marks the end of the arguments.
      if (c == '\0' || c == '\n') {
        parts.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
    // The input has no line end after it, so it is picked up here. Empty input adds no entry, and
    // the list then ends with "--input--".
    if (!part.empty()) parts.push_back(part);
    return parts;
  }

  // Built from the base class's data folder and used by the variable below, so the order of these
  // two members matters. The variable is set before the test body runs, and the started program
  // has to inherit it to know where to write.
  std::filesystem::path record_ = data_.Path() / "started.txt";
  ScopedVariable recordVariable_{"VYRA_TEST_PLAYER_RECORD", record_.string()};
  std::string program_ = (platform::ProgramFolder() / "TestStandalonePlayer").string();
};

TEST_F(StandalonePlayerTest, ThePasswordComesOnTheInputNeverOnTheArguments) {
  param_->encryptionPassword = L"se cret\"pw";
  ASSERT_EQ(MakeStandalone(L"TestStandalonePlayer")->StartPlayer(param_), S_OK);
  // Unlike the in-process session, the browser is not hidden, and the closed message is already
  // posted when StartPlayer returns.
  EXPECT_FALSE(mainWindow_.isHidden());
  DeliverPostedMessages();
  EXPECT_EQ(ClosedMessages(), 1);
  // The argument after -encrypt is only "-", while the password arrives on the input exactly as
  // given, with its blank and quote and without quoting or a line end.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{program_, "-file", "/rec dir/case 1.mp4", "-encrypt", "-", "",
                                                  "--input--", "se cret\"pw"}));
  // Looks for just the first part of the password, so a log line that quoted or escaped the inner
  // quote would be found too.
  EXPECT_FALSE(log_->Mentions(L"se cret"));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"ShellExecuteEx() succeeded"), 1);
}

TEST_F(StandalonePlayerTest, WithoutAPasswordThereIsNoEncryptOption) {
  ASSERT_EQ(MakeStandalone(L"TestStandalonePlayer")->StartPlayer(param_), S_OK);
  // Nothing follows "--input--", so without a password the input is empty as well.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{program_, "-file", "/rec dir/case 1.mp4", "", "--input--"}));
}

TEST_F(StandalonePlayerTest, ThePlayerGetsAMinimalEnvironmentAndNoInheritedDescriptor) {
  ScopedVariable secret("SHARE_PASSWORD", "s3cret");
  ScopedVariable locale("LANG", "de_DE.UTF-8");
  ScopedVariable display("WAYLAND_DISPLAY", "wayland-7");
  // Opened without the close-on-exec flag, so an ordinary fork and exec would pass it on. It stays
  // open until StartPlayer has returned.
  const int inherited = ::open((data_.Path() / "inherited.marker").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(inherited, 0);
  param_->encryptionPassword = L"pw";
  ASSERT_EQ(MakeStandalone(L"TestStandalonePlayer")->StartPlayer(param_), S_OK);
  ::close(inherited);
  // Called for its wait as much as for its result: the recorder finishes the ".environment" file
  // before it writes the record, so that file can be read from here on.
  ASSERT_FALSE(Recorded().empty());
  std::ifstream file(record_.string() + ".environment");
  std::vector<std::string> environment;
  std::vector<std::string> descriptors;
  for (std::string line; std::getline(file, line);)
    (line.starts_with("fd ") ? descriptors : environment).push_back(line);
  // Each variable must be there exactly once, neither dropped nor doubled. The record's path
  // differs from run to run, so for that one only the name is compared.
  for (const char* kept : {"LANG=de_DE.UTF-8", "WAYLAND_DISPLAY=wayland-7", "VYRA_TEST_PLAYER_RECORD="})
    EXPECT_EQ(std::count_if(environment.begin(), environment.end(),
                            [&](const std::string& entry) { return entry.starts_with(kept); }),
              1)
        << kept;
  for (const std::string& entry : environment) EXPECT_FALSE(entry.starts_with("SHARE_PASSWORD=")) << entry;
  // Only the three standard streams may be open in the player. The count is asserted because the
  // loop below indexes up to 2.
  ASSERT_EQ(descriptors.size(), 3u) << testing::PrintToString(descriptors);
  // The blank after the number keeps "fd 1 " from matching an entry such as "fd 10".
  for (int fd = 0; fd < 3; ++fd) EXPECT_TRUE(descriptors[fd].starts_with("fd " + std::to_string(fd) + " "));
}

TEST_F(StandalonePlayerTest, AMissingNameOrProgramIsAFailure) {
  EXPECT_EQ(MakeStandalone(L"")->StartPlayer(param_), E_FAIL);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"GetStandalonePlayerFileName() failed"), 1);
  // A name that steps out of its folder is refused although its last part is a program that
  // exists. Like the empty name, it fails without a message box.
  EXPECT_EQ(MakeStandalone(L"../TestStandalonePlayer")->StartPlayer(param_), E_FAIL);
  EXPECT_TRUE(boxes_.Requests().empty());
  // A plain name with no program behind it is the one case here that tells the user, with a box
  // over the main window.
  EXPECT_EQ(MakeStandalone(L"NoSuchPlayer")->StartPlayer(param_), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Player application couldn't be found");
  EXPECT_EQ(boxes_.Requests()[0].owner, param_->mainWindow);
  EXPECT_EQ(MakeStandalone(L"TestStandalonePlayer")->ShowPlayerSettings(nullptr, FALSE), E_NOTIMPL);
  DeliverPostedMessages();
  // None of the failed starts may report a closed player to the content window.
  EXPECT_EQ(ClosedMessages(), 0);
}

}  // namespace
