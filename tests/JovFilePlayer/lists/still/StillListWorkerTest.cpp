// The still list's thumbnail worker over the real marker manager: dates and
// thumbnails made once, the no-image picture, and the worker stopped while
// another thread adds and deletes markers.

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "JovFilePlayer/lists/still/CStillListModel.h"
#include "JovFilePlayer/lists/still/CStillListThumbnailWorker.h"
#include "StillListFixture.h"
#include "platform/text/Path.h"
#include "support/WaitFor.h"

namespace {

// Takes any type with a const Running(), so a small adapter can stand in for the worker. On a
// timeout ASSERT_TRUE leaves only this helper, and the calling test goes on.
template <typename Worker>
void WaitForPass(const Worker& worker) {
  ASSERT_TRUE(WaitFor([&] { return !worker.Running(); }));
}

class StillListWorkerTest : public StillListFixture {
 protected:
  // The recorder writes into listMessages_, which is declared before list_ and is therefore built
  // before it and destroyed after it.
  StillListWorkerTest() : list_(std::make_unique<MessageRecorder>(listMessages_)) {}

  CStillListThumbnailWorker::Job Job() {
    return {platform::ComPtr<IJovLogWriter>(log_.Get()), markers_,        &store_,
            MakeNoImageThumbnail(QSize(240, 180)),       QSize(240, 180), list_->Handle()};
  }

  // Posted messages arrive when events are processed, so this pumps first. Clearing the record
  // afterwards makes the next call return just the notices since this one.
  std::vector<WPARAM> Notices() {
    QCoreApplication::processEvents();
    std::vector<WPARAM> items;
    for (const RecordedMessage& m : listMessages_)
      if (m.message == CStillListThumbnailWorker::kThumbnailReadyMessage) items.push_back(m.wParam);
    listMessages_.clear();
    return items;
  }

  StillThumbnailStore store_;
  std::vector<RecordedMessage> listMessages_;
  std::unique_ptr<MessageRecorder> list_;
};

// The four markers get the indexes 0 to 3: a still that decodes, one without a file, one whose
// file does not exist, and one whose file cannot be decoded.
TEST_F(StillListWorkerTest, DatesAndThumbnailsAreMadeOnce) {
  const JOV_UI_STATE_MARKER_INFO_PTR still = AddUserMarker(0, 10);
  const JOV_UI_STATE_MARKER_INFO_PTR bare = AddUserMarker(0, 20, false);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 0, 0, 30,
                                platform::WideFromPath(folder_.File("gone.jpg")).c_str(), 0, -1),
            S_OK);
  const std::wstring broken = platform::WideFromPath(folder_.File("broken.jpg"));
  std::filesystem::copy_file(platform::PathFromWide(still->filePath), platform::PathFromWide(broken));
  // Twenty bytes keep the file in place, so it still has a date, but leave too little to decode.
  std::filesystem::resize_file(platform::PathFromWide(broken), 20);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 0, 0, 40, broken.c_str(), 0, -1), S_OK);

  CStillListThumbnailWorker worker;
  worker.Start(Job());
  WaitForPass(worker);
  worker.Stop();
  const std::vector<WPARAM> first = Notices();
  EXPECT_EQ(first, (std::vector<WPARAM>{0, 1, 2})) << "a still that does not decode is not announced";

  const std::shared_ptr<const QImage> thumbnail = store_.Thumbnail(still);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->size(), QSize(240, 180));
  EXPECT_GT(thumbnail->pixelColor(2, 2).blue(), 200) << "a 4:3 still fills the thumbnail";
  EXPECT_LT(thumbnail->pixelColor(2, 2).red(), 50);
  EXPECT_NE(store_.FileTime(*still).wYear, 0);
  // Compares pointers: one shared picture serves both markers.
  EXPECT_EQ(store_.Thumbnail(bare), store_.Thumbnail(Marker(2))) << "both show the no-image picture";
  EXPECT_EQ(store_.FileTime(*bare).wYear, 0);
  EXPECT_FALSE(store_.Thumbnail(Marker(3)));
  EXPECT_NE(store_.FileTime(*Marker(3)).wYear, 0) << "it has its date all the same";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"file couldn't be found : "), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"bitmap load failed : "), 1);

  // The log counts run over both passes. Marker 0 has its date and thumbnail and is left alone, 1
  // and 2 come again, and 3 is tried and fails a second time, hence two load warnings but no more
  // than the two date reads of the first pass.
  worker.Start(Job());
  WaitForPass(worker);
  worker.Stop();
  EXPECT_EQ(Notices(), (std::vector<WPARAM>{1, 2})) << "markers that never get a date are announced again";
  EXPECT_EQ(store_.Thumbnail(still), thumbnail) << "a thumbnail is made once";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"file modified date - "), 2) << "and a date read once";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"bitmap load failed : "), 2);
}

TEST_F(StillListWorkerTest, StoppedWhileAnotherThreadAddsAndDeletes) {
  const int rounds = 200;
  for (INT frame = 0; frame < 8; ++frame) AddUserMarker(0, frame * 10);
  std::atomic<bool> done{false};
  std::thread editor([&] {
    INT frame = 1000;
    while (!done) {
      EXPECT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 0, 0, frame++, L"", 0, -1), S_OK);
      // Deleting once the count passes 12 keeps the list from growing without end. Only this
      // thread edits, so the index count - 1 is still valid when DeleteMarker gets it.
      if (markers_->GetMarkerCount() > 12) {
        EXPECT_EQ(markers_->DeleteMarker(markers_->GetMarkerCount() - 1, FALSE), S_OK);
      }
    }
  });
  CStillListThumbnailWorker worker;
  for (int round = 0; round < rounds; ++round) {
    worker.Start(Job());
    // Yielding in every second round lets the stop hit the pass at different points.
    if (round % 2) std::this_thread::yield();
    worker.Stop();
  }
  done = true;
  editor.join();
  // This call empties what was posted up to the last stop; a notice seen after it would come from
  // a worker that was still at work.
  Notices();
  QCoreApplication::processEvents();
  EXPECT_EQ(Notices().size(), 0U) << "nothing arrives once the worker stopped";
  // Every marker still listed is announced by a full pass, none that is gone.
  worker.Start(Job());
  WaitForPass(worker);
  worker.Stop();
  const std::vector<WPARAM> announced = Notices();
  const INT count = markers_->GetMarkerCount();
  // Notices carry marker indexes, so with the editor joined the highest possible one is count - 1.
  for (const WPARAM item : announced) EXPECT_LT(item, static_cast<WPARAM>(count));
  EXPECT_FALSE(announced.empty());
}

TEST_F(StillListWorkerTest, TheListTakesNoticesOnlyForItemsItShows) {
  AddUserMarker(0, 10);
  CStillListModel model(log_.Get(), product_.Get(), settings_.Get());
  model.SetMarkerManager(markers_.Get());
  model.SetThumbnailTarget(list_->Handle(), 1.0F, 1.0F);
  model.SetViewMode(kStillViewMediumIcons);
  struct {
    const CStillListModel& model;
    bool Running() const { return model.WorkerRunning(); }
  } pass{model};
  WaitForPass(pass);
  model.StopThumbnailWorker();
  EXPECT_EQ(Notices(), (std::vector<WPARAM>{0}));
  // One marker is listed, so index 0 is accepted and index 1, past the end, is refused.
  EXPECT_TRUE(model.TakeThumbnailNotice(0));
  EXPECT_FALSE(model.TakeThumbnailNotice(1));
  EXPECT_EQ(qvariant_cast<QImage>(model.data(model.index(0), CStillListModel::kThumbnailRole)).size(), QSize(240, 180));
  EXPECT_TRUE(model.data(model.index(0), CStillListModel::kUserMarkerRole).toBool());
}

}  // namespace
