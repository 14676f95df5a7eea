#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "JovExporter.h"
#include "TestTimeline.h"
#include "common/exporters/JovExporterLoader.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/Handle.h"
#include "platform/win/Module.h"
#include "support/FakeProduct.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using namespace std::chrono_literals;

constexpr int kSourceWidth = 320;
constexpr int kSourceHeight = 180;
constexpr int kSourceRate = 30;
constexpr int kClipFrames = 60;
constexpr int kPresetWidth = 160;
constexpr int kPresetHeight = 90;
constexpr int kPresetRate = 25;
constexpr int kMultiChannelFeature = 6;

// A soft H.264 and AAC preset in MP4 at a size and rate of its own (a rate
// applies with a field order only).
constexpr const char* kPreset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sov5client xmlns=\"urn:zarvo:sov5client\" version=\"1\">\n<encodePreset>\n"
    "<presetName>Small H.264</presetName>"
    "<container><guid>FC80CC2D-66D0-44BC-9F2F-D6B9A243C4CB</guid></container>"
    "<video><guid>52A03F67-1C09-46A9-B256-6F78B7A6156C</guid><bitrate>1000</bitrate>"
    "<framesize><width>160</width><height>90</height></framesize>"
    "<framerate><numerator>25</numerator><denominator>1</denominator></framerate>"
    "<fieldOrder>2</fieldOrder></video>"
    "<audio><guid>BD11E70F-A178-4D46-8CA3-569A221925FC</guid><bitrate>128</bitrate><audioChannel>2</audioChannel>"
    "<samplesPerSec>48000</samplesPerSec><bitsPerSample>16</bitsPerSample></audio>"
    "\n</encodePreset>\n</sov5client>\n";

// The MP4 re-multiplexing preset: the sources' streams copied.
constexpr const char* kRemuxPreset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sov5client xmlns=\"urn:zarvo:sov5client\" version=\"1\">\n<encodePreset>\n"
    "<presetName>Remux</presetName><container><guid>E9334E8A-7E67-4E7F-A65F-8AD55D74A8BC</guid></container><audio/>"
    "\n</encodePreset>\n</sov5client>\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    while (!line.empty() && (line.back() == ',' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string ProbeVideoStream(const std::filesystem::path& file) {
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=codec_name,width,height,r_frame_rate", "-of", "csv=p=0", file.string()});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors;
  const std::vector<std::string> lines = Lines(probe.output);
  return lines.empty() ? std::string() : lines.front();
}

// The pictures a player shows of the file: those its edit list keeps.
int ShownPictureCount(const std::filesystem::path& file) {
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                          "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file.string()});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors;
  const std::vector<std::string> lines = Lines(probe.output);
  return lines.empty() ? -1 : std::stoi(lines.front());
}

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(const Bytes& picture, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * kPresetWidth + static_cast<size_t>(x)) * 3;
  return {picture[at], picture[at + 1], picture[at + 2]};
}

// The clip's pictures are a light grey; the mask paints black, the
// annotation a red box.
bool IsBlack(Rgb p) { return p.r < 40 && p.g < 40 && p.b < 40; }
bool IsRed(Rgb p) { return p.r > 180 && p.g < 80 && p.b < 80; }
bool IsGrey(Rgb p) { return p.r > 150 && p.g > 150 && p.b > 150 && std::abs(p.r - p.g) < 30; }

// Every picture of the file's first video stream at the preset's size.
std::vector<Bytes> EveryPicture(const std::filesystem::path& file) {
  const ProgramResult decoded = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:v:0",
                                            "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
  constexpr size_t kPictureBytes = static_cast<size_t>(kPresetWidth) * kPresetHeight * 3;
  std::vector<Bytes> pictures;
  for (size_t at = 0; at + kPictureBytes <= decoded.output.size(); at += kPictureBytes)
    pictures.emplace_back(decoded.output.begin() + static_cast<std::ptrdiff_t>(at),
                          decoded.output.begin() + static_cast<std::ptrdiff_t>(at + kPictureBytes));
  return pictures;
}

// The number of pixels of area (output pixels) that fail the test.
template <typename Test>
int PixelsFailing(const Bytes& picture, const RECT& area, Test test) {
  int failing = 0;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x)
      if (!test(PixelAt(picture, static_cast<int>(x), static_cast<int>(y)))) ++failing;
  return failing;
}

// Each output picture of the file is black over every masked area and grey
// over the clear one (output pixels, a scaling margin left out).
void ExpectMaskedInEveryPicture(const std::filesystem::path& file, double expectedPictures,
                                const std::vector<RECT>& masked, const RECT& clear) {
  const std::vector<Bytes> pictures = EveryPicture(file);
  EXPECT_NEAR(static_cast<double>(pictures.size()), expectedPictures, 1.5);
  std::vector<size_t> unmasked, darkened;
  for (size_t n = 0; n < pictures.size(); ++n) {
    for (const RECT& area : masked)
      if (PixelsFailing(pictures[n], area, IsBlack) != 0) {
        unmasked.push_back(n);
        break;
      }
    if (PixelsFailing(pictures[n], clear, IsGrey) != 0) darkened.push_back(n);
  }
  EXPECT_EQ(unmasked, std::vector<size_t>{}) << "pictures with a masked pixel not black";
  EXPECT_EQ(darkened, std::vector<size_t>{}) << "pictures with a clear pixel not grey";
}

struct Channel {
  std::vector<_JOV_IN_OUT_INFO> ranges;
  std::vector<RECT> masks;
};

class HostExportTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new TemporaryFolder();
    for (const char* name : {"a0.mp4", "a1.mp4", "b0.mp4", "b1.mp4", "a0.m2ts", "a1.m2ts", "b0.m2ts", "b1.m2ts"}) {
      ASSERT_TRUE(
          MakeWithFfmpeg({"-f", "lavfi", "-i",
                          "color=c=0xC8C8C8:s=" + std::to_string(kSourceWidth) + "x" + std::to_string(kSourceHeight) +
                              ":r=" + std::to_string(kSourceRate) + ":d=2",
                          "-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:d=2", "-c:v", "libx264", "-pix_fmt",
                          "yuv420p", "-g", "15", "-c:a", "aac", "-shortest", clips_->File(name).string()}));
    }
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }

  void SetUp() override {
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    product_->playerFeatures.insert(kMultiChannelFeature);
    std::filesystem::create_directory(data_.File("EncodePreset"));
    std::ofstream(data_.File("EncodePreset") / "small.xml", std::ios::binary) << kPreset;
    player_ = Timeline(".mp4");
    WriteAnnotation();
  }

  // Two clips a channel, the second straight after the first; MP4 or
  // transport-stream clips by the extension.
  static ComPtr<FakeTimeLinePlayer> Timeline(const std::string& extension) {
    auto player = MakeTimeline(
        {{{0, kClipFrames, Reader("a0" + extension)}, {kClipFrames, 2 * kClipFrames, Reader("a1" + extension)}},
         {{0, kClipFrames, Reader("b0" + extension)}, {kClipFrames, 2 * kClipFrames, Reader("b1" + extension)}}},
        kSourceRate);
    player->videoInfo = VideoInfoAtRate(kSourceRate, 1, kSourceWidth, kSourceHeight);
    return player;
  }

  static ComPtr<ScriptedFileReader> Reader(const std::string& name) {
    auto reader = ScriptedFileReader::Create(platform::WideFromPath(clips_->File(name)));
    if (name.ends_with(".m2ts")) reader->format.container = RovaContainer_MpegTs;
    reader->videoInfo = VideoInfoAtRate(kSourceRate, 1, kSourceWidth, kSourceHeight);
    reader->totalFrames = kClipFrames;
    return reader;
  }

  // A transparent picture of the source's size with a red box at its lower
  // right, as the player draws an annotation.
  void WriteAnnotation() const {
    QImage image(kSourceWidth, kSourceHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(200, 110, 80, 50, Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(Annotation().string()), "PNG"));
  }
  std::filesystem::path Annotation() const { return files_.File("annotation.png"); }

  // Loads the plug-in by its absolute path through the host's loader and
  // exports both channels through the dialog the runner drives.
  void ExportThroughThePlugIn(std::vector<Channel>& channels) {
    platform::Module plugin;
    ASSERT_EQ(plugin.LoadPath(platform::ProgramFolder() / "JovExEncode.jovex"), S_OK);
    JovExporterList exporters;
    ASSERT_EQ(LoadExportersFromModule(plugin, product_.Get(), log_.Get(), exporters), S_OK);
    ASSERT_EQ(exporters.size(), 1u);
    {
      ComPtr<IJovMovieAnnotationExporter> annotated;
      ASSERT_EQ(exporters[0].As(annotated), S_OK);
      annotated->SetAnnotationImage(platform::WideFromPath(Annotation()).c_str());
      ComPtr<IJovMovieExporter> movie;
      ASSERT_EQ(exporters[0].As(movie), S_OK);

      std::vector<_JOV_EXPORT_CHANNEL_INFO> records(channels.size());
      for (size_t i = 0; i < channels.size(); ++i) {
        _JOV_EXPORT_CHANNEL_INFO& record = records[i];
        record = {};
        std::swprintf(record.name, std::size(record.name), L"Camera %zu", i + 1);
        record.inOutCount = static_cast<int>(channels[i].ranges.size());
        record.inOuts = channels[i].ranges.data();
        record.maskCount = static_cast<int>(channels[i].masks.size());
        record.masks = channels[i].masks.empty() ? nullptr : channels[i].masks.data();
      }
      EXPECT_EQ(movie->Export(platform::ui::HandleOf(&owner_), L"Clip", player_.Get(), static_cast<int>(records.size()),
                              records.data(), 0, nullptr),
                S_OK);
    }
    exporters.clear();
  }

  // The export dialog: both channels checked, the output folder and name
  // typed, Export, then Close. The progress dialog runs to its end.
  void DriveDialog(QDialog& dialog) {
    if (dialog.objectName() != QStringLiteral("6002")) return;
    ++exportDialogs_;
    if (inspectDialog_) inspectDialog_(dialog);
    FillAndExport(dialog);
    dialog.reject();
  }
  void FillAndExport(QDialog& dialog) {
    for (const char* box : {"6035", "6036"}) {
      auto* check = dialog.findChild<QCheckBox*>(box);
      ASSERT_NE(check, nullptr);
      ASSERT_TRUE(check->isEnabled());
      if (!check->isChecked()) check->click();
    }
    dialog.findChild<QLineEdit*>("6003")->setText(QString::fromStdString(output_.Path().string()));
    dialog.findChild<QLineEdit*>("6005")->setText(QStringLiteral("clip.mp4"));
    auto* exportButton = dialog.findChild<QPushButton*>(QString::number(IDOK));
    ASSERT_TRUE(exportButton->isEnabled()) << "a preset and channels are chosen";
    exportButton->click();
  }

  std::string LogText() const {
    std::string text;
    for (const auto& line : log_->Lines()) text += platform::WideToUtf8(line.text) + "\n";
    return text;
  }

  std::vector<std::filesystem::path> Outputs() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(output_.Path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  static TemporaryFolder* clips_;
  QWidget owner_;
  TemporaryFolder data_;
  TemporaryFolder files_;
  TemporaryFolder output_;
  ScriptedMessageBoxes boxes_;
  int exportDialogs_ = 0;
  std::function<void(QDialog&)> inspectDialog_;
  ScriptedModalRunner runner_{240s, [this](QDialog& dialog) { DriveDialog(dialog); }};
  ScopedServices services_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<FakeTimeLinePlayer> player_;
};

TemporaryFolder* HostExportTest::clips_ = nullptr;

// Channel 1 takes two ranges with a gap between them, the second crossing
// from the first clip into the next; channel 2 one range over both clips.
// Channel 1's mask covers the upper left of the picture. Two rounds, the
// plug-in loaded anew for each, the second over the first one's files.
TEST_F(HostExportTest, EachChannelBecomesAFileOfThePresetWithItsMaskAndTheAnnotation) {
  std::vector<Channel> channels{{{{10, 25}, {50, 70}}, {{32, 18, 160, 90}}}, {{{40, 80}}, {}}};
  // The pictures at the preset's rate that start before the end of the
  // channel's frames, however many sections they are cut into.
  const int pictures[] = {((15 + 20) * kPresetRate + kSourceRate - 1) / kSourceRate,
                          (40 * kPresetRate + kSourceRate - 1) / kSourceRate};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // The second round finds the first one's files, agrees to replace them
    // and must not leave their old bytes behind.
    for (const std::filesystem::path& earlier : Outputs()) std::ofstream(earlier, std::ios::binary) << "old";
    if (round == 1) boxes_.Answer(IDYES);
    const size_t boxesBefore = boxes_.Requests().size();
    WriteAnnotation();
    ExportThroughThePlugIn(channels);
    EXPECT_FALSE(std::filesystem::exists(Annotation())) << "the annotation goes after the export";
    ASSERT_EQ(boxes_.Requests().size(), boxesBefore + (round == 1 ? 2 : 1)) << LogText();
    if (round == 1) {
      EXPECT_EQ(boxes_.Requests()[boxesBefore].text,
                L"The specified file exists. Are you sure you want to overwrite it?");
    }
    EXPECT_EQ(boxes_.Requests().back().text, L"Encoding completed");

    const std::vector<std::filesystem::path> outputs = Outputs();
    ASSERT_EQ(outputs.size(), 2u) << LogText();
    for (size_t i = 0; i < outputs.size(); ++i) {
      SCOPED_TRACE(outputs[i].string());
      EXPECT_EQ(ProbeVideoStream(outputs[i]), "h264,160,90,25/1");
      EXPECT_EQ(ShownPictureCount(outputs[i]), pictures[i]);
      const ProgramResult decoded = RunProgram({"ffmpeg", "-v", "error", "-i", outputs[i].string(), "-f", "null", "-"});
      EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
      EXPECT_TRUE(decoded.errors.empty()) << decoded.errors;

      const Bytes picture = FramePicture(outputs[i].string(), 10, "rgb24");
      ASSERT_EQ(picture.size(), static_cast<size_t>(kPresetWidth * kPresetHeight * 3));
      // The mask at half the source's coordinates, the annotation stretched
      // over the picture.
      EXPECT_EQ(IsBlack(PixelAt(picture, 48, 27)), i == 0) << "inside the mask";
      EXPECT_TRUE(IsGrey(PixelAt(picture, 125, 30))) << "beside the mask";
      EXPECT_TRUE(IsRed(PixelAt(picture, 120, 67))) << "inside the annotation";
    }
  }
  EXPECT_EQ(exportDialogs_, 2);
}

// A rectangle is taken as the player's preview takes it, whatever the order
// of its corners and however far it reaches past the picture: one with its
// corners swapped, one with them swapped reaching past the lower right.
// The range crosses from the first clip into the next.
TEST_F(HostExportTest, EveryPictureIsMaskedWhereThePreviewMasksItWhateverTheOrderOfTheCorners) {
  std::vector<Channel> channels{{{{40, 80}}, {{160, 90, 32, 18}, {340, 200, 240, 130}}}, {{{40, 80}}, {}}};
  ExportThroughThePlugIn(channels);
  ASSERT_EQ(boxes_.Requests().size(), 1u) << LogText();
  EXPECT_EQ(boxes_.Requests().back().text, L"Encoding completed");
  const std::vector<std::filesystem::path> outputs = Outputs();
  ASSERT_EQ(outputs.size(), 2u) << LogText();
  // At half the source's size: (16, 9)-(80, 45) and (120, 65) to the
  // corner; the annotation's box lies at (100, 55)-(140, 80).
  ExpectMaskedInEveryPicture(outputs[0], 40.0 * kPresetRate / kSourceRate,
                             {{18, 11, 78, 43}, {122, 82, 160, 90}, {142, 67, 160, 90}}, {84, 47, 98, 62});
}

// Transport-stream sources, for which both presets are there: the copy
// preset cannot paint the masks, so it is not offered and the page says why;
// the export encodes and every picture is masked.
TEST_F(HostExportTest, WithMasksOnlyTheEncodingPresetIsOfferedAndEveryPictureIsMasked) {
  std::ofstream(data_.File("EncodePreset") / "remux.xml", std::ios::binary) << kRemuxPreset;
  player_ = Timeline(".m2ts");
  std::vector<std::string> offered, details;
  inspectDialog_ = [&](QDialog& dialog) {
    auto* presets = dialog.findChild<QComboBox*>("6001");
    ASSERT_NE(presets, nullptr);
    for (int i = 0; i < presets->count(); ++i) offered.push_back(presets->itemText(i).toStdString());
    auto* list = dialog.findChild<QListWidget*>("6010");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i) details.push_back(list->item(i)->text().toStdString());
  };
  std::vector<Channel> channels{{{{40, 80}}, {{160, 90, 32, 18}}}, {{{40, 80}}, {}}};
  ExportThroughThePlugIn(channels);
  EXPECT_EQ(offered, std::vector<std::string>{"Small H.264"});
  EXPECT_NE(std::find(details.begin(), details.end(),
                      "* Presets that do not re-encode the video are not offered, as they cannot apply masks"),
            details.end());
  ASSERT_EQ(boxes_.Requests().size(), 1u) << LogText();
  EXPECT_EQ(boxes_.Requests().back().text, L"Encoding completed");
  const std::vector<std::filesystem::path> outputs = Outputs();
  ASSERT_EQ(outputs.size(), 2u) << LogText();
  EXPECT_EQ(ProbeVideoStream(outputs[0]), "h264,160,90,25/1");
  ExpectMaskedInEveryPicture(outputs[0], 40.0 * kPresetRate / kSourceRate, {{18, 11, 78, 43}}, {84, 47, 98, 62});
}

// Offered only for transport-stream sources. The streams are copied, not
// encoded: each stretch of a source becomes a file of its own at the source's
// size and rate, starting at the key picture at or before its in point (the
// clips have one every half second).
TEST_F(HostExportTest, TheRemuxPresetCopiesEachStretchOfTheSourcesIntoAFileOfItsOwn) {
  std::filesystem::remove(data_.File("EncodePreset") / "small.xml");
  std::ofstream(data_.File("EncodePreset") / "remux.xml", std::ios::binary) << kRemuxPreset;
  player_ = Timeline(".m2ts");
  std::vector<Channel> channels{{{{10, 25}, {50, 70}}, {}}, {{{40, 80}}, {}}};
  ExportThroughThePlugIn(channels);
  ASSERT_EQ(boxes_.Requests().size(), 1u) << LogText();
  EXPECT_EQ(boxes_.Requests().back().text, L"Encoding completed");

  const struct {
    const char* name;
    int frames;
  } expected[] = {{"clip_Camera 1.mp4", 15},
                  {"clip_Camera 1-0001.mp4", 10},
                  {"clip_Camera 1-0002.mp4", 10},
                  {"clip_Camera 2.mp4", 20},
                  {"clip_Camera 2-0001.mp4", 20}};
  EXPECT_EQ(Outputs().size(), std::size(expected));
  constexpr int kKeyInterval = 15;
  for (const auto& file : expected) {
    SCOPED_TRACE(file.name);
    const std::filesystem::path output = output_.File(file.name);
    ASSERT_TRUE(std::filesystem::exists(output)) << LogText();
    EXPECT_EQ(ProbeVideoStream(output), "h264,320,180,30/1");
    const int shown = ShownPictureCount(output);
    EXPECT_GE(shown, file.frames);
    EXPECT_LE(shown, file.frames + kKeyInterval);
    const ProgramResult decoded = RunProgram({"ffmpeg", "-v", "error", "-i", output.string(), "-f", "null", "-"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
    EXPECT_TRUE(decoded.errors.empty()) << decoded.errors;
  }
}

}  // namespace
