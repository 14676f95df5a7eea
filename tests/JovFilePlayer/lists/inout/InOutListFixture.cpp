/*
 * Builds the world the in/out list tests run in and gives them helpers to change it and read it
 * back. The constructor fills the scripted player and makes the settings, then registers the
 * recorder as the main window, and builds the model last because the model takes the player as it
 * then stands. Ranges are added through commands, so each addition passes through the model's
 * Execute. The reading helpers ask the model by index or drain the event queue first, so they
 * report the state at the moment of the call.
 */
#include "InOutListFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <filesystem>

#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "RovaVideoInfo.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"

InOutListFixture::InOutListFixture()
    : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))),
      mainWindow_(std::make_unique<MessageRecorder>(mainMessages_)) {
  services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
  product_->thumbnailFolder = platform::WideFromPath(folder_.File("Thumbnails Müller"));
  EXPECT_EQ(
      CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), [] { return MonitorList{}; }),
      S_OK);
  player_->tracks.resize(3);
  // Tags run from 1 to 3, so no track carries a zero tag, and each track's single file is as long
  // as the whole timeline.
  for (INT track = 0; track < 3; ++track) {
    player_->tracks[static_cast<size_t>(track)].tag = static_cast<UINT64>(track + 1);
    player_->tracks[static_cast<size_t>(track)].files.push_back({0, 10000, 0, {}});
  }
  player_->totalFrames = 10000;
  EXPECT_EQ(CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
  player_->videoInfo->SetFrameRate(RovaMakePair(30000, 1001));
  platform::ui::SetMainWindow(mainWindow_->Handle());
  MakeModel();
}

// The recorder is a member and is destroyed after this body, so the main window registration is
// cleared while its handle is still valid.
InOutListFixture::~InOutListFixture() { platform::ui::SetMainWindow(nullptr); }

// Replaces the shared model, and its command manager with it. A list bound earlier still has the
// old model until it is given the new one.
void InOutListFixture::MakeModel() {
  model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), L"山田 clip_0a1b2c3d", player_.Get(), 0);
}

IN_OUT_W_IMAGE_INFO_PTR InOutListFixture::AddRange(INT track, INT in, INT out) {
  auto command = std::make_shared<CCommandAddInOut>(model_, track, in, out);
  EXPECT_EQ(model_->Execute(command), S_OK);
  const INT count = model_->GetInOutCount(track);
  // The model chooses where the range goes, so it is looked up by its frames. With two equal
  // ranges the first one is returned, and null if none matches.
  for (INT i = 0; i < count; ++i) {
    IN_OUT_W_IMAGE_INFO_PTR range;
    EXPECT_TRUE(SUCCEEDED(model_->GetInOut(track, i, range)));
    if (range && range->in == in && range->out == out) return range;
  }
  return nullptr;
}

Frames InOutListFixture::ListOrder(INT track) {
  Frames frames;
  const INT count = model_->GetInOutCount(track);
  for (INT i = 0; i < count; ++i) {
    IN_OUT_W_IMAGE_INFO_PTR range;
    EXPECT_TRUE(SUCCEEDED(model_->GetInOut(track, i, range)));
    frames.emplace_back(range->in, range->out);
  }
  return frames;
}

void InOutListFixture::WriteThumbnail(INT track, INT frame, QColor colour) {
  std::wstring path;
  ASSERT_EQ(model_->GetThumbnailPath(track, frame, path), S_OK);
  const std::filesystem::path file = platform::PathFromWide(path);
  std::filesystem::create_directories(file.parent_path());
  QImage picture(96, 72, QImage::Format_RGB32);
  picture.fill(colour);
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "JPG"));
}

std::vector<RecordedMessage> InOutListFixture::MainMessages(UINT message) {
  // Posted messages wait in the event queue, so they are delivered before the records are read.
  // The records are not cleared: a later call returns the earlier matches again.
  QCoreApplication::processEvents();
  std::vector<RecordedMessage> found;
  for (const RecordedMessage& recorded : mainMessages_)
    if (recorded.message == message) found.push_back(recorded);
  return found;
}
