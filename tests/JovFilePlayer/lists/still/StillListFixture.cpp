/*
 * Builds a working still list environment in a temporary folder: a fake product supplies the
 * paths, the real settings are created from it, and the marker manager is created from those
 * settings. A recorder stands in as the main window and collects what the lists post there.
 * Helpers add markers with or without a picture on disk, and hand back the messages received so
 * far.
 */
#include "StillListFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <filesystem>

#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"

StillListFixture::StillListFixture()
    : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))),
      mainWindow_(std::make_unique<MessageRecorder>(mainMessages_)) {
  // A fixed scale of 1 keeps the pixel sizes in the tests independent of the screen.
  services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
  services_->messageBoxes = &boxes_;
  product_->stillImageFolder = platform::WideFromPath(folder_.File("Stills Müller"));
  EXPECT_EQ(
      CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), [] { return MonitorList{}; }),
      S_OK);
  EXPECT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(),
                                product_->stillImageFolder, L"山田 clip_0a1b2c3d"),
            S_OK);
  platform::ui::SetMainWindow(mainWindow_->Handle());
}

// The body runs before the members are destroyed, so the main window is unset while the recorder
// still exists.
StillListFixture::~StillListFixture() { platform::ui::SetMainWindow(nullptr); }

std::wstring StillListFixture::WritePicture(const std::string& name, QColor colour, int width, int height) {
  const std::filesystem::path path = folder_.File(name);
  std::filesystem::create_directories(path.parent_path());
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
  return platform::WideFromPath(path);
}

JOV_UI_STATE_MARKER_INFO_PTR StillListFixture::AddUserMarker(INT track, INT frame, bool withFile) {
  std::wstring path;
  if (withFile) {
    EXPECT_EQ(markers_->MakeStillFilePath(0, track, frame, 5, path), S_OK);
    const std::filesystem::path file = platform::PathFromWide(path);
    std::filesystem::create_directories(file.parent_path());
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "JPG"));
  }
  // Without a file the path is empty. The track is passed twice, so both arguments hold the same
  // number.
  EXPECT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, track, track, frame, path.c_str(), 0, -1), S_OK);
  const INT count = markers_->GetMarkerCount();
  // AddMarker's result is only a status, so the marker is looked up by frame and track. With
  // duplicates the first match is returned, and with none a null pointer.
  for (INT i = 0; i < count; ++i) {
    JOV_UI_STATE_MARKER_INFO_PTR marker = Marker(i);
    if (marker && marker->markerFrame == frame && marker->trackNo == track) return marker;
  }
  return nullptr;
}

JOV_UI_STATE_MARKER_INFO_PTR StillListFixture::Marker(INT index) {
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  EXPECT_EQ(markers_->GetMarker(index, marker), S_OK);
  return marker;
}

std::vector<RecordedMessage> StillListFixture::MainMessages(UINT message) {
  // Delivers posted messages first; until then they would be missing from the record.
  QCoreApplication::processEvents();
  std::vector<RecordedMessage> found;
  for (const RecordedMessage& recorded : mainMessages_)
    if (recorded.message == message) found.push_back(recorded);
  return found;
}
