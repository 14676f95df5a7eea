// The Quick Sync codec classes other than H.264 on the soft implementation:
// each encodes generated pictures into a stream ffprobe describes as asked
// and ffmpeg decodes picture by picture.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "QsvTestMedia.h"
#include "TeskEncEngine/qsv/CQSVAv1Encoder.h"
#include "TeskEncEngine/qsv/CQSVHevcEncoder.h"
#include "TeskEncEngine/qsv/CQSVM2vEncoder.h"
#include "TeskEncEngine/qsv/CQSVMJpegEncoder.h"
#include "TeskEncEngine/qsv/CQSVVp9Encoder.h"
#include "TeskEncEngine/qsv/QsvParameterRules.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// The baseline record for these tests. Mode 1 is variable bitrate, and both rates are in bits per
// second, so 1000000 is 1000 kbps. The braces set whatever is not assigned here to zero, which
// leaves profile, level and device at 0 unless a test changes them.
TeskVideoEncodeParam VideoSettings() {
  TeskVideoEncodeParam settings{};
  settings.RateControlMode = 1;
  settings.Bitrate = 1000000;
  settings.MaxBitrate = 2000000;
  settings.EncodeQuality = 7;
  settings.BitDepth = 8;
  return settings;
}

// Turns the shared settings into a codec's own record. Record must derive from
// TeskVideoEncodeParam. The cast selects the base part for the assignment, so the fields a codec
// adds keep their zero values.
template <typename Record>
Record As(const TeskVideoEncodeParam& settings) {
  Record record{};
  static_cast<TeskVideoEncodeParam&>(record) = settings;
  return record;
}

struct EncodeCase {
  const char* name;
  INT width;
  INT height;
  INT fieldOrder;  // 0 top first, 2 progressive
  // The shape of the whole picture, not of one pixel, packed with RovaMakePair. The sample ratio
  // ffprobe reports follows from it and the size: 4:3 on 320x240 gives 4*240 : 3*320, which is
  // 1:1.
  UINT64 display;
  std::function<HRESULT(ITeskVideoEncoder**, ITeskLogger*, IRovaVideoInfo*)> create;
  const char* extension;  // ".ivf" wraps the pictures for the peers
  // Null writes the units as a plain stream; otherwise this code goes into the IVF file.
  const char* ivfFourCC;
  // Only the properties a case is about need listing, because fields ffprobe prints beyond these
  // are ignored.
  std::vector<std::string> expected;  // ffprobe lines
};

// Asks for the first video stream only. The nw=1 option drops the section wrappers, so every field
// arrives as a bare key=value line that the caller can search for. A failing ffprobe is recorded
// as a test failure, but whatever it printed is still returned.
std::string Probe(const std::filesystem::path& stream) {
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=codec_name,profile,level,pix_fmt,width,height,coded_height,sample_"
                                          "aspect_ratio,field_order,color_primaries,"
                                          "color_transfer,color_space",
                                          "-of", "default=nw=1", stream.string()});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors;
  return probe.output;
}

// Counts pictures through the framemd5 output, which has one line per decoded frame and header
// lines starting with '#'. With -xerror a decoding error ends ffmpeg, and since "-v error"
// silences everything milder, any text on the error output counts as a failure too.
int DecodedFrames(const std::filesystem::path& stream) {
  const ProgramResult decoded =
      RunProgram({"ffmpeg", "-v", "error", "-xerror", "-i", stream.string(), "-f", "framemd5", "-"});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
  EXPECT_TRUE(decoded.errors.empty()) << decoded.errors;
  int frames = 0;
  std::istringstream lines(decoded.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') ++frames;
  return frames;
}

// Runs one case from creation to decoded file. The multiplexer is attached before Open, and Flush
// comes before Close so that pictures still held by the encoder reach it. A failed ASSERT leaves
// only this function, so the caller goes on with its next case or its own clean-up.
void EncodeAndCheck(const EncodeCase& c, int pictures) {
  SCOPED_TRACE(c.name);
  TemporaryFolder folder;
  const auto format = MakeFormat(VideoFourCC_NV12, c.width, c.height);
  format->SetFieldOrder(c.fieldOrder);
  ASSERT_EQ(format->SetDisplayAspectRatio(c.display), S_OK);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(c.create(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get()), S_OK);
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  for (int i = 0; i < pictures; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK) << i;
  ASSERT_EQ(encoder->Flush(), S_OK);
  ASSERT_EQ(encoder->Close(), S_OK);
  const auto units = multiplexer->Units();
  // One unit per input picture is required. This has to be an ASSERT, because the next line reads
  // the first unit and an empty list has none.
  ASSERT_EQ(units.size(), static_cast<std::size_t>(pictures));
  EXPECT_EQ(units.front().time, 0);

  const auto stream = folder.File(std::string("out") + c.extension);
  // IVF stores a length in front of each frame, which lets a reader split VP9 pictures that carry
  // no start codes of their own.
  if (c.ivfFourCC)
    WriteIvf(units, c.ivfFourCC, c.width, c.height, stream);
  else
    WriteStream(units, stream);
  const std::string probe = Probe(stream);
  // The added line break makes the end of the value count: without it "profile=Main" would also be
  // found in "profile=Main 10".
  for (const auto& line : c.expected) EXPECT_NE(probe.find(line + "\n"), std::string::npos) << line << "\n" << probe;
  EXPECT_EQ(DecodedFrames(stream), pictures);
}

// Wraps a codec class and its record in the common creation signature. The record is captured by
// value, so it outlives the table row that built it, and corrections made by CreateInstance land
// in that private copy. A test that wants to read them back must pass its own lambda, as the
// emulated hardware test does.
template <typename Class, typename Record>
std::function<HRESULT(ITeskVideoEncoder**, ITeskLogger*, IRovaVideoInfo*)> Maker(Record record) {
  // It must be mutable because CreateInstance takes a pointer to a record it may change, and
  // captured copies are otherwise const.
  return [record](ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format) mutable {
    return Class::CreateInstance(out, logger, format, &record);
  };
}

// Profile and depth are set independently and may contradict each other. Profile 6 with 8 bits is
// such a pair: HEVC reads 6 as Main 10 and raises the depth to 10.
TeskVideoEncodeParam WithProfile(INT profile, INT bitDepth) {
  TeskVideoEncodeParam settings = VideoSettings();
  settings.Profile = profile;
  settings.BitDepth = bitDepth;
  return settings;
}

// For HEVC and AV1 the number is ten times the level, so 41 means 4.1. The MPEG-2 case passes 4
// and expects ffprobe to show the same 4.
TeskVideoEncodeParam WithLevel(INT level) {
  TeskVideoEncodeParam settings = VideoSettings();
  settings.Level = level;
  return settings;
}

// The codes are the standard ones that ffprobe names: 1 is BT.709 in all three places, and 9 is
// BT.2020 for primaries and matrix.
TeskVideoEncodeParam WithColour(INT primaries, INT transfer, INT matrix) {
  TeskVideoEncodeParam settings = VideoSettings();
  settings.bConvertColorDescription = 1;
  settings.ColorPrimaries = primaries;
  settings.TransferCharacteristics = transfer;
  settings.MatrixCoefficients = matrix;
  return settings;
}

constexpr UINT64 kWide = RovaMakePair(16, 9);
constexpr UINT64 kFourThree = RovaMakePair(4, 3);

TEST(QsvCodecEncoders, EachClassMakesAStreamThePeersDescribeAndDecode) {
  // HEVC streams store thirty times the level, so 41 shows as 30 * 4.1 = 123, while AV1 stores an
  // index, (4 - 2) * 4 + 1 = 9. The MPEG-2 case gives 16*576 : 9*720 = 9216:6480, reduced to
  // 64:45. A negative colour code turns only its own field to unknown; the valid transfer beside
  // it stays bt709.
  const EncodeCase cases[] = {
      {"HEVC Main",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVHevcEncoder>(As<TeskHevcEncodeParam>(WithLevel(41))),
       ".hevc",
       nullptr,
       {"codec_name=hevc", "profile=Main", "level=123", "pix_fmt=yuv420p", "width=320", "height=240",
        "sample_aspect_ratio=1:1"}},
      {"HEVC Main 10",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVHevcEncoder>(As<TeskHevcEncodeParam>(WithProfile(6, 8))),
       ".hevc",
       nullptr,
       {"codec_name=hevc", "profile=Main 10", "pix_fmt=yuv420p10le"}},
      {"HEVC 4:2:2 10",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVHevcEncoder>(As<TeskHevcEncodeParam>(WithProfile(14, 10))),
       ".hevc",
       nullptr,
       {"codec_name=hevc", "profile=Rext", "pix_fmt=yuv422p10le"}},
      {"HEVC BT.709 tags",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVHevcEncoder>(As<TeskHevcEncodeParam>(WithColour(1, 1, 1))),
       ".hevc",
       nullptr,
       {"color_primaries=bt709", "color_transfer=bt709", "color_space=bt709"}},
      {"HEVC BT.2020 dropped in software",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVHevcEncoder>(As<TeskHevcEncodeParam>(WithColour(9, 14, 9))),
       ".hevc",
       nullptr,
       {"color_primaries=unknown", "color_space=unknown"}},
      {"HEVC negative colour codes are unspecified",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVHevcEncoder>(As<TeskHevcEncodeParam>(WithColour(-1, 1, -5))),
       ".hevc",
       nullptr,
       {"color_primaries=unknown", "color_transfer=bt709", "color_space=unknown"}},
      {"MPEG-2 interlaced 16:9",
       720,
       576,
       0,
       kWide,
       Maker<CQSVM2vEncoder>(As<TeskM2vEncodeParam>(WithLevel(4))),
       ".m2v",
       nullptr,
       {"codec_name=mpeg2video", "profile=Main", "level=4", "pix_fmt=yuv420p", "sample_aspect_ratio=64:45",
        "field_order=tt"}},
      {"AV1 Main",
       320,
       240,
       2,
       kWide,
       Maker<CQSVAv1Encoder>(As<TeskAv1EncodeParam>(WithLevel(41))),
       ".ivf",
       "AV01",
       // seq_level_idx 9 is level 4.1
       {"codec_name=av1", "profile=Main", "level=9", "pix_fmt=yuv420p"}},
      {"AV1 10-bit",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVAv1Encoder>(As<TeskAv1EncodeParam>(WithProfile(0, 10))),
       ".ivf",
       "AV01",
       {"codec_name=av1", "pix_fmt=yuv420p10le"}},
      {"VP9 profile 0",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVVp9Encoder>(As<TeskVp9EncodeParam>(VideoSettings())),
       ".ivf",
       "VP90",
       {"codec_name=vp9", "profile=Profile 0", "pix_fmt=yuv420p"}},
      {"VP9 profile 2",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVVp9Encoder>(As<TeskVp9EncodeParam>(WithProfile(12, 8))),
       ".ivf",
       "VP90",
       {"codec_name=vp9", "profile=Profile 2", "pix_fmt=yuv420p10le"}},
      {"Motion JPEG",
       320,
       240,
       2,
       kFourThree,
       Maker<CQSVMJpegEncoder>(TeskMJpegEncodeParam{}),
       ".mjpeg",
       nullptr,
       {"codec_name=mjpeg", "pix_fmt=yuvj422p", "width=320", "height=240"}},
  };
  for (const EncodeCase& c : cases) EncodeAndCheck(c, 20);
}

// 1080 is not a multiple of 16, so the picture is coded in 68 * 16 = 1088 rows and the window
// hides the last 8. Both heights are checked, since a lost window would show 1088 as the visible
// height.
TEST(QsvCodecEncoders, Hevc1080IsCodedIn1088RowsWithAConformanceWindow) {
  TeskHevcEncodeParam settings = As<TeskHevcEncodeParam>(VideoSettings());
  settings.Bitrate = 4000000;
  settings.MaxBitrate = 8000000;
  // Too small a level for the picture is raised, as a hardware encoder does.
  settings.Level = 10;
  EncodeAndCheck({"HEVC 1080",
                  1920,
                  1080,
                  2,
                  kWide,
                  Maker<CQSVHevcEncoder>(settings),
                  ".hevc",
                  nullptr,
                  {"width=1920", "height=1080", "coded_height=1088", "sample_aspect_ratio=1:1"}},
                 4);
}

TEST(QsvCodecEncoders, HevcOnTheEmulatedHardwareKeepsBt2020AndFallsBackToMain10Without422) {
  ScopedEnvironment environment;
  environment.Set("VYRA_TEST_EMULATED_GPU", "1");
  platform::hw::EmulatedVplSettings caps;
  // Taking 4:2:2 10-bit away is what forces the profile fallback checked below.
  caps.encode422TenBit = false;
  platform::hw::SetEmulatedVplSettings(caps);
  TeskHevcEncodeParam settings = As<TeskHevcEncodeParam>(WithColour(9, 1, 9));
  settings.EncodeDevice = 1;
  // Two corrections are expected from this pair: profile 14 becomes 6 for lack of 4:2:2, and the
  // depth rises from 8 to 10.
  settings.Profile = 14;
  settings.BitDepth = 8;
  const auto logger = RecordingTeskLogger::Create();
  EncodeAndCheck({"HEVC on the emulated hardware",
                  320,
                  240,
                  2,
                  kFourThree,
                  [&](ITeskVideoEncoder** out, ITeskLogger*, IRovaVideoInfo* format) {
                    // Uses the outer logger and settings instead of the ones EncodeAndCheck or
                    // Maker would supply, so that the messages and the corrected record can be
                    // examined after the run. Both outlive the call, which makes capturing by
                    // reference valid.
                    return CQSVHevcEncoder::CreateInstance(out, logger.Get(), format, &settings);
                  },
                  ".hevc",
                  nullptr,
                  {"profile=Main 10", "pix_fmt=yuv420p10le", "color_primaries=bt2020"}},
                 10);
  // The capabilities are set through a free function and not tied to an object here, so they are
  // put back by hand for the tests that follow. This is reached even if EncodeAndCheck stopped
  // early.
  platform::hw::SetEmulatedVplSettings({});
  EXPECT_EQ(settings.UsedEncodeDevice, 1);
  EXPECT_EQ(settings.Profile, 6);
  EXPECT_EQ(settings.BitDepth, 10);
  EXPECT_TRUE(
      logger->Contains(Level::Error, L"Change the bit depth to 10bit because Main 10 is selected for the profile"));
  EXPECT_TRUE(logger->Contains(Level::Error, L"Change the profile to Main 10 because Main 4:2:2 10 is not supported"));
  // BT.2020 primaries and matrix with a BT.709 transfer must pass as a valid description on this
  // path.
  EXPECT_FALSE(logger->Contains(Level::Warn, L"color description param is invalid"));
}

TEST(QsvCodecEncoders, CorrectionsAndDefaultsAreWrittenBackIntoTheRecord) {
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  ComPtr<ITeskVideoEncoder> encoder;
  const auto logger = RecordingTeskLogger::Create();

  TeskHevcEncodeParam hevc = As<TeskHevcEncodeParam>(WithProfile(6, 8));
  ASSERT_EQ(CQSVHevcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), &hevc), S_OK);
  EXPECT_EQ(hevc.BitDepth, 10);
  EXPECT_EQ(hevc.Profile, 6);
  EXPECT_EQ(hevc.UsedEncodeDevice, 0);
  EXPECT_TRUE(
      logger->Contains(Level::Error, L"Change the bit depth to 10bit because Main 10 is selected for the profile"));
  EXPECT_EQ(encoder->GetCodecType(), TeskCodec_Hevc);
  EXPECT_EQ(encoder->GetBitrate(), 1000000);

  // Values outside the range are replaced by the default, not clamped: 101 ends as 90, not 100.
  for (INT quality : {0, 101, -3}) {
    TeskMJpegEncodeParam jpeg{};
    jpeg.EncodeQuality = quality;
    ASSERT_EQ(CQSVMJpegEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &jpeg), S_OK);
    EXPECT_EQ(jpeg.EncodeQuality, 90) << quality;
    EXPECT_EQ(encoder->GetCodecType(), TeskCodec_MotionJpeg);
  }
}

// Between the two files there is a Flush and a Reopen but no Close. Each round attaches a new
// multiplexer before Open and restarts its times at 0, so the five units and the leading key frame
// belong to that file alone.
TEST(QsvCodecEncoders, ReopenStartsAFreshEncoderFromTheKeptRecord) {
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  TeskVp9EncodeParam settings = As<TeskVp9EncodeParam>(VideoSettings());
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(CQSVVp9Encoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &settings), S_OK);
  for (int file = 0; file < 2; ++file) {
    const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
    ASSERT_EQ(encoder->Flush(), S_OK);
    const auto units = multiplexer->Units();
    ASSERT_EQ(units.size(), 5u);
    // A VP9 key frame is an intra picture.
    EXPECT_EQ(units.front().pictureType, TeskPicture_Intra) << file;
    if (file == 0) {
      ASSERT_EQ(encoder->Reopen(), S_OK);
    }
  }
  EXPECT_EQ(encoder->Close(), S_OK);
  // A closed encoder cannot be reopened; Reopen is valid only before Close.
  EXPECT_EQ(encoder->Reopen(), TESK_E_INVALID_PARAMETER);
}

TEST(QsvCodecEncoders, RecordsTheCodecCannotTakeEndInitWithTheirCode) {
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  // VP9 profile 1 (4:4:4) has no soft encoder: the allocation step refuses it.
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  TeskVp9EncodeParam vp9 = As<TeskVp9EncodeParam>(WithProfile(11, 8));
  EXPECT_TRUE(
      FAILED(CQSVVp9Encoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), &vp9)));
  // A failed creation must leave the caller's pointer empty.
  EXPECT_FALSE(encoder);
  // Larger than the soft implementation lists: the size check names both sizes.
  const auto huge = MakeFormat(VideoFourCC_NV12, 8192, 64);
  TeskHevcEncodeParam hevc = As<TeskHevcEncodeParam>(VideoSettings());
  EXPECT_EQ(CQSVHevcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), huge.Get(), &hevc),
            TESK_E_IMAGE_SIZE);
  TeskM2vEncodeParam m2v = As<TeskM2vEncodeParam>(VideoSettings());
  // A picture without any size is refused while the parameters are prepared. The caller receives
  // TESK_E_INVALID_PARAMETER, and the log keeps the inner code -15.
  const auto empty = MakeFormat(VideoFourCC_NV12, 0, 0);
  EXPECT_EQ(CQSVM2vEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), empty.Get(), &m2v),
            TESK_E_INVALID_PARAMETER);
  EXPECT_TRUE(logger->Contains(Level::Error, L"PrepareM2vEncodeParam() failed -15"));
}

// The ratio is displayX * height : displayY * width in lowest terms, with 1:1 when a size or
// display value is zero. 3840x2160 at 4:3 gives 8640:11520, thus 3:4. 7681x4321 at 16:9 gives
// 69136:69129, which has no common factor, so the larger side becomes 65535 and the other 65535 *
// 69129 / 69136, cut to 65528.
TEST(QsvCodecEncoders, ReducedAspectRatioHoldsForLargePicturesAndEmptySizes) {
  struct Case {
    mfxU16 width, height;
    INT displayX, displayY;
    mfxU16 ratioW, ratioH;
  } const cases[] = {
      {720, 576, 16, 9, 64, 45},
      {7680, 4320, 16, 9, 1, 1},
      {3840, 2160, 4, 3, 3, 4},
      {0, 0, 16, 9, 1, 1},
      {720, 576, 0, 0, 1, 1},
      {1440, 1080, 16, 9, 4, 3},
      {1, 1, 65535, 1, 65535, 1},
      {1, 1, 1, 65535, 1, 65535},
      // Too large for 16 bits after the reduction: scaled, keeping its shape.
      {7681, 4321, 16, 9, 65535, 65528},
  };
  for (const Case& c : cases) {
    // Starting from zero exposes an output that was never written, since no expected value is
    // zero.
    mfxU16 w = 0;
    mfxU16 h = 0;
    QsvReducedAspectRatio(c.width, c.height, c.displayX, c.displayY, &w, &h);
    EXPECT_EQ(w, c.ratioW) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.ratioH) << c.width << "x" << c.height;
  }
}

}  // namespace

namespace {

// Rates become kbps, the buffer holds one second at the maximum rate and the initial delay is half
// of it: 8000 kbps gives 1000 KB and 500 KB. A VBR maximum that is missing or below the target
// becomes twice the target. 100000 kbps does not fit 16 bits, so the multiplier becomes 2 and all
// four values are halved: 50000, 50000, 6250 and 3125.
TEST(QsvCodecEncoders, RateControlFieldsFollowTheModeAndTheCodecsDefaults) {
  struct Case {
    const char* name;
    QsvRateSettings settings;
    mfxU16 cropH;
    mfxU16 method, multiplier, target, maximum, buffer, delay;
  } const cases[] = {
      {"AV1 CBR without a bitrate at 1080",
       {0, 0, 0, 0, 1500, 6000},
       1080,
       MFX_RATECONTROL_CBR,
       1,
       6000,
       6000,
       750,
       375},
      {"VBR with a maximum below the target",
       {1, 4000000, 3000000, 0, 1500, 6000},
       576,
       MFX_RATECONTROL_VBR,
       1,
       4000,
       8000,
       1000,
       500},
      {"an unknown mode is VBR from the bitrate",
       {3, 4000000, 0, 25, 1500, 6000},
       576,
       MFX_RATECONTROL_VBR,
       1,
       4000,
       8000,
       1000,
       500},
      {"a target past 16 bits",
       {0, 100000000, 0, 0, 1500, 6000},
       1080,
       MFX_RATECONTROL_CBR,
       2,
       50000,
       50000,
       6250,
       3125},
  };
  for (const Case& c : cases) {
    mfxInfoMFX mfx{};
    // The height matters when no bitrate is given: at 1080 rows the default taken is 6000 kbps,
    // the last setting.
    mfx.FrameInfo.CropH = c.cropH;
    SetQsvRateControl(mfx, c.settings);
    EXPECT_EQ(mfx.RateControlMethod, c.method) << c.name;
    EXPECT_EQ(mfx.BRCParamMultiplier, c.multiplier) << c.name;
    EXPECT_EQ(mfx.TargetKbps, c.target) << c.name;
    EXPECT_EQ(mfx.MaxKbps, c.maximum) << c.name;
    EXPECT_EQ(mfx.BufferSizeInKB, c.buffer) << c.name;
    EXPECT_EQ(mfx.InitialDelayInKB, c.delay) << c.name;
  }
  // In mfxInfoMFX the quantiser fields share storage with the rate fields: QPI with
  // InitialDelayInKB and QPB with MaxKbps. The bitrate of 4000000 given here must therefore leave
  // no trace, or it would overwrite the 27.
  mfxInfoMFX constantQp{};
  SetQsvRateControl(constantQp, {2, 4000000, 0, 27, 1500, 6000});
  EXPECT_EQ(constantQp.RateControlMethod, MFX_RATECONTROL_CQP);
  EXPECT_EQ(constantQp.QPI, 27);
  EXPECT_EQ(constantQp.QPB, 27);
}

}  // namespace

namespace {

// SVT-AV1 stalls when torn down without having ended its stream.
TEST(QsvCodecEncoders, Av1ClosesAfterNoPictureAndAfterPicturesWithoutFlush) {
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  // Zero covers an encoder that was opened but never fed, and three covers one closed with input
  // not flushed. The number of units is not checked, only that Close returns and succeeds.
  for (const int pictures : {0, 3}) {
    TeskAv1EncodeParam settings = As<TeskAv1EncodeParam>(VideoSettings());
    settings.RateControlMode = 0;
    ComPtr<ITeskVideoEncoder> encoder;
    ASSERT_EQ(CQSVAv1Encoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &settings), S_OK);
    const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    for (int i = 0; i < pictures; ++i)
      ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
    EXPECT_EQ(encoder->Close(), S_OK) << pictures;
  }
}

}  // namespace
