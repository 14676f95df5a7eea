// What the seek bar writes: in/out thumbnails of edited frames (96 x 72
// JPEGs, once per frame, while the player does not play), stills of a
// track or the composed preview as user markers in every still format the
// image writer takes (checked with ffprobe), the annotated composite, the
// formats the writer refuses and the names running out, the colour and
// field rules, loading an in/out file through the picker, and the
// re-creation of missing marker stills inside the still folder only.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarStills.h"
#include "SeekBarFixture.h"
#include "common/content/ContentParserClient.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/ScriptedPickers.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

// Composes a red square onto a copy of the frame, or fails as told.
class FakeAnnotation final : public IAnnotationOverlay {
 public:
  bool shown = false;
  HRESULT result = S_OK;
  // Counts failed compositions too, so a test can tell a composition that failed from one that was
  // never asked for.
  int calls = 0;

  bool IsLayerShown() override { return shown; }
  HRESULT CompositeOntoFrame(IRovaVideoFrame* source, IRovaVideoFrame** frame) override {
    ++calls;
    if (FAILED(result)) return result;
    platform::ComPtr<IRovaVideoFrame> copy;
    HRESULT hr = source->Clone(copy.ReleaseAndGetAddressOf(), 1);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IRovaVideoInfo> format;
    if (FAILED(hr = copy->GetVideoInfo(format.ReleaseAndGetAddressOf()))) return hr;
    BYTE* pixels = platform::QueryAs<IRovaSystemMemoryVideoFrame>(copy.Get())->GetBufferPointer();
    // The square covers rows and columns 10 to 49, so pixel (30, 30) of an annotated still is red.
    // The stride is in bytes and is applied before the cast to pixels.
    for (int y = 10; y < 50; ++y)
      for (int x = 10; x < 50; ++x) reinterpret_cast<QRgb*>(pixels + y * format->GetStride())[x] = qRgb(255, 0, 0);
    *frame = copy.Detach();
    return S_OK;
  }
};

struct Probe {
  std::string codec;
  int width = 0;
  int height = 0;
  std::string pixelFormat;
};

// Reads one line such as "png,320,240,rgb24" field by field, so the order of the reads must match
// the order in which ffprobe prints the fields.
Probe ProbeImage(const fs::path& file) {
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=codec_name,width,height,pix_fmt", "-of", "csv=p=0", file.string()});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors << file;
  Probe result;
  std::string width, height;
  std::stringstream fields(probe.output);
  std::getline(fields, result.codec, ',');
  std::getline(fields, width, ',');
  std::getline(fields, height, ',');
  std::getline(fields, result.pixelFormat);
  // std::stoi throws on an empty text. A file that could not be probed gives 0 here, and the test
  // goes on to report the failed expectations.
  result.width = width.empty() ? 0 : std::stoi(width);
  result.height = height.empty() ? 0 : std::stoi(height);
  return result;
}

// Gives the permission bits without the file type. A missing file gives 0, so a comparison with
// 0600 or 0700 fails for it as well.
unsigned Mode(const fs::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

class SeekBarStillsTest : public SeekBarFixture {
 protected:
  void SetUp() override {
    AddFile(0, 0, 3000);
    AddFile(1, 0, 3000);
    // The layout of the player when a still is made ends up in its marker; the track still test
    // expects this 17 there.
    player_->layout = 17;
    Open(1000);
    annotation_ = std::make_shared<FakeAnnotation>();
    // The overlay starts hidden, so stills are plain until a test sets shown.
    bar_->SetAnnotationOverlay(annotation_);
  }

  // Asks the marker manager for the name instead of building it here, so the tests follow its
  // naming. The sequence tells apart stills of one frame, and track -1 names the composed preview.
  fs::path StillPath(INT sequence, INT track, INT frame, INT format) {
    std::wstring path;
    EXPECT_EQ(markers_->MakeStillFilePath(sequence, track, frame, format, path), S_OK);
    return platform::PathFromWide(path);
  }
  // The path is asked for before the file exists as well, so the tests use it to check that a
  // picture is absent.
  fs::path ThumbnailPath(INT track, INT frame) {
    std::wstring path;
    EXPECT_TRUE(SUCCEEDED(model_->GetThumbnailPath(track, frame, path)));
    return platform::PathFromWide(path);
  }
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR> Markers() {
    std::vector<JOV_UI_STATE_MARKER_INFO_PTR> all;
    for (INT i = 0; i < markers_->GetMarkerCount(); ++i) {
      JOV_UI_STATE_MARKER_INFO_PTR marker;
      EXPECT_EQ(markers_->GetMarker(i, marker), S_OK);
      all.push_back(marker);
    }
    return all;
  }
  // A user marker whose still file is missing, as the user marker file of
  // another machine leaves them.
  void AddMissingStill(INT track, INT frame, const fs::path& path, INT detail) {
    // Only the marker is added and no file is written. The track ID is 10 + track, which matches
    // the IDs the bar gives its own stills: track 1 has ID 11.
    ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 10 + track, track, frame, platform::WideFromPath(path).c_str(),
                                  detail, 16),
              S_OK);
  }

  std::shared_ptr<FakeAnnotation> annotation_;
};

TEST_F(SeekBarStillsTest, EditedFramesGetTheirThumbnailsOnceWhileThePlayerDoesNotPlay) {
  bar_->SetCursorPosition(500);
  // The track has no range yet, so an IN at 500 opens one that runs to the last frame, 2999. Its
  // two edges make two pictures and two notices.
  ASSERT_EQ(bar_->SetInAtCursor(), S_OK);
  ASSERT_TRUE(QTest::qWaitFor([&] { return MainMessages(WM_INOUT_THUMBNAIL_DONE).size() == 2; }, kWaitCapMs));
  EXPECT_EQ(MainMessages(WM_INOUT_THUMBNAIL_DONE), (std::vector<WPARAM>{0, 0}));
  for (const INT frame : {500, 2999}) {
    const fs::path jpeg = ThumbnailPath(0, frame);
    const Probe probe = ProbeImage(jpeg);
    EXPECT_EQ(probe.codec, "mjpeg");
    EXPECT_EQ(probe.width, 96);
    EXPECT_EQ(probe.height, 72);
    // Only the owner may read or write the picture, and only the owner may enter its folder.
    EXPECT_EQ(Mode(jpeg), 0600u);
  }
  EXPECT_EQ(Mode(ThumbnailPath(0, 500).parent_path()), 0700u);

  // Frames that have their files are not made again: only the new frame's
  // notice follows, and the worker takes jobs in order.
  ASSERT_EQ(bar_->RequestAllInOutThumbnails(), S_OK);
  bar_->SetCursorPosition(700);
  // Cutting the range 500 to 2999 at 700 adds a single new frame, so the count goes from two to
  // three.
  ASSERT_EQ(bar_->DivideAtCursor(), S_OK);
  ASSERT_TRUE(QTest::qWaitFor([&] { return MainMessages(WM_INOUT_THUMBNAIL_DONE).size() == 3; }, kWaitCapMs));
  // A notice does not tell its frame; the file shows that the third one was for 700.
  EXPECT_TRUE(fs::exists(ThumbnailPath(0, 700)));

  // While the player plays the worker waits.
  player_->playState = PlayState_Playing;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  bar_->SetCursorPosition(800);
  ASSERT_EQ(bar_->DivideAtCursor(), S_OK);
  // That nothing is written can only be seen by waiting, here for longer than the worker would
  // need if it ignored the play state.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(ThumbnailPath(0, 800)));
  player_->playState = PlayState_Paused;
  // Nothing asks for the picture again after the pause, so the job made during playback must have
  // been kept.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ThumbnailPath(0, 800)); }, kWaitCapMs));
}

TEST_F(SeekBarStillsTest, AllThumbnailsAreAskedForInEveryPresetOnlyWhenTheEditionHasPresets) {
  // The range goes into preset 2 and the bar returns to preset 0, which has no range of its own.
  // Pictures of 100 and 200 can therefore come only from a request that looks beyond the current
  // preset.
  model_->SelectPreset(2);
  AddRange(0, 100, 200);
  model_->SelectPreset(0);
  ASSERT_EQ(bar_->RequestAllInOutThumbnails(), S_OK);
  // An edit queued after it: once its pictures are there, the request's jobs ran.
  bar_->SetCursorPosition(500);
  ASSERT_EQ(bar_->SetInAtCursor(), S_OK);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ThumbnailPath(0, 500)) && fs::exists(ThumbnailPath(0, 2999)); },
                              kWaitCapMs));
  // This proves something only because the pictures of 500 and 2999, queued later, are already
  // there; checked right after the request it would pass even if the job were still waiting.
  EXPECT_FALSE(fs::exists(ThumbnailPath(0, 100)));
  product_->playerFeatures.insert(kSeekBarFeatureInOutPresets);
  ASSERT_EQ(bar_->RequestAllInOutThumbnails(), S_OK);
  // The request covers the other presets, yet the user's selection must be the same afterwards.
  EXPECT_EQ(model_->GetCurrentPreset(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ThumbnailPath(0, 100)) && fs::exists(ThumbnailPath(0, 200)); },
                              kWaitCapMs));
}

TEST_F(SeekBarStillsTest, ClosingTheBarClearsOldInOutThumbnails) {
  // Frame 1 only serves to find the folder; no picture of it is made.
  const fs::path folder = ThumbnailPath(0, 1).parent_path();
  fs::create_directories(folder);
  std::ofstream(folder / "old.jpg") << "old";
  std::ofstream(folder / "new.jpg") << "new";
  // Sets the age by the file's modification time, 40 days back. The other file keeps the time of
  // its creation a moment ago and must survive.
  fs::last_write_time(folder / "old.jpg", fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
  Close();
  EXPECT_FALSE(fs::exists(folder / "old.jpg"));
  EXPECT_TRUE(fs::exists(folder / "new.jpg"));
  EXPECT_EQ(log_->Count(Level::Info, L"delete old in/out thumbnail elapsed time "), 1);
}

class SeekBarWithoutThumbnailFolderTest : public SeekBarFixture {};

TEST_F(SeekBarWithoutThumbnailFolderTest, NoThumbnailIsWrittenBesideTheProgram) {
  // Cleared before the content is opened, so the bar never sees a folder for its pictures.
  product_->thumbnailFolder.clear();
  AddFile(0, 0, 3000);
  Open(1000);
  bar_->SetCursorPosition(500);
  ASSERT_EQ(bar_->SetInAtCursor(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(MainMessages(WM_INOUT_THUMBNAIL_DONE).empty());
  // A relative path, looked up in the working directory of the test, where a folder name with
  // nothing in front of it would end up.
  EXPECT_FALSE(fs::exists("InOutThumbnail"));
}

TEST_F(SeekBarStillsTest, ATrackStillIsAUserMarkerUnderTheNextFreeName) {
  // Format 3 is PNG, which is lossless, so the pixels can be compared with the player's picture
  // below.
  ASSERT_EQ(settings_->SetStillFileFormatType(3), S_OK);
  bar_->SetCursorPosition(1234);
  ASSERT_EQ(bar_->CreateTrackStill(1), S_OK);
  const fs::path first = StillPath(0, 1, 1234, 3);
  const Probe probe = ProbeImage(first);
  EXPECT_EQ(probe.codec, "png");
  EXPECT_EQ(probe.width, 320);
  EXPECT_EQ(probe.height, 240);
  const QImage written(QString::fromStdString(first.string()));
  const QImage expected = player_->Picture(1, 1234);
  // Three points spread over the picture, each allowed to differ by 3 levels in red and blue, so
  // the still must show this track and this frame without being equal bit by bit.
  for (const QPoint at : {QPoint(5, 5), QPoint(200, 100), QPoint(100, 220)}) {
    EXPECT_NEAR(qRed(written.pixel(at)), qRed(expected.pixel(at)), 3) << at.x();
    EXPECT_NEAR(qBlue(written.pixel(at)), qBlue(expected.pixel(at)), 3) << at.x();
  }
  const auto markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->markerType, JOV_MARKER_TYPE_USER);
  // The ID and the number of a track are different values: track number 1 has the ID 11.
  EXPECT_EQ(markers[0]->trackID, 11);
  EXPECT_EQ(markers[0]->trackNo, 1);
  EXPECT_EQ(markers[0]->markerFrame, 1234);
  EXPECT_EQ(markers[0]->userMarkerDetailType, kStillDetailTrack);
  EXPECT_EQ(markers[0]->previewLayoutType, 17);
  EXPECT_EQ(platform::PathFromWide(markers[0]->filePath), first);
  // A still the user makes is announced with 1, while the worker that makes missing stills again
  // announces 0.
  EXPECT_EQ(MainMessages(WM_MARKER_LIST_CHANGED), (std::vector<WPARAM>{1}));
  EXPECT_EQ(log_->Count(Level::Info, L"create track still : track 1, frame 1234"), 1);

  ASSERT_EQ(bar_->CreateTrackStill(1), S_OK);
  // The same frame again: sequence 0 is taken by the first still, so the second gets sequence 1
  // and neither replaces the other.
  EXPECT_TRUE(fs::exists(StillPath(1, 1, 1234, 3)));
  EXPECT_EQ(Markers().size(), 2u);
}

TEST_F(SeekBarStillsTest, EachStillFormatIsWrittenAsItsImageTypeOrRefused) {
  struct Case {
    INT format;
    bool written;
    const char* codec;
    // Null where the codec alone is checked. Formats 1 and 4 are both JPEG, and likewise 2 and 5
    // TIFF, 3 and 6 PNG; in each pair the pixel format is what marks the second.
    const char* pixelFormat;
  };
  const Case cases[] = {
      {0, true, "bmp", nullptr},     {1, true, "mjpeg", nullptr},    {2, true, "tiff", nullptr},
      {3, true, "png", nullptr},     {4, true, "mjpeg", "yuvj422p"}, {5, true, "tiff", "rgba64le"},
      {6, true, "png", "rgb48be"},   {7, false, nullptr, nullptr},   {8, false, nullptr, nullptr},
      {42, false, nullptr, nullptr},
  };
  // The editions whose settings keep every format as stored.
  product_->playerFeatures.insert({35, 36});
  INT frame = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_EQ(settings_->SetStillFileFormatType(c.format), S_OK);
    // A new frame for each format, so that every still gets sequence 0 and its path can be named
    // below.
    bar_->SetCursorPosition(++frame);
    const std::size_t before = Markers().size();
    // Counted before the call, because the messages of the earlier formats are still in the
    // recorder.
    const std::size_t notices = MainMessages(WM_MARKER_LIST_CHANGED).size();
    const HRESULT result = bar_->CreateTrackStill(0);
    const fs::path file = StillPath(0, 0, frame, c.format);
    if (!c.written) {
      // The JPEG XR formats name a type the image writer refuses: no file, no marker.
      EXPECT_TRUE(FAILED(result));
      EXPECT_FALSE(fs::exists(file));
      EXPECT_EQ(Markers().size(), before);
      EXPECT_EQ(MainMessages(WM_MARKER_LIST_CHANGED).size(), notices);
      continue;
    }
    ASSERT_EQ(result, S_OK);
    const Probe probe = ProbeImage(file);
    EXPECT_EQ(probe.codec, c.codec);
    EXPECT_EQ(probe.width, 320);
    if (c.pixelFormat) {
      EXPECT_EQ(probe.pixelFormat, c.pixelFormat);
    }
    EXPECT_EQ(Markers().size(), before + 1);
  }
  // Looks at the whole folder and not just the expected names, so a refused format that left a
  // file under another sequence is noticed too.
  for (const auto& entry : fs::directory_iterator(StillPath(0, 0, 0, 1).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".jxr"), std::string::npos) << entry.path();
}

TEST_F(SeekBarStillsTest, TheComposedStillCarriesTheShownAnnotation) {
  ASSERT_EQ(settings_->SetStillFileFormatType(3), S_OK);
  // A composed still belongs to no single track, so its marker takes the selected one: number 1
  // with ID 11.
  player_->selected = {1};
  bar_->SetCursorPosition(400);
  ASSERT_EQ(bar_->CreateCompositeStill(), S_OK);
  // A hidden layer must not be composited at all, not even with an empty result.
  EXPECT_EQ(annotation_->calls, 0);
  annotation_->shown = true;
  bar_->SetCursorPosition(401);
  ASSERT_EQ(bar_->CreateCompositeStill(), S_OK);
  const auto markers = Markers();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0]->userMarkerDetailType, kStillDetailComposite);
  EXPECT_EQ(markers[1]->userMarkerDetailType, 0x06);
  EXPECT_EQ(markers[1]->trackNo, 1);
  EXPECT_EQ(markers[1]->trackID, 11);
  const fs::path plain = StillPath(0, -1, 400, 3);
  const fs::path annotated = StillPath(0, -1, 401, 3);
  EXPECT_EQ(ProbeImage(annotated).codec, "png");
  EXPECT_EQ(QImage(QString::fromStdString(annotated.string())).pixel(30, 30), qRgb(255, 0, 0));
  // The plain still is checked at the same pixel, otherwise a picture that is red there by itself
  // would pass for an annotated one.
  EXPECT_NE(QImage(QString::fromStdString(plain.string())).pixel(30, 30), qRgb(255, 0, 0));

  // A failing composition fails the still: no file, no marker, no notice.
  annotation_->result = E_OUTOFMEMORY;
  bar_->SetCursorPosition(402);
  const std::size_t notices = MainMessages(WM_MARKER_LIST_CHANGED).size();
  // The overlay's own error code comes through unchanged.
  EXPECT_EQ(bar_->CreateCompositeStill(), E_OUTOFMEMORY);
  EXPECT_FALSE(fs::exists(StillPath(0, -1, 402, 3)));
  EXPECT_EQ(Markers().size(), 2u);
  EXPECT_EQ(MainMessages(WM_MARKER_LIST_CHANGED).size(), notices);
}

TEST_F(SeekBarStillsTest, WhenEveryNameIsTakenNoFileIsTouched) {
  ASSERT_EQ(settings_->SetStillFileFormatType(1), S_OK);
  bar_->SetCursorPosition(77);
  // No still has been made yet, so the folder may not exist, and the streams below would fail
  // silently without it.
  fs::create_directories(StillPath(0, 0, 77, 1).parent_path());
  // Sequences run from 0 to 9999, so this takes all 10000 names of frame 77 on track 0.
  for (INT sequence = 0; sequence <= 9999; ++sequence) std::ofstream(StillPath(sequence, 0, 77, 1)) << "taken";
  EXPECT_EQ(bar_->CreateTrackStill(0), E_FAIL);
  // The first two, a middle and the last name stand for the rest. A still written over any of
  // these would no longer read "taken".
  for (const INT sequence : {0, 1, 5000, 9999}) {
    std::ifstream in(StillPath(sequence, 0, 77, 1));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "taken") << sequence;
  }
  EXPECT_TRUE(Markers().empty());
  EXPECT_TRUE(MainMessages(WM_MARKER_LIST_CHANGED).empty());
  // Another frame still has its names.
  bar_->SetCursorPosition(78);
  // The names run out for one frame only, not for the folder.
  EXPECT_EQ(bar_->CreateTrackStill(0), S_OK);
}

TEST_F(SeekBarStillsTest, ABt2020StillIsSavedAsBt709WhenTheSettingSaysSo) {
  ASSERT_EQ(settings_->SetStillFileFormatType(3), S_OK);
  player_->tracks[0].fourCC = VideoFourCC_I420;
  player_->tracks[0].colour = std::array<INT, 3>{9, 14, 9};
  bar_->SetCursorPosition(300);
  // The same frame is saved twice, with the conversion on and then off, so the second still has
  // sequence 1 and the log must show one line for each setting.
  ASSERT_EQ(settings_->SetStillConvertBT2020toBT709(1), S_OK);
  ASSERT_EQ(bar_->CreateTrackStill(0), S_OK);
  ASSERT_EQ(settings_->SetStillConvertBT2020toBT709(0), S_OK);
  ASSERT_EQ(bar_->CreateTrackStill(0), S_OK);
  EXPECT_EQ(log_->Count(Level::Info,
                        L"color primaries : 9, transfer characteristics : 14, matrix coefficients : 9, conv BT709 "
                        L"setting : 1"),
            1);
  EXPECT_EQ(log_->Count(Level::Info,
                        L"color primaries : 9, transfer characteristics : 14, matrix coefficients : 9, conv BT709 "
                        L"setting : 0"),
            1);
  EXPECT_EQ(ProbeImage(StillPath(1, 0, 300, 3)).codec, "png");
  // A picture is converted only if the setting is on and it has the BT.2020 description, with
  // transfer 14 or 16. The row 12, 13, 9 shares just the matrix value with it and stays as it is,
  // as does one without any description.
  struct Case {
    StillColours picture;
    INT convert;
    StillColours saved;
  };
  for (const Case& c :
       {Case{{9, 14, 9}, 1, {1, 1, 1}}, Case{{9, 16, 9}, 1, {1, 1, 1}}, Case{{9, 14, 9}, 0, {9, 14, 9}},
        Case{{1, 1, 1}, 1, {1, 1, 1}}, Case{{12, 13, 9}, 1, {12, 13, 9}}, Case{{-1, -1, -1}, 1, {-1, -1, -1}}})
    EXPECT_EQ(ColoursForSaving(c.picture, c.convert), c.saved) << c.picture.primaries << " " << c.convert;
  // Frames without a colour description pass -1, which the writer takes as unspecified.
  player_->tracks[1].colour.reset();
  EXPECT_EQ(bar_->CreateTrackStill(1), S_OK);
  EXPECT_EQ(log_->Count(Level::Info, L"color primaries : -1, transfer characteristics : -1"), 1);
}

TEST_F(SeekBarStillsTest, AnInterlacedTrackStillKeepsTheFieldTheSettingNames) {
  ASSERT_EQ(settings_->SetStillFileFormatType(3), S_OK);
  // A striped picture has white even rows and black odd ones, so rows 100 and 101 tell which field
  // was kept.
  player_->tracks[0].striped = true;
  player_->tracks[0].fieldOrder = 0;
  struct Case {
    INT interpolation;
    QRgb oddRow;
  };
  INT frame = 10;
  // Setting 0 leaves both fields, so the odd row stays black. Setting 1 fills the odd rows from
  // the even ones and makes both white; setting 2 does the reverse and makes both black.
  for (const Case& c : {Case{0, qRgb(0, 0, 0)}, Case{1, qRgb(255, 255, 255)}, Case{2, qRgb(0, 0, 0)}}) {
    ASSERT_EQ(settings_->SetStillInterpolationType(c.interpolation), S_OK);
    bar_->SetCursorPosition(++frame);
    ASSERT_EQ(bar_->CreateTrackStill(0), S_OK);
    const QImage still(QString::fromStdString(StillPath(0, 0, frame, 3).string()));
    // Stops here if the file could not be read, since pixel() on a null image tells nothing about
    // the fields.
    ASSERT_FALSE(still.isNull());
    EXPECT_EQ(still.pixel(100, 101), c.oddRow) << c.interpolation;
    // Keeping the bottom field makes the even rows black as well.
    EXPECT_EQ(still.pixel(100, 100), c.interpolation == 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << c.interpolation;
  }
}

TEST_F(SeekBarStillsTest, AnInOutFileChosenByTheUserReplacesTheRangesAndQueuesTheirThumbnails) {
  ScriptedPickers pickers;
  services_->files = &pickers;
  AddRange(1, 1100, 1300);
  const fs::path saved = folder_.File("Müller inout.xml");
  ASSERT_EQ(model_->Save(platform::WideFromPath(saved).c_str()), S_OK);
  // The ranges are emptied after saving, so whatever is there at the end must have come from the
  // file.
  ASSERT_EQ(bar_->DeleteAllInOut(), S_OK);
  pickers.AnswerPath(std::nullopt);
  // A dismissed picker returns 1, which is S_FALSE: no failure, but nothing was loaded either. A
  // caller that tests only with SUCCEEDED cannot tell it from a loaded file.
  EXPECT_EQ(bar_->OnOpenInOutFile(), 1);
  pickers.AnswerPath(platform::WideFromPath(folder_.File("none.xml")));
  EXPECT_TRUE(FAILED(bar_->OnOpenInOutFile()));
  EXPECT_EQ(Ranges(1), Frames{});
  pickers.AnswerPath(platform::WideFromPath(saved));
  EXPECT_EQ(bar_->OnOpenInOutFile(), S_OK);
  EXPECT_EQ(Ranges(1), (Frames{{1100, 1300}}));
  // One request for each of the three calls: the failed load does not ask the user a second time.
  ASSERT_EQ(pickers.Requests().size(), 3u);
  EXPECT_EQ(pickers.Requests()[0].kind, "open");
  EXPECT_EQ(pickers.Requests()[0].filter, L"In/Out Files (*.xml);;All Files (*)");
  const auto changed = MainMessages(WM_INOUT_CHANGED);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.back(), 0u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ThumbnailPath(1, 1100)) && fs::exists(ThumbnailPath(1, 1300)); },
                              kWaitCapMs));
}

TEST_F(SeekBarStillsTest, MissingMarkerStillsAreMadeAgainInsideTheStillFolderOnly) {
  ASSERT_EQ(settings_->SetServerSaveUserMark(1), S_OK);
  ASSERT_EQ(settings_->SetRecreateUserMarkStillFile(1), S_OK);
  const fs::path folder = platform::PathFromWide(markers_->GetStillFolder());
  const fs::path track = folder / "track 1.jpg";
  const fs::path composed = folder / "composed.jpg";
  const fs::path kept = folder / "kept.jpg";
  const fs::path outside = folder_.File("elsewhere.jpg");
  // This path begins with the still folder's own text but leads out of it through "..". A check
  // that compares only the beginning of the path would let it pass.
  const fs::path escaping = folder / ".." / "escaped.jpg";
  fs::create_directories(folder);
  std::ofstream(kept) << "as it was";
  AddMissingStill(1, 1000, track, kStillDetailTrack);
  AddMissingStill(0, 1200, composed, kStillDetailComposite | kStillDetailAnnotated);
  AddMissingStill(0, 1300, kept, kStillDetailTrack);
  AddMissingStill(0, 1400, outside, kStillDetailTrack);
  AddMissingStill(0, 1500, escaping, kStillDetailTrack);
  // The content has 3000 frames, so frame 5000 has no picture to make a still from.
  AddMissingStill(0, 5000, folder / "late.jpg", kStillDetailTrack);
  // Shown on purpose: the composed still must leave the overlay alone even when there is an
  // annotation to draw.
  annotation_->shown = true;
  player_->playState = PlayState_Playing;
  ASSERT_EQ(bar_->StartUserMarkerStillThread(), S_OK);
  // The thread has been started, but like the thumbnail worker it must wait for playback to end.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(track));
  player_->playState = PlayState_Paused;
  // Six markers give two notices, one for the track still and one for the composed still; the kept
  // file, the two paths outside and the late frame give none.
  ASSERT_TRUE(QTest::qWaitFor([&] { return MainMessages(WM_MARKER_LIST_CHANGED).size() == 2; }, kWaitCapMs));
  EXPECT_EQ(MainMessages(WM_MARKER_LIST_CHANGED), (std::vector<WPARAM>{0, 0}));
  EXPECT_EQ(ProbeImage(track).codec, "mjpeg");
  EXPECT_EQ(ProbeImage(composed).width, 320);
  // The composed still is made without the annotations it once had.
  EXPECT_EQ(annotation_->calls, 0);
  EXPECT_EQ(log_->Count(Level::Info, L"annotation and trim are not supported"), 1);
  std::ifstream in(kept);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "as it was");
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(folder_.File("Still Müller") / "escaped.jpg"));
  // One warning for the file in another folder and one for the path that leaves through "..".
  EXPECT_EQ(log_->Count(Level::Warn, L"still outside the still folder not recreated"), 2);
  EXPECT_EQ(log_->Count(Level::Warn, L"frame index is greater than total frame"), 1);
  EXPECT_FALSE(fs::exists(folder / "late.jpg"));
}

TEST_F(SeekBarStillsTest, AStillMadeAgainReleasesTheThumbnailsOfTheMarkersShowingIt) {
  ASSERT_EQ(settings_->SetServerSaveUserMark(1), S_OK);
  ASSERT_EQ(settings_->SetRecreateUserMarkStillFile(1), S_OK);
  const fs::path folder = platform::PathFromWide(markers_->GetStillFolder());
  const fs::path remade = folder / "remade.jpg";
  const fs::path kept = folder / "kept.jpg";
  fs::create_directories(folder);
  std::ofstream(kept) << "as it was";
  AddMissingStill(0, 1000, remade, kStillDetailTrack);
  // A later marker showing the same file: found there once the first made it.
  AddMissingStill(1, 1100, remade, kStillDetailTrack);
  AddMissingStill(0, 1200, kept, kStillDetailTrack);
  AddMissingStill(0, 5000, folder / "late.jpg", kStillDetailTrack);
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR> all;
  for (INT i = 0; i < markers_->GetMarkerCount(); ++i) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    ASSERT_EQ(markers_->GetMarker(i, marker), S_OK);
    // The marker's lock guards its thumbnail, which the worker releases from its own thread; it is
    // taken again for the reading below.
    std::lock_guard held(marker->lock);
    // Each marker gets a picture first, so that a released one can be told from one that was never
    // loaded.
    marker->thumbnail = std::make_shared<const QImage>(8, 6, QImage::Format_RGB32);
    all.push_back(marker);
  }
  ASSERT_EQ(all.size(), 4u);
  player_->playState = PlayState_Paused;
  ASSERT_EQ(bar_->StartUserMarkerStillThread(), S_OK);
  // Two markers show the remade file, but it is written once and announced once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return MainMessages(WM_MARKER_LIST_CHANGED).size() == 1; }, kWaitCapMs));
  // The late marker has the highest frame and was added last, so its warning shows that the worker
  // has been through the others as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return log_->Mentions(L"frame index is greater than total frame"); }, kWaitCapMs));
  // Ends the worker before the results are read, so no thumbnail can change between two checks.
  bar_->StopUserMarkerStillThread();
  ASSERT_TRUE(fs::exists(remade));
  for (const JOV_UI_STATE_MARKER_INFO_PTR& marker : all) {
    const std::wstring path = marker->filePath;
    SCOPED_TRACE(platform::WideToUtf8(path));
    // Frames 1000 and 1100 show the remade file and must lose their outdated thumbnails. The kept
    // file was not written and the late one could not be made, so those two markers keep theirs.
    const bool showsRemade = marker->markerFrame == 1000 || marker->markerFrame == 1100;
    std::lock_guard held(marker->lock);
    EXPECT_EQ(marker->thumbnail == nullptr, showsRemade);
  }
}

// Tries each setting alone, first saving on the server and then the re-creation. The start returns
// S_OK in both cases, so only the absent file shows that nothing was done.
TEST_F(SeekBarStillsTest, StillsAreNotMadeAgainUnlessBothSettingsAreOn) {
  const fs::path folder = platform::PathFromWide(markers_->GetStillFolder());
  AddMissingStill(0, 1000, folder / "a.jpg", kStillDetailTrack);
  ASSERT_EQ(settings_->SetServerSaveUserMark(1), S_OK);
  ASSERT_EQ(settings_->SetRecreateUserMarkStillFile(0), S_OK);
  ASSERT_EQ(bar_->StartUserMarkerStillThread(), S_OK);
  ASSERT_EQ(settings_->SetServerSaveUserMark(0), S_OK);
  ASSERT_EQ(settings_->SetRecreateUserMarkStillFile(1), S_OK);
  ASSERT_EQ(bar_->StartUserMarkerStillThread(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(folder / "a.jpg"));
}

TEST(SeekBarTrackMappingTest, ATagNamesTheChannelAtItsPosition) {
  CContentParserClient parser;
  ASSERT_EQ(parser.Load(), S_OK);
  platform::ComPtr<IPaxContentParser> content;
  ASSERT_EQ(parser.CreateDocument(content.ReleaseAndGetAddressOf()), S_OK);
  // The IDs are not in ascending order, so a position found by sorting or taken from the ID itself
  // would differ: 9 is at position 1 and 4 at position 2.
  for (const LONG id : {7, 9, 4}) {
    platform::ComPtr<IHdpChannel> channel;
    ASSERT_EQ(content->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
    channel->SetId(id);
    ASSERT_EQ(content->AddChannel(channel.Get()), S_OK);
  }
  EXPECT_EQ(MapTrackByTag(content.Get(), 9, 0), 1);
  EXPECT_EQ(MapTrackByTag(content.Get(), 4, 0), 2);
  // No channel has the ID 5, so the third argument comes back as the answer. It is 3, which is no
  // position among three channels and so cannot be mistaken for a match.
  EXPECT_EQ(MapTrackByTag(content.Get(), 5, 3), 3);
  // Without a content the same fallback applies.
  EXPECT_EQ(MapTrackByTag(nullptr, 9, 3), 3);
}

}  // namespace
