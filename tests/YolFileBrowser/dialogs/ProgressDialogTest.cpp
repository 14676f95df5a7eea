/*
 * Drives the copy progress dialog from worker threads and checks what reaches its controls, what
 * the cancel question does and when the dialog closes. The fixture swaps in scripted message boxes
 * and a scripted modal runner, so nobody has to answer. Workers call the dialog's setters, which
 * post messages that the test thread delivers, through the modal loop or by an explicit
 * sendPostedEvents. A modal run ends once the worker has returned and its end message has been
 * handled.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <map>
#include <thread>

#include "YolFileBrowser/dialogs/CDlgProgressWithCancel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/MessageEvent.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/WaitFor.h"

namespace {

const std::wstring kAbortQuestion = L"Do you want to stop copying?";

// Counts the messages posted to one window as they are delivered.
class PostedMessageCounter final : public QObject {
 public:
  explicit PostedMessageCounter(HWND window) : window_(window) {
    // On the application object the filter sees events before their receivers do, so the dialog
    // itself needs no hook.
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~PostedMessageCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Events of other types pass through here too, hence the cast; the handle check leaves out
    // messages for other windows.
    if (auto* posted = dynamic_cast<platform::ui::MessageEvent*>(event); posted && posted->window == window_)
      ++counts[posted->message];
    // The base filter returns false, so a counted message still reaches the dialog and takes
    // effect.
    return QObject::eventFilter(watched, event);
  }

  std::map<UINT, int> counts;

 private:
  HWND window_;
};

class ProgressDialog : public testing::Test {
 protected:
  void SetUp() override { services_->messageBoxes = &boxes_; }

  std::unique_ptr<CDlgProgressWithCancel> MakeDialog(QWidget* parent = nullptr) {
    return std::make_unique<CDlgProgressWithCancel>(log_.Get(), parent, L"Copying clips", L"Copying 2 clips",
                                                    L"Source :", L"Destination :", L"Clip :", kAbortQuestion);
  }

  // Runs the dialog modally; during the run the worker works on its own thread.
  int RunWithWorker(CDlgProgressWithCancel& dialog, std::function<void()> worker,
                    std::function<void(QDialog&)> onShown = {}) {
    ScriptedModalRunner runner(kWaitCap, std::move(onShown));
    services_->modal = &runner;
    // The thread holds references to the dialog and to worker, so it must be joined before this
    // function returns. It waits for IsShown so that the end message cannot be posted ahead of the
    // window.
    std::thread thread([&] {
      while (!dialog.IsShown()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      worker();
      platform::ui::PostMessage(dialog.Handle(), WM_PROGRESS_END, 0, 0);
    });
    const int result = dialog.DoModal();
    thread.join();
    return result;
  }

  static void PressKey(QDialog& dialog, Qt::Key key) { QTest::keyClick(&dialog, key); }

  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

TEST_F(ProgressDialog, ARepeatedValuePostsOnceAndAChangedOneAgain) {
  auto dialog = MakeDialog();
  PostedMessageCounter counter(dialog->Handle());
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      dialog->SetSourceText(L"/media/a.mp4");
      dialog->SetDestinationText(L"/archive");
      dialog->SetOthersText(L"Knee");
      dialog->SetTimeRemainingText(L"00:01");
      dialog->SetOverallProgress(250);
      dialog->SetCurrentProgress(0);
    }
    dialog->SetOverallProgress(260);
  });
  // No modal loop runs here, so the queue is flushed by hand once the worker has posted
  // everything.
  worker.join();
  QCoreApplication::sendPostedEvents();
  // Three rounds give one message per text and one for 250; the later 260 makes the second overall
  // message. The maps are compared whole, so a message for the unchanged current position would
  // fail as an extra key.
  EXPECT_EQ(counter.counts, (std::map<UINT, int>{{WM_PROGRESS_SOURCE, 1},
                                                 {WM_PROGRESS_DESTINATION, 1},
                                                 {WM_PROGRESS_OTHERS, 1},
                                                 {WM_PROGRESS_TIME_REMAINING, 1},
                                                 {WM_PROGRESS_OVERALL, 2}}))
      << "the current position starts at 0, so setting 0 changes nothing";
  EXPECT_EQ(dialog->findChild<QProgressBar*>(QStringLiteral("1285"))->value(), 260);
}

TEST_F(ProgressDialog, ValuesStoredBeforeTheWindowShowsAreShownAndLongPathsElidedInTheMiddle) {
  QWidget parent;
  parent.setGeometry(100, 100, 1200, 900);
  parent.show();
  auto dialog = MakeDialog(&parent);
  const std::wstring longPath =
      L"/srv/archive/radiology/2026/december/very/deep/folder/structure/that/does/not/fit/clip-000123.mp4";
  dialog->SetSourceText(longPath);
  // 400 is stored before the window shows and 750 arrives during the run, so the two bars cover
  // both routes.
  dialog->SetCurrentProgress(400);
  QDialog* shown = nullptr;
  RunWithWorker(
      *dialog, [&] { dialog->SetOverallProgress(750); }, [&](QDialog& running) { shown = &running; });
  ASSERT_EQ(shown, dialog.get());
  const QString source = dialog->findChild<QLabel*>(QStringLiteral("1280"))->text();
  EXPECT_TRUE(source.startsWith(QStringLiteral("/srv/"))) << source.toStdString();
  EXPECT_TRUE(source.endsWith(QStringLiteral("123.mp4"))) << source.toStdString();
  EXPECT_TRUE(source.contains(QChar(0x2026))) << source.toStdString();
  EXPECT_EQ(dialog->findChild<QProgressBar*>(QStringLiteral("1212"))->value(), 400);
  EXPECT_EQ(dialog->findChild<QProgressBar*>(QStringLiteral("1285"))->value(), 750);
  // Centring is measured against the parent's outer frame, window borders included.
  const QRect outer = parent.frameGeometry();
  EXPECT_EQ(dialog->pos(), QPoint(outer.left() + (outer.width() - dialog->width()) / 2,
                                  outer.top() + (outer.height() - dialog->height()) / 2));
}

TEST_F(ProgressDialog, EnterIsSwallowedEscapeAsksAndOnlyYesCancelsWhileTheDialogWaitsForTheWorker) {
  auto dialog = MakeDialog();
  std::atomic<bool> release = false;
  std::atomic<bool> closedEarly = false;
  // Answers are used in order: No for the first Escape, Yes for the second.
  boxes_.Answer(IDNO);
  boxes_.Answer(IDYES);
  const int result = RunWithWorker(
      *dialog,
      [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      [&](QDialog& running) {
        // The worker ends with this step, however it ends.
        struct Release {
          std::atomic<bool>& flag;
          // The ASSERT_EQ below can leave the lambda early. The flag is still set then; otherwise
          // the worker would loop for ever and the join in RunWithWorker would hang.
          ~Release() { flag = true; }
        } releaseAtEnd{release};
        SaveScreenshot(running);
        PressKey(running, Qt::Key_Return);
        EXPECT_TRUE(running.isVisible()) << "Enter does not close the dialog";
        EXPECT_TRUE(boxes_.Requests().empty());

        PressKey(running, Qt::Key_Escape);
        ASSERT_EQ(boxes_.Requests().size(), 1u);
        EXPECT_EQ(boxes_.Requests()[0].text, kAbortQuestion);
        EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
        EXPECT_EQ(boxes_.Requests()[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        EXPECT_FALSE(dialog->IsCancelled()) << "No leaves the work running";

        PressKey(running, Qt::Key_Escape);
        EXPECT_TRUE(dialog->IsCancelled());
        EXPECT_TRUE(running.isVisible()) << "the dialog waits for the worker's end";
        closedEarly = !running.isVisible();
      });
  // A confirmed cancel does not show in the modal result, because the run still ends through the
  // worker's end message. IsCancelled is what tells the two apart.
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_FALSE(closedEarly);
  EXPECT_TRUE(dialog->IsCancelled()) << "the abort stays confirmed";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"cancel confirm no"), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"cancel confirm yes"), 1);
}

TEST_F(ProgressDialog, AWorkerAskingDuringTheQuestionGetsTheAnswer) {
  auto dialog = MakeDialog();
  // Nobody answers: the box runs for its cap and then counts as No.
  boxes_.WaitForEnd(std::chrono::milliseconds(1000));
  std::atomic<bool> answered = false;
  // Starts as true so that the check fails if the sampling timer does not fire.
  bool answeredWhileOpen = true;
  std::thread worker;
  RunWithWorker(
      *dialog, [] {},
      [&](QDialog& running) {
        // Both timers fire inside the question's own loop.
        QTimer::singleShot(50, [&] {
          worker = std::thread([&] {
            dialog->IsCancelled();
            answered = true;
          });
        });
        QTimer::singleShot(500, [&] { answeredWhileOpen = answered; });
        PressKey(running, Qt::Key_Escape);
      });
  // Joining a thread that was not started throws, so stop here if the first timer did not fire.
  ASSERT_TRUE(worker.joinable());
  worker.join();
  EXPECT_FALSE(answeredWhileOpen) << "IsCancelled waits while the question is open";
  EXPECT_TRUE(answered);
  EXPECT_FALSE(dialog->IsCancelled());
}

}  // namespace
