#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JovExEncode/exportjob/ChannelJobs.h"
#include "JovExEncode/exportjob/JobComposites.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "TeskDBJobRegister.h"
#include "TestTimeline.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

using Level = RecordingLogWriter::Level;

// The source a range should produce, with both ends in ticks from the start of the file, not of
// the timeline.
struct ExpectedSource {
  std::wstring path;
  INT64 in;
  INT64 out;
};

// This makes 27000000 ticks a second. At 30000/1001 frames a second one frame is 27000000 * 1001 /
// 30000 = 900900 ticks, the unit of the NTSC case below.
constexpr INT64 kTicksPerFrameAt30 = 900000;

// The picture size matters beyond the file itself: masks are clipped to 1920 x 1080 and the 3D
// crops are halves of it.
platform::ComPtr<ScriptedFileReader> Reader(const std::wstring& path) {
  auto reader = ScriptedFileReader::Create(path);
  reader->videoInfo = VideoInfoAtRate(30, 1, 1920, 1080);
  return reader;
}

TimelineFile File(INT start, INT end, const std::wstring& path) { return {start, end, Reader(path)}; }

platform::ComPtr<IRovaImageOverlay> OverlayImage(const wchar_t* path, INT x, INT y, INT fit) {
  platform::ComPtr<IRovaImageOverlay> overlay;
  EXPECT_EQ(CreateRovaImageOverlay(overlay.ReleaseAndGetAddressOf(), nullptr), S_OK);
  RovaImageOverlayParam param{};
  std::wcsncpy(param.filePath, path, ROVA_IMAGE_OVERLAY_PATH_LENGTH - 1);
  param.x = x;
  param.y = y;
  param.fit = fit;
  param.enable = 1;
  EXPECT_EQ(overlay->SetParam(&param), S_OK);
  return overlay;
}

// Returns the sources in the order the job holds them, which the tests compare with the order of
// the ranges.
std::vector<platform::ComPtr<ITeskDBRegisterSourceInfo>> SourcesOf(ITeskDBRegisterJobInfo& job) {
  std::vector<platform::ComPtr<ITeskDBRegisterSourceInfo>> sources(static_cast<size_t>(job.GetSourceInfoCount()));
  for (INT i = 0; i < job.GetSourceInfoCount(); ++i)
    EXPECT_EQ(job.GetSourceInfo(i, sources[static_cast<size_t>(i)].ReleaseAndGetAddressOf()), S_OK);
  return sources;
}

struct TimedComposite {
  _TeskEncComposite record;
  INT timing;
};

// Reads the count from one interface and the records with their timing from another. If either is
// not offered, the loop doesn't run and the list is empty.
std::vector<TimedComposite> CompositesOf(ITeskDBRegisterSourceInfo& source) {
  const auto plain = platform::QueryAs<ITeskDBRegisterSourceCompositeInfo>(&source);
  const auto timed = platform::QueryAs<ITeskDBRegisterSourceCompositeWithTimingInfo>(&source);
  std::vector<TimedComposite> composites;
  for (INT i = 0; plain && timed && i < plain->GetCompositeCount(); ++i) {
    _TeskEncComposite* record = nullptr;
    INT timing = 0;
    EXPECT_EQ(timed->GetCompositeWithTiming(i, &record, &timing), S_OK);
    // Stores a copy of the record, because callers pass sources out of a temporary list that is
    // gone before they look at the result.
    composites.push_back({*record, timing});
  }
  return composites;
}

class ChannelJobsTest : public testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    SetExEncodeLanguage(false);
    // Stops a test before its body if the library can't be loaded, since each build here needs it.
    ASSERT_EQ(jobLibrary_.Load(), S_OK);
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  // Holds plain pointers to the player and the library, so the caller must keep the player alive
  // until BuildChannelJobs has returned.
  ChannelJobRequest Request(FakeTimeLinePlayer* player, InOutList ranges, INT channel = 0) {
    ChannelJobRequest request;
    request.player = player;
    request.channel = channel;
    request.ranges = std::move(ranges);
    request.jobLibrary = &jobLibrary_;
    request.log = CJovLog(writer_.Get());
    return request;
  }

  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  // The jobs come from this library. Tests keep them in local variables, which are gone before the
  // fixture is destroyed.
  platform::ServerClient jobLibrary_{L"TeskDBJobRegister.dll", CLSID_TeskDBJobRegister};
};

TEST_F(ChannelJobsTest, EachRangeTakesTheStretchOfEveryFileItCoversInTicksFromTheFileStart) {
  auto sectionFile = File(0, 100, L"/media/section.mp4");
  sectionFile.reader->sectionOffset = 100;
  auto proxyFile = File(0, 300, L"/media/proxy/p.mp4");
  proxyFile.reader->originalPath = L"/media/original.mxf";
  const INT64 f = kTicksPerFrameAt30;
  const struct {
    const char* what;
    std::vector<TimelineFile> files;
    InOutList ranges;
    std::vector<ExpectedSource> sources;
    UINT rate = 30;
    UINT scale = 1;
  } cases[] = {
      {"inside one file", {File(0, 300, L"/media/a.mp4")}, {{30, 90}}, {{L"/media/a.mp4", 30 * f, 90 * f}}},
      {"a range over a gap takes the end of one file and the start of the next",
       {File(0, 100, L"/media/a.mp4"), File(150, 300, L"/media/b.mp4")},
       {{50, 200}},
       {{L"/media/a.mp4", 50 * f, 100 * f}, {L"/media/b.mp4", 0, 50 * f}}},
      {"open ends take whole files",
       {File(0, 100, L"/media/a.mp4"), File(100, 250, L"/media/b.mp4")},
       {{-1, -1}},
       {{L"/media/a.mp4", 0, 100 * f}, {L"/media/b.mp4", 0, 150 * f}}},
      {"ranges in the given order, a range in the gap adds nothing",
       {File(0, 100, L"/media/a.mp4"), File(150, 300, L"/media/b.mp4")},
       {{200, 250}, {110, 140}, {10, 20}},
       {{L"/media/b.mp4", 50 * f, 100 * f}, {L"/media/a.mp4", 10 * f, 20 * f}}},
      {"a section reader's offset is added", {sectionFile}, {{10, 20}}, {{L"/media/section.mp4", 110 * f, 120 * f}}},
      {"a proxy exports its original", {proxyFile}, {{0, 30}}, {{L"/media/original.mxf", 0, 30 * f}}},
      {"ticks at the NTSC rate, beyond 32 bits",
       {File(0, 3000, L"/media/n.mp4")},
       {{1, 30000}},
       {{L"/media/n.mp4", 900900, 2702700000}},
       30000,
       1001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto player = MakeTimeline({c.files}, c.rate, c.scale);
    ChannelJobs jobs;
    ASSERT_EQ(BuildChannelJobs(Request(player.Get(), c.ranges), jobs), S_OK);
    ASSERT_EQ(jobs.size(), 1u);
    const auto sources = SourcesOf(*jobs[0].Get());
    ASSERT_EQ(sources.size(), c.sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
      INT64 in = 0;
      INT64 out = 0;
      ASSERT_EQ(sources[i]->GetInOut(&in, &out), S_OK);
      EXPECT_EQ(std::wstring(sources[i]->GetFilePath()), c.sources[i].path) << i;
      EXPECT_EQ(in, c.sources[i].in) << i;
      EXPECT_EQ(out, c.sources[i].out) << i;
    }
    const std::wstring firstPath = c.sources.front().path;
    const std::wstring title =
        firstPath.substr(firstPath.rfind(L'/') + 1, firstPath.rfind(L'.') - firstPath.rfind(L'/') - 1);
    EXPECT_EQ(std::wstring(jobs[0]->GetName()), title);
  }
}

TEST_F(ChannelJobsTest, AChannelWhoseRangesCoverNoFileFailsWithoutAJob) {
  auto player = MakeTimeline({{File(0, 100, L"/media/a.mp4"), File(150, 300, L"/media/b.mp4")}});
  // The out point is exclusive: 100 to 150 touches the end of one file and the start of the next
  // without covering a frame of either, and 300 starts just where the last file ends.
  const struct {
    const char* what;
    InOutList ranges;
  } cases[] = {{"no range", {}}, {"only the gap", {{100, 150}}}, {"after the last file", {{300, 400}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChannelJobs jobs;
    EXPECT_EQ(BuildChannelJobs(Request(player.Get(), c.ranges), jobs), E_FAIL);
    EXPECT_TRUE(jobs.empty());
  }
  // The log is shared by the three cases. One of them has the range 100 to 150, but all three end
  // with the warning about the track.
  EXPECT_EQ(writer_->Count(Level::Warn, L"not found in/out section in all files - in : 100, out : 150"), 1);
  EXPECT_EQ(writer_->Count(Level::Warn, L"no in/out section in track"), 3);
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(ChannelJobsTest, ASourcePathTooLongForTheJobFailsWithoutAJob) {
  auto player = MakeTimeline({{File(0, 100, L"/media/" + std::wstring(1100, L'a') + L".mp4")}});
  ChannelJobs jobs;
  EXPECT_EQ(BuildChannelJobs(Request(player.Get(), {{0, 50}}), jobs), E_INVALIDARG);
  EXPECT_TRUE(jobs.empty());
}

TEST_F(ChannelJobsTest, WithoutTheJobLibraryTheUserIsToldAndNothingIsBuilt) {
  auto player = MakeTimeline({{File(0, 100, L"/media/a.mp4")}});
  // Names the same library and class as the fixture's client, but Load is never called on it.
  platform::ServerClient notLoaded(L"TeskDBJobRegister.dll", CLSID_TeskDBJobRegister);
  ChannelJobRequest request = Request(player.Get(), {{0, 50}});
  request.jobLibrary = &notLoaded;
  ChannelJobs jobs;
  // A different code from the E_FAIL of a channel without sources, and here the user also gets a
  // message box.
  EXPECT_EQ(BuildChannelJobs(request, jobs), E_NOINTERFACE);
  EXPECT_TRUE(jobs.empty());
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The job registration interface was not found");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(writer_->Count(Level::Error, L"The job registration interface was not found"), 1);
}

TEST_F(ChannelJobsTest, MasksTheAnnotationAndOnlyTheFirstOverlappingOverlayAreComposited) {
  auto file = File(0, 300, L"/media/a.mp4");
  // Against the range 30 to 60 the first overlay is already over at 20. The other two overlap it,
  // and the earlier in the list is taken. Its fit of 7 lies outside the known modes and comes out
  // as 1.
  file.reader->overlays = std::vector<ScriptedFileReader::Overlay>{
      {0, 20, OverlayImage(L"/media/before.png", 1, 1, 0)},
      {40, 80, OverlayImage(L"/media/first.png", 12, 34, 7)},
      {50, 90, OverlayImage(L"/media/second.png", 5, 6, 2)},
  };
  auto player = MakeTimeline({{file}});
  ChannelJobRequest request = Request(player.Get(), {{30, 60}});
  // Masks are given as edges and come out as position and size: 10, 20, 110, 70 becomes x 10, y
  // 20, width 100, height 50.
  request.masks = {RECT{10, 20, 110, 70}, RECT{0, 0, 5, 5}};
  request.annotationImagePath = L"/tmp/annotation.png";
  ChannelJobs jobs;
  ASSERT_EQ(BuildChannelJobs(request, jobs), S_OK);
  const auto composites = CompositesOf(*SourcesOf(*jobs[0].Get()).at(0).Get());
  ASSERT_EQ(composites.size(), 4u);

  // Masks share order 0, the annotation has 1000 and the overlay 2000. A -1 stands where no
  // position or size is given: the annotation has neither, the overlay just a position.
  const struct {
    INT type;
    const wchar_t* path;
    INT x, y, w, h, fit, order, timing;
  } expected[] = {
      {TeskEncComposite_BlackMask, L"<BLACK>", 10, 20, 100, 50, 1, 0, kMaskCompositeTiming},
      {TeskEncComposite_BlackMask, L"<BLACK>", 0, 0, 5, 5, 1, 0, kMaskCompositeTiming},
      {TeskEncComposite_ImageFile, L"/tmp/annotation.png", -1, -1, -1, -1, 1, 1000, kImageCompositeTiming},
      {TeskEncComposite_ImageFile, L"/media/first.png", 12, 34, -1, -1, 1, 2000, kImageCompositeTiming},
  };
  for (size_t i = 0; i < composites.size(); ++i) {
    const _TeskEncComposite& got = composites[i].record;
    EXPECT_EQ(got.type, expected[i].type) << i;
    EXPECT_EQ(std::wstring(got.path), expected[i].path) << i;
    EXPECT_EQ((std::vector<INT>{got.x, got.y, got.w, got.h, got.fit, got.layer_index}),
              (std::vector<INT>{expected[i].x, expected[i].y, expected[i].w, expected[i].h, expected[i].fit,
                                expected[i].order}))
        << i;
    EXPECT_EQ(composites[i].timing, expected[i].timing) << i;
    EXPECT_EQ(got.opacity, 100) << i;
    // The in and out points stay at -1 even for the overlay, which covers just frames 40 to 80 of
    // the timeline.
    EXPECT_EQ(got.in, -1) << i;
    EXPECT_EQ(got.out, -1) << i;
  }
}

// A stored or downloaded preset may hold corners in any order and edges
// past the picture; each file's masks are what its 1920 x 1080 pictures
// show of them.
TEST_F(ChannelJobsTest, AMaskIsPutInOrderAndClippedToTheFilesPictureAndOneBesideItIsLeftOut) {
  auto player = MakeTimeline({{File(0, 300, L"/media/a.mp4")}});
  ChannelJobRequest request = Request(player.Get(), {{0, 60}});
  // The first has its corners swapped and becomes 10, 20 to 110, 70. The second is cut to left 0
  // and bottom 1080, which leaves 40 x 80. The third lies right of the 1920 wide picture and the
  // fourth has no width, so both are dropped.
  request.masks = {RECT{110, 70, 10, 20}, RECT{-5, 1000, 40, 1200}, RECT{2000, 0, 2100, 50}, RECT{5, 5, 5, 50}};
  ChannelJobs jobs;
  ASSERT_EQ(BuildChannelJobs(request, jobs), S_OK);
  std::vector<std::vector<INT>> areas;
  for (const auto& composite : CompositesOf(*SourcesOf(*jobs[0].Get()).at(0).Get()))
    areas.push_back({composite.record.x, composite.record.y, composite.record.w, composite.record.h});
  EXPECT_EQ(areas, (std::vector<std::vector<INT>>{{10, 20, 100, 50}, {0, 1000, 40, 80}}));
}

TEST_F(ChannelJobsTest, AnOverlayFitOutsideTheKnownModesBecomesOneAndTheOthersStay) {
  // The values run from one below to one above the known modes 0 to 5, so both limits are tested.
  for (const INT fit : {-1, 0, 1, 2, 3, 4, 5, 6}) {
    auto file = File(0, 100, L"/media/a.mp4");
    file.reader->overlays = std::vector<ScriptedFileReader::Overlay>{{0, 100, OverlayImage(L"/o.png", 0, 0, fit)}};
    auto player = MakeTimeline({{file}});
    ChannelJobs jobs;
    ASSERT_EQ(BuildChannelJobs(Request(player.Get(), {{0, 10}}), jobs), S_OK);
    const auto composites = CompositesOf(*SourcesOf(*jobs[0].Get()).at(0).Get());
    ASSERT_EQ(composites.size(), 1u);
    // The condition takes in both comparisons before the question mark: -1 and 6 expect 1, the
    // others expect their own value.
    EXPECT_EQ(composites[0].record.fit, fit == -1 || fit == 6 ? 1 : fit) << fit;
  }
}

TEST_F(ChannelJobsTest, NothingToCompositeAddsNothingAndAnOverlayWithoutImageEndsTheChannel) {
  auto plain = File(0, 100, L"/media/a.mp4");
  // The overlay list is set but empty, which must count as nothing to composite and not as an
  // error.
  plain.reader->overlays = std::vector<ScriptedFileReader::Overlay>{};
  auto player = MakeTimeline({{plain}});
  ChannelJobs jobs;
  ASSERT_EQ(BuildChannelJobs(Request(player.Get(), {{0, 10}}), jobs), S_OK);
  EXPECT_TRUE(CompositesOf(*SourcesOf(*jobs[0].Get()).at(0).Get()).empty());

  auto broken = File(0, 100, L"/media/b.mp4");
  // Frames 5 to 8 lie inside the range, so the overlay is needed, but its path is empty. The
  // channel then fails as a whole instead of being exported without the overlay.
  broken.reader->overlays = std::vector<ScriptedFileReader::Overlay>{{5, 8, OverlayImage(L"", 0, 0, 1)}};
  auto brokenPlayer = MakeTimeline({{broken}});
  ChannelJobs none;
  EXPECT_EQ(BuildChannelJobs(Request(brokenPlayer.Get(), {{0, 10}}), none), E_FAIL);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(writer_->Mentions(L"overlay detected. but Param is invalid. IN : 5, OUT : 8"));
}

TEST_F(ChannelJobsTest, AThreeDViewCropsTheHalfItShows) {
  // Modes 1 and 2 show the left and right half, 3 and 4 the upper and lower. The numbers are
  // edges, not sizes, so the right half runs from 960 to 1920. Modes -1 and 0 leave the crop
  // switched off.
  const struct {
    INT mode;
    _TeskEncCrop crop;
  } cases[] = {
      {-1, {0, -1, -1, -1, -1, 1}},    {0, {0, -1, -1, -1, -1, 1}},  {1, {1, 0, 0, 960, 1080, 5}},
      {2, {1, 960, 0, 1920, 1080, 5}}, {3, {1, 0, 0, 1920, 540, 5}}, {4, {1, 0, 540, 1920, 1080, 5}},
  };
  for (const auto& c : cases) {
    auto player = MakeTimeline({{File(0, 100, L"/media/a.mp4")}});
    player->tracks[0].threeDMode = c.mode;
    ChannelJobs jobs;
    ASSERT_EQ(BuildChannelJobs(Request(player.Get(), {{0, 10}}), jobs), S_OK);
    // GetCrop hands out a pointer, so the source is held in a local variable while the fields are
    // read.
    const auto source = SourcesOf(*jobs[0].Get()).at(0);
    _TeskEncCrop* crop = nullptr;
    ASSERT_EQ(platform::QueryAs<ITeskDBRegisterSourceCropInfo>(source.Get())->GetCrop(&crop), S_OK);
    EXPECT_EQ((std::vector<INT>{crop->use, crop->left, crop->top, crop->right, crop->bottom, crop->fit}),
              (std::vector<INT>{c.crop.use, c.crop.left, c.crop.top, c.crop.right, c.crop.bottom, c.crop.fit}))
        << c.mode;
  }
}

TEST_F(ChannelJobsTest, OnlyAChannelMapThatChangesTheSoundIsCopied) {
  // The file's map holds 2 in its first entry in both rounds. With mode 0 the job's entry must
  // stay 0, which shows the map was not copied, as the mode alone would look the same either way.
  for (const INT mode : {0, 2}) {
    auto file = File(0, 100, L"/media/a.mp4");
    file.reader->channelMap = AUDIO_CHANNEL_MAP{mode, 2, {2, 1, 0, 0, 0, 0, 0, 0}};
    auto player = MakeTimeline({{file}});
    ChannelJobs jobs;
    ASSERT_EQ(BuildChannelJobs(Request(player.Get(), {{0, 10}}), jobs), S_OK);
    const auto source = SourcesOf(*jobs[0].Get()).at(0);
    RovaAudioChannelMapping* mapping = nullptr;
    ASSERT_EQ(
        platform::QueryAs<ITeskDBRegisterSourceAudioChannelMappingInfo>(source.Get())->GetAudioChannelMapping(&mapping),
        S_OK);
    EXPECT_EQ(mapping->mode, mode) << mode;
    EXPECT_EQ(mapping->sourceBits[0], mode == 0 ? 0 : 2) << mode;
  }
}

}  // namespace
