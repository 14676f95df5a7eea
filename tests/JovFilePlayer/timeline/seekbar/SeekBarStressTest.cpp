// The bar's two workers stopped while they write, round after round: each
// round binds the content, queues thumbnails, starts the re-creation of a
// missing still and clears the content a little later. Every file left is
// whole, and nothing a worker posts arrives after the content was cleared.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImageReader>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "SeekBarFixture.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/StressRounds.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kRoundMarker = WM_APP + 0x700;
constexpr WPARAM kOpened = 1;
constexpr WPARAM kCleared = 2;

class SeekBarStressTest : public SeekBarFixture {};

TEST_F(SeekBarStressTest, WorkersStoppedWhileTheyWriteLeaveWholeFilesAndPostNothingAfterwards) {
  ASSERT_EQ(settings_->SetServerSaveUserMark(1), S_OK);
  ASSERT_EQ(settings_->SetRecreateUserMarkStillFile(1), S_OK);
  AddFile(0, 0, 3000);
  AddFile(1, 0, 3000);
  Open(1000);
  const fs::path stills = platform::PathFromWide(markers_->GetStillFolder());
  const fs::path still = stills / "again.jpg";
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 11, 1, 1000, platform::WideFromPath(still).c_str(), 1, 16), S_OK);
  const HWND mainWindow = mainWindow_->Handle();
  const int rounds = StressRounds(200);
  for (int round = 0; round < rounds; ++round) {
    std::error_code ignored;
    fs::remove(still, ignored);
    ASSERT_EQ(bar_->SetContent(player_.Get(), model_, markers_.Get(), files_, 0, nullptr), S_OK);
    platform::ui::PostMessage(mainWindow, kRoundMarker, kOpened, round);
    const INT frame = 100 + (round * 37) % 2800;
    bar_->SetCursorPosition(frame);
    (void)bar_->SetInAtCursor();
    (void)bar_->StartUserMarkerStillThread();
    if (round % 10 == 0) {
      // Now and then the workers get to finish a file, and to post it, before
      // they are stopped.
      const std::size_t before = mainMessages_.size();
      const auto posted = [&](UINT message) {
        for (std::size_t i = before; i < mainMessages_.size(); ++i)
          if (mainMessages_[i].message == message && mainMessages_[i].wParam == 0) return true;
        return false;
      };
      static_cast<void>(QTest::qWaitFor(
          [&] { return posted(WM_INOUT_THUMBNAIL_DONE) && posted(WM_MARKER_LIST_CHANGED); }, kWaitCapMs));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds((round % 7) * 500));
    }
    ASSERT_EQ(bar_->ClearContent(), S_OK);
    platform::ui::PostMessage(mainWindow, kRoundMarker, kCleared, round);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();

  bool cleared = false;
  int thumbnails = 0, recreated = 0, late = 0;
  for (const RecordedMessage& message : mainMessages_) {
    if (message.message == kRoundMarker) cleared = message.wParam == kCleared;
    const bool fromWorker = message.message == WM_INOUT_THUMBNAIL_DONE ||
                            (message.message == WM_MARKER_LIST_CHANGED && message.wParam == 0);
    if (!fromWorker) continue;
    late += cleared;
    (message.message == WM_INOUT_THUMBNAIL_DONE ? thumbnails : recreated) += 1;
  }
  EXPECT_EQ(late, 0);
  // The rounds stopped the workers at work, not only before it.
  EXPECT_GT(thumbnails, 0);
  EXPECT_GT(recreated, 0);

  int files = 0;
  for (const fs::path& folder : {platform::PathFromWide(product_->thumbnailFolder), stills}) {
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
      QImageReader reader(QString::fromStdString(entry.path().string()), "JPG");
      EXPECT_FALSE(reader.read().isNull()) << entry.path() << " " << reader.errorString().toStdString();
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
