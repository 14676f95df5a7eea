// The stand-alone viewer driven as a user drives it: open stills, step with
// the buttons and the keys, zoom with the slider and the wheel, full screen
// and back, the context menu, a clipping rectangle and copy, then close.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/standalone/CStillViewerImpl.h"
#include "JovStillViewer/toolbar/CStillFullScreenWnd.h"
#include "JovStillViewer/toolbar/CStillToolWnd.h"
#include "JovStillViewer/view/CStillView.h"
#include "JovStillViewer/view/StillZoom.h"
#include "StillFixtures.h"
#include "platform/text/Path.h"
#include "support/Screenshot.h"

namespace {

using platform::ComPtr;

LONG CountQuits(void* context) {
  ++*static_cast<int*>(context);
  return 0;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(ViewerSessionTest, AUserOpensStepsZoomsGoesFullScreenClipsAndCloses) {
  StillViewerEnvironment env;
  env.Product().playerFeatures.insert(39);
  ASSERT_EQ(env.Settings()->SetUseStillClipping(1), S_OK);
  const auto large = env.Folder() / "Visit 12.jpg";
  const auto small = env.Folder() / "Müller.png";
  ASSERT_TRUE(MakeStill(large, 4000, 3000));
  ASSERT_TRUE(MakeStill(small, 640, 480));

  ComPtr<IJovStillViewer> viewer;
  ASSERT_EQ((platform::CreateComObject<CStillViewerImpl, IJovStillViewer>(
                viewer.ReleaseAndGetAddressOf(), platform::NoInit{}, &env.Product(), &env.Log(), env.Settings())),
            S_OK);
  int quits = 0;
  HWND window = nullptr;
  const std::wstring line =
      L"viewer.exe \"" + platform::WideFromPath(large) + L"\" -file \"" + platform::WideFromPath(small) + L"\"";
  ASSERT_EQ(viewer->Run(&CountQuits, &quits, line.c_str(), &window), S_OK);
  QPointer<CStillFrame> frame = static_cast<CStillViewerImpl*>(viewer.Get())->Frame();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  Settle();
  CStillView* view = frame->View();
  CStillToolWnd* tool = frame->ToolWindow();

  // The first still, fitted to the window.
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Visit 12.jpg"));
  EXPECT_EQ(view->StillSize(), QSize(4000, 3000));
  EXPECT_LT(still_zoom::Percent(view->ZoomExponent()), 100.0);
  EXPECT_EQ(tool->Slider()->value(), static_cast<int>(view->ZoomExponent() * 100 + 1e-9) - 50);
  SaveScreenshot(*frame, "fit");

  // Next with the tool bar's button, back with the Left key.
  ASSERT_TRUE(tool->Button(ID_NEXT_STILL)->isEnabled());
  QTest::mouseClick(tool->Button(ID_NEXT_STILL), Qt::LeftButton);
  Settle();
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Müller.png"));
  QTest::keyClick(frame, Qt::Key_Left);
  Settle();
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Visit 12.jpg"));

  // The slider at 75 shows the still at 316 %.
  tool->Slider()->setValue(75);
  Settle();
  EXPECT_DOUBLE_EQ(view->ZoomExponent(), 1.25);
  EXPECT_EQ(tool->LabelText(), QStringLiteral("316%"));
  EXPECT_EQ(static_cast<int>(still_zoom::Percent(view->ZoomExponent())), 316);
  SaveScreenshot(*frame, "316");

  // Five wheel notches back: the slider follows the view.
  const QPointF at(200, 200);
  QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, {0, -600}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  Settle();
  EXPECT_NEAR(view->ZoomExponent(), 1.2, 1e-9);
  EXPECT_EQ(tool->Slider()->value(), 70);

  // Full screen with Ctrl+F, the fit applied again, back with Esc.
  QTest::keyClick(frame, Qt::Key_F, Qt::ControlModifier);
  Settle();
  ASSERT_TRUE(frame->InFullScreen());
  EXPECT_LT(view->ZoomExponent(), 1.0);
  SaveScreenshot(*frame->FullScreenWindow(), "fullscreen");
  QTest::keyClick(frame->FullScreenWindow(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(frame->InFullScreen());

  // The context menu; Actual size from it.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, {100, 100}, view->viewport()->mapToGlobal(QPoint(100, 100)));
  QApplication::sendEvent(view->viewport(), &menuEvent);
  ASSERT_TRUE(view->ContextMenu());
  SaveScreenshot(*view->ContextMenu(), "menu");
  QAction* actual = nullptr;
  for (QAction* action : view->ContextMenu()->actions()) {
    EXPECT_NE(action->data().toUInt(), ID_STILL_SAVE_CLIPPING) << "never offered stand-alone";
    if (action->data().toUInt() == ID_STILL_ACTUAL_SIZE) actual = action;
  }
  ASSERT_TRUE(actual);
  actual->trigger();
  view->ContextMenu()->close();
  Settle();
  EXPECT_DOUBLE_EQ(view->ZoomExponent(), 1.0);

  // A clipping rectangle and Ctrl+C: the file and the region.
  QWidget* viewport = view->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 60), viewport->mapToGlobal(QPointF(50, 60)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, QPointF(250, 210), viewport->mapToGlobal(QPointF(250, 210)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(250, 210), viewport->mapToGlobal(QPointF(250, 210)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  QApplication::sendEvent(viewport, &move);
  QApplication::sendEvent(viewport, &release);
  EXPECT_EQ(view->ClampedClippingRect().size(), QSize(200, 150));
  SaveScreenshot(*frame, "clipping");
  // The closed menu leaves no window active on the offscreen platform; the user's click would.
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QTest::keyClick(frame, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->urls().value(0).toLocalFile(), QString::fromStdString(large.string()));
  EXPECT_EQ(qvariant_cast<QImage>(copied->imageData()).size(), QSize(200, 150));

  // Closing ends the viewer.
  frame->close();
  QTest::qWait(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frame);
  EXPECT_EQ(quits, 1);
  for (const auto& logged : env.Log().Lines()) {
    EXPECT_EQ(logged.text.find(L"Müller"), std::wstring::npos) << logged.text;
    EXPECT_EQ(logged.text.find(L"Visit 12"), std::wstring::npos) << logged.text;
  }
}

}  // namespace
