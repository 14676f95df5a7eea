/*
 * Builds an in/out model over a fake product, a scripted player and a recording window, and gives
 * tests short ways to read its ranges, thumbnails and messages back. The constructor sets up the
 * product and the player before it calls MakeModel, because the model takes its tracks and rate
 * from the player as it finds it. A test that changes those builds a new model. The list, time and
 * thumbnail helpers go through model_, so they follow a replaced model.
 */
#include "InOutFixture.h"

#include <QCoreApplication>
#include <fstream>

#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "RovaVideoInfo.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"

// Members are built in the order of their declaration: folder_ precedes product_, which takes its
// path, and messages_ precedes the recorder that fills it.
InOutFixture::InOutFixture()
    : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))),
      player_(FakeTimeLinePlayer::Create()),
      log_(RecordingLogWriter::Create()),
      mainWindow_(std::make_unique<MessageRecorder>(messages_)) {
  product_->thumbnailFolder = platform::WideFromPath(folder_.File("缩略图 Müller"));
  player_->tracks.resize(2);
  // The open flow keeps the channel IDs in the track tags; the file tags
  // carry the movie ID in bits 32-47.
  player_->tracks[0].tag = 7;
  // The IDs 7 and 9 differ from the track indices 0 and 1 and from the low bits 1 and 2 of the
  // file tags, so a mix-up shows.
  player_->tracks[1].tag = 9;
  player_->tracks[0].files.push_back({0, 1000, (UINT64{0x1234} << 32) | 1, {}});
  player_->tracks[1].files.push_back({0, 1000, (UINT64{0x1234} << 32) | 2, {}});
  EXPECT_EQ(CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
  player_->videoInfo->SetFrameRate(RovaMakePair(30000, 1001));
  platform::ui::SetMainWindow(mainWindow_->Handle());
  model_ = MakeModel();
}

// Runs before mainWindow_ is destroyed, so no stale window stays set for the next test.
InOutFixture::~InOutFixture() { platform::ui::SetMainWindow(nullptr); }

INOUT_MANAGER_PTR InOutFixture::MakeModel() {
  return std::make_shared<CInOutManager>(log_.Get(), product_.Get(), L"山田 clip_0a1b2c3d", player_.Get(),
                                         INT64{27000000} * 3600);
}

void InOutFixture::KeepUserOrder(bool on) {
  if (on)
    product_->playerFeatures.insert(12);
  else
    product_->playerFeatures.erase(12);
}

namespace {

Frames FramesOf(const std::vector<IN_OUT_W_IMAGE_INFO_PTR>& ranges) {
  Frames frames;
  for (const auto& range : ranges) frames.emplace_back(range->in, range->out);
  return frames;
}

}  // namespace

Frames InOutFixture::ListOrder(INT track) { return FramesOf(ListObjects(track)); }

Frames InOutFixture::TimeOrder(INT track) {
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges(static_cast<size_t>(model_->GetInOutCount(track)));
  for (size_t i = 0; i < ranges.size(); ++i)
    EXPECT_EQ(model_->GetInOutInTimeOrder(track, static_cast<INT>(i), ranges[i]), S_OK);
  return FramesOf(ranges);
}

std::vector<IN_OUT_W_IMAGE_INFO_PTR> InOutFixture::ListObjects(INT track) {
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges(static_cast<size_t>(model_->GetInOutCount(track)));
  for (size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(model_->GetInOut(track, static_cast<INT>(i), ranges[i]), S_OK);
  return ranges;
}

std::filesystem::path InOutFixture::WriteThumbnail(INT track, INT frame) {
  std::wstring path;
  EXPECT_TRUE(SUCCEEDED(model_->GetThumbnailPath(track, frame, path)));
  const std::filesystem::path file = platform::PathFromWide(path);
  // The constructor only names the thumbnail folder, and ofstream creates no directories.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "jpeg";
  EXPECT_TRUE(std::filesystem::exists(file));
  return file;
}

bool InOutFixture::ThumbnailExists(INT track, INT frame) {
  std::wstring path;
  EXPECT_TRUE(SUCCEEDED(model_->GetThumbnailPath(track, frame, path)));
  return std::filesystem::exists(platform::PathFromWide(path));
}

std::vector<WPARAM> InOutFixture::TakeInOutMessages() {
  // Posted messages arrive once Qt delivers them, so the queue is emptied before the recording is
  // read.
  QCoreApplication::sendPostedEvents();
  std::vector<WPARAM> taken;
  for (const RecordedMessage& message : messages_) {
    EXPECT_EQ(message.message, WM_INOUT_CHANGED);
    EXPECT_EQ(message.lParam, 0);
    taken.push_back(message.wParam);
  }
  messages_.clear();
  return taken;
}
