// The still frame over a marker manager of stills made with ffmpeg: showing
// and stepping through markers, closing in both run modes, full screen,
// shortcuts and clipping into new marker stills.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <fstream>

#include "JovStillFrame.h"
#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/toolbar/CStillFullScreenWnd.h"
#include "JovStillViewer/toolbar/CStillToolWnd.h"
#include "JovStillViewer/view/CStillView.h"
#include "JovStillViewer/view/StillZoom.h"
#include "StillFixtures.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "support/MessageRecorder.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// ClippingTest puts this number into the product's playerFeatures and also sets
// SetUseStillClipping(1), both before a frame is opened.
constexpr INT kFeatureStillClipping = 39;

// The frame gets this with the address of quits_ as its context, so the context must point to an
// int that outlives the frame. The count tells a close that reached the frame from an Alt+F4 that
// merely left full screen.
LONG CountQuits(void* context) {
  ++*static_cast<int*>(context);
  return 0;
}

// env_ is declared first and so destroyed last: the marker manager and the frame hold on to its
// log, product and settings. The frame itself is a raw object tracked by a QPointer, and TearDown
// deletes it while everything it was given still exists.
class StillFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Visit" is also the folder name the clipping tests create below the still folder when they
    // occupy file names in advance.
    EXPECT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), &env_.Log(), env_.Settings(),
                                  platform::WideFromPath(env_.StillFolder()), L"Visit"),
              S_OK);
  }
  void TearDown() override {
    // A stand-alone frame may already have destroyed itself. The QPointer is then null and the
    // delete does nothing.
    delete frame_.data();
    // ClippingTest registers its recorder as the process-wide main window. The handle is dropped
    // here, before the fixture's members, the recorder among them, are destroyed.
    platform::ui::SetMainWindow(nullptr);
  }
  // A frame of the run mode over the markers, shown.
  CStillFrame* Open(INT runMode) {
    frame_ = static_cast<CStillFrame*>(CStillFrame::GetThisClass()->CreateObject());
    // Run mode, quit callback, log, product and settings go in before CreateFrame. Settings a test
    // wants to see applied must therefore be made before it calls Open.
    frame_->InitStillFrame(runMode, &CountQuits, &quits_, &env_.Log(), &env_.Product(), env_.Settings());
    EXPECT_EQ(frame_->CreateFrame(RECT{10, 10, 810, 610}, true), S_OK);
    // Keys, mouse positions and geometry mean something only once the window is on screen, so the
    // markers are handed over after the wait.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame_));
    frame_->SetMarkerManager(markers_.Get(), 0);
    return frame_;
  }
  std::wstring AddStill(const std::string& name, int width, int height, INT frame = 0) {
    const auto path = env_.Folder() / name;
    EXPECT_TRUE(MakeStill(path, width, height)) << name;
    // The marker's fixed values return in the clipping test: type 2, track 7, detail type 0x2 and
    // layout 5 are expected on the new marker as well. The frame number becomes part of the
    // clipping's file name.
    EXPECT_EQ(markers_->AddMarker(2, 7, 1, frame, platform::WideFromPath(path).c_str(), 0x2, 5), S_OK) << name;
    return platform::WideFromPath(path);
  }
  // Handling one event can post further ones, as when a window is shown, moved or handed a new
  // child, so three passes are made. No time is waited for; whatever hangs on a timer needs
  // qWaitFor instead.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  StillViewerEnvironment env_;
  ComPtr<IJovMarkerManager> markers_;
  QPointer<CStillFrame> frame_;
  int quits_ = 0;
};

TEST_F(StillFrameTest, MarkersAreShownByIndexAndAMissingOneClearsTheView) {
  AddStill("a.png", 64, 48, 1);
  CStillFrame* frame = Open(0);
  EXPECT_EQ(frame->SetMarkerIndex(0), S_OK);
  EXPECT_TRUE(frame->View()->HasStill());
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("a.png"));
  // Index -1 stands for no marker. It is a valid request that returns S_OK, empties the view and
  // clears the title.
  EXPECT_EQ(frame->SetMarkerIndex(-1), S_OK);
  EXPECT_FALSE(frame->View()->HasStill());
  EXPECT_EQ(frame->windowTitle(), QString());
  EXPECT_EQ(frame->ShownIndex(), -1);
  // With one marker, index 5 points at nothing, yet the call succeeds and the index is remembered
  // as it was given.
  EXPECT_EQ(frame->SetMarkerIndex(5), S_OK);
  EXPECT_EQ(frame->ShownIndex(), 5);
}

TEST_F(StillFrameTest, WithoutAManagerNothingChanges) {
  AddStill("a.png", 64, 48);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  frame->SetMarkerManager(nullptr, 0);
  // Without a manager even the clearing index -1 is turned down with S_FALSE, and the still from
  // before stays in the view.
  EXPECT_EQ(frame->SetMarkerIndex(-1), S_FALSE);
  EXPECT_TRUE(frame->View()->HasStill());
  // The state starts out enabled, so a false afterwards proves that the handler switched it off.
  // The handler's own return value says that it knows the command, not that the command is
  // available.
  platform::ui::CommandState state{true, false};
  ASSERT_TRUE(frame->OnUpdateCommand(ID_NEXT_STILL, state));
  EXPECT_FALSE(state.enabled);
}

TEST_F(StillFrameTest, StepsWrapAroundTheMarkers) {
  AddStill("a.png", 64, 48, 1);
  AddStill("b.png", 64, 48, 2);
  AddStill("c.png", 64, 48, 3);
  CStillFrame* frame = Open(0);
  // Three markers have the indexes 0 to 2. Next from 2 gives 0 and previous from 0 gives 2. With
  // nothing shown, previous must give the last marker: plain arithmetic, (-1 - 1 + 3) % 3, would
  // give 1, so -1 is a case of its own.
  const struct {
    INT from;
    UINT command;
    INT to;
  } cases[] = {{0, ID_PREV_STILL, 2},  {2, ID_NEXT_STILL, 0}, {-1, ID_PREV_STILL, 2},
               {-1, ID_NEXT_STILL, 0}, {1, ID_NEXT_STILL, 2}, {1, ID_PREV_STILL, 0}};
  for (const auto& c : cases) {
    frame->SetMarkerIndex(c.from);
    EXPECT_TRUE(frame->OnCommand(c.command));
    EXPECT_EQ(frame->ShownIndex(), c.to) << c.from << " " << c.command;
  }
  // The last case steps from 1 back to 0, so the first still's name must be in the title.
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("a.png"));
}

TEST_F(StillFrameTest, WithNoMarkersTheStepCommandsAreDisabled) {
  CStillFrame* frame = Open(0);
  EXPECT_FALSE(frame->ToolWindow()->Button(ID_NEXT_STILL)->isEnabled());
  // The marker arrives after the frame was opened with an empty manager, so the button has to
  // change its state while the frame is running.
  AddStill("later.png", 64, 48);
  frame->SetMarkerIndex(0);
  EXPECT_TRUE(frame->ToolWindow()->Button(ID_NEXT_STILL)->isEnabled()) << "a marker makes stepping possible";
  // The marker is deleted through the manager, behind the frame's back. OnUpdateCommand must still
  // answer from the manager's present count, not from what it held when the still was shown.
  ASSERT_EQ(markers_->DeleteMarker(0, FALSE), S_OK);
  for (const UINT command : {ID_PREV_STILL, ID_NEXT_STILL}) {
    platform::ui::CommandState state{true, false};
    ASSERT_TRUE(frame->OnUpdateCommand(command, state));
    EXPECT_FALSE(state.enabled) << command;
  }
  // The buttons are brought up to date explicitly here, since no call to the frame follows the
  // deletion.
  frame->ToolWindow()->UpdateControls();
  EXPECT_FALSE(frame->ToolWindow()->Button(ID_NEXT_STILL)->isEnabled());
}

TEST_F(StillFrameTest, ClosingAPlayerFrameHidesItStoresItsPlaceAndClearsTheMarker) {
  AddStill("a.png", 64, 48);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  frame->setGeometry(40, 50, 500, 400);
  Settle();
  frame->close();
  Settle();
  // Run mode 0 hides the frame instead of destroying it. This is asserted first because the lines
  // below go on using the raw pointer.
  ASSERT_TRUE(frame_);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(frame->ShownIndex(), -1);
  const RECT stored = env_.Settings()->GetStillFrameWindowRect();
  EXPECT_EQ(stored.left, 40);
  // The stored right edge is exclusive: a frame at 40 that is 500 wide is kept as 40 to 540.
  EXPECT_EQ(stored.right - stored.left, 500);
  // A hidden frame does not store its place.
  frame->setGeometry(60, 70, 300, 200);
  frame->close();
  // The second close would have stored 60 if a hidden frame saved its place. The quit callback
  // runs again all the same, which brings the count to 2.
  EXPECT_EQ(env_.Settings()->GetStillFrameWindowRect().left, 40);
  EXPECT_EQ(quits_, 2);
}

TEST_F(StillFrameTest, ClosingAStandAloneFrameDestroysIt) {
  Open(1);
  frame_->close();
  QTest::qWait(0);
  // A deletion posted with deleteLater is carried out from an event loop, and the test body does
  // not run inside one, so the deferred deletes are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The test goes through frame_ and keeps no raw pointer, because the QPointer turns null when
  // the frame is destroyed.
  EXPECT_FALSE(frame_);
  EXPECT_EQ(quits_, 1);
}

TEST_F(StillFrameTest, FullScreenTakesTheViewAndAltF4OnlyLeavesIt) {
  AddStill("wide.png", 1600, 900);
  // With 0 a still opens at actual size instead of fitted. Entering full screen is expected to
  // apply this setting again.
  ASSERT_EQ(env_.Settings()->SetInitialStillSizefitToWindow(0), S_OK);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  // The zoom is moved off 1.0 on purpose. Otherwise the check for 1.0 in full screen would pass
  // even if the zoom were left alone.
  frame->View()->SetZoom(1.2, std::nullopt, false);
  frame->OnCommand(ID_STILL_FULLSCREEN);
  Settle();
  ASSERT_TRUE(frame->InFullScreen());
  CStillFullScreenWnd* popup = frame->FullScreenWindow();
  // The same view object is moved into the popup, so window() tells which of the two windows holds
  // it at the moment.
  EXPECT_EQ(frame->View()->window(), popup);
  QRect screen;
  EXPECT_EQ(CStillFrame::GetFullScreenRect(frame, &screen), S_OK);
  EXPECT_EQ(popup->geometry(), screen);
  EXPECT_DOUBLE_EQ(frame->View()->ZoomExponent(), 1.0) << "actual size applied again";
  // In full screen the tool bar is a top-level window of its own; on leaving it becomes a child of
  // the frame again. Both changes are checked through isWindow().
  EXPECT_TRUE(frame->ToolWindow()->isWindow());

  // The mouse at the top edge shows the tool bar, elsewhere hides it.
  QMouseEvent top(QEvent::MouseMove, QPointF(100, 5), QPointF(popup->mapToGlobal(QPoint(100, 5))), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
  // The events go to the viewport, the child widget that receives the mouse in a Qt scroll area.
  // At y = 5 the tool bar appears, at y = 300 it goes.
  QApplication::sendEvent(frame->View()->viewport(), &top);
  EXPECT_TRUE(frame->ToolWindow()->isVisible());
  QMouseEvent middle(QEvent::MouseMove, QPointF(300, 300), QPointF(popup->mapToGlobal(QPoint(300, 300))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(frame->View()->viewport(), &middle);
  EXPECT_FALSE(frame->ToolWindow()->isVisible());

  // Alt+F4 over the view leaves full screen; the frame stays.
  QTest::keyClick(frame->View()->viewport(), Qt::Key_F4, Qt::AltModifier);
  Settle();
  EXPECT_FALSE(frame->InFullScreen());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->View()->window(), frame);
  EXPECT_FALSE(frame->ToolWindow()->isWindow());
  EXPECT_TRUE(frame->ToolWindow()->isVisible());

  // Alt+F4 on the tool bar in full screen reaches the frame, which leaves full screen.
  frame->OnCommand(ID_STILL_FULLSCREEN);
  Settle();
  ASSERT_TRUE(frame->InFullScreen());
  QTest::keyClick(frame->ToolWindow(), Qt::Key_F4, Qt::AltModifier);
  Settle();
  EXPECT_FALSE(frame->InFullScreen());
  // Two Alt+F4 presses have been handled by now, one over the view and one on the tool bar. A
  // count of 0 shows that neither was taken for closing the frame.
  EXPECT_EQ(quits_, 0);
  // Outside full screen it closes the frame.
  QTest::keyClick(frame->ToolWindow(), Qt::Key_F4, Qt::AltModifier);
  Settle();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(quits_, 1);
}

TEST_F(StillFrameTest, ADoubleClickEntersFullScreenWhereTheCursorHidesAfterThreeSecondsAtRest) {
  AddStill("rest.png", 320, 240);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  QTest::mouseDClick(frame->View()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  Settle();
  ASSERT_TRUE(frame->InFullScreen());
  CStillFullScreenWnd* popup = frame->FullScreenWindow();
  EXPECT_FALSE(popup->CursorHidden());
  // The wait ends as soon as the cursor is hidden; kWaitCapMs merely bounds it.
  EXPECT_TRUE(QTest::qWaitFor([popup] { return popup->CursorHidden(); }, kWaitCapMs));
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), QPointF(popup->mapToGlobal(QPoint(300, 300))), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  // One mouse move over the view brings the cursor back at once, with no event processing in
  // between.
  QApplication::sendEvent(frame->View()->viewport(), &move);
  EXPECT_FALSE(popup->CursorHidden());
  frame->OnCommand(ID_CANCEL_STILL_FULLSCREEN);
  Settle();
  EXPECT_FALSE(frame->InFullScreen());
}

TEST_F(StillFrameTest, TheFullScreenMenuOffersOnlyExitFullScreen) {
  AddStill("menu.png", 320, 240);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  frame->OnCommand(ID_STILL_FULLSCREEN);
  Settle();
  ASSERT_TRUE(frame->InFullScreen());
  QContextMenuEvent event(QContextMenuEvent::Mouse, {50, 50}, frame->View()->viewport()->mapToGlobal(QPoint(50, 50)));
  // The menu must open without blocking: sendEvent returns while it is still up, and the test then
  // finds it through ContextMenu().
  QApplication::sendEvent(frame->View()->viewport(), &event);
  Settle();
  QMenu* menu = frame->FullScreenWindow()->ContextMenu();
  ASSERT_TRUE(menu);
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  // On the list, contains compares whole entries, so the text must match exactly, shortcut part
  // included.
  EXPECT_TRUE(texts.contains(QStringLiteral("Exit &full screen\tEsc"))) << texts.join('|').toStdString();
  // On the joined string, contains looks for a substring and minds the case. "Exit &full screen"
  // therefore does not match "&Full screen", the entry that would enter full screen.
  EXPECT_FALSE(texts.join('|').contains(QStringLiteral("&Full screen"))) << texts.join('|').toStdString();
  SaveScreenshot(*menu, "menu");
  menu->close();
}

TEST_F(StillFrameTest, DefaultShortcutsStepAndSwitchFullScreen) {
  AddStill("a.png", 64, 48, 1);
  AddStill("b.png", 64, 48, 2);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  frame->activateWindow();
  // Esc leaves full screen only: outside it the command is disabled.
  QTest::keyClick(frame, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(frame->InFullScreen());
  QTest::keyClick(frame, Qt::Key_Right);
  EXPECT_EQ(frame->ShownIndex(), 1);
  QTest::keyClick(frame, Qt::Key_Left);
  EXPECT_EQ(frame->ShownIndex(), 0);
  QTest::keyClick(frame, Qt::Key_F, Qt::ControlModifier);
  Settle();
  ASSERT_TRUE(frame->InFullScreen());
  // Once in full screen the key is sent to the popup, which is the window on screen then, and it
  // must reach the same shortcut table as the frame's keys.
  QTest::keyClick(frame->FullScreenWindow(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(frame->InFullScreen());
  ComPtr<IJovKBAccelerator> keys;
  ASSERT_EQ(frame->GetKBAccelerator(keys.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(keys->GetKeyText(ID_EDIT_COPY), L"Ctrl+C");
}

TEST_F(StillFrameTest, TheShortcutFileOverridesTheDefaultsAndAResetTakesNewAssignments) {
  // The file has to be in place before Open. It gives command 1901 the key 34, Windows'
  // virtual-key code for Page Down, and the checks below show stepping forward move from Right to
  // that key.
  std::ofstream(env_.Folder() / "StillKBAccelerator.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client version=\"1.00\"><kbAccelerator><itemList>"
         "<item><ID>1901</ID><key>34</key></item></itemList></kbAccelerator></sov5client>";
  AddStill("a.png", 64, 48, 1);
  AddStill("b.png", 64, 48, 2);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  QTest::keyClick(frame, Qt::Key_Right);
  // An assignment from the file takes the place of the default key; it is not added beside it.
  EXPECT_EQ(frame->ShownIndex(), 0) << "Right no longer steps";
  QTest::keyClick(frame, Qt::Key_PageDown);
  EXPECT_EQ(frame->ShownIndex(), 1);

  ComPtr<IJovKBAccelerator> keys;
  frame->GetKBAccelerator(keys.ReleaseAndGetAddressOf());
  keys->ResetToDefault();
  // ResetToDefault changes the assignments, and ResetAcceleratorTable makes the frame take them
  // over.
  frame->ResetAcceleratorTable();
  QTest::keyClick(frame, Qt::Key_Right);
  // Two markers exist and index 1 is shown, so a working Right wraps to 0. Had the key been
  // ignored, the index would still be 1.
  EXPECT_EQ(frame->ShownIndex(), 0);
}

TEST_F(StillFrameTest, ADamagedShortcutFileKeepsTheDefaultsWithALogLine) {
  // The text breaks off inside a tag, so the parser must fail. The defaults then stay in force and
  // one error line is written.
  std::ofstream(env_.Folder() / "StillKBAccelerator.xml") << "<?xml version=\"1.0\"?>\n<sov5client><kbAcc";
  AddStill("a.png", 64, 48, 1);
  AddStill("b.png", 64, 48, 2);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  QTest::keyClick(frame, Qt::Key_Right);
  EXPECT_EQ(frame->ShownIndex(), 1);
  EXPECT_EQ(env_.Log().Count(RecordingLogWriter::Level::Error, L"xml load failed"), 1);
}

class ClippingTest : public StillFrameTest {
 protected:
  void SetUp() override {
    // The base sets up the marker manager first. The feature and the settings follow here, still
    // ahead of the Open call in each test.
    StillFrameTest::SetUp();
    env_.Product().playerFeatures.insert(kFeatureStillClipping);
    ASSERT_EQ(env_.Settings()->SetUseStillClipping(1), S_OK);
    ASSERT_EQ(env_.Settings()->SetStillFileFormatType(3), S_OK);
    // At actual size a 320 x 240 still keeps its pixel size on screen, so the small rectangle
    // drawn round the viewport's centre falls inside it.
    ASSERT_EQ(env_.Settings()->SetInitialStillSizefitToWindow(0), S_OK);
    main_ = std::make_unique<MessageRecorder>(mainLog_);
    platform::ui::SetMainWindow(main_->Handle());
  }
  // Draws a clipping rectangle on the shown still.
  void DrawClipping(CStillFrame* frame) {
    QWidget* viewport = frame->View()->viewport();
    // From corner to corner the drag covers 40 x 30 viewport pixels. The three events are sent
    // directly, so no real pointer is moved.
    const QPoint from = viewport->rect().center() - QPoint(20, 15);
    const QPoint to = viewport->rect().center() + QPoint(20, 15);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(viewport->mapToGlobal(from)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(viewport->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(viewport->mapToGlobal(to)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &move);
    QApplication::sendEvent(viewport, &release);
  }
  std::vector<WPARAM> MarkerListChanges() {
    // The notice may still be waiting in the event queue, so the events are processed before the
    // log is read.
    Settle();
    std::vector<WPARAM> values;
    for (const RecordedMessage& m : mainLog_) {
      if (m.message == WM_MARKER_LIST_CHANGED) values.push_back(m.wParam);
    }
    return values;
  }

  // The recorder writes into this vector, which is declared before main_ so that it outlives the
  // recorder.
  std::vector<RecordedMessage> mainLog_;
  std::unique_ptr<MessageRecorder> main_;
};

TEST_F(ClippingTest, AClippingGoesIntoTheFirstFreeSequenceAsANewUserMarker) {
  AddStill("source.png", 320, 240, 1234);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  DrawClipping(frame);
  ASSERT_FALSE(frame->View()->ClampedClippingRect().isEmpty());
  std::filesystem::create_directories(env_.StillFolder() / "Visit");
  // Sequences 0 to 4 are occupied by files on disk without markers, so the search has to look at
  // the folder and must end at 5.
  for (int sequence = 0; sequence < 5; ++sequence) {
    std::wstring taken;
    ASSERT_EQ(markers_->MakeStillFilePath(sequence, 1, 1234, 3, taken), S_OK);
    std::ofstream(platform::PathFromWide(taken)) << "taken";
  }
  frame->OnCommand(ID_STILL_SAVE_CLIPPING);
  Settle();
  ASSERT_EQ(markers_->GetMarkerCount(), 2);
  JOV_UI_STATE_MARKER_INFO_PTR added;
  ASSERT_EQ(markers_->GetMarker(1, added), S_OK);
  std::wstring expected;
  ASSERT_EQ(markers_->MakeStillFilePath(5, 1, 1234, 3, expected), S_OK);
  EXPECT_EQ(std::wstring(added->filePath), expected);
  EXPECT_EQ(added->markerType, 2);
  EXPECT_EQ(added->trackID, 7);
  // The source's detail type 0x2 is still there with 0x8 added, 0xA together.
  EXPECT_EQ(added->userMarkerDetailType, 0x2 | 0x8);
  EXPECT_EQ(added->previewLayoutType, 5);
  // The saved picture is measured in the still's own pixels, after the rectangle was clamped to
  // the still.
  EXPECT_EQ(ReadPicture(platform::PathFromWide(expected)).size(), frame->View()->ClampedClippingRect().size());
  // One clipping sends exactly one list notice to the main window.
  EXPECT_EQ(MarkerListChanges(), std::vector<WPARAM>{1});
  SaveScreenshot(*frame, "clipping");
}

TEST_F(ClippingTest, WhenEveryNameIsTakenNothingIsWrittenOrAdded) {
  AddStill("source.png", 320, 240, 77);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  DrawClipping(frame);
  std::filesystem::create_directories(env_.StillFolder() / "Visit");
  // All 10000 names from 0 to 9999 are occupied, which leaves the search nothing to find.
  for (int sequence = 0; sequence <= 9999; ++sequence) {
    std::wstring taken;
    ASSERT_EQ(markers_->MakeStillFilePath(sequence, 1, 77, 3, taken), S_OK);
    std::ofstream(platform::PathFromWide(taken)) << "taken";
  }
  // OnStillClipping is called directly because its HRESULT carries the reason, which OnCommand's
  // plain bool cannot.
  EXPECT_EQ(frame->OnStillClipping(), HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
  EXPECT_EQ(markers_->GetMarkerCount(), 1);
  std::wstring first;
  ASSERT_EQ(markers_->MakeStillFilePath(0, 1, 77, 3, first), S_OK);
  std::ifstream kept(platform::PathFromWide(first));
  // The first file still holds its own text, so running out of names does not fall back to
  // overwriting.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "taken");
  EXPECT_TRUE(MarkerListChanges().empty());
}

TEST_F(ClippingTest, AFailedSaveAddsNoMarker) {
  AddStill("source.png", 320, 240, 9);
  CStillFrame* frame = Open(0);
  frame->SetMarkerIndex(0);
  DrawClipping(frame);
  // The still folder cannot be made: a file stands in its place.
  std::ofstream(env_.StillFolder()) << "in the way";
  // The source still lies outside the still folder, so it stays readable and the failure comes
  // from saving. The marker must be added after a successful save, or it would point at a file
  // that does not exist.
  EXPECT_EQ(frame->OnStillClipping(), E_FAIL);
  EXPECT_EQ(markers_->GetMarkerCount(), 1);
  EXPECT_TRUE(MarkerListChanges().empty());
}

}  // namespace
