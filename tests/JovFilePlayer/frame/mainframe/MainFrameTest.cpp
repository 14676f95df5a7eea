// The player's frame offscreen over the real timeline player, our content
// parser and ffmpeg-made movies: command lines that open content files and
// movies, passwords that never reach the log, wrong options, content files
// that do not parse, failures in the middle of an open, closing, and the
// browser's server in client mode.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QSplitter>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "ContentFiles.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/openflow/CDlgOpenFileError.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "PlayerMedia.h"
#include "RecordingServerApi.h"
#include "YolFileBrowser/player/PlayerCommandLine.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"
#include "support/WaitFor.h"
#include "support/WholeFile.h"

namespace {

using namespace std::chrono_literals;
using platform::ComPtr;
using Level = RecordingLogWriter::Level;

std::wstring Wide(const std::string& text) { return platform::Utf8ToWide(text); }

// A loopback port that nothing listens on.
int ClosedPort() {
  // Binding to port 0 makes the system pick a free port. Its number is read back and the socket is
  // closed without ever calling listen, so a later connection to that port is refused instead of
  // left waiting.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The second call must follow the first: getsockname reports the port that bind chose and
  // overwrites address with it.
  const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(probe);
  // The port comes back in network byte order. 0 stands for a failed bind or getsockname, and the
  // caller asserts against it.
  return bound ? ntohs(address.sin_port) : 0;
}

// Counts the frame's quit callbacks. The fixture hands its address over as the callback context,
// so every test counts from zero without a global.
struct QuitRecord {
  int calls = 0;
};

// The context must point to a QuitRecord that outlives the frame, as the fixture's quit_ does.
DWORD OnQuit(void* context) {
  ++static_cast<QuitRecord*>(context)->calls;
  return 0;
}

// The two movies are made once for the suite, while settings, product, log and scripted answers
// are made anew for each test. A test usually writes a content file, calls Open with a command
// line, and then reads the result from the timeline player, the message boxes and the recorded
// log.
class MainFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A plain pointer lets the folder be created and removed at fixed points of the suite instead
    // of during static initialization and exit.
    media_ = new TemporaryFolder;
    movieA_ = MakePlayerMovie(*media_, "a.mp4", 300);
    movieB_ = MakePlayerMovie(*media_, "b.mp4", 30);
  }
  static void TearDownTestSuite() {
    delete media_;
    // Resetting the pointer leaves a clean state for a repeated run, where the suite is set up
    // again.
    media_ = nullptr;
  }

  void SetUp() override {
    // An empty movie path ends the test here. TearDown still runs after that, and then frame_ is
    // null.
    ASSERT_FALSE(movieA_.empty());
    ASSERT_FALSE(movieB_.empty());
    environment_.Set("VYRA_AUDIO_OUTPUT", "silent");
    // Message boxes and modal dialogs are answered by scripts, so no open can hang waiting for a
    // user. Tests that need other answers replace the modal runner before they call Open.
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    // Feature 6 is what allows more than one track. Without it a content file of two channels
    // would open as a single track and the counts of 2 below would fail.
    product_->playerFeatures = {0, 6};
    // These folders lie under data_, so whatever a frame writes there stays apart from other
    // tests.
    product_->tempFolder = platform::WideFromPath(data_.Path() / "temp");
    product_->stillImageFolder = platform::WideFromPath(data_.Path() / "still");
    product_->thumbnailFolder = platform::WideFromPath(data_.Path() / "thumbnails");
    // The monitor list is fixed to one primary screen of 1920 by 1080 with a work area 1040 high,
    // so placement does not depend on the machine that runs the test.
    ASSERT_EQ(CreatePlayerSetting(
                  settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                  [] {
                    return MonitorList{MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
                  }),
              S_OK);
    // With pausing off, an opened clip starts to play, which the first test checks through the
    // play state. The project file test sets it back to 1.
    ASSERT_EQ(settings_->SetPauseOnFileOpen(0), S_OK);
  }

  // frame_ turns null by itself when a test has already deleted its frame, and deleting null does
  // nothing. A frame that was closed but not yet destroyed is deleted here, and its pending
  // deferred delete goes with it.
  void TearDown() override { delete frame_.data(); }

  // A frame made and shown; its command line is opened before it returns.
  CMainFrame* Open(const std::wstring& commandLine, IServerApi* server = nullptr,
                   MainFrameEnvironment environment = {}) {
    // frame_ does not own the frame, and a second call overwrites it. A test that opens several
    // frames must therefore delete the earlier one first, or TearDown would no longer reach it.
    frame_ = new CMainFrame(product_.Get(), log_.Get(), settings_.Get(), &OnQuit, &quit_, commandLine, server,
                            std::move(environment));
    // This is an EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(frame_->Create());
    frame_->show();
    // Delivers the events queued so far, so callers can check the outcome directly without running
    // an event loop.
    QCoreApplication::sendPostedEvents();
    return frame_;
  }

  // Builds the path and creates nothing; the caller writes the file.
  std::wstring ContentPath(const char* name) const { return platform::WideFromPath(data_.Path() / name); }

  // Two channels: Endoscope with movie a, an unnamed one with a section of movie b.
  ContentSpec TwoChannels() const {
    // Both movies start at 10:00:01, one second after the recording's start at 10:00:00. That
    // second becomes the empty lead of the timeline which the playing test has to get past.
    ContentSpec spec;
    spec.name = L"Case 7";
    spec.start = LocalTime(2024, 5, 6, 10, 0, 0);
    spec.channels.resize(2);
    spec.channels[0].name = L"Endoscope";
    MovieSpec a;
    a.items.push_back(ItemSpec{Wide(movieA_), LocalTime(2024, 5, 6, 10, 0, 1), {}, 1});
    spec.channels[0].movies = {a};
    MovieSpec b;
    ItemSpec item{Wide(movieB_), LocalTime(2024, 5, 6, 10, 0, 1), {}, 1};
    SectionSpec section;
    section.time = LocalTime(2024, 5, 6, 10, 0, 1);
    // The section covers the first 500 ms of movie b. It makes the second track's file a section
    // of a movie, unlike the whole movie on the first track.
    section.inOutMs = std::make_pair(0, 500);
    item.sections = {section};
    b.items.push_back(item);
    spec.channels[1].movies = {b};
    return spec;
  }

  // -1 stands for a missing player as well as for a failed call, so the result can be compared
  // even when nothing was opened.
  static INT Tracks(IRovaTimeLineFilePlayer* player) {
    INT count = -1;
    return player && SUCCEEDED(player->GetTrackCount(&count)) ? count : -1;
  }
  // As with Tracks, a null player gives -1, which the table of wrong options uses for a line that
  // opens nothing.
  static INT Files(IRovaTimeLineFilePlayer* player, INT track) {
    INT count = -1;
    return player && SUCCEEDED(player->GetFileCount(track, &count)) ? count : -1;
  }

  static TemporaryFolder* media_;
  static std::string movieA_;
  static std::string movieB_;
  // Must be declared before product_, whose initializer already asks for this folder's path.
  TemporaryFolder data_;
  ScopedEnvironment environment_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  ScriptedModalRunner runner_{60s};
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
  QuitRecord quit_;
  // A guarded pointer: it becomes null when the frame is destroyed by whatever means, which the
  // closing test checks and TearDown relies on.
  QPointer<CMainFrame> frame_;
};

TemporaryFolder* MainFrameTest::media_ = nullptr;
std::string MainFrameTest::movieA_;
std::string MainFrameTest::movieB_;

// Follows one content file from the browser's command line to tracks, tags, title and playback,
// and back to an empty frame after closing.
TEST_F(MainFrameTest, AContentFileOfTwoChannelsOpensIntoItsTracksAndPlays) {
  const std::wstring content = ContentPath("case.hdx");
  ASSERT_EQ(WriteContentFile(TwoChannels(), content), S_OK);
  // Kept to compare byte for byte at the end.
  const std::string written = ReadWholeFile(platform::WideToUtf8(content));
  CMainFrame* frame = Open(InProcessPlayerCommandLine(content, L""));
  IRovaTimeLineFilePlayer* player = frame->TimelinePlayer();
  ASSERT_TRUE(player);
  EXPECT_EQ(Tracks(player), 2);
  EXPECT_EQ(Files(player, 0), 1);
  EXPECT_EQ(Files(player, 1), 1);
  UINT64 tag = 0;
  // A track's tag is its channel number counted from one, so the track at index 1 carries 2.
  ASSERT_EQ(player->GetTrackTag(1, &tag), S_OK);
  EXPECT_EQ(tag, 2u);
  // The highest sixteen bits of a file's tag repeat the channel number, here 2. The three lower
  // groups are all 1 for the first movie, item and section.
  ASSERT_EQ(player->GetFileInfo(1, 0, nullptr, nullptr, nullptr, &tag), S_OK);
  EXPECT_EQ(tag, 0x0002000100010001ULL);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Case 7 - Test Product"));
  EXPECT_EQ(log_->Count(Level::Info, L"found hdx file : "), 1);

  // The command line asked for play: the timeline's cursor follows the
  // player past the second of the recording before its movies begin.
  const auto shown = [&] { return frame->TimeLineWnd()->SeekBar().GetCursor(); };
  // The lead of one second is 30 frames long, so a cursor past 40 shows that playback went through
  // the gap and into the movies. The wait returns early once that holds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown() > 40; }, kWaitCapMs));
  EXPECT_GT(shown(), 40);
  // 30 frames of lead and the 300 of movie a make 330. Movie b's section is shorter and does not
  // extend the timeline.
  EXPECT_EQ(frame->TimeLineWnd()->SeekBar().GetTotalFrames(), 330);
  // Starts as stopped, so a call that left the variable untouched would fail the check.
  PlayState state = PlayState_Stopped;
  ASSERT_EQ(player->GetPlayState(&state), S_OK);
  EXPECT_EQ(state, PlayState_Playing);
#ifndef __SANITIZE_THREAD__
  // The race detector's build leaves the screenshot out: writing it takes
  // that build many seconds.
  SaveScreenshot(*frame, "clip");
#endif

  // Closing the files releases the player and takes the clip's name out of the title, while the
  // frame itself stays open.
  frame->CloseFiles();
  EXPECT_EQ(frame->TimelinePlayer(), nullptr);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Test Product"));
  // The player reads content files and never writes them.
  EXPECT_EQ(ReadWholeFile(platform::WideToUtf8(content)), written);
}

// Opens a protected file through two differently spelled command lines and then searches the whole
// log for both the content's password and the share's.
TEST_F(MainFrameTest, AProtectedContentOpensWithItsPasswordWhichNoLogLineNames) {
  // The space and the quotes force the command line to quote and escape the value, so a quoting
  // mistake would show up as a failed open.
  const std::wstring password = L"Pw-7 \"geheim\"";
  ContentSpec spec = TwoChannels();
  spec.password = password;
  spec.channels[0].userName = L"nurse";
  spec.channels[0].password = L"share-s3cret";
  spec.channels[0].movies[0].items[0].file = Wide(movieA_);
  const std::wstring content = ContentPath("protected.hdx");
  ASSERT_EQ(WriteContentFile(spec, content), S_OK);
  // The first line is the one the browser builds. The second puts the password before the file and
  // writes the option in capitals, which must work equally well.
  const std::wstring lines[] = {
      InProcessPlayerCommandLine(content, password),
      L"Fernhill.exe -PASSWORD " + QuoteCommandLineValue(password) + L" -file " + QuoteCommandLineValue(content),
  };
  for (const std::wstring& line : lines) {
    SCOPED_TRACE(platform::WideToUtf8(line));
    CMainFrame* frame = Open(line);
    EXPECT_EQ(Tracks(frame->TimelinePlayer()), 2);
    // Deleted within the loop because the next Open overwrites frame_.
    delete frame;
  }
  // One line per open shows that the password was recognized both times, so its absence from the
  // log below means something.
  EXPECT_EQ(log_->Count(Level::Info, L"hdx file open with password. file : "), 2);
  // Searches for the bare word inside the password, which also finds it where the quotes around it
  // were escaped or removed.
  EXPECT_FALSE(log_->Mentions(L"geheim"));
  EXPECT_FALSE(log_->Mentions(L"share-s3cret"));
}

TEST_F(MainFrameTest, AWrongOptionIsShownAndWhatCameBeforeItOpens) {
  struct Case {
    std::wstring line;
    int files;  // -1: nothing opens
  };
  // An option where a value is due stops the scan. In the first line the movie stands before that
  // point and still opens, giving one file; in the second it stands after it, so nothing opens and
  // Files gives -1.
  const Case cases[] = {
      {L"Fernhill.exe " + QuoteCommandLineValue(Wide(movieA_)) + L" -file -password pw", 1},
      {L"Fernhill.exe -file -password pw " + QuoteCommandLineValue(Wide(movieA_)), -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    CMainFrame* frame = Open(cases[i].line);
    EXPECT_EQ(Files(frame->TimelinePlayer(), 0), cases[i].files);
    // Fatal, because the checks below index the requests by i. The list grows by one box per case.
    ASSERT_EQ(boxes_.Requests().size(), i + 1);
    EXPECT_EQ(boxes_.Requests()[i].text, L"Incorrect value for command line option [-password]");
    EXPECT_EQ(boxes_.Requests()[i].caption, L"Error");
    // The style also carries button bits, so the mask isolates the icon.
    EXPECT_EQ(boxes_.Requests()[i].style & MB_ICONMASK, MB_ICONINFORMATION);
    delete frame;
  }
  // The recorded log spans the loop, hence one warning for each of the two lines.
  EXPECT_EQ(log_->Count(Level::Warn, L"no option value -password"), 2);
  // An empty command line opens nothing and logs no command line.
  CMainFrame* frame = Open(L"");
  EXPECT_EQ(frame->TimelinePlayer(), nullptr);
  EXPECT_EQ(log_->Count(Level::Info, L"command line : "), 2);
}

TEST_F(MainFrameTest, AContentFileThatDoesNotParseIsPassedOver) {
  const std::wstring broken = ContentPath("broken.hdx");
  // The markup breaks off inside a tag. The temporary stream is closed at the end of this
  // statement, so the text is on disk before the frame reads it.
  std::ofstream(platform::WideToUtf8(broken)) << "<haldenContent><channel";
  const std::wstring good = ContentPath("good.hdx");
  ASSERT_EQ(WriteContentFile(TwoChannels(), good), S_OK);
  CMainFrame* frame = Open(L"Fernhill.exe -file " + QuoteCommandLineValue(broken) + L" " + QuoteCommandLineValue(good));
  // Both tracks come from the good file: the broken one before it neither adds a track nor ends
  // the open.
  EXPECT_EQ(Tracks(frame->TimelinePlayer()), 2);
  EXPECT_EQ(log_->Count(Level::Warn, L"hdx file parsing failed"), 1);
}

TEST_F(MainFrameTest, CancelAndYesEndTheOpenWithNothingOpen) {
  // Prepared before Open, since the confirmation is asked while Open is still running.
  boxes_.Answer(IDYES);
  // Rejects the dialog named 405, which cancels the open in progress, and leaves other dialogs
  // alone.
  ScriptedModalRunner cancelling(60s, [](QDialog& dialog) {
    if (dialog.objectName() == QStringLiteral("405")) dialog.reject();
  });
  services_->modal = &cancelling;
  CMainFrame* frame = Open(L"Fernhill.exe -file " + QuoteCommandLineValue(Wide(movieA_)));
  EXPECT_EQ(frame->TimelinePlayer(), nullptr);
  // A cancelled open leaves two traces: this note about the cancel and the general error for an
  // open that did not succeed.
  EXPECT_EQ(log_->Count(Level::Info, L"movie open cancelled"), 1);
  EXPECT_EQ(log_->Count(Level::Error, L"file open failed"), 1);
}

// Lets the open fail late, when a timeline player already exists, and checks that threads, files
// and managers are all given back.
TEST_F(MainFrameTest, AMarkerManagerThatCannotBeMadeLeavesNoPlayerRunning) {
  // A first open starts the engine's shared workers.
  delete Open(L"Fernhill.exe -file " + QuoteCommandLineValue(Wide(movieA_)));
  // Taken after the first frame is gone, so threads that outlive a frame are part of the baseline
  // and are not mistaken for leaks.
  const int baseline = ThreadCount();
  MainFrameEnvironment failing;
  // The maker receives the timeline player as an argument, so the player has been created by the
  // time this failure is returned.
  failing.makeMarkerManager = [](IJovMarkerManager**, IJovLogWriter*, IJovPlayerSetting*, const std::wstring&,
                                 const std::wstring&, IRovaTimeLineFilePlayer*, INT64) { return E_OUTOFMEMORY; };
  CMainFrame* frame = Open(L"Fernhill.exe -file " + QuoteCommandLineValue(Wide(movieA_)), nullptr, failing);
  EXPECT_EQ(frame->TimelinePlayer(), nullptr);
  EXPECT_EQ(frame->InOutManager(), nullptr);
  EXPECT_EQ(log_->Count(Level::Error, L"file open failed"), 1);
  // Only the timeline's seek worker, which lives with the frame, may stay.
  const int allowed = baseline + 1;
  // Threads may take a moment to end. The wait's own result is not used, because the check after
  // it reports the actual count.
  WaitFor([&] { return ThreadCount() <= allowed; });
  EXPECT_LE(ThreadCount(), allowed);
  // A descriptor still open on the movie would mean that a reader of the player was left behind.
  EXPECT_EQ(OpenDescriptorsOf(movieA_), 0);
}

TEST_F(MainFrameTest, ClosingStoresPlacementAndLayoutThenCallsTheQuitCallback) {
  ASSERT_EQ(settings_->SetStartupPreviewLayoutMode(2), S_OK);
  ASSERT_EQ(settings_->SetStartupPreviewTrackNo(3), S_OK);
  ASSERT_EQ(settings_->SetContentWindowShow(1), S_OK);
  CMainFrame* frame = Open(L"Fernhill.exe -file " + QuoteCommandLineValue(Wide(movieA_)));
  ASSERT_TRUE(frame->TimelinePlayer());
  // Set after the open, so the stored size must come from the window as it is at closing.
  frame->setGeometry(40, 50, 700, 500);
  // The callback and the stored settings are checked right after this call, before the frame is
  // destroyed; the destruction itself is deferred.
  frame->close();
  EXPECT_EQ(quit_.calls, 1);
  EXPECT_EQ(settings_->GetActualStartupPreviewLayoutType(), 18);
  const RECT stored = settings_->GetMainWindowRect();
  EXPECT_EQ(stored.right - stored.left, 700);
  EXPECT_EQ(stored.bottom - stored.top, 500);
  EXPECT_EQ(settings_->GetMaximize(), 0);
  // With no event loop running, a deferred delete is carried out only when its event type is asked
  // for explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame_.isNull());
  EXPECT_EQ(log_->Count(Level::Info, L"CMainFrame::OnDestroy()"), 1);
}

// Checks the order in which the server is told about an open, and that files dropped on a client's
// frame change nothing.
TEST_F(MainFrameTest, InClientModeTheServerHearsOfTheOpenAndNoDropIsTaken) {
  auto server = RecordingServerApi::Create();
  const std::wstring content = ContentPath("client.hdx");
  ASSERT_EQ(WriteContentFile(TwoChannels(), content), S_OK);
  CMainFrame* frame = Open(InProcessPlayerCommandLine(content, L""), server.Get());
  ASSERT_TRUE(frame->TimelinePlayer());
  // Gives the position of a call's first occurrence, or -1 if it was never made.
  const auto index = [&](const std::wstring& call) {
    const auto found = std::find(server->calls.begin(), server->calls.end(), call);
    return found == server->calls.end() ? -1 : static_cast<int>(found - server->calls.begin());
  };
  // These three comparisons chain four calls into one order: content parser, play start, user
  // roles, open done.
  EXPECT_LT(index(L"SetContentParser()"), index(L"WritePlayStartLog()"));
  EXPECT_LT(index(L"WritePlayStartLog()"), index(L"GetUserRoles()"));
  EXPECT_LT(index(L"GetUserRoles()"), index(L"NotifyStartupOpenDone()"));
  // Needed because a missing first call would give -1 and still pass as less than the next. With
  // the first at 0 or later, the chain proves that the other three were made too.
  EXPECT_GE(index(L"SetContentParser()"), 0);
  EXPECT_EQ(frame->UserRoles()->third, 0);
  EXPECT_TRUE(frame->DropTarget()->RefusesAll());
  // Calls the handler directly, past the drop target that already refuses, to show that the
  // handler has its own check.
  frame->OnDropFiles({Wide(movieB_)});
  EXPECT_EQ(log_->Count(Level::Info, L"in Sorvand Client mode. OnDropFiles() skipped"), 1);
  EXPECT_EQ(Files(frame->TimelinePlayer(), 0), 1);
  frame->close();
  // The end of play is reported as part of closing, while the frame still exists.
  EXPECT_GE(index(L"WritePlayEndLog()"), 0);
  EXPECT_EQ(quit_.calls, 1);
}

TEST_F(MainFrameTest, AMovieOnAShareThatCannotBeReachedEndsInTheErrorListSoon) {
  // Must come before the variable is set below, since a value set by the test itself would defeat
  // the check for a configured one.
  SKIP_WITHOUT_TEST_SETTING("VYRA_TEST_SMB_PORT");
  const int port = ClosedPort();
  ASSERT_NE(port, 0);
  // Sends share connections to the port that refuses them, so the failure comes quickly and needs
  // no real server.
  environment_.Set("VYRA_TEST_SMB_PORT", std::to_string(port));
  ContentSpec spec;
  spec.name = L"On a share";
  spec.channels.resize(1);
  spec.channels[0].userName = L"nurse";
  spec.channels[0].password = L"share-pw-9";
  // The marker's still lies on the same share. It gets its own access check, which the log must
  // show next to the movie's.
  spec.channels[0].marks = {L"//127.0.0.1/noshare/still.jpg"};
  MovieSpec movie;
  movie.items.push_back(ItemSpec{L"//127.0.0.1/noshare/clip.mp4", std::nullopt, {}, 1});
  spec.channels[0].movies = {movie};
  const std::wstring content = ContentPath("share.hdx");
  ASSERT_EQ(WriteContentFile(spec, content), S_OK);
  QStringList listed;
  // The rows are copied while the dialog is still open, because they cannot be read once Open has
  // returned.
  ScriptedModalRunner listing(60s, [&](QDialog& dialog) {
    if (dialog.objectName() != QStringLiteral("406")) return;
    // The cast relies on the object name tested above; a dialog of another class with that name
    // would break it.
    auto& errors = static_cast<CDlgOpenFileError&>(dialog);
    for (int row = 0; row < errors.List()->count(); ++row) listed << errors.List()->item(row)->text();
    SaveScreenshot(dialog, "share");
    dialog.accept();
  });
  services_->modal = &listing;
  const auto begin = std::chrono::steady_clock::now();
  Open(InProcessPlayerCommandLine(content, L""));
  // The whole open, with the checks of both paths, must end well before a long network timeout
  // would.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s);
  // The list names the movie alone, by file name and without its share. The still that could not
  // be reached gets no row.
  EXPECT_EQ(listed, QStringList{QStringLiteral("Unable to open clip.mp4")});
  EXPECT_EQ(log_->Count(Level::Info, L"CNetConnector::CheckAccess(//127.0.0.1/noshare/clip.mp4)"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"CNetConnector::CheckAccess(//127.0.0.1/noshare/still.jpg)"), 1);
  EXPECT_FALSE(log_->Mentions(L"share-pw-9"));
}

// Drops two unusable paths first and then a real movie, starting from a frame with nothing open.
TEST_F(MainFrameTest, ADropOfFilesReplacesTheClipAndFoldersAreLeftOut) {
  CMainFrame* frame = Open(L"");
  // One path is an existing folder, the other a file that does not exist. Neither is kept, so no
  // player is made.
  frame->OnDropFiles({platform::WideFromPath(media_->Path()), L"/no/such/file.mp4"});
  EXPECT_EQ(frame->TimelinePlayer(), nullptr);
  // A drop reaches the frame as the drop target hands it on.
  DropFileList dropped{{Wide(movieB_)}};
  // The address of a local list travels in the message parameter. That works because the message
  // is handled before this call returns.
  platform::ui::SendMessage(platform::ui::HandleOf(frame), WM_DROPFILES, reinterpret_cast<WPARAM>(&dropped), 0);
  EXPECT_EQ(Files(frame->TimelinePlayer(), 0), 1);
  // A plain movie has no content name, so the title shows the file's name without its extension.
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("b - Test Product"));
}

// Adds two ranges and a marker with a still, closes the clip, opens the same movie again and
// expects everything back unchanged.
TEST_F(MainFrameTest, WithProjectFilesTheRangesMarkersAndStillsOfAMovieComeBackWhenItIsOpenedAgain) {
  constexpr INT kFeatureProjectFile = 4;
  // Set before the frame is made, so that both the saving at close and the loading at reopen see
  // the feature.
  product_->playerFeatures.insert(kFeatureProjectFile);
  ASSERT_EQ(settings_->SetPauseOnFileOpen(1), S_OK);
  CMainFrame* frame = Open(L"");
  ASSERT_EQ(frame->OpenFileList({Wide(movieA_)}, L""), S_OK);
  // Builds a range from its two frame numbers and leaves the rest of the structure at its
  // defaults.
  const auto range = [](INT in, INT out) {
    auto made = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
    made->in = in;
    made->out = out;
    return made;
  };
  CInOutManager* inOut = frame->InOutManager();
  ASSERT_EQ(inOut->AddInOut(0, 0, range(10, 40)), S_OK);
  // The first argument is the preset. This range goes into preset 2, apart from the 10 to 40 range
  // in preset 0.
  ASSERT_EQ(inOut->AddInOut(2, 0, range(100, 150)), S_OK);
  IJovMarkerManager* markers = frame->MarkerManager();
  std::wstring still;
  // The manager itself names the path for frame 20, so the still lies where the manager would put
  // it.
  ASSERT_EQ(markers->MakeStillFilePath(0, 0, 20, 1, still), S_OK);
  // Opening an output stream does not create missing folders, so they must exist before the still
  // is written.
  std::filesystem::create_directories(platform::PathFromWide(still).parent_path());
  std::ofstream(platform::PathFromWide(still)) << "still";
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 1, 0, 20, still.c_str(), 0x01, -1), S_OK);

  // Closing is what writes the project file. The log is searched as well, so that a failed save is
  // caught here and not later as missing ranges.
  EXPECT_EQ(frame->CloseFiles(), S_OK);
  EXPECT_FALSE(log_->Mentions(L"SaveProjectFile() failed"));

  ASSERT_EQ(frame->OpenFileList({Wide(movieA_)}, L""), S_OK);
  EXPECT_FALSE(log_->Mentions(L"LoadProjectFile() failed"));
  // Fetched again because the earlier pointer belonged to the clip that was closed; the marker
  // manager is fetched anew below for the same reason.
  inOut = frame->InOutManager();
  IN_OUT_W_IMAGE_INFO_PTR back;
  // Preset 0 is the selected one after opening and holds just its own range, so the two presets
  // were not merged.
  ASSERT_EQ(inOut->GetInOutCount(0), 1);
  ASSERT_EQ(inOut->GetInOut(0, 0, back), S_OK);
  EXPECT_EQ(std::make_pair(back->in, back->out), std::make_pair(10, 40));
  // Switching the preset changes what GetInOutCount and GetInOut report: position 0 now gives the
  // range 100 to 150.
  inOut->SelectPreset(2);
  ASSERT_EQ(inOut->GetInOutCount(0), 1);
  ASSERT_EQ(inOut->GetInOut(0, 0, back), S_OK);
  EXPECT_EQ(std::make_pair(back->in, back->out), std::make_pair(100, 150));
  markers = frame->MarkerManager();
  ASSERT_EQ(markers->GetMarkerCount(), 1);
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  ASSERT_EQ(markers->GetMarker(0, marker), S_OK);
  EXPECT_EQ(marker->markerType, JOV_MARKER_TYPE_USER);
  EXPECT_EQ(marker->markerFrame, 20);
  // Compares the text of the path, which must survive the round trip exactly.
  EXPECT_EQ(std::wstring(marker->filePath), still);
}

}  // namespace
