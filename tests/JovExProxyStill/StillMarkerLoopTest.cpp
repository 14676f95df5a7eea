/*
 * Runs the still marker loop against real movies that ffmpeg makes in a temporary folder, and
 * checks the picture files it writes. The fixture puts a 160x90 proxy on a scripted timeline and
 * gives its reader the path of a 640x360 original, so the size of a still tells which movie it
 * came from. A test adds markers, hands their addresses to the run, starts the loop and then
 * compares the returned errors, the reported positions and the files in the out folder. The
 * markers stay owned by the fixture while the run holds plain pointers to them, so they must be
 * handed over again after a change.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "JovExProxyStill/markerloop/StillMarkerLoop.h"
#include "RovaVideoInfo.h"
#include "ScriptedFileReader.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/text/Path.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

std::string Probe(const std::filesystem::path& file) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "stream=codec_name,width,height,pix_fmt", "-of", "csv=p=0", file.string()});
  // ffprobe ends its line with a line break, which would make the comparison with the expected
  // text fail.
  std::string text = result.output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// A timeline whose one track holds a small proxy (frames 0-9) that knows
// its full-size original, then a gap.
class StillMarkerLoopTest : public testing::Test {
 protected:
  // The movies must exist before the readers are made on them, and the logger before the encoder,
  // which takes it. A failed ASSERT here ends the setup, and googletest then skips the test body.
  void SetUp() override {
    // Both movies have the same 10 frames and differ by a factor of four in width and height, so a
    // frame number means the same picture in either one.
    for (const auto& [name, size] : {std::pair{"original.mp4", "640x360"}, std::pair{"proxy.mp4", "160x90"}})
      ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", std::string("testsrc=size=") + size + ":rate=25", "-frames:v",
                                  "10", "-c:v", "libx264", "-pix_fmt", "yuv420p", folder_.File(name).string()}));
    const ComPtr<ScriptedFileReader> proxy =
        ScriptedFileReader::Create(platform::WideFromPath(folder_.File("proxy.mp4")));
    // This path is the link from the proxy on the timeline to the movie the stills are expected to
    // come from.
    proxy->originalPath = platform::WideFromPath(folder_.File("original.mp4"));
    FakeTimeLinePlayer::File file;
    file.start = 0;
    file.end = 10;
    file.reader = ComPtr<IRovaFileReader>(proxy.Get());
    player_->tracks.resize(1);
    player_->tracks[0].files = {file};
    ASSERT_EQ(CreateRovaLoggerHelper(writer_.Get(), logger_.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(CreateRovaImageEncoder(encoder_.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
    std::filesystem::create_directory(folder_.File("out"));

    run_.player = player_.Get();
    // The tests below see this default type as .tiff files with 16 bits per channel (rgba64le).
    run_.type = *StillFileTypeOf(kDefaultStillFileType);
    run_.destFolder = platform::WideFromPath(folder_.File("out"));
    run_.log = CJovLog(writer_.Get());
    run_.engineLogger = logger_.Get();
    run_.encoder = encoder_.Get();
    run_.cancel = &cancel_;
    run_.progress = [this](int position) { positions_.push_back(position); };
  }

  // Appends a marker and returns it for further changes. copy() writes no terminating zero, so the
  // path ends where the zeroed rest of the new record begins; the text must be shorter than the
  // record's array.
  _JOV_UI_STATE_MARKER_INFO& Marker(const std::wstring& still, INT track, INT frame) {
    _JOV_UI_STATE_MARKER_INFO& marker = markers_.emplace_back();
    still.copy(marker.filePath, still.size());
    marker.trackNo = track;
    marker.markerFrame = frame;
    return marker;
  }
  // Rebuilds the run's pointer list from markers_. Call it after the last Marker() and again after
  // clearing markers_, since the old pointers are then dangling.
  void Hand() {
    run_.markers.clear();
    for (const auto& marker : markers_) run_.markers.push_back(&marker);
  }

  TemporaryFolder folder_;
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  ComPtr<IRovaLogger> logger_;
  ComPtr<IRovaImageEncoder> encoder_;
  std::atomic<int> cancel_{0};
  std::vector<int> positions_;
  // A deque keeps its elements in place when more are appended, so references returned by Marker()
  // stay valid; a vector could move them.
  std::deque<_JOV_UI_STATE_MARKER_INFO> markers_;
  // Declared last and so destroyed first, while the player, the encoder, the cancel flag and the
  // markers it points to still exist.
  StillMarkerRun run_;
};

TEST_F(StillMarkerLoopTest, StillsComeFromTheOriginalAndFailuresAreListedWhileTheLoopGoesOn) {
  // Track -1 names no track, and frame 20 of the next marker lies past the file's end at 10. These
  // are two different failures with two different messages.
  Marker(L"/stills/no track.jpg", -1, 3);
  Marker(L"/stills/gap.jpg", 0, 20);
  // Two markers share one name, so the second still has to get a number: m1.tiff, then
  // m1-0001.tiff.
  Marker(L"/stills/m1.jpg", 0, 3);
  Marker(L"/stills/m1.jpg", 0, 7);
  Hand();
  const std::vector<std::wstring> errors = RunStillMarkers(run_);

  // A failure adds two entries, the bracketed file name of the marker and then the reason, in the
  // order of the markers.
  EXPECT_EQ(errors, (std::vector<std::wstring>{L"[no track.jpg]", L"There is no channel information in the still image",
                                               L"[gap.jpg]", L"No related video files were found"}));
  // A marker owns three positions whether it succeeds or not. The first two would have used 1 to 3
  // and 4 to 6, so the third marker starts at 7 and the fourth ends at 12.
  EXPECT_EQ(positions_, (std::vector<int>{7, 8, 9, 10, 11, 12})) << "no steps for the failed markers";
  EXPECT_EQ(Probe(folder_.File("out/m1.tiff")), "tiff,640,360,rgba64le") << "the original's size";
  EXPECT_EQ(Probe(folder_.File("out/m1-0001.tiff")), "tiff,640,360,rgba64le");
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Info, L"create still file succeeded"), 2);
}

// A mask over the proxy's picture, of frames [start, end).
MASK_INFO ProxyMask(INT start, INT end, INT x, INT y, INT width, INT height) {
  // The braces zero the fields that are not set below.
  MASK_INFO mask{};
  mask.startFrame = start;
  mask.endFrame = end;
  mask.x = x;
  mask.y = y;
  mask.width = width;
  mask.height = height;
  return mask;
}

struct Rgb {
  int r, g, b;
};

// The still's pixels of area (its own pixels) for which test fails.
template <typename Test>
int PixelsFailing(const Bytes& picture, int width, const RECT& area, Test test) {
  // The picture is packed rgb24, three bytes a pixel with no padding between rows. In a 640 wide
  // picture pixel (40, 40) starts at (40 * 640 + 40) * 3 = 76920. The right and bottom edges of
  // area are excluded.
  int failing = 0;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) {
      const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      if (!test(Rgb{picture[at], picture[at + 1], picture[at + 2]})) ++failing;
    }
  return failing;
}

// The grey movies are 0xC8, or 200, in each channel. The limits of 40 and 150 leave room for
// coding loss, and a half-dark pixel between them fails both tests.
bool IsBlack(Rgb p) { return p.r < 40 && p.g < 40 && p.b < 40; }
bool IsGrey(Rgb p) { return p.r > 150 && p.g > 150 && p.b > 150; }

// The player shows the proxy's pictures with masks painted; the still made
// from the full-size original must hide the same regions. One mask covers
// the whole file, the other frames 0 to 4 only. Without the player's mask
// mode the still shows what the player shows: no mask.
TEST_F(StillMarkerLoopTest, TheStillFromTheOriginalHidesWhatThePlayersMasksHideOnTheProxy) {
  // The picture is one flat grey, so a black region in a still can come from nothing but a mask.
  for (const auto& [name, size] : {std::pair{"grey.mp4", "640x360"}, std::pair{"grey proxy.mp4", "160x90"}})
    ASSERT_TRUE(
        MakeWithFfmpeg({"-f", "lavfi", "-i", std::string("color=c=0xC8C8C8:size=") + size + ":rate=25", "-frames:v",
                        "10", "-c:v", "libx264", "-pix_fmt", "yuv420p", folder_.File(name).string()}));
  const ComPtr<ScriptedFileReader> proxy =
      ScriptedFileReader::Create(platform::WideFromPath(folder_.File("grey proxy.mp4")));
  proxy->originalPath = platform::WideFromPath(folder_.File("grey.mp4"));
  ASSERT_EQ(CreateRovaVideoInfo(proxy->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
  proxy->videoInfo->SetSize(RovaMakePair(160u, 90u));
  // The first mask ends at the largest INT and so covers both marked frames, 2 and 7. The second
  // ends before frame 5 and covers frame 2 but not frame 7.
  proxy->masks = std::vector<MASK_INFO>{ProxyMask(0, 0x7fffffff, 10, 10, 40, 30), ProxyMask(0, 5, 100, 50, 50, 30)};
  // Replaces the reader from the setup; the file keeps its range of frames 0 to 9.
  player_->tracks[0].files[0].reader = ComPtr<IRovaFileReader>(proxy.Get());
  player_->mode = PlayerMode_DecodeFlag;

  Marker(L"/stills/early.jpg", 0, 2);
  Marker(L"/stills/late.jpg", 0, 7);
  Hand();
  EXPECT_TRUE(RunStillMarkers(run_).empty());
  player_->mode = 0;
  // Without this the next run would make the first two stills again.
  markers_.clear();
  Marker(L"/stills/unmasked.jpg", 0, 2);
  Hand();
  EXPECT_TRUE(RunStillMarkers(run_).empty());

  // At four times the proxy's size: (40, 40)-(200, 160) and (400, 200)-(600, 320).
  const RECT whole{40, 40, 200, 160}, early{400, 200, 600, 320}, clear{220, 40, 380, 180};
  // Lists the regions that must be black and grey in each still. The second mask, for example,
  // spans x from 100 * 4 = 400 to (100 + 50) * 4 = 600. The clear area lies outside both masks and
  // shows that the rest of the picture is left alone.
  const struct {
    const char* file;
    std::vector<RECT> black, grey;
  } stills[] = {
      {"out/early.tiff", {whole, early}, {clear}},
      {"out/late.tiff", {whole}, {early, clear}},
      {"out/unmasked.tiff", {}, {whole, early, clear}},
  };
  for (const auto& still : stills) {
    SCOPED_TRACE(still.file);
    const Bytes picture = FramePicture(folder_.File(still.file).string(), 0, "rgb24");
    // PixelsFailing does not check its index, so a picture of another size has to end the test
    // here.
    ASSERT_EQ(picture.size(), 640u * 360u * 3u);
    for (const RECT& area : still.black) EXPECT_EQ(PixelsFailing(picture, 640, area, IsBlack), 0) << area.left;
    for (const RECT& area : still.grey) EXPECT_EQ(PixelsFailing(picture, 640, area, IsGrey), 0) << area.left;
  }
}

TEST_F(StillMarkerLoopTest, ACancelStopsBeforeTheNextMarker) {
  Marker(L"/stills/a.jpg", 0, 1);
  Marker(L"/stills/b.jpg", 0, 2);
  Hand();
  // Replaces the fixture's callback to set the flag from inside the running loop. Position 3 is
  // the last step of the first marker, so that still is finished and the second is not begun. The
  // cancel itself adds no error.
  run_.progress = [this](int position) {
    positions_.push_back(position);
    if (position == 3) cancel_ = 1;
  };
  EXPECT_TRUE(RunStillMarkers(run_).empty());
  EXPECT_EQ(positions_, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(folder_.File("out/a.tiff")));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("out/b.tiff")));
}

}  // namespace
