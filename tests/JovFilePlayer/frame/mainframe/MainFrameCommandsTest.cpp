// The player's frame offscreen: where its private messages go, the engine's
// notifications from worker threads, the menu bar pruned by features and
// the open clip, the wheel and the content lists' keys, the idle logout on
// a clock the test moves, and what a settings change reaches.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "ContentFiles.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "PlayerMedia.h"
#include "RecordingServerApi.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MessageBridge.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/ScriptedPickers.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using platform::ComPtr;

// Kept apart from the list below: SetUp switches it on for each test and no test here switches it
// off.
constexpr INT kFeatureContentFiles = 0;
// The switches the menu bar and the idle logout read.
constexpr INT kAllFeatures[] = {3, 6, 16, 17, 19, 20, 21, 22, 41, 43, 52, 56};

// The context is the fixture's quits_. Counting instead of setting a flag lets a test tell one
// quit from two.
DWORD OnQuit(void* context) {
  ++*static_cast<int*>(context);
  return 0;
}

// Every command id the menu holds, sub-menus included.
void CollectCommands(const QMenu& menu, std::set<UINT>& ids) {
  // An action that opens a sub-menu adds only what lies beneath it, not an id of its own. An
  // action without data would add 0, since toUInt of an empty variant is 0.
  for (QAction* action : menu.actions()) {
    if (action->menu())
      CollectCommands(*action->menu(), ids);
    else if (!action->isSeparator())
      ids.insert(action->data().toUInt());
  }
}

// Dereferences the menu of each entry in the bar, so it relies on the bar holding popups only. Ids
// that occur twice merge in the set.
std::set<UINT> MenuCommands(CMainFrame& frame) {
  std::set<UINT> ids;
  for (QAction* top : frame.menuBar()->actions()) CollectCommands(*top->menu(), ids);
  return ids;
}

// Positions count from 0. The tests use 1 for the menu with Undo, 2 for the view menu, 3 for the
// one with Player options and 4 for the one with the manual.
QMenu& TopMenu(CMainFrame& frame, int position) { return *frame.menuBar()->actions().at(position)->menu(); }

// Looks at the menu's direct entries only and compares the whole text, ampersand included: "&Mask
// view" matches, "Mask view" would not. Without a match the result is null, which some tests
// expect and others dereference unchecked.
QAction* PopupTitled(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions())
    if (action->menu() && action->text() == title) return action;
  return nullptr;
}

// The movie is made once for the suite; settings, product, log, clock and frame are new for each
// test. A test calls Make for the frame, OpenTracks if it needs a clip, then drives the frame
// through Post, OnCommand or PreTranslateMessage. Member order matters: each member is built after
// those its initializer uses and destroyed before them.
class MainFrameCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media_ = new TemporaryFolder;
    movie_ = MakePlayerMovie(*media_, "b.mp4", 30);
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }

  void SetUp() override {
    // Without a movie no clip can be opened, so the test stops here and not later in OpenTracks.
    ASSERT_FALSE(movie_.empty());
    environment_.Set("VYRA_AUDIO_OUTPUT", "silent");
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    // The assignment replaces whatever set the product started with, so the tests begin from
    // exactly these switches plus the content file one.
    product_->playerFeatures = {std::begin(kAllFeatures), std::end(kAllFeatures)};
    product_->playerFeatures.insert(kFeatureContentFiles);
    // All three folders lie under the test's own temporary folder, so tests share no files through
    // them.
    product_->tempFolder = platform::WideFromPath(data_.Path() / "temp");
    product_->stillImageFolder = platform::WideFromPath(data_.Path() / "still");
    product_->thumbnailFolder = platform::WideFromPath(data_.Path() / "thumbnails");
    ASSERT_EQ(CreatePlayerSetting(
                  settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                  [] {
                    // A fixed monitor of 1920 by 1080 whose work area is 40 pixels shorter, so
                    // results don't depend on the screens of the machine running the test.
                    return MonitorList{MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
                  }),
              S_OK);
    // Tests that compare cursor positions need a clip that stands still after opening; playback
    // would move the cursor by itself.
    ASSERT_EQ(settings_->SetPauseOnFileOpen(1), S_OK);
  }

  // The frame holds raw pointers to the product, log and settings, so it goes before the fixture's
  // members do. If a test or the frame itself has already deleted it, the QPointer is null and the
  // delete does nothing.
  void TearDown() override { delete frame_.data(); }

  // The fixture keeps the frame and deletes it in TearDown; callers must not keep the pointer
  // longer. Meant to be called once per test, because a second call would overwrite the only
  // pointer TearDown deletes through.
  CMainFrame* Make(MainFrameEnvironment environment = {}, IServerApi* server = nullptr) {
    // Replaces any clock the caller put into the environment. Time stands still until a test adds
    // to now_.
    environment.clock = [this] { return now_.load(); };
    frame_ = new CMainFrame(product_.Get(), log_.Get(), settings_.Get(), &OnQuit, &quits_, L"", server,
                            std::move(environment));
    EXPECT_TRUE(frame_->Create());
    frame_->show();
    // Delivers what creating and showing the frame has posted, so that it doesn't turn up later
    // among the messages a test records.
    QCoreApplication::sendPostedEvents();
    return frame_;
  }

  // A clip of one movie per track.
  void OpenTracks(CMainFrame& frame, int tracks) {
    // Writes a content file whose channels all point at the same movie and the same start time,
    // then opens it in place of the current clip. The ASSERT macros return only from this helper,
    // so a caller carries on after a failure here.
    ContentSpec spec;
    spec.name = L"Case";
    spec.start = LocalTime(2024, 5, 6, 10, 0, 0);
    spec.channels.resize(static_cast<std::size_t>(tracks));
    for (ChannelSpec& channel : spec.channels) {
      MovieSpec movie;
      movie.items.push_back(ItemSpec{platform::Utf8ToWide(movie_), LocalTime(2024, 5, 6, 10, 0, 0), {}, 1});
      channel.movies = {movie};
    }
    // The track count is part of the name, so opening one track and then three writes case1.hdx
    // and case3.hdx. The second file is written while the first clip is still open and must not
    // overwrite it.
    const std::wstring content = platform::WideFromPath(data_.Path() / ("case" + std::to_string(tracks) + ".hdx"));
    ASSERT_EQ(WriteContentFile(spec, content), S_OK);
    frame.CloseFiles();
    // The result is kept so that on failure the log lines can be reported first; the assertion
    // after them leaves the function.
    const HRESULT opened = frame.OpenFileList({content}, L"");
    if (FAILED(opened))
      for (const auto& line : log_->Lines()) ADD_FAILURE() << platform::WideToUtf8(line.text);
    ASSERT_EQ(opened, S_OK);
    QCoreApplication::sendPostedEvents();
  }

  static void Post(CMainFrame& frame, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    // Goes through the queue as the program's own messages do, instead of calling a handler
    // directly.
    platform::ui::PostMessage(platform::ui::HandleOf(&frame), message, wParam, lParam);
    QCoreApplication::sendPostedEvents();
    // Catches what is still queued after the first pass, such as messages the frame's handlers
    // have posted onward.
    QCoreApplication::sendPostedEvents();
  }

  static TemporaryFolder* media_;
  // UTF-8, so it passes through Utf8ToWide wherever the frame or a content file takes it.
  static std::string movie_;
  // Declared ahead of product_, which is created with this path, and so also destroyed after it.
  TemporaryFolder data_;
  ScopedEnvironment environment_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  // What the test does with each dialog once it shows.
  std::function<void(QDialog&)> onShown_;
  // Reads onShown_ at the moment a dialog shows, so a test can swap the script between two
  // dialogs. With no script set the dialog is left as it is.
  ScriptedModalRunner runner_{60s, [this](QDialog& dialog) {
                                if (onShown_) onShown_(dialog);
                              }};
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
  // Milliseconds: the idle tests add 60'000 for a time-out of 60 seconds. Atomic, so the clock may
  // be read from another thread while a test moves it.
  std::atomic<ULONGLONG> now_{1'000'000};
  int quits_ = 0;
  // Turns null as soon as the frame is destroyed, whoever destroys it.
  QPointer<CMainFrame> frame_;
};

TemporaryFolder* MainFrameCommandsTest::media_ = nullptr;
std::string MainFrameCommandsTest::movie_;

// One message posted to the frame and what must come out on each side. An empty list means that
// nothing may arrive there.
struct Routed {
  UINT sent;
  WPARAM wParam;
  // What the timeline and the content windows receive, in order.
  std::vector<std::pair<UINT, WPARAM>> timeline;
  std::vector<std::pair<UINT, WPARAM>> content;
};

TEST_F(MainFrameCommandsTest, EachMessageGoesOnToTheWindowsItsTableNames) {
  // Both recorders write into this one log, and entries are told apart by their window.
  std::vector<RecordedMessage> log;
  MessageRecorder timeline(log);
  MessageRecorder content(log);
  MainFrameEnvironment environment;
  // Takes the place of the real timeline and content windows as the target of forwarded messages,
  // so only the routing is tested and not what those windows do.
  environment.receivers.timeline = timeline.Handle();
  environment.receivers.content = content.Handle();
  CMainFrame* frame = Make(environment);
  // The wParam isn't simply passed through. A finished thumbnail with 5 reaches the content side
  // as a change with 0, and a change with 1 goes to the timeline with 0 but to the content side
  // with 1. The last two rows must be forwarded to neither.
  const Routed table[] = {
      {WM_INOUT_THUMBNAIL_DONE, 5, {}, {{WM_INOUT_CHANGED, 0}}},
      {WM_INOUT_CHANGED, 1, {{WM_INOUT_CHANGED, 0}}, {{WM_INOUT_CHANGED, 1}}},
      {WM_MARKER_LIST_CHANGED, 1, {{WM_MARKER_LIST_CHANGED, 0}}, {{WM_MARKER_LIST_CHANGED, 1}}},
      {WM_JUMP_TO_FRAME, 42, {{WM_JUMP_TO_FRAME, 42}}, {}},
      {WM_JUMP_TO_SECTION, 7, {{WM_JUMP_TO_SECTION, 7}}, {}},
      {WM_USER_ACTIVITY, 0, {}, {}},
      {WM_PREVIEW_MOVED, 0, {}, {}},
  };
  for (const Routed& row : table) {
    log.clear();
    Post(*frame, row.sent, row.wParam);
    std::vector<std::pair<UINT, WPARAM>> toTimeline;
    std::vector<std::pair<UINT, WPARAM>> toContent;
    for (const RecordedMessage& m : log)
      (m.window == timeline.Handle() ? toTimeline : toContent).emplace_back(m.message, m.wParam);
    EXPECT_EQ(toTimeline, row.timeline) << std::hex << row.sent;
    EXPECT_EQ(toContent, row.content) << std::hex << row.sent;
  }
}

TEST_F(MainFrameCommandsTest, EngineNotificationsFromAWorkerOnlyPostTheirMessages) {
  std::vector<RecordedMessage> log;
  MessageRecorder frameSide(log);
  MessageRecorder timeline(log);
  MainFrameEnvironment environment;
  // The frame's messages to itself are recorded as well, so its own handlers for them don't run
  // and can't post more.
  environment.receivers.frame = frameSide.Handle();
  environment.receivers.timeline = timeline.Handle();
  CMainFrame* frame = Make(environment);
  struct Row {
    UINT code;
    std::vector<std::pair<UINT, WPARAM>> frame;
    std::vector<UINT> timeline;
  };
  // Order within a row counts. The general WM_PLAYER_NOTIFIED comes last for the timeline in each
  // row, after the specific message if the code has one.
  const Row table[] = {
      {PlayerNotify_EndReached, {{WM_PLAYER_REACHED_END, 0}}, {WM_PLAYER_NOTIFIED}},
      {PlayerNotify_Paused, {{WM_PLACE_SPEED_OSD, 0}}, {WM_PLAYER_PAUSED, WM_PLAYER_NOTIFIED}},
      {PlayerNotify_PositionChanged, {}, {WM_PLAYER_SEEK_DONE, WM_PLAYER_NOTIFIED}},
      {PlayerNotify_Started, {}, {WM_PLAYER_NOTIFIED}},
      {PlayerNotify_OutReached, {}, {WM_PLAYER_NOTIFIED}},
      {PlayerNotify_ReadFailed, {{WM_PLAYER_READ_FAILED, 0}}, {WM_PLAYER_NOTIFIED}},
  };
  for (const Row& row : table) {
    log.clear();
    // Called as the engine would: from a foreign thread, with the frame as the context pointer.
    // The 12 is not checked afterwards.
    std::thread engine([&] { CMainFrame::PlayerNotifyProc(row.code, 12, frame); });
    // After the join all posts are queued and the worker is gone, so an empty log proves that the
    // call itself ran no handler.
    engine.join();
    EXPECT_TRUE(log.empty()) << "nothing runs before the UI thread takes the posts";
    QCoreApplication::sendPostedEvents();
    std::vector<std::pair<UINT, WPARAM>> toFrame;
    std::vector<UINT> toTimeline;
    for (const RecordedMessage& m : log) {
      // This thread created the recorders and pumps the queue, so each delivery must happen here
      // and not on the worker.
      EXPECT_EQ(m.thread, std::this_thread::get_id());
      if (m.window == frameSide.Handle())
        toFrame.emplace_back(m.message, m.wParam);
      else
        toTimeline.push_back(m.message);
    }
    EXPECT_EQ(toFrame, row.frame) << row.code;
    EXPECT_EQ(toTimeline, row.timeline) << row.code;
  }
}

TEST_F(MainFrameCommandsTest, EngineThreadsFloodTheFrameWhileItClosesAndReopensAClip) {
#ifdef __SANITIZE_THREAD__
  // The thread sanitizer slows the run down a great deal, so it gets 4 x 5'000 notifications
  // instead of 4 x 25'000.
  constexpr int kRounds = 5;
  constexpr int kPerThread = 5'000;
#else
  constexpr int kRounds = 20;
  constexpr int kPerThread = 25'000;
#endif
  CMainFrame* frame = Make();
  // Taken while the window exists, because the end of the test posts to this handle after the
  // frame is gone.
  const HWND timeline = platform::ui::HandleOf(frame->TimeLineWnd());
  std::atomic<bool> go{false};
  std::atomic<int> posted{0};
  std::vector<std::thread> engines;
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value since the loop changes it while the thread runs. The captures
    // by reference stay valid because the threads are joined in this function.
    engines.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        // Cycles through the codes 1 to 9, shifted per thread: at i = 7 thread 0 sends 1 + 7 % 9 =
        // 8 and thread 3 sends 1 + 10 % 9 = 2. Different codes thus arrive at the same time.
        CMainFrame::PlayerNotifyProc(static_cast<UINT>(1 + (i + t) % 9), i, frame);
        // Counted after the call returns, so the total checked below also shows that no call got
        // stuck.
        posted.fetch_add(1);
      }
    });
  }
  // The threads spin until now, so all four are posting while the clip is closed and reopened.
  go = true;
  for (int round = 0; round < kRounds; ++round) {
    frame->CloseFiles();
    ASSERT_EQ(frame->OpenFileList({platform::Utf8ToWide(movie_)}, L""), S_OK) << round;
    // Runs only after the reopening, so notifications queued while no clip was open are handled
    // with the new one in place.
    QCoreApplication::processEvents();
  }
  // The workers use the frame pointer, so they must have ended before the frame is deleted further
  // down.
  for (std::thread& engine : engines) engine.join();
  EXPECT_EQ(posted.load(), 4 * kPerThread);
  QCoreApplication::sendPostedEvents();
  EXPECT_NE(frame->TimelinePlayer(), nullptr);

  // Posts that wait for windows which are then gone are dropped.
  CMainFrame::PlayerNotifyProc(PlayerNotify_Paused, 0, frame);
  // Destroys the frame with notifications still queued. frame_ becomes null by this, so TearDown
  // has nothing left to delete.
  delete frame;
  // The handle no longer names a window, and the post reports that by returning false.
  EXPECT_FALSE(platform::ui::PostMessage(timeline, WM_PLAYER_NOTIFIED, 0, 0));
  QCoreApplication::sendPostedEvents();
  // Deleting the frame has called OnQuit, and exactly once.
  EXPECT_EQ(quits_, 1);
}

// A product switch and the complete list of items that vanish with it; the test fails if an item
// is missing from the list.
struct FeatureRow {
  INT feature;
  std::vector<UINT> gone;
};

TEST_F(MainFrameCommandsTest, EachFeatureSwitchedOffTakesItsItemsOutOfTheMenuBar) {
  CMainFrame* frame = Make();
  // Some items exist only with a player, such as the Preview 3D popup with 22970 to 22974. Without
  // a clip they would be absent from the reference set.
  OpenTracks(*frame, 1);
  frame->OnInitMenu();
  // The reference for all rows: each expected menu is this set minus the row's own items.
  const std::set<UINT> full = MenuCommands(*frame);
  for (const UINT id : {343u, 22856u, 22970u, 33036u, 33059u, 22913u, 33067u, 22879u, 22906u, 33034u, 33053u, 22911u,
                        57670u, 57664u, 33032u, 22772u, 57665u})
    EXPECT_TRUE(full.contains(id)) << id;
  EXPECT_FALSE(full.contains(22921)) << "the in/out file items always go";
  EXPECT_FALSE(full.contains(22922));

  const FeatureRow table[] = {
      {3, {33067}},
      {6, {343, 344, 345, 346}},
      {17, {33059, 33060, 33061}},
      {19, {22913, 22906}},
      {20, {22911}},
      {21, {22970, 22971, 22972, 22973, 22974}},
      {22, {33036, 33037, 33038, 33039}},
      {43, {57664}},
      {52, {33032}},
      {56, {33034, 33053}},
  };
  for (const FeatureRow& row : table) {
    // One switch is off at a time. It goes back in at the end of the row, so the rows don't depend
    // on their order.
    product_->playerFeatures.erase(row.feature);
    frame->OnInitMenu();
    const std::set<UINT> shown = MenuCommands(*frame);
    for (const UINT id : row.gone) EXPECT_FALSE(shown.contains(id)) << "feature " << row.feature << " item " << id;
    std::set<UINT> expected = full;
    for (const UINT id : row.gone) expected.erase(id);
    EXPECT_EQ(shown, expected) << "feature " << row.feature << " takes only its own items";
    product_->playerFeatures.insert(row.feature);
  }
}

TEST_F(MainFrameCommandsTest, InClientModeTheOpenItemGoes) {
  ComPtr<RecordingServerApi> server = RecordingServerApi::Create();
  // A server interface instead of null is what puts the frame into client mode here.
  CMainFrame* frame = Make({}, server.Get());
  frame->OnInitMenu();
  const std::set<UINT> shown = MenuCommands(*frame);
  EXPECT_FALSE(shown.contains(ID_FILE_OPEN_FILES));
  EXPECT_TRUE(shown.contains(57665u));
}

TEST_F(MainFrameCommandsTest, TrackPopupsFollowTheTrackCountAndThePerChannelSwitch) {
  CMainFrame* frame = Make();
  // This reference is used across several OnInitMenu calls, so the view menu object has to outlive
  // them. The popups inside it are looked up again after each call.
  QMenu& view = TopMenu(*frame, 2);
  frame->OnInitMenu();
  EXPECT_EQ(PopupTitled(view, QStringLiteral("Preview 3D")), nullptr) << "no player, no 3D popup";
  QAction* rotation = PopupTitled(view, QStringLiteral("Preview rotation"));
  ASSERT_NE(rotation, nullptr);
  // Before a clip is open the rotation popup holds a single plain item and no channel sub-menus.
  ASSERT_EQ(rotation->menu()->actions().size(), 1);
  EXPECT_EQ(rotation->menu()->actions()[0]->data().toUInt(), 33036u);

  OpenTracks(*frame, 1);
  frame->OnInitMenu();
  std::set<UINT> threeD;
  CollectCommands(*PopupTitled(view, QStringLiteral("Preview 3D"))->menu(), threeD);
  EXPECT_EQ(threeD, (std::set<UINT>{22970, 22971, 22972, 22973, 22974}));

  OpenTracks(*frame, 3);
  frame->OnInitMenu();
  QMenu* popup = PopupTitled(view, QStringLiteral("Preview 3D"))->menu();
  ASSERT_EQ(popup->actions().size(), 3);
  for (int channel = 0; channel < 3; ++channel) {
    QAction* sub = popup->actions()[channel];
    ASSERT_NE(sub->menu(), nullptr);
    EXPECT_EQ(sub->text(), QStringLiteral("Channel %1").arg(channel + 1));
    // Each channel has a block of five ids: channel index 2 starts at 22970 + 5 * 2 = 22980.
    EXPECT_EQ(sub->menu()->actions().front()->data().toUInt(), 22970u + 5u * static_cast<UINT>(channel));
  }
  std::set<UINT> rotations;
  CollectCommands(*PopupTitled(view, QStringLiteral("Preview rotation"))->menu(), rotations);
  // Three tracks with four rotations each give 12 ids, 33036 to 33047, so 33047 is the last entry
  // of the third track.
  EXPECT_EQ(rotations.size(), 12u);
  EXPECT_TRUE(rotations.contains(33047));
  // Both popups sit just before Full screen.
  const QList<QAction*> items = view.actions();
  // Found by id, because the position depends on which items the features leave in. The popups are
  // then expected in the two places before it.
  const qsizetype fullScreen =
      std::find_if(items.begin(), items.end(), [](QAction* a) { return a->data().toUInt() == 22856u; }) - items.begin();
  ASSERT_GE(fullScreen, 2);
  EXPECT_EQ(items[fullScreen - 2]->text(), QStringLiteral("Preview 3D"));
  EXPECT_EQ(items[fullScreen - 1]->text(), QStringLiteral("Preview rotation"));

  product_->playerFeatures.erase(6);
  frame->OnInitMenu();
  std::set<UINT> single;
  CollectCommands(*PopupTitled(view, QStringLiteral("Preview 3D"))->menu(), single);
  EXPECT_EQ(single, (std::set<UINT>{22970, 22971, 22972, 22973, 22974})) << "without feature 6 channel 1 only";
}

TEST_F(MainFrameCommandsTest, TrackCommandsReachThePlayerAndTheLayoutFollowsTheSelectedTrack) {
  CMainFrame* frame = Make();
  OpenTracks(*frame, 3);
  IRovaTimeLineFilePlayer* player = frame->TimelinePlayer();
  ASSERT_NE(player, nullptr);
  auto rotation = platform::QueryAs<IRovaPlayerPreviewControl2>(player);
  ASSERT_TRUE(rotation);
  // The rotation ids come in blocks of four per track: 33042 = 33036 + 4 * 1 + 2, which is the
  // third entry of track 1, 180 degrees.
  EXPECT_TRUE(frame->OnCommand(33042));
  EXPECT_EQ(rotation->GetTrackRotation(1), 180);
  EXPECT_EQ(rotation->GetTrackRotation(0), 0);
  frame->OnInitMenu();
  // Keyed by command id across all channels. Reading each channel's own sub-menu works because
  // three tracks are open.
  std::map<UINT, QAction*> items;
  for (QAction* channel : PopupTitled(TopMenu(*frame, 2), QStringLiteral("Preview rotation"))->menu()->actions())
    for (QAction* item : channel->menu()->actions()) items[item->data().toUInt()] = item;
  EXPECT_TRUE(items.at(33042)->isChecked());
  EXPECT_FALSE(items.at(33040)->isChecked());
  EXPECT_TRUE(items.at(33036)->isChecked()) << "track 0 keeps no rotation";

  auto selection = platform::QueryAs<IRovaPlayerTrackSelection>(player);
  ASSERT_TRUE(selection);
  // Track 2 is added before track 0 is dropped, so there is a selected track throughout. Track 2
  // is then the first selected one.
  ASSERT_EQ(selection->SelectTrack(2), S_OK);
  ASSERT_EQ(selection->DeselectTrack(0), S_OK);
  ASSERT_EQ(player->GetFirstSelectedTrack(), 2);
  struct Row {
    INT layout;
    INT followed;
  };
  // In the first three rows the low four bits become the selected track and the rest stays: 17 is
  // 16 + 1 and turns into 16 + 2 = 18, 35 is 32 + 3 and turns into 32 + 2 = 34. The last layout
  // must come back unchanged.
  for (const Row row : {Row{0, 2}, Row{17, 18}, Row{35, 34}, Row{0x10000000, 0x10000000}}) {
    player->SetLayout(row.layout);
    Post(*frame, WM_TIMELINE_TRACK_SELECTED);
    EXPECT_EQ(player->GetLayout(), row.followed) << row.layout;
  }
  player->SetLayout(17);
  Post(*frame, WM_PREVIEW_TRACK_SELECTED);
  EXPECT_EQ(player->GetLayout(), 17) << "a click in the preview leaves the layout alone";
  // The tab counts channels from 1, so track 2 reads CH 3. The preview click still updates the tab
  // although it keeps the layout.
  EXPECT_EQ(frame->ContentWnd()->tabText(frame->ContentWnd()->InOutIndex()), QStringLiteral("Video - CH 3"));
}

TEST_F(MainFrameCommandsTest, TheMaskViewShowsAtMostAHundredPresetsAndChecksTheSelectedOne) {
  CMainFrame* frame = Make();
  OpenTracks(*frame, 1);
  // More presets than the menu may show, so the cut at a hundred is reached.
  for (int i = 0; i < 150; ++i) {
    auto preset = std::make_shared<MASK_PREST>();
    preset->name = L"Preset " + std::to_wstring(i);
    frame->MaskPresets()->Presets().push_back(preset);
  }
  frame->OnInitMenu();
  QAction* maskView = PopupTitled(TopMenu(*frame, 2), QStringLiteral("&Mask view"));
  ASSERT_NE(maskView, nullptr);
  const QList<QAction*> items = maskView->menu()->actions();
  // One item for no preset plus the first hundred of the 150.
  ASSERT_EQ(items.size(), 101);
  EXPECT_EQ(items[0]->data().toUInt(), 22913u);
  // Preset ids are 8000 plus the preset's index, while menu positions are one higher because of
  // the leading item: position 100 is index 99, id 8099.
  EXPECT_EQ(items[100]->data().toUInt(), 8099u);
  EXPECT_EQ(items[100]->text(), QStringLiteral("Preset 99"));
  EXPECT_TRUE(items[0]->isChecked()) << "no preset chosen yet";

  EXPECT_TRUE(frame->OnCommand(8001));
  EXPECT_EQ(frame->MaskPresets()->GetSelectedIndex(), 1);
  frame->OnInitMenu();
  const QList<QAction*> chosen = PopupTitled(TopMenu(*frame, 2), QStringLiteral("&Mask view"))->menu()->actions();
  EXPECT_FALSE(chosen[0]->isChecked());
  // Preset index 1 sits at position 2, behind the item for no preset.
  EXPECT_TRUE(chosen[2]->isChecked());
  EXPECT_TRUE(frame->OnCommand(22913));
  // The leading item clears the selection, which the manager reports as -1.
  EXPECT_EQ(frame->MaskPresets()->GetSelectedIndex(), -1);
}

TEST_F(MainFrameCommandsTest, CommandsThatNeedFramesWaitForAClip) {
  CMainFrame* frame = Make();
  frame->OnInitMenu();
  QMenu& view = TopMenu(*frame, 2);
  QMenu& tool = TopMenu(*frame, 3);
  // Searches direct entries only and gives null for an id that isn't there.
  const auto action = [](QMenu& menu, UINT id) -> QAction* {
    for (QAction* a : menu.actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  };
  ASSERT_NE(action(view, 22856), nullptr);
  // Without a clip the item stays in the menu but is greyed, unlike items whose feature is off,
  // which are removed.
  EXPECT_FALSE(action(view, 22856)->isEnabled());
  EXPECT_FALSE(action(tool, 22911)->isEnabled());
  EXPECT_TRUE(action(tool, 22879)->isEnabled()) << "Player options is always there";

  OpenTracks(*frame, 1);
  frame->OnInitMenu();
  EXPECT_TRUE(action(view, 22856)->isEnabled());
  EXPECT_TRUE(action(tool, 22911)->isEnabled());
  ASSERT_EQ(settings_->SetWaveformShowType(2), S_OK);
  frame->OnInitMenu();
  QAction* waveform = PopupTitled(view, QStringLiteral("&Waveform"));
  ASSERT_NE(waveform, nullptr);
  EXPECT_FALSE(waveform->menu()->actions()[0]->isChecked());
  // The entries follow the order of the setting's values, so show type 2 checks position 2.
  EXPECT_TRUE(waveform->menu()->actions()[2]->isChecked());

#ifndef __SANITIZE_THREAD__
  // popup returns at once, where exec would wait for a choice, so the open menu can be captured.
  view.popup(frame->mapToGlobal(QPoint(40, 20)));
  QCoreApplication::processEvents();
  SaveScreenshot(*frame, "frame");
  SaveScreenshot(view, "view-menu");
  view.hide();
#endif
}

TEST_F(MainFrameCommandsTest, ArrowKeysInAContentListMoveItsSelectionWhileDeleteIsAShortcut) {
  CMainFrame* frame = Make();
  // A child of the content window, so focus in it counts as focus in a content list. The parent
  // also deletes it.
  auto* list = new QListWidget(frame->ContentWnd());
  list->addItems({QStringLiteral("a"), QStringLiteral("b")});
  list->show();
  frame->activateWindow();
  list->setFocus();
  // Focus may arrive later through the event loop. PreTranslateMessage decides by the focused
  // window, so the keys must not be sent before.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, kWaitCapMs));
  MSG key{};
  key.message = WM_KEYDOWN;
  for (const UINT navigation : {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
    key.wParam = navigation;
    // False means the frame didn't consume the key, so it goes on to the list.
    EXPECT_FALSE(frame->PreTranslateMessage(&key)) << navigation;
  }
  key.wParam = VK_DELETE;
  EXPECT_TRUE(frame->PreTranslateMessage(&key)) << "Delete goes through the accelerator table";

  // Outside the lists the same arrow key is the player's shortcut.
  frame->PreviewWnd()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->PreviewWnd()->hasFocus(); }, kWaitCapMs));
  key.wParam = VK_RIGHT;
  EXPECT_TRUE(frame->PreTranslateMessage(&key));
}

TEST_F(MainFrameCommandsTest, AWheelOverNoWindowIsSwallowedAndInputMovesTheActivityTick) {
  CMainFrame* frame = Make();
  // Moves the clock away from the time of creation; otherwise the tick would match even if the
  // wheel hadn't updated it.
  now_ += 5000;
  MSG wheel{};
  wheel.message = WM_MOUSEWHEEL;
  // Far outside the desktop, so no window lies under the pointer.
  wheel.pt = POINT{-30000, -30000};
  EXPECT_TRUE(frame->PreTranslateMessage(&wheel));
  EXPECT_EQ(frame->LastActivity(), now_.load());
}

TEST_F(MainFrameCommandsTest, OptionsOkAppliesTheNewSettingsAndCancelLeavesThemAlone) {
  CMainFrame* frame = Make();
  // Set before the clip is opened, so the new player starts without the pause-on-seek bit that OK
  // must add later.
  ASSERT_EQ(settings_->SetPauseAfterSeek(0), S_OK);
  OpenTracks(*frame, 1);
  IRovaTimeLineFilePlayer* player = frame->TimelinePlayer();
  ASSERT_NE(player, nullptr);
  const auto mode = [&] {
    INT value = 0;
    EXPECT_EQ(player->GetMode(&value), S_OK);
    return value;
  };
  ASSERT_EQ(mode() & PlayerMode_PauseOnSeek, 0);
  JOV_KB_ACCEL_SETTING_LIST keys;
  // The list holds pointers to the accelerator's own entries: the 'Q' written through keys[0]
  // below appears in the rebuilt table.
  ASSERT_EQ(frame->KBAccelerator()->GetSettings(keys), S_OK);
  ASSERT_FALSE(keys.empty());
  // Key and command must both match, so a 'Q' bound to another command doesn't count.
  const auto hasKey = [&](WORD key) {
    for (const ACCEL& entry : frame->AcceleratorTable())
      if (entry.key == key && entry.cmd == keys[0]->accel.cmd) return true;
    return false;
  };

  bool timersStopped = false;
  // Plays the user while the sheet is open: notes the running timers, changes a setting and a key,
  // then presses OK.
  onShown_ = [&](QDialog& sheet) {
    timersStopped = frame->RunningTimers().empty();
    EXPECT_EQ(settings_->SetPauseAfterSeek(1), S_OK);
    keys[0]->accel.key = 'Q';
    sheet.accept();
  };
  ASSERT_FALSE(hasKey('Q'));
  EXPECT_TRUE(frame->OnCommand(22879));
  // The settings change is posted rather than applied inside the command, so the player sees it
  // only after this.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(timersStopped) << "the sheet runs without the idle timer";
  EXPECT_EQ(frame->RunningTimers(), std::vector<UINT_PTR>{kIdleTimerId});
  EXPECT_NE(mode() & PlayerMode_PauseOnSeek, 0);
  EXPECT_TRUE(hasKey('Q')) << "the accelerator table is rebuilt";

  onShown_ = [&](QDialog& sheet) {
    // The stored setting changes although the sheet is cancelled. The player must keep its old
    // mode, which shows that it follows the message and not the setting itself.
    EXPECT_EQ(settings_->SetPauseAfterSeek(0), S_OK);
    sheet.reject();
  };
  EXPECT_TRUE(frame->OnCommand(22879));
  QCoreApplication::sendPostedEvents();
  EXPECT_NE(mode() & PlayerMode_PauseOnSeek, 0) << "Cancel posts no settings change";
  // The same stored value reaches the player as soon as the message is sent by hand.
  Post(*frame, WM_SETTINGS_CHANGED);
  EXPECT_EQ(mode() & PlayerMode_PauseOnSeek, 0);
}

class RecordingOpener final : public platform::ui::DocumentOpener {
 public:
  bool Open(const std::wstring& path) override {
    // Recorded before the answer is given, so a refused attempt counts as well.
    opened.push_back(path);
    return opens;
  }
  std::vector<std::wstring> opened;
  bool opens = true;
};

TEST_F(MainFrameCommandsTest, HelpOpensTheManualAsADocumentOnlyWhileItExistsAndLogsOneTheDesktopRefuses) {
  RecordingOpener opener;
  services_->documents = &opener;
  product_->manualFileName = L"Manual.pdf";
  MainFrameEnvironment environment;
  // The folder in which the manual is looked up; it holds no Manual.pdf until the test writes one.
  environment.programFolder = data_.Path().string();
  CMainFrame* frame = Make(environment);
  frame->OnInitMenu();
  const auto helpItem = [&] {
    for (QAction* item : TopMenu(*frame, 4).actions())
      if (item->data().toUInt() == 57670u) return item;
    // The cast gives both returns of the lambda the same type; a plain nullptr would not compile
    // with the deduced one.
    return static_cast<QAction*>(nullptr);
  };
  ASSERT_NE(helpItem(), nullptr);
  EXPECT_FALSE(helpItem()->isEnabled());
  // The command counts as handled even though there is no file to open.
  EXPECT_TRUE(frame->OnCommand(57670));
  EXPECT_TRUE(opener.opened.empty());

  // The temporary stream closes at the end of the statement, so the file is complete before the
  // menu looks for it.
  std::ofstream(data_.Path() / "Manual.pdf") << "%PDF-1.4";
  frame->OnInitMenu();
  EXPECT_TRUE(helpItem()->isEnabled());
  EXPECT_TRUE(frame->OnCommand(57670));
  const std::wstring manual = platform::WideFromPath(data_.Path() / "Manual.pdf");
  EXPECT_EQ(opener.opened, std::vector<std::wstring>{manual});
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, manual), 0);

  opener.opens = false;
  EXPECT_TRUE(frame->OnCommand(57670));
  EXPECT_EQ(opener.opened.size(), 2u);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"manual not opened : " + manual), 1);
}

TEST_F(MainFrameCommandsTest, AWheelTurnOverThePreviewSeeksInTheTimelineUnlessCtrlIsHeld) {
  ASSERT_EQ(settings_->SetPauseOnFileOpen(1), S_OK);
  CMainFrame* frame = Make();
  OpenTracks(*frame, 1);
  QWidget& render = frame->PreviewWnd()->RenderWindow();
  const QPoint centre = render.mapToGlobal(render.rect().center());
  // With no widget at this point the wheel would be swallowed, as over no window, and the seek
  // below would never come.
  ASSERT_NE(QApplication::widgetAt(centre), nullptr);
  CMarkedSeekBar& bar = frame->TimeLineWnd()->SeekBar();
  const INT64 before = bar.GetCursor();
  MSG wheel{};
  wheel.message = WM_MOUSEWHEEL;
  // The turn goes in the high word. Going through 16 bits unsigned keeps the sign from spreading:
  // -120 becomes 0xFF88, and shifted 0xFF880000.
  wheel.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(-120)) << 16;
  wheel.pt = POINT{centre.x(), centre.y()};
  EXPECT_TRUE(frame->PreTranslateMessage(&wheel));
  // The seek finishes some time after the call. One notch of -120 moves the cursor one frame
  // forward.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.GetCursor() == before + 1; }, kWaitCapMs)) << bar.GetCursor();

  // With Ctrl the turn zooms the render window and the timeline stays.
  wheel.wParam |= MK_CONTROL;
  EXPECT_TRUE(frame->PreTranslateMessage(&wheel));
  // There is no event to wait for when nothing should happen, so a late seek gets 100 ms to show
  // itself.
  QTest::qWait(100);
  EXPECT_EQ(bar.GetCursor(), before + 1);
}

TEST_F(MainFrameCommandsTest, SaveInOutFileWritesTheRangesToTheChosenXmlFile) {
  ScriptedPickers pickers;
  services_->files = &pickers;
  CMainFrame* frame = Make();
  OpenTracks(*frame, 1);
  // An answer without a path is a cancelled picker: the command is still handled, and no file is
  // written.
  pickers.AnswerPath(std::nullopt);
  // The id is given straight to OnCommand, because the menu bar doesn't show item 22922.
  EXPECT_TRUE(frame->OnCommand(22922));
  pickers.AnswerPath(platform::WideFromPath(data_.Path() / "ranges"));
  EXPECT_TRUE(frame->OnCommand(22922));
  ASSERT_EQ(pickers.Requests().size(), 2u);
  EXPECT_EQ(pickers.Requests()[0].kind, "save");
  EXPECT_EQ(pickers.Requests()[0].filter, L"In/Out Files (*.xml);;All Files (*)");
  EXPECT_FALSE(std::filesystem::exists(data_.Path() / "ranges"));
  EXPECT_TRUE(std::filesystem::is_regular_file(data_.Path() / "ranges.xml")) << "the default extension is added";
}

TEST_F(MainFrameCommandsTest, TheEditMenusUndoReachesTheTimeline) {
  CMainFrame* frame = Make();
  OpenTracks(*frame, 1);
  CInOutManager& ranges = *frame->InOutManager();
  const INT before = ranges.GetInOutCount(0);
  ASSERT_EQ(frame->TimeLineWnd()->SeekBar().SetInAtCursor(), S_OK);
  ASSERT_EQ(ranges.GetInOutCount(0), before + 1);
  // Refreshes the menu after the range was added, so that Undo reflects it; triggering a disabled
  // action would do nothing.
  frame->OnInitMenu();
  QAction* undo = nullptr;
  for (QAction* item : TopMenu(*frame, 1).actions())
    if (item->data().toUInt() == 57643u) undo = item;
  ASSERT_NE(undo, nullptr);
  // Triggered through the action, not OnCommand, so the link from the menu to the frame is covered
  // too.
  undo->trigger();
  EXPECT_EQ(ranges.GetInOutCount(0), before);
}

// Adds the user's setting to feature 41, which the base class already switches on. The logout
// needs both.
class IdleLogoutTest : public MainFrameCommandsTest {
 protected:
  void SetUp() override {
    MainFrameCommandsTest::SetUp();
    ASSERT_EQ(settings_->SetUseAutoTermination(1), S_OK);
  }
};

TEST_F(IdleLogoutTest, AsksOnlyAfterTheTimeOutAndCancelRestartsTheChecking) {
  CMainFrame* frame = Make();
  ASSERT_EQ(settings_->SetAutoTerminationTimeSec(60), S_OK);
  // Sets the start of the idle time to the current clock value.
  Post(*frame, WM_USER_ACTIVITY);
  now_ += 60'000;
  Post(*frame, WM_TIMER, kIdleTimerId);
  EXPECT_TRUE(boxes_.Requests().empty()) << "exactly the time-out has not passed yet";

  // Now 60'001 ms have passed. The comparison is strict, so this one millisecond makes the
  // difference.
  now_ += 1;
  // Queued beforehand, since the box opens and closes within the Post that follows.
  boxes_.Answer(IDCANCEL);
  Post(*frame, WM_TIMER, kIdleTimerId);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"The application will be closed because no operation was performed for a certain period of time");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, 0x141u);
  EXPECT_TRUE(log_->Mentions(L"close confirm dialog cancelled"));
  EXPECT_EQ(frame->RunningTimers(), std::vector<UINT_PTR>{kIdleTimerId});
  EXPECT_EQ(frame->LastActivity(), now_.load()) << "checking starts over from now";

  // Without the product's switch or the setting nothing asks.
  now_ += 1'000'000;
  // Takes away one condition at a time with the idle time far past 60 seconds, so only the missing
  // switch can hold the question back.
  product_->playerFeatures.erase(41);
  Post(*frame, WM_TIMER, kIdleTimerId);
  product_->playerFeatures.insert(41);
  ASSERT_EQ(settings_->SetUseAutoTermination(0), S_OK);
  Post(*frame, WM_TIMER, kIdleTimerId);
  EXPECT_EQ(boxes_.Requests().size(), 1u);
}

TEST_F(IdleLogoutTest, ALongTimeOutDoesNotWrapAndOkClosesThePlayer) {
  CMainFrame* frame = Make();
  // In milliseconds this is 3'000'000'000, more than a signed 32-bit number holds (2'147'483'647).
  // Wrapped, it would turn negative and the question would come at once.
  ASSERT_EQ(settings_->SetAutoTerminationTimeSec(3'000'000), S_OK);
  Post(*frame, WM_USER_ACTIVITY);
  now_ += 1'000'000'000;
  Post(*frame, WM_TIMER, kIdleTimerId);
  EXPECT_TRUE(boxes_.Requests().empty()) << "a million seconds is less than three million";

  // Brings the idle time to 3'000'000'001 ms, one past the time-out.
  now_ += 2'000'000'001;
  boxes_.Answer(IDOK);
  QPointer<CMainFrame> alive(frame);
  Post(*frame, WM_TIMER, kIdleTimerId);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_TRUE(log_->Mentions(L"no response. application termination"));
  // The frame may close only after the timer message has returned, so the test waits for the quit
  // callback.
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits_ == 1; }, kWaitCapMs));
}

}  // namespace
