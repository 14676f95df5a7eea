#include <gtest/gtest.h>

#include <QSplitterHandle>
#include <QTest>
#include <vector>

#include "YolFileBrowser/mainframe/CMySplitterWnd.h"
#include "YolFileBrowser/panels/CInitDialogBar.h"
#include "support/MessageRecorder.h"
#include "support/WaitFor.h"

namespace {

class TestBar final : public CInitDialogBar {
 public:
  explicit TestBar(BOOL initResult) : initResult_(initResult) {}
  int initCalls = 0;

 protected:
  BOOL OnInitDialogBar() override {
    ++initCalls;
    return initResult_;
  }

 private:
  BOOL initResult_;
};

TEST(InitDialogBar, CreateMakesTheBarAChildAndRunsItsInitialisation) {
  QWidget frame;
  TestBar bar(TRUE);
  EXPECT_TRUE(bar.Create(&frame, 343u, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, 344u));
  EXPECT_EQ(bar.initCalls, 1);
  EXPECT_EQ(bar.parentWidget(), &frame);
  EXPECT_EQ(bar.objectName(), QStringLiteral("344"));
  EXPECT_EQ(bar.TemplateId(), 343u);
  // The two style flags are kept combined: 0x1000 for the left alignment plus 0x0400 for the right
  // border gives 0x1400.
  EXPECT_EQ(bar.BarStyle(), 0x1400u);
  bar.setParent(nullptr);
}

TEST(InitDialogBar, AFailingInitialisationOrNoParentFailsTheCreation) {
  QWidget frame;
  TestBar failing(FALSE);
  EXPECT_FALSE(failing.Create(&frame, L"IDD_BAR", CBRS_ALIGN_TOP, 345u));
  EXPECT_EQ(failing.initCalls, 1);
  failing.setParent(nullptr);

  TestBar orphan(TRUE);
  EXPECT_FALSE(orphan.Create(nullptr, 355u, CBRS_ALIGN_TOP, 345u));
  // Without a parent the creation stops before the initialisation, so the count stays at zero.
  EXPECT_EQ(orphan.initCalls, 0);
}

TEST(MySplitterWnd, ReleasingTheRowBorderTellsTheFrame) {
  std::vector<RecordedMessage> messages;
  MessageRecorder frame(messages);
  frame.resize(400, 400);
  auto* splitter = new CMySplitterWnd(&frame, frame.Handle());
  splitter->addWidget(new QWidget());
  splitter->addWidget(new QWidget());
  splitter->resize(400, 400);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

  QSplitterHandle* border = splitter->handle(1);
  QTest::mousePress(border, Qt::LeftButton);
  QTest::mouseRelease(border, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, kWaitCapMs));
  EXPECT_EQ(messages.front().message, WM_SPLITTER_MOVED);
  EXPECT_EQ(messages.size(), 1u) << "the press alone says nothing";
}

}  // namespace
