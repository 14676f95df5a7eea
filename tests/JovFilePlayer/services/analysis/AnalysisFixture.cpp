/*
 * Builds a small two-track timeline in a temporary folder and the marker and range managers that
 * work on it. The player gets its tracks, length and frame rate before the managers are created
 * with it, and both managers share one clip name. Four places hold three movies, since clip01.mp4
 * lies on both tracks, 200 frames apart. A recorder stands in as main window for as long as the
 * fixture lives, and the helpers turn markers, ranges and messages into plain values to compare.
 */
#include "AnalysisFixture.h"

#include <fstream>

#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "RovaTool.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"

PathReader::PathReader(std::wstring path, INT numerator, INT denominator) : path_(std::move(path)) {
  CreateRovaVideoInfo(format_.ReleaseAndGetAddressOf(), nullptr);
  format_->SetFrameRate(RovaMakePair(numerator, denominator));
}

platform::ComPtr<PathReader> PathReader::Create(std::wstring path, INT numerator, INT denominator) {
  return platform::ComPtr<PathReader>(new PathReader(std::move(path), numerator, denominator));
}

// The pointer leads into the reader's own string, so it is valid only while the reader lives and
// must not be freed by the caller.
HRESULT PathReader::GetPath(const wchar_t** path) noexcept {
  *path = path_.c_str();
  return S_OK;
}

// CopyTo adds a reference, which the caller has to release.
HRESULT PathReader::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  format_.CopyTo(out);
  return S_OK;
}

AnalysisFixture::AnalysisFixture()
    : movies_(folder_.File("Untersuchung 山田")),
      others_(folder_.File("other")),
      log_(RecordingLogWriter::Create()),
      product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))),
      player_(FakeTimeLinePlayer::Create()),
      mainWindow_(std::make_unique<MessageRecorder>(messages_)) {
  // WriteResult doesn't create folders, so both must exist before a test writes into them. The
  // movies themselves are not written; their readers only answer with a path.
  std::filesystem::create_directories(movies_);
  std::filesystem::create_directories(others_);
  product_->thumbnailFolder = platform::WideFromPath(folder_.File("thumbnails"));
  auto reader = [](const std::filesystem::path& path) {
    return platform::ComPtr<IRovaFileReader>(PathReader::Create(platform::WideFromPath(path)).Get());
  };
  player_->tracks.resize(2);
  player_->tracks[0].tag = 7;
  player_->tracks[1].tag = 9;
  // Places run from the first number up to, but not including, the second: frame 1000 on track 0
  // already belongs to clip02.mp4.
  player_->tracks[0].files = {{0, 1000, 1, reader(movies_ / "clip01.mp4")},
                              {1000, 1500, 2, reader(movies_ / "clip02.mp4")}};
  player_->tracks[1].files = {{200, 1200, 3, reader(movies_ / "clip01.mp4")},
                              {1200, 1300, 4, reader(others_ / "clip03.mp4")}};
  // The end of the longer track; track 1 stops at 1300.
  player_->totalFrames = 1500;
  CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr);
  player_->videoInfo->SetFrameRate(RovaMakePair(30000, 1001));
  EXPECT_EQ(
      CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), [] { return MonitorList{}; }),
      S_OK);
  EXPECT_EQ(settings_->SetStillFileFormatType(2), S_OK);
  EXPECT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(),
                                platform::WideFromPath(folder_.File("stills")), L"clip_0a1b2c3d", player_.Get(), 0),
            S_OK);
  inOuts_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), L"clip_0a1b2c3d", player_.Get(), 0);
  platform::ui::SetMainWindow(mainWindow_->Handle());
}

// Runs before the members are destroyed, so the main window is unset while the recorder still
// exists.
AnalysisFixture::~AnalysisFixture() { platform::ui::SetMainWindow(nullptr); }

// Any name but clip03.mp4 is placed in the first folder, whether or not the timeline has such a
// movie.
std::filesystem::path AnalysisFixture::Movie(const std::string& name) const {
  return name == "clip03.mp4" ? others_ / name : movies_ / name;
}

std::wstring AnalysisFixture::MovieWide(const std::string& name) const { return platform::WideFromPath(Movie(name)); }

// Appends to the file name with +=, since / would start a new path element. The stream closes at
// the end of its statement, so the text is on disk on return; an earlier file of that name is
// overwritten.
std::filesystem::path AnalysisFixture::WriteResult(const std::string& movie, const std::string& tag,
                                                   const std::string& text) const {
  std::filesystem::path file = Movie(movie);
  file += "." + tag + ".tbtag";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::vector<MarkSeen> AnalysisFixture::CustomMarkers() {
  std::vector<MarkSeen> seen;
  for (INT i = 0; i < markers_->GetMarkerCount(); ++i) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    EXPECT_EQ(markers_->GetMarker(i, marker), S_OK);
    if (marker->markerType == JOV_MARKER_TYPE_CUSTOM)
      seen.push_back({marker->trackNo, marker->markerFrame, marker->markerName, marker->markComment});
  }
  return seen;
}

// Goes track by track, in time order within a track, whatever order the ranges were added in.
std::vector<RangeSeen> AnalysisFixture::Ranges() {
  std::vector<RangeSeen> seen;
  for (INT track = 0; track < inOuts_->GetTrackCount(); ++track) {
    for (INT i = 0; i < inOuts_->GetInOutCount(track); ++i) {
      IN_OUT_W_IMAGE_INFO_PTR range;
      EXPECT_TRUE(SUCCEEDED(inOuts_->GetInOutInTimeOrder(track, i, range)));
      seen.emplace_back(track, range->in, range->out);
    }
  }
  return seen;
}

void AnalysisFixture::AddUserRange(INT track, INT in, INT out) {
  ASSERT_EQ(inOuts_->Execute(std::make_shared<CCommandAddInOut>(inOuts_, track, in, out)), S_OK);
}

std::vector<WPARAM> AnalysisFixture::MarkerMessages() const {
  std::vector<WPARAM> seen;
  for (const RecordedMessage& message : messages_)
    if (message.message == WM_MARKER_LIST_CHANGED) seen.push_back(message.wParam);
  return seen;
}
