// The picture buttons on the offscreen platform: their sizes at two DPI
// scales, which picture each state shows, hover and leave, a clip drop that
// clicks, and the logo from its folder.

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <map>

#include "YolFileBrowser/presetpanel/CDropTargetButton.h"
#include "YolFileBrowser/presetpanel/CLogoButton.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "YolFileBrowser/shellbase/BitmapResources.h"
#include "YolFileBrowser/shellbase/CBmpButton.h"
#include "platform/text/Path.h"
#include "support/MessageRecorder.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

// kMissing has no entry in kPictureColours, so the fixture's loader answers it with a null pixmap,
// as for a picture that cannot be loaded.
enum : UINT { kNormal = 11, kPushed = 12, kHover = 13, kDisabled = 14, kMissing = 99 };

// The colours differ from one another, so a single pixel is enough to tell which picture a button
// has drawn.
const std::map<UINT, QColor> kPictureColours{{kNormal, QColor(200, 0, 0)},
                                             {kPushed, QColor(0, 200, 0)},
                                             {kHover, QColor(0, 0, 200)},
                                             {kDisabled, QColor(200, 200, 0)}};

// Built-in pictures of 160 x 100 pixels, one plain colour each.
class PictureButtonTest : public ::testing::Test {
 protected:
  // The loader is swapped for the length of one test and the one it replaces is kept. The lambda
  // captures nothing and reads only the map above, so it does not depend on the fixture's
  // lifetime.
  PictureButtonTest() {
    previous_ = SetBitmapResourceLoader([](UINT id) {
      const auto found = kPictureColours.find(id);
      if (found == kPictureColours.end()) return QPixmap();
      QPixmap picture(160, 100);
      picture.fill(found->second);
      return picture;
    });
    // A fixed scale keeps the expected sizes independent of the screen; tests that need another
    // scale set it before they load a picture.
    services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
  }
  // Without this the next test in the process would still get the plain coloured pictures.
  ~PictureButtonTest() override { SetBitmapResourceLoader(previous_); }

  // Grabbing renders the widget at once, so the colour reflects its current state without a wait
  // for a paint event. The centre is worked out from the image's own size, not the widget's.
  static QColor CentreColour(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  // The event is delivered before sendEvent returns, so hovering can be checked right after the
  // call. The real cursor does not move, which matters to code that asks where the cursor is.
  static void MoveMouseOver(QWidget& widget) {
    const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, centre, widget.mapToGlobal(centre), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
  }

  ScopedServices services_;
  BitmapResourceLoader previous_;
};

TEST_F(PictureButtonTest, ButtonsTakeHalfTheBuiltInPictureAndTheWholeFilePictureTimesTheScale) {
  TemporaryFolder folder;
  QImage square(64, 64, QImage::Format_RGB32);
  square.fill(Qt::magenta);
  ASSERT_TRUE(square.save(QString::fromStdString(folder.File("user.png").string())));
  const std::wstring userPicture = platform::WideFromPath(folder.File("user.png"));

  // Built-in pictures of 160 x 100 are halved and then scaled: at 1.25 that is 100 x 62.5,
  // expected as 100 x 62. The 64 x 64 file is not halved, so the same scale gives 80 x 80.
  const struct {
    float scale;
    QSize builtIn;
    QSize fromFile;
  } cases[] = {{1.0f, {80, 50}, {64, 64}}, {1.5f, {120, 75}, {96, 96}}, {1.25f, {100, 62}, {80, 80}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    services_->dpiOverride = platform::ui::DpiScale{c.scale, c.scale};
    CBmpButton resources;
    ASSERT_TRUE(resources.LoadBitmaps(kNormal, kPushed, kHover, kDisabled));
    EXPECT_EQ(resources.size(), c.builtIn);
    CBmpButton files;
    // Only the normal picture exists here: a null path and a path to no file for the other states
    // must not fail the load.
    ASSERT_TRUE(files.LoadBitmapsFromFiles(userPicture.c_str(), nullptr, L"/no/such/hover.png", nullptr));
    EXPECT_EQ(files.size(), c.fromFile);
    CDropTargetButton operation(1100, nullptr);
    // The argument order differs from CBmpButton's: here hover comes before pushed, and the
    // disabled picture is the fifth argument, not the fourth.
    ASSERT_TRUE(operation.LoadBitmaps(kNormal, kHover, kPushed, 0, kDisabled));
    EXPECT_EQ(operation.size(), c.builtIn);
  }
}

TEST_F(PictureButtonTest, FailedLoadsKeepTheSizeTheButtonHad) {
  CBmpButton button;
  button.setFixedSize(33, 22);
  // An id that is given but cannot be loaded fails the whole load, unlike 0, which just leaves
  // that state without a picture. A missing hover file, by contrast, is accepted in the test
  // above.
  EXPECT_FALSE(button.LoadBitmaps(kNormal, kMissing, kHover, 0));
  EXPECT_EQ(button.size(), QSize(33, 22));
  EXPECT_FALSE(button.LoadBitmapsFromFiles(L"/no/such/picture.png", nullptr, nullptr, nullptr));
  EXPECT_EQ(button.size(), QSize(33, 22));
}

TEST_F(PictureButtonTest, StatePrecedenceFollowsTheLoadedPictures) {
  using P = CBmpButton::Picture;
  // An id of 0 leaves that picture out, and the three flags go straight to ChoosePicture, so no
  // events are needed. In the third row all flags are set, but with neither a disabled nor a
  // pushed picture the choice falls through to hover.
  const struct {
    const char* name;
    UINT pushed, hover, disabled;
    bool isDisabled, isPushed, isHovering;
    P expected;
  } cases[] = {
      {"disabled beats pushed and hover", kPushed, kHover, kDisabled, true, true, true, P::Disabled},
      {"no disabled picture: pushed", kPushed, kHover, 0, true, true, true, P::Pushed},
      {"no disabled or pushed picture: hover", 0, kHover, 0, true, true, true, P::Hover},
      {"nothing else loaded: normal", 0, 0, 0, true, true, true, P::Normal},
      {"pushed beats hover", kPushed, kHover, kDisabled, false, true, true, P::Pushed},
      {"hover alone", kPushed, kHover, kDisabled, false, false, true, P::Hover},
      {"resting", kPushed, kHover, kDisabled, false, false, false, P::Normal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBmpButton button;
    ASSERT_TRUE(button.LoadBitmaps(kNormal, c.pushed, c.hover, c.disabled));
    EXPECT_EQ(button.ChoosePicture(c.isDisabled, c.isPushed, c.isHovering), c.expected);
  }
}

// Each state of a four-picture button, saved as a PNG and read back: the
// saved picture's centre is the state's picture.
enum class ButtonState { Normal, Hover, Pushed, Disabled };

class PictureButtonStateTest : public PictureButtonTest, public ::testing::WithParamInterface<ButtonState> {};

TEST_P(PictureButtonStateTest, StateIsSavedWithItsPicture) {
  QWidget parent;
  // The parent owns the button and deletes it when it goes out of scope at the end of the test.
  auto* button = new CBmpButton(&parent);
  ASSERT_TRUE(button->LoadBitmaps(kNormal, kPushed, kHover, kDisabled));
  parent.resize(200, 100);
  parent.show();
  UINT expected = kNormal;
  // Each state is entered over the ones before it, so precedence shows.
  if (GetParam() != ButtonState::Normal) {
    // Hover is checked before going on, so the pushed and disabled cases really start from a
    // hovering button.
    MoveMouseOver(*button);
    ASSERT_TRUE(button->IsHovering());
    expected = kHover;
  }
  if (GetParam() == ButtonState::Pushed || GetParam() == ButtonState::Disabled) {
    // This sets the pressed look directly, with no mouse event and so no click.
    button->setDown(true);
    expected = kPushed;
  }
  if (GetParam() == ButtonState::Disabled) {
    button->setEnabled(false);
    expected = kDisabled;
  }
  const QImage saved(QString::fromStdString(SaveScreenshot(*button).string()));
  ASSERT_FALSE(saved.isNull());
  // Half of 160 x 100 at the fixture's scale of 1.
  EXPECT_EQ(saved.size(), QSize(80, 50));
  EXPECT_EQ(saved.pixelColor(saved.width() / 2, saved.height() / 2), kPictureColours.at(expected));
}

// The enum value indexes the array, so the names must stay in the order of ButtonState, and a new
// state needs a name here as well as an entry in the list of values below.
std::string StateName(const ::testing::TestParamInfo<ButtonState>& state) {
  static const char* const names[] = {"Normal", "Hover", "Pushed", "Disabled"};
  return names[static_cast<int>(state.param)];
}

INSTANTIATE_TEST_SUITE_P(States, PictureButtonStateTest,
                         ::testing::Values(ButtonState::Normal, ButtonState::Hover, ButtonState::Pushed,
                                           ButtonState::Disabled),
                         StateName);

TEST_F(PictureButtonTest, PressedAndReleasedOverTheButtonShowsPushedThenHoverThenNormalOnceLeft) {
  QWidget parent;
  auto* button = new CBmpButton(&parent);
  ASSERT_TRUE(button->LoadBitmaps(kNormal, kPushed, kHover, kDisabled));
  QPoint cursor = button->mapToGlobal(QPoint(5, 5));
  // The button asks this function for the cursor position, so the test moves the cursor by
  // assigning to the captured variable.
  button->SetCursorSource([&cursor] { return cursor; });
  parent.show();

  MoveMouseOver(*button);
  QTest::mousePress(button, Qt::LeftButton);
  EXPECT_EQ(CentreColour(*button), kPictureColours.at(kPushed));
  // The release ends the pushed state only; the earlier mouse move still counts, so the button
  // goes back to hover and not to normal.
  QTest::mouseRelease(button, Qt::LeftButton);
  EXPECT_EQ(CentreColour(*button), kPictureColours.at(kHover));

  // The check finds the cursor still inside: hover stays.
  button->OnMessage(WM_TIMER, CBmpButton::kHoverTimer, 0);
  EXPECT_TRUE(button->IsHovering());

  // The running check notices the cursor has left.
  cursor = button->mapToGlobal(QPoint(button->width() + 10, 0));
  // No message is sent by hand this time: the wait runs the event loop until the button's own
  // timer has asked for the new position, 10 pixels beyond its right edge.
  QTRY_VERIFY_WITH_TIMEOUT(!button->IsHovering(), 10000);
  EXPECT_EQ(CentreColour(*button), kPictureColours.at(kNormal));
}

TEST_F(PictureButtonTest, OperationButtonShowsItsStatesAndStaysBlankWithoutHoverPicture) {
  using P = CDropTargetButton::Picture;
  CDropTargetButton blank(1100, nullptr);
  // Here a missing hover picture fails the load, and no picture is chosen afterwards even though
  // the normal one could be loaded.
  EXPECT_FALSE(blank.LoadBitmaps(kNormal, kMissing, kPushed, 0, kDisabled));
  EXPECT_EQ(blank.ChoosePicture(false, false, false), P::None);

  CDropTargetButton full(1100, nullptr);
  ASSERT_TRUE(full.LoadBitmaps(kNormal, kHover, kPushed, 0, kDisabled));
  CDropTargetButton noPushed(1100, nullptr);
  // A missing pushed picture does not fail the load. Pressing then shows the normal picture even
  // while hovering, where CBmpButton would fall back to hover.
  ASSERT_TRUE(noPushed.LoadBitmaps(kNormal, kHover, kMissing, 0, kDisabled));
  const struct {
    const char* name;
    CDropTargetButton* button;
    bool disabled, pushed, hovering;
    P expected;
  } cases[] = {
      {"resting", &full, false, false, false, P::Normal},
      {"disabled", &full, true, false, false, P::Disabled},
      {"hover", &full, false, false, true, P::Hover},
      {"pushed", &full, false, true, true, P::Pushed},
      {"pushed without picture", &noPushed, false, true, true, P::Normal},
      {"pushed disabled without pushed picture", &noPushed, true, true, false, P::Disabled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.button->ChoosePicture(c.disabled, c.pushed, c.hovering), c.expected);
  }

  QWidget parent;
  auto* button = new CDropTargetButton(1100, &parent);
  ASSERT_TRUE(button->LoadBitmaps(kNormal, kHover, kPushed, 0, kDisabled));
  parent.show();
  EXPECT_EQ(CentreColour(*button), kPictureColours.at(kNormal));
  // This button is put into hover by an enter event and taken out by a leave event; the test needs
  // neither a mouse move nor a cursor source.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(button, &enter);
  EXPECT_TRUE(button->IsHovering());
  EXPECT_EQ(CentreColour(*button), kPictureColours.at(kHover));
  SaveScreenshot(*button);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(button, &leave);
  EXPECT_FALSE(button->IsHovering());
  EXPECT_EQ(CentreColour(*button), kPictureColours.at(kNormal));
}

TEST_F(PictureButtonTest, ClipsDroppedOnAnOperationButtonClickItOnce) {
  // The log is declared before the recorder that fills it, so it outlives the recorder.
  std::vector<RecordedMessage> log;
  MessageRecorder panel(log);
  auto* button = new CDropTargetButton(1105, &panel);
  button->OnMessage(WM_CLIPS_DROPPED_ON_BUTTON, 0, 0);
  // The wait ends with the first message. Pending events are then run and the count is checked
  // again, so a second click still in the queue would be noticed.
  QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1U, 10000);
  QCoreApplication::processEvents();
  ASSERT_EQ(log.size(), 1U);
  EXPECT_EQ(log[0].message, WM_COMMAND);
  // The click has the form of a control's WM_COMMAND: id and notification code in wParam, the
  // button's handle in lParam.
  EXPECT_EQ(log[0].wParam, MakeCommandWParam(1105, BN_CLICKED));
  EXPECT_EQ(log[0].lParam, reinterpret_cast<LPARAM>(platform::ui::HandleOf(button)));
}

TEST_F(PictureButtonTest, LogoIsDrawnAtHalfItsSizeOnThePanelColourAndMissingLogoFails) {
  TemporaryFolder folder;
  CLogoButton missing;
  // The folder is still empty at this point, so there is no logo to find.
  EXPECT_EQ(missing.LoadLogoFrom(folder.Path()), E_FAIL);

  QImage logo(120, 60, QImage::Format_RGB32);
  logo.fill(QColor(10, 120, 230));
  ASSERT_TRUE(logo.save(QString::fromStdString(folder.File("logo.png").string())));
  services_->dpiOverride = platform::ui::DpiScale{1.5f, 1.5f};
  QWidget parent;
  auto* button = new CLogoButton(&parent);
  ASSERT_EQ(button->LoadLogoFrom(folder.Path()), S_OK);
  // 120 x 60 halved is 60 x 30, and times 1.5 that gives 90 x 45.
  EXPECT_EQ(button->size(), QSize(90, 45));
  parent.show();
  EXPECT_EQ(CentreColour(*button), QColor(10, 120, 230));
  SaveScreenshot(*button);
}

}  // namespace
