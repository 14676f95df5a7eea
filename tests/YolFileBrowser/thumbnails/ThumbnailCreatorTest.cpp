// The thumbnail creator over media made with ffmpeg, compared with ffmpeg's
// own pictures of the same frames; server thumbnails from the loopback
// server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>

#include "ScopedVariable.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/thumbnails/CThumbnailCreator.h"
#include "YolFileBrowser/thumbnails/ThumbnailDownload.h"
#include "YolFileBrowser/thumbnails/ThumbnailGeometry.h"
#include "common/clips/CClipInfoEntry.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/SambaServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"

using platform::ComPtr;
using platform::QueryAs;
namespace fs = std::filesystem;

namespace {

// testsrc at the rate, as H.264 in MP4.
fs::path MakeMovie(const fs::path& folder, const std::string& name, const std::string& rate, int frames,
                   const std::string& size = "320x240") {
  const fs::path path = folder / name;
  // The frame count is exact, and the tests' arithmetic about file ends rests on it. Key frames
  // are at most 15 frames apart, so a frame late in the file is never far behind one.
  const ProgramResult made = RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=" + size + ":rate=" + rate, "-frames:v", std::to_string(frames),
                                         "-c:v", "libx264", "-g", "15", "-pix_fmt", "yuv420p", path.string()});
  // An EXPECT, because the ASSERT macros return without a value and so cannot be used in a
  // function that returns one.
  EXPECT_EQ(made.exitCode, 0) << made.errors;
  return path;
}

// ffmpeg's picture of the frame, scaled to width x height.
QImage ReferenceFrame(const fs::path& movie, int frame, int width, int height, const fs::path& folder) {
  const fs::path out = folder / ("ref" + std::to_string(frame) + ".png");
  // The select filter counts decoded frames from 0, so the reference does not depend on seeking.
  // The comma is escaped because a bare one would end the filter. The file name holds only the
  // frame number, so a later call for the same frame of another movie overwrites it; the picture
  // is already loaded by then.
  const ProgramResult made = RunProgram({"ffmpeg", "-v", "error", "-y", "-i", movie.string(), "-vf",
                                         "select=eq(n\\," + std::to_string(frame) + "),scale=" + std::to_string(width) +
                                             ":" + std::to_string(height) + ":flags=bicubic",
                                         "-frames:v", "1", out.string()});
  EXPECT_EQ(made.exitCode, 0) << made.errors;
  return QImage(QString::fromStdString(out.string())).convertToFormat(QImage::Format_RGB32);
}

// Signal-to-noise ratio in decibels between an area of the picture and the reference, whose top
// left corner lies on the area's. The reference must be at least as large as the area. A mean
// squared difference of about 163, some 13 levels per channel, gives 26 dB; about 650, some 25
// levels, gives 20 dB.
double Psnr(const QImage& picture, const QRect& area, const QImage& reference) {
  double squared = 0;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      const QRgb a = picture.pixel(area.x() + x, area.y() + y);
      const QRgb b = reference.pixel(x, y);
      // Blue, green and red; the alpha byte at shift 24 is left out, which is why the mean divides
      // by 3.
      for (const int shift : {0, 8, 16}) {
        // The cast makes the subtraction floating point. In QRgb's unsigned arithmetic 3 - 5 would
        // wrap to a huge number.
        const double d = ((a >> shift) & 0xFF) - static_cast<double>((b >> shift) & 0xFF);
        squared += d * d;
      }
    }
  const double mean = squared / (3.0 * area.width() * area.height());
  // Equal pictures would divide by zero, so 99 stands for a perfect match.
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// Gives each test its own folders, product, settings, log and creator. The order of the members
// matters: the environment variables are in place before the product and settings are built, and
// the creator comes last because it takes both. Destruction runs the other way, so the creator
// goes first and the folders last.
class ThumbnailCreatorTest : public testing::Test {
 protected:
  void SetUp() override {
    product_->browserThumbnailFolder = platform::WideFromPath(folder_.Path() / "BrowserThumbnail");
    creator_.Init(log_.Get());
  }

  // Builds a clip with its movies in channel 0 and one chapter per still. The fixed project path,
  // checksum and poster frame make the thumbnail's file name predictable; -1 means no poster
  // frame. No test creates the project file itself, only its name counts.
  ComPtr<IYolClipInfo> Clip(const std::vector<fs::path>& movies, LONG posterFrame = -1,
                            const std::vector<fs::path>& stills = {}) {
    ComPtr<IYolClipInfo> clip;
    EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
    auto setter = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    EXPECT_EQ(setter->SetProjectPath(platform::WideFromPath(folder_.Path() / "case 01.hdx").c_str()), S_OK);
    EXPECT_EQ(setter->SetTitle(L"Case 01"), S_OK);
    for (const fs::path& movie : movies)
      EXPECT_EQ(setter->AddChannelMovie(0, platform::WideFromPath(movie).c_str(), 0), S_OK);
    for (const fs::path& still : stills) EXPECT_EQ(setter->AddChapter(0, platform::WideFromPath(still).c_str()), S_OK);
    QueryAs<IYolClipInfoSetter>(clip.Get())->SetCheckSum(0x1234abcd);
    QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetPosterFrame(posterFrame);
    return clip;
  }

  // Makes one thumbnail in the store folder and loads it from the path the creator recorded in the
  // clip. ffprobe checks the format apart from Qt: a single picture is one cell of 400x225, the
  // strip twelve cells side by side, 12 * 400 = 4800 wide.
  QImage Made(IYolClipInfo* clip, INT kind) {
    EXPECT_EQ(creator_.CreateThumbnail(nullptr, kind, 0, clip, nullptr, platform::WideFromPath(store_)), S_OK);
    const auto info = QueryAs<IYolClipAdditionalInfo>(clip);
    const std::wstring path = kind == kSingleThumbnail ? info->GetSingleThumbnail() : info->GetMultipleThumbnail();
    const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                                            "-of", "csv=p=0", platform::WideToUtf8(path)});
    EXPECT_EQ(probe.output, kind == kSingleThumbnail ? "mjpeg,400,225\n" : "mjpeg,4800,225\n");
    return QImage(QString::fromStdWString(path)).convertToFormat(QImage::Format_RGB32);
  }

  TemporaryFolder folder_;
  TemporaryFolder registry_;
  TemporaryFolder runtime_;
  ScopedVariable registryVariable_{"VYRA_REGISTRY_FOLDER", registry_.Path().string()};
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
  fs::path store_ = folder_.Path() / "Thumbnail";
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  // The lambda reads product_ through this, so product_ has to stay declared above it; otherwise
  // it would be used before its construction.
  std::shared_ptr<CBrowserSetting> settings_ = [this] {
    auto settings = std::make_shared<CBrowserSetting>(nullptr, product_.Get(), nullptr, [] { return MonitorList{}; });
    settings->Load();
    return settings;
  }();
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  CThumbnailCreator creator_{product_.Get(), settings_};
};

}  // namespace

TEST(ThumbnailGeometry, FramesOfTheTwelveCells) {
  // The rate is packed with the numerator in the low 32 bits and the denominator in the high 32.
  // 30000 / 1001 is 29.97 and rounds to 30.
  EXPECT_EQ(WholeFramesPerSecond(30000 | (std::uint64_t{1001} << 32)), 30);
  EXPECT_EQ(WholeFramesPerSecond(60 | (std::uint64_t{1} << 32)), 60);
  EXPECT_EQ(WholeFramesPerSecond(30000), 30) << "a zero denominator takes the default rate";
  // Without a poster frame the start is one second in, frame 30. The step is (1200 - 30) / 12 =
  // 97.5, cut to 97, so the last cell is frame 30 + 1067 = 1097, still inside the movie.
  const auto frames = MultipleThumbnailFrames(1200, 30, -1);
  EXPECT_EQ(frames[0], 30);
  EXPECT_EQ(frames[1], 127);
  EXPECT_EQ(frames[2], 224);
  EXPECT_EQ(frames[11], 30 + 11 * 97);
  // One second at 120 frames per second is frame 120, beyond the 100 frames there are. From 0 the
  // step is 100 / 12, cut to 8.
  EXPECT_EQ(MultipleThumbnailFrames(100, 120, -1)[0], 0) << "a start past the end starts at 0";
  EXPECT_EQ(MultipleThumbnailFrames(100, 120, -1)[1], 8);
  // A poster frame inside the movie replaces the one-second start.
  EXPECT_EQ(MultipleThumbnailFrames(1200, 30, 500)[0], 500);
}

TEST(ThumbnailGeometry, PicturesFitTheirCellByPixelShape) {
  // Sizes are cut to whole pixels and the picture is centred. 320x240 gets 225 * 4 / 3 = 300 wide
  // and (400 - 300) / 2 = 50 left. 720x480 gets 337 wide; its pixel shape 0:0 counts as square.
  // With pixels of 32:27 the same size is 16:9 and fills the cell. 1000x100 is limited by width:
  // 40 high, (225 - 40) / 2 = 92 down.
  const struct {
    int width, height;
    std::uint32_t ax, ay;
    QRect rect;
  } cases[] = {
      {1920, 1080, 1, 1, {0, 0, 400, 225}}, {320, 240, 1, 1, {50, 0, 300, 225}}, {720, 480, 0, 0, {31, 0, 337, 225}},
      {720, 480, 32, 27, {0, 0, 400, 225}}, {1000, 100, 1, 1, {0, 92, 400, 40}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitInCell(0, c.width, c.height, c.ax, c.ay), c.rect) << c.width;
  // The first argument is the cell's left edge in the strip: the third cell starts at 800, and the
  // picture 50 further on.
  EXPECT_EQ(FitInCell(800, 320, 240, 1, 1), QRect(850, 0, 300, 225));
}

TEST(ThumbnailGeometry, InterlaceFilterBlendsNeighbouringLines) {
  // One byte per row: 0, 255, 0, 255.
  const std::uint8_t rows[] = {0, 255, 0, 255};
  std::uint8_t out[4] = {};
  FilterInterlacedLines(rows, 1, 1, 4, out);
  // The first and last rows have a neighbour on one side only and come back unchanged.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 128);  // ((0 + 0) / 2 + 255) / 2, rounded
  EXPECT_EQ(out[2], 128);  // ((255 + 255) / 2 + 0) / 2, rounded
  EXPECT_EQ(out[3], 255);
}

TEST_F(ThumbnailCreatorTest, TheSingleThumbnailIsTheStartFrameOrThePosterFrame) {
  const fs::path movie = MakeMovie(folder_.Path(), "a.mp4", "30000/1001", 90);
  auto clip = Clip({movie});
  const QImage single = Made(clip.Get(), kSingleThumbnail);
  // 30000/1001 counts as 30 whole frames per second, so one second in is frame 30. The area leaves
  // out the 50 pixels on either side that a 4:3 picture does not cover.
  EXPECT_GT(Psnr(single, {50, 0, 300, 225}, ReferenceFrame(movie, 30, 300, 225, folder_.Path())), 26.0);
  // The upper bound shows that the measure can tell frames apart. Without it, a match of 26 dB
  // might only mean that all frames of the test movie look alike.
  EXPECT_LT(Psnr(single, {50, 0, 300, 225}, ReferenceFrame(movie, 10, 300, 225, folder_.Path())), 20.0)
      << "frame 30, not another";
  const std::wstring path = QueryAs<IYolClipAdditionalInfo>(clip.Get())->GetSingleThumbnail();
  // The name is made of the project's stem, the cell size and cell count, the poster frame in hex,
  // where -1 reads ffffffff, and the checksum.
  EXPECT_EQ(path, platform::WideFromPath(store_ / "case 01_400x225x1_ffffffff_1234abcd.jpg"));
  EXPECT_EQ(fs::status(platform::PathFromWide(path)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // The creator also leaves a copy in the browser's thumbnail folder, under the same file name.
  const fs::path copy = folder_.Path() / "BrowserThumbnail" / "case 01_400x225x1_ffffffff_1234abcd.jpg";
  ASSERT_TRUE(fs::exists(copy));
  // An existing copy is never overwritten.
  std::ofstream(copy) << "kept";
  // The picture is asked for again with foreign text in the copy's place; the call must succeed
  // and leave that text alone.
  EXPECT_EQ(creator_.CreateThumbnail(nullptr, kSingleThumbnail, 0, clip.Get(), nullptr, platform::WideFromPath(store_)),
            S_OK);
  std::ifstream kept(copy);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "kept");

  const fs::path second = MakeMovie(folder_.Path(), "b.mp4", "30", 200);
  const fs::path first = MakeMovie(folder_.Path(), "c.mp4", "30", 200, "160x120");
  // Poster frames count across the clip's files in order: frame 250 is past the 200 frames of the
  // first file, so it is frame 50 of the second. In the file name 250 appears as 000000fa.
  auto acrossFiles = Clip({first, second}, 250);
  const QImage poster = Made(acrossFiles.Get(), kSingleThumbnail);
  EXPECT_GT(Psnr(poster, {50, 0, 300, 225}, ReferenceFrame(second, 50, 300, 225, folder_.Path())), 26.0);
  EXPECT_NE(std::wstring(QueryAs<IYolClipAdditionalInfo>(acrossFiles.Get())->GetSingleThumbnail()).find(L"000000fa"),
            std::wstring::npos);

  // A poster frame beyond the clip's 200 frames falls back to frame 0, not to the one-second
  // start.
  auto pastTheEnd = Clip({second}, 5000);
  const QImage zero = Made(pastTheEnd.Get(), kSingleThumbnail);
  EXPECT_GT(Psnr(zero, {50, 0, 300, 225}, ReferenceFrame(second, 0, 300, 225, folder_.Path())), 26.0);
}

// A recording named in 75 CJK characters (225 bytes) or more: the stem and
// the thumbnail's suffix no longer fit one file name.
TEST_F(ThumbnailCreatorTest, ALongNameGetsAThumbnailWhoseNameFitsAndTwoStemsStayApart) {
  const fs::path movie = MakeMovie(folder_.Path(), "a.mp4", "30", 90);
  std::wstring stem;
  // Each of these characters takes 3 bytes in UTF-8, 225 in all. The suffix of a single thumbnail
  // adds 32, and 257 is over the 255 bytes a file name may have.
  for (int i = 0; i < 75; ++i) stem += L"\u691c";
  std::set<std::wstring> names;
  // The second stem only adds one character at the end, so names shortened by cutting alone would
  // be the same for both and one recording would show the other's picture.
  for (const std::wstring& project : {stem + L".mp4", stem + L"\u5c71.mp4"}) {
    auto clip = Clip({movie});
    ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(clip.Get())
                  ->SetProjectPath(platform::WideFromPath(folder_.Path() / platform::PathFromWide(project)).c_str()),
              S_OK);
    for (const INT kind : {kSingleThumbnail, kMultipleThumbnail}) {
      Made(clip.Get(), kind);
      const auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
      const fs::path made =
          platform::PathFromWide(kind == kSingleThumbnail ? info->GetSingleThumbnail() : info->GetMultipleThumbnail());
      EXPECT_EQ(made.parent_path(), store_);
      EXPECT_LE(made.filename().native().size(), 255u);
      // Shortening must keep at least the first 40 characters, so that a person can still
      // recognise the recording.
      EXPECT_TRUE(platform::WideFromPath(made.filename()).starts_with(stem.substr(0, 40)));
      names.insert(platform::WideFromPath(made.filename()));
      INT updated = -1;
      // The check has to arrive at the same shortened name as the creation did, or it would not
      // find the file.
      EXPECT_EQ(creator_.CheckThumbnailFile(kind, clip.Get(), platform::WideFromPath(store_), &updated), S_OK);
    }
  }
  EXPECT_EQ(names.size(), 4u) << "each stem and kind has a name of its own";
}

// A picture whose file cannot be saved is not made again from the
// recording at the view's next look.
TEST_F(ThumbnailCreatorTest, APictureThatCouldNotBeSavedIsNotMadeAgain) {
  const fs::path movie = MakeMovie(folder_.Path(), "a.mp4", "30", 90);
  // A regular file at the folder's path keeps the folder from being created, so each save fails
  // while the recording itself stays readable.
  std::ofstream(store_) << "a file where the thumbnail folder belongs";
  auto clip = Clip({movie});
  for (int look = 0; look < 3; ++look)
    EXPECT_TRUE(FAILED(
        creator_.CreateThumbnail(nullptr, kSingleThumbnail, 0, clip.Get(), nullptr, platform::WideFromPath(store_))));
  // Three looks, one parse: the later two fail without opening the movie again. The count goes by
  // the creator's log text, so a change of that wording has to be made here too.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"start movie file parse"), 1);
}

// The thumbnail folders sit in the user's private data folder and are
// private too, each folder that the creator makes on the way.
TEST_F(ThumbnailCreatorTest, TheFoldersItMakesArePrivateToTheUser) {
  const fs::path thumbnails = folder_.Path() / "data" / "Thumbnails";
  product_->browserThumbnailFolder = platform::WideFromPath(thumbnails / "BrowserThumbnail");
  // A creator of its own, built after the product's folder was changed, so that it cannot hold on
  // to the folder from SetUp.
  CThumbnailCreator creator{product_.Get(), settings_};
  creator.Init(log_.Get());
  const fs::path movie = MakeMovie(folder_.Path(), "a.mp4", "30", 90);
  auto clip = Clip({movie});
  const fs::path store = thumbnails / "Store" / "Thumbnail";
  EXPECT_EQ(creator.CreateThumbnail(nullptr, kSingleThumbnail, 0, clip.Get(), nullptr, platform::WideFromPath(store)),
            S_OK);
  for (const fs::path& folder :
       {folder_.Path() / "data", thumbnails, thumbnails / "BrowserThumbnail", thumbnails / "Store", store}) {
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
    // The mask keeps only the permission bits. The list includes the parents made on the way,
    // since an open parent would show the names of the folders below it.
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
  }
}

TEST_F(ThumbnailCreatorTest, TheMultipleThumbnailStepsAcrossFiles) {
  const fs::path first = MakeMovie(folder_.Path(), "a.mp4", "30", 200);
  const fs::path second = MakeMovie(folder_.Path(), "b.mp4", "30", 200);
  const fs::path unreadable = folder_.Path() / "broken.mp4";
  std::ofstream(unreadable) << "not a movie";
  // An unreadable file is passed over as for the single thumbnail.
  auto clip = Clip({unreadable, first, second});
  const QImage strip = Made(clip.Get(), kMultipleThumbnail);
  // Start 30, step (400 - 30) / 12 = 30: cell 6 is frame 210, the second file's frame 10.
  for (const int cell : {0, 5, 6, 11}) {
    const std::int64_t frame = 30 + cell * 30;
    const fs::path& movie = frame < 200 ? first : second;
    const QImage reference = ReferenceFrame(movie, static_cast<int>(frame % 200), 300, 225, folder_.Path());
    // The picture's left edge within the strip: cell 6 starts at 2400, its 4:3 picture at 2450.
    EXPECT_GT(Psnr(strip, {cell * 400 + 50, 0, 300, 225}, reference), 26.0) << "cell " << cell;
  }
}

TEST_F(ThumbnailCreatorTest, FallbacksLeaveEveryClipWithTwoPictures) {
  const fs::path garbage = folder_.Path() / "garbage.mp4";
  std::ofstream(garbage) << "this is not a movie at all";
  const fs::path empty = folder_.Path() / "empty.mp4";
  // Braces are needed here: with parentheses the line would declare a variable named empty instead
  // of creating the file.
  std::ofstream{empty};
  // The engine does not open audio-only MP4 and M4A files yet; a WAVE file is a movie without video too.
  const fs::path audio = folder_.Path() / "sound.wav";
  ASSERT_EQ(
      RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", audio.string()})
          .exitCode,
      0);
  const fs::path still = folder_.Path() / "still.png";
  ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360", "-frames:v", "1",
                        still.string()})
                .exitCode,
            0);
  const struct {
    const char* name;
    std::vector<fs::path> movies;
    std::vector<fs::path> stills;
    // What the centre of the single picture shows.
    QRgb centre;
  } cases[] = {
      {"garbage", {garbage}, {}, qRgb(0, 0, 0)},
      {"empty file", {empty}, {}, qRgb(0, 0, 0)},
      {"audio only", {audio}, {}, qRgb(0x43, 0x43, 0x43)},
      {"stills", {garbage}, {still}, QImage(QString::fromStdString(still.string())).pixel(320, 180)},
  };
  for (const auto& c : cases) {
    auto clip = Clip(c.movies, -1, c.stills);
    // Both kinds are made before either path is read, so the second call must not disturb what the
    // first recorded.
    for (const INT kind : {kSingleThumbnail, kMultipleThumbnail})
      EXPECT_EQ(creator_.CreateThumbnail(nullptr, kind, 0, clip.Get(), nullptr, platform::WideFromPath(store_)), S_OK)
          << c.name;
    const auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
    ASSERT_FALSE(std::wstring(info->GetSingleThumbnail()).empty()) << c.name;
    ASSERT_FALSE(std::wstring(info->GetMultipleThumbnail()).empty()) << c.name;
    const QImage single(QString::fromStdWString(info->GetSingleThumbnail()));
    const QRgb centre = single.pixel(200, 10);
    // Only red is compared, with room for scaling and JPEG loss. The fallbacks stay apart: black
    // allows up to 24, while the audio picture's 0x43 is 67 and allows 43 to 91.
    EXPECT_NEAR(qRed(centre), qRed(c.centre), 24) << c.name;
  }
}

TEST_F(ThumbnailCreatorTest, AStopEventEndsTheWorkWithoutAFile) {
  const fs::path movie = MakeMovie(folder_.Path(), "a.mp4", "30", 60);
  auto clip = Clip({movie});
  // The event is set before the work begins. With manual reset it stays set however often it is
  // waited on.
  platform::Event stop(platform::Event::ResetMode::Manual, true);
  EXPECT_EQ(creator_.CreateThumbnail(nullptr, kSingleThumbnail, 0, clip.Get(), &stop, platform::WideFromPath(store_)),
            E_ABORT);
  EXPECT_STREQ(QueryAs<IYolClipAdditionalInfo>(clip.Get())->GetSingleThumbnail(), L"");
  // Stopping comes before the store folder is made, not just before the file is written.
  EXPECT_FALSE(fs::exists(store_));
}

namespace {

// The picture the loopback server serves: green of the given level.
std::string ServerPicture(const fs::path& folder, int green) {
  // 800x450 is exactly twice the cell, so the picture fills it without borders and one pixel is
  // enough to recognise it. The bytes served are PNG even where the address ends in .jpg. The PNG
  // file stays in the folder, and tests that list files have to count it.
  QImage picture(800, 450, QImage::Format_RGB32);
  picture.fill(qRgb(10, green, 30));
  const fs::path png = folder / ("server" + std::to_string(green) + ".png");
  picture.save(QString::fromStdString(png.string()));
  std::ifstream file(png, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

}  // namespace

TEST_F(ThumbnailCreatorTest, ServerThumbnailsAreFetchedIntoTheFolderOnly) {
  LoopbackHttpServer::Behaviour behaviour;
  // Both names ending in _01 are missing on the server. For a single thumbnail the creator then
  // asks for the name without _01, here a.jpg, and gets the picture; for a strip it gives up.
  behaviour.missing = {"/clips/a_01.jpg", "/clips/b_01.jpg"};
  LoopbackHttpServer server(ServerPicture(folder_.Path(), 200), behaviour);
  const fs::path folder = folder_.Path() / "server";
  fs::create_directories(folder);

  // The local file is named after the whole address, so names that came
  // from the address cannot leave the folder.
  const struct {
    const char* name;
    INT kind;
    std::string path;
    HRESULT result;
  } cases[] = {
      {"plain", kSingleThumbnail, "/clips/case.jpg?token=secret", S_OK},
      {"retry without _01", kSingleThumbnail, "/clips/a_01.jpg", S_OK},
      {"no retry for the strip", kMultipleThumbnail, "/clips/b_01.jpg", E_FAIL},
      {"no name", kSingleThumbnail, "/clips/", S_OK},
      {"dot dot", kSingleThumbnail, "/clips/..", S_OK},
      {"escaped", kSingleThumbnail, "/clips/%2e%2e%2fx.jpg", S_OK},
  };
  std::vector<std::string> saved;
  for (const auto& c : cases) {
    // A clip without movies or stills, so the picture can come only from the address.
    auto clip = Clip({});
    auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
    const std::wstring url = platform::Utf8ToWide(server.Url(c.path));
    if (c.kind == kSingleThumbnail) {
      ASSERT_EQ(info->SetSingleThumbnail(url.c_str()), S_OK);
    } else {
      ASSERT_EQ(info->SetMultipleThumbnail(url.c_str()), S_OK);
    }
    // The -1 is neither expected answer, so the test also notices a call that leaves the flag
    // unset, on failure as well.
    INT updated = -1;
    EXPECT_EQ(creator_.CheckSpecialThumbnailFileExists(c.kind, clip.Get(), platform::WideFromPath(folder), &updated),
              c.result)
        << c.name;
    EXPECT_EQ(updated, c.result == S_OK ? 1 : 0) << c.name;
    if (c.result == S_OK) {
      // The name comes from the address first recorded in the clip, also when the picture was
      // fetched from the one without _01.
      const fs::path local = folder / platform::WideToUtf8(ServerThumbnailFileName(platform::WideToUtf8(url)));
      saved.push_back(local.filename().string());
      const QImage picture(QString::fromStdString(local.string()));
      EXPECT_EQ(picture.size(), QSize(400, 225)) << c.name;
      EXPECT_NEAR(qGreen(picture.pixel(200, 112)), 200, 12) << c.name;
    } else {
      const std::wstring recorded =
          c.kind == kSingleThumbnail ? info->GetSingleThumbnail() : info->GetMultipleThumbnail();
      EXPECT_EQ(recorded, L"") << c.name << ": a failed fetch clears the path";
    }
  }
  EXPECT_FALSE(log_->Mentions(L"secret")) << "addresses are logged without their query";
  // Nothing is written anywhere but the folder.
  std::vector<std::string> written;
  // The walk covers the test's whole main folder, so a file that climbed out of the server folder
  // with .. would show up, and so would a leftover partial download. Directory order is
  // unspecified, hence the sorting.
  for (const auto& entry : fs::recursive_directory_iterator(folder_.Path()))
    if (entry.is_regular_file()) written.push_back(fs::relative(entry.path(), folder_.Path()).string());
  std::vector<std::string> expected{"server200.png"};
  for (const std::string& name : saved) expected.push_back("server/" + name);
  std::sort(written.begin(), written.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);
}

// Two patients' clips whose addresses end in the same file name, or differ
// only in their query, each show their own server's picture, and the views
// find the picture the check fetched.
TEST_F(ThumbnailCreatorTest, EachServerAddressHasItsOwnPictureAndTheViewsFindIt) {
  LoopbackHttpServer first(ServerPicture(folder_.Path(), 200), {});
  LoopbackHttpServer second(ServerPicture(folder_.Path(), 40), {});
  // The product's own browser folder is used here, because GetSingleThumbnailCopyPath takes no
  // folder and must find the file that the check saved.
  const fs::path folder(platform::WideToUtf8(product_->browserThumbnailFolder));
  fs::create_directories(folder);
  const struct {
    std::string url;
    int green;
  } clips[] = {
      {first.Url("/patients/thumb.jpg"), 200},
      {second.Url("/patients/thumb.jpg"), 40},
      {second.Url("/thumb?patient=M%C3%BCller"), 40},
  };
  for (const auto& c : clips) {
    auto clip = Clip({});
    auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
    ASSERT_EQ(info->SetSingleThumbnail(platform::Utf8ToWide(c.url).c_str()), S_OK);
    INT updated = -1;
    ASSERT_EQ(creator_.CheckSpecialThumbnailFileExists(kSingleThumbnail, clip.Get(), platform::WideFromPath(folder),
                                                       &updated),
              S_OK)
        << c.url;
    // A 1 means that a picture was fetched. If two addresses shared a local name, the later clip
    // would find the earlier one's file in place.
    EXPECT_EQ(updated, 1) << c.url << ": each address is asked of its own server";
    std::wstring shown;
    ASSERT_EQ(creator_.GetSingleThumbnailCopyPath(clip.Get(), shown), S_OK);
    const QImage picture(QString::fromStdWString(shown));
    ASSERT_FALSE(picture.isNull()) << c.url;
    EXPECT_NEAR(qGreen(picture.pixel(200, 112)), c.green, 12) << c.url;
  }
}

TEST_F(ThumbnailCreatorTest, OversizedAndStalledRepliesAreRefused) {
  // Shortens the wait for a reply to 2 seconds, so the stalled server does not hold up the test
  // run.
  ScopedVariable shortWait("VYRA_TEST_HTTP_REQUEST_SECONDS", "2");
  const fs::path folder = folder_.Path() / "server";
  fs::create_directories(folder);
  // One byte over the limit, the smallest body that has to be refused.
  LoopbackHttpServer big(std::string(kThumbnailDownloadLimit + 1, 'x'), {});
  LoopbackHttpServer::Behaviour stalling;
  stalling.stallWholeBody = true;
  LoopbackHttpServer stalled("never sent", stalling);
  for (LoopbackHttpServer* server : {&big, &stalled}) {
    auto clip = Clip({});
    auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
    ASSERT_EQ(info->SetSingleThumbnail(platform::Utf8ToWide(server->Url("/x.jpg")).c_str()), S_OK);
    INT updated = -1;
    EXPECT_EQ(creator_.CheckSpecialThumbnailFileExists(kSingleThumbnail, clip.Get(), platform::WideFromPath(folder),
                                                       &updated),
              E_FAIL);
    // A refused reply leaves nothing behind, not even the part already received; a partial file
    // could later pass for a thumbnail.
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

namespace {

// Recordings and stills on a share that is not mounted, reached through the
// session the browser opened with the preset's credentials.
class ShareThumbnailTest : public ThumbnailCreatorTest {
 protected:
  void SetUp() override {
    ThumbnailCreatorTest::SetUp();
    // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does. It
    // therefore has to cope with a server that was never created.
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    port_.emplace("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()));
    // Sessions left from an earlier test would lead to a server that is gone. They are closed once
    // the new port is set and before the connection is made.
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  }
  void TearDown() override {
    // The sessions are closed while their server still runs; the server is stopped after that.
    smb_sessions::CloseAll();
    server_.reset();
  }

  fs::path Shared() const { return server_->WritableFolder(); }
  // The same folder as Shared(), as the browser addresses it. The tests write files through the
  // local path and give the creator this one, so its reads go over the share.
  static fs::path OnShare(const std::string& name) { return fs::path("//127.0.0.1/writable") / name; }

  std::unique_ptr<SambaServer> server_;
  std::optional<ScopedVariable> port_;
};

}  // namespace

TEST_F(ShareThumbnailTest, MoviesAndStillsOnTheShareGiveTheirPictures) {
  // The space, umlaut and Japanese characters must survive the way through the share's address.
  // The reference frame is read from the local path and does not depend on the share.
  const fs::path movie = MakeMovie(Shared(), "Müller 山田.mp4", "30000/1001", 90);
  auto clip = Clip({OnShare("Müller 山田.mp4")});
  const QImage single = Made(clip.Get(), kSingleThumbnail);
  EXPECT_GT(Psnr(single, {50, 0, 300, 225}, ReferenceFrame(movie, 30, 300, 225, folder_.Path())), 26.0);

  const fs::path still = Shared() / "Standbild 静止画.png";
  ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360", "-frames:v", "1",
                        still.string()})
                .exitCode,
            0);
  std::ofstream(Shared() / "garbage.mp4") << "this is not a movie at all";
  auto stills = Clip({OnShare("garbage.mp4")}, -1, {OnShare("Standbild 静止画.png")});
  ASSERT_EQ(
      creator_.CreateThumbnail(nullptr, kSingleThumbnail, 0, stills.Get(), nullptr, platform::WideFromPath(store_)),
      S_OK);
  const QImage picture(QString::fromStdWString(QueryAs<IYolClipAdditionalInfo>(stills.Get())->GetSingleThumbnail()));
  const QRgb expected = QImage(QString::fromStdString(still.string())).pixel(320, 180);
  EXPECT_NEAR(qRed(picture.pixel(200, 10)), qRed(expected), 24) << "the still, not the black fallback";
  // Guards the check before it: with an expected red above 40, the tolerance of 24 reaches down no
  // further than 17, so the black fallback's 0 cannot pass for the still.
  EXPECT_GT(qRed(expected), 40);
}
