// The frame's thin splitters: bar widths at the DPI scale, a locked one that
// cannot be dragged, and a movable one that tells the main window after each
// release.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QTest>

#include "JovFilePlayer/frame/controls/CThinSplitterWnd.h"
#include "platform/ui/MainWindow.h"
#include "support/MessageRecorder.h"
#include "support/Screenshot.h"

namespace {

QLabel* Pane(const char* text, const char* colour) {
  auto* pane = new QLabel(QString::fromLatin1(text));
  pane->setAlignment(Qt::AlignCenter);
  pane->setStyleSheet(QStringLiteral("background: %1; color: #F0F0F0;").arg(QString::fromLatin1(colour)));
  return pane;
}

class CThinSplitterWndTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::SetMainWindow(mainWindow_.Handle()); }
  void TearDown() override { platform::ui::SetMainWindow(nullptr); }

  // Drags the bar of splitter by dx, dy with the left button.
  static void Drag(QSplitterHandle& handle, QPoint by) {
    const QPoint from = handle.rect().center();
    const QPoint to = from + by;
    QMouseEvent press(QEvent::MouseButtonPress, from, handle.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, handle.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&handle, &release);
  }
  int Released() {
    QTest::qWait(20);
    int count = 0;
    for (const RecordedMessage& message : messages_)
      if (message.message == WM_THIN_SPLITTER_RELEASED && message.wParam == 0 && message.lParam == 0) ++count;
    return count;
  }

  std::vector<RecordedMessage> messages_;
  MessageRecorder mainWindow_{messages_};
};

TEST_F(CThinSplitterWndTest, BarsAreFourPixelsBetweenColumnsAndOneBetweenRowsTimesTheScale) {
  const struct {
    Qt::Orientation orientation;
    float scale;
    int width;
  } cases[] = {{Qt::Horizontal, 1.0f, 4}, {Qt::Horizontal, 1.5f, 6}, {Qt::Horizontal, 1.25f, 5},
               {Qt::Vertical, 1.0f, 1},   {Qt::Vertical, 1.5f, 1},   {Qt::Vertical, 2.0f, 2}};
  for (const auto& c : cases) {
    CThinSplitterWnd splitter(c.orientation, FALSE, c.scale, c.scale);
    EXPECT_EQ(splitter.handleWidth(), c.width) << c.orientation << " at " << c.scale;
  }
}

TEST_F(CThinSplitterWndTest, TheLockedSplitterCannotBeDraggedAndTheMovableOneTellsTheMainWindow) {
  QWidget frame;
  frame.resize(640, 400);
  auto* rows = new CThinSplitterWnd(Qt::Vertical, TRUE, 1.5f, 1.5f, &frame);
  auto* columns = new CThinSplitterWnd(Qt::Horizontal, FALSE, 1.5f, 1.5f);
  columns->addWidget(Pane("Preview", "#202020"));
  columns->addWidget(Pane("Tabs", "#2E2E2E"));
  rows->addWidget(columns);
  rows->addWidget(Pane("Timeline", "#383838"));
  rows->setGeometry(frame.rect());
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  SaveScreenshot(frame);

  QSplitterHandle* locked = rows->handle(1);
  EXPECT_NE(locked->cursor().shape(), Qt::SplitVCursor) << "no resize cursor";
  const QList<int> rowSizes = rows->sizes();
  Drag(*locked, QPoint(0, -60));
  EXPECT_EQ(rows->sizes(), rowSizes);
  EXPECT_EQ(Released(), 0);

  QSplitterHandle* movable = columns->handle(1);
  EXPECT_EQ(movable->cursor().shape(), Qt::SplitHCursor);
  const int before = columns->sizes()[0];
  Drag(*movable, QPoint(-80, 0));
  EXPECT_EQ(columns->sizes()[0], before - 80);
  EXPECT_EQ(Released(), 1);
  Drag(*movable, QPoint(30, 0));
  EXPECT_EQ(Released(), 2) << "one message per release";
}

}  // namespace
