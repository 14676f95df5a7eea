/*
 * Checks the H.264 and HEVC encoders for AMF against an emulated device, so that what reaches the
 * component can be read back. A test sets up the device first, since creating an encoder already
 * loads the runtime, applies the device's limits and sets the properties. Some tests stop there
 * and look at the recorded properties and the log. Others go on through SetMultiplexer, Open,
 * EncodeFrames and Close and judge the units that a recording multiplexer collected. Tables of
 * cases drive both codecs through the same test bodies.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RovaTool.h"
#include "TeskEncEngine/amf/CVCEAvcEncoder.h"
#include "TeskEncEngine/amf/CVCEHevcEncoder.h"
#include "TeskEncodeResult.h"
#include "VceTestSupport.h"
#include "nvenc/NvEncTestSupport.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "qsv/QsvTestMedia.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using platform::hw::EmulatedAmfSettings;
using Level = RecordingTeskLogger::Level;

// Creation itself fails for both codecs, with the same code and a null pointer, and the log names
// the library that could not be loaded. Both share one logger, so the two log checks ask for each
// line once and not once per codec.
TEST(VceEncoder, WithoutTheRuntimeBothCodecsFailToInitialise) {
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "0");
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  EXPECT_EQ(MakeVce<CVCEAvcEncoder>(encoder, format.Get(), VceAvcSettings(), logger.Get()), TESK_E_AMF_INIT);
  EXPECT_EQ(MakeVce<CVCEHevcEncoder>(encoder, format.Get(), VceHevcSettings(), logger.Get()), TESK_E_AMF_INIT);
  EXPECT_FALSE(encoder);
  EXPECT_TRUE(logger->Contains(Level::Error, L"LoadLibrary(libamfrt64.so.1) failed"));
  EXPECT_TRUE(logger->Contains(Level::Error, L"AMF Failed to initialize"));
}

// profile is the number put in the record, not the one coded in the stream. probe lists the
// key=value pieces that ffprobe must show, split by semicolons.
struct CodecCase {
  const char* name;
  bool hevc;
  INT profile;
  TeskCodecType type;
  const char* probe;
};

class VceCodecs : public ::testing::TestWithParam<CodecCase> {};

// Takes one codec from record to decoded stream: the colour fields go in as 1 and ffprobe must
// name them bt709, and 30 pictures in must give 30 units and 30 decoded pictures.
TEST_P(VceCodecs, GeneratedFramesMakeAStreamWithTheRecordsProfileLevelAndColour) {
  const CodecCase& codec = GetParam();
  ScopedEmulatedAmf device;
  TemporaryFolder folder;
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  if (codec.hevc) {
    TeskHevcEncodeParam record = VceHevcSettings();
    record.Profile = codec.profile;
    record.bConvertColorDescription = 1;
    record.ColorPrimaries = record.TransferCharacteristics = record.MatrixCoefficients = 1;
    ASSERT_EQ(MakeVce<CVCEHevcEncoder>(encoder, format.Get(), record, logger.Get()), S_OK);
  } else {
    TeskAvcEncodeParam record = VceAvcSettings();
    record.Profile = codec.profile;
    record.bConvertColorDescription = 1;
    record.ColorPrimaries = record.TransferCharacteristics = record.MatrixCoefficients = 1;
    ASSERT_EQ(MakeVce<CVCEAvcEncoder>(encoder, format.Get(), record, logger.Get()), S_OK);
  }
  EXPECT_EQ(encoder->GetCodecType(), codec.type);
  EXPECT_EQ(encoder->GetBitrate(), 1000000);
  const auto multiplexer = RecordingMultiplexer::Create();
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  EncodeFrames(*encoder, format.Get(), 30);
  ASSERT_EQ(encoder->Close(), S_OK);
  // Closing an encoder that is already closed succeeds too.
  EXPECT_EQ(encoder->Close(), S_OK);

  const auto units = multiplexer->Units();
  ASSERT_EQ(units.size(), 30u);
  // The times set on the surfaces come back, through the reordering.
  std::vector<INT64> times;
  for (const auto& unit : units) times.push_back(unit.time);
  // Units arrive in coding order, where a B picture follows a later picture it refers to. Sorted,
  // the times must be 0, 1, 2 and so on times kFrameTicks, so a lost or doubled time shows as
  // well.
  std::sort(times.begin(), times.end());
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], static_cast<INT64>(i) * kFrameTicks);
  const auto stream = folder.File(codec.hevc ? "out.hevc" : "out.h264");
  WriteStream(units, stream);
  const std::string probe = ProbeStream(stream, "codec_name,profile,level,width,height,color_primaries,color_transfer");
  std::string expected = codec.probe;
  expected += ";width=320;height=240;color_primaries=bt709;color_transfer=bt709";
  std::size_t start = 0;
  // Each piece up to the next semicolon is looked for on its own, so the order of ffprobe's fields
  // does not matter. The last piece has no semicolon: end becomes the length, start goes one past
  // it and the loop ends.
  while (start < expected.size()) {
    std::size_t end = expected.find(';', start);
    if (end == std::string::npos) end = expected.size();
    EXPECT_NE(probe.find(expected.substr(start, end - start)), std::string::npos)
        << expected.substr(start, end - start) << "\n"
        << probe;
    start = end + 1;
  }
  EXPECT_EQ(DecodedFrames(stream), 30);
  EXPECT_TRUE(logger->Contains(Level::Info, L"m_pAmfEncoder->Init() succeeded"));
}

// Profile 0 gives High for H.264 and Main for HEVC, so the number has a meaning only together with
// the codec. Levels appear as the streams code them, ten times the level in H.264 (31 is 3.1) and
// thirty times in HEVC (123 is 4.1).
INSTANTIATE_TEST_SUITE_P(
    TwoCodecs, VceCodecs,
    ::testing::Values(CodecCase{"H264High", false, 0, TeskCodec_H264, "codec_name=h264;profile=High;level=31"},
                      CodecCase{"H264Baseline", false, 2, TeskCodec_H264,
                                "codec_name=h264;profile=Constrained Baseline;level=31"},
                      CodecCase{"HevcMain", true, 0, TeskCodec_Hevc, "codec_name=hevc;profile=Main;level=123"},
                      CodecCase{"HevcMain10", true, 6, TeskCodec_Hevc, "codec_name=hevc;profile=Main 10;level=123"}),
    [](const auto& test) { return std::string(test.param.name); });

// Whole lists are compared, so a property added, dropped or moved fails the test. Creation alone
// sets them; Open is not called.
TEST(VceEncoder, PropertiesGoInTheirFixedOrder) {
  ScopedEmulatedAmf device;
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(MakeVce<CVCEAvcEncoder>(encoder, format.Get(), VceAvcSettings(), nullptr), S_OK);
  const std::vector<std::wstring> avc = {L"Usage",
                                         L"Profile",
                                         L"ProfileLevel",
                                         L"FrameSize",
                                         L"AspectRatio",
                                         L"FrameRate",
                                         L"QualityPreset",
                                         L"RateControlMethod",
                                         L"TargetBitrate",
                                         L"PeakBitrate",
                                         L"VBVBufferSize",
                                         L"BReferenceEnable",
                                         L"BPicturesPattern",
                                         L"MaxConsecutiveBPictures",
                                         L"IDRPeriod",
                                         L"CABACEnable",
                                         L"FullRangeColor",
                                         L"InColorProfile",
                                         L"OutColorProfile",
                                         L"InColorPrimaries",
                                         L"OutColorPrimaries",
                                         L"InColorTransferChar",
                                         L"OutColorTransferChar"};
  EXPECT_EQ(PropertyNames(), avc);
  ASSERT_EQ(MakeVce<CVCEHevcEncoder>(encoder, format.Get(), VceHevcSettings(), nullptr), S_OK);
  const std::vector<std::wstring> hevc = {L"HevcUsage",
                                          L"HevcProfile",
                                          L"HevcProfileLevel",
                                          L"HevcFrameSize",
                                          L"HevcAspectRatio",
                                          L"HevcFrameRate",
                                          L"HevcColorBitDepth",
                                          L"HevcQualityPreset",
                                          L"HevcRateControlMethod",
                                          L"HevcTargetBitrate",
                                          L"HevcPeakBitrate",
                                          L"HevcVBVBufferSize",
                                          L"HevcGOPSize",
                                          L"HevcGOPSPerIDR",
                                          L"HevcNominalRange",
                                          L"HevcInColorTransferChar",
                                          L"HevcInColorProfile",
                                          L"HevcOutColorProfile",
                                          L"HevcInColorPrimaries",
                                          L"HevcOutColorPrimaries"};
  // No H.264 name may be left in this list, so the recorded names must cover just the encoder made
  // last.
  EXPECT_EQ(PropertyNames(), hevc);
}

// A bitrate over the component's maximum is lowered and logged, whereas a profile or level over
// its limit is refused. Target and peak are clamped separately, each with its own log line: here
// 30,000,000 and 40,000,000 both become 20,000,000.
TEST(VceEncoder, BitratesAboveTheEncodersMaximumAreClamped) {
  EmulatedAmfSettings settings;
  settings.maxBitrate = 20000000;
  ScopedEmulatedAmf device(settings);
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  TeskAvcEncodeParam avc = VceAvcSettings();
  avc.Bitrate = 30000000;
  avc.MaxBitrate = 40000000;
  ASSERT_EQ(MakeVce<CVCEAvcEncoder>(encoder, format.Get(), avc, logger.Get()), S_OK);
  auto trail = platform::hw::TakeEmulatedAmfEncoderProperties();
  EXPECT_EQ(PropertyValue(trail, L"TargetBitrate"), 20000000);
  EXPECT_EQ(PropertyValue(trail, L"PeakBitrate"), 20000000);
  EXPECT_TRUE(logger->Contains(Level::Info,
                               L"The specified bitrate was changed, because it is greater than the "
                               L"maximum available (30000000 -> 20000000)"));
  EXPECT_TRUE(logger->Contains(Level::Info,
                               L"The specified peak bitrate was changed, because it is greater than "
                               L"the maximum available (40000000 -> 20000000)"));
  // The kept record still tells what was asked for.
  EXPECT_EQ(encoder->GetBitrate(), 30000000);

  const auto hevcLogger = RecordingTeskLogger::Create();
  TeskHevcEncodeParam hevc = VceHevcSettings();
  hevc.Bitrate = 30000000;
  ASSERT_EQ(MakeVce<CVCEHevcEncoder>(encoder, format.Get(), hevc, hevcLogger.Get()), S_OK);
  trail = platform::hw::TakeEmulatedAmfEncoderProperties();
  // HEVC aims at 60 % of the record's bitrate here, and that cut comes before the clamp:
  // 30,000,000 * 0.6 = 18,000,000 is under the maximum and stays. Clamping first would give
  // 12,000,000.
  EXPECT_EQ(PropertyValue(trail, L"HevcTargetBitrate"), 18000000);
  EXPECT_EQ(PropertyValue(trail, L"HevcVBVBufferSize"), 18000000);
  // Nothing was lowered, so no clamp line may appear, though the maximum itself is still logged.
  EXPECT_FALSE(hevcLogger->Contains(Level::Info,
                                    L"The specified bitrate was changed, because it is greater than the "
                                    L"maximum available (18000000 -> 20000000)"));
  EXPECT_TRUE(hevcLogger->Contains(Level::Info, L"max bitrate is 20000000"));
}

// Ten seconds of pictures at constant bitrate come out at the clamped
// target, not at what the record asked for.
TEST(VceEncoder, TheStreamCarriesTheClampedBitrate) {
  EmulatedAmfSettings settings;
  // Both codecs start above this maximum: H.264 with 2,000,000 and HEVC with 1,200,000.
  settings.maxBitrate = 400000;
  ScopedEmulatedAmf device(settings);
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  constexpr int kPictures = 300;  // ten seconds at 30000/1001
  for (const bool hevc : {false, true}) {
    SCOPED_TRACE(hevc ? "HEVC" : "H.264");
    ComPtr<ITeskVideoEncoder> encoder;
    if (hevc) {
      TeskHevcEncodeParam record = VceHevcSettings();
      record.RateControlMode = 0;
      record.Bitrate = 2000000;  // 1.2 Mbit/s at 60 %, above the maximum
      ASSERT_EQ(MakeVce<CVCEHevcEncoder>(encoder, format.Get(), record, nullptr), S_OK);
    } else {
      TeskAvcEncodeParam record = VceAvcSettings();
      record.RateControlMode = 0;
      record.Bitrate = 2000000;
      ASSERT_EQ(MakeVce<CVCEAvcEncoder>(encoder, format.Get(), record, nullptr), S_OK);
    }
    const auto multiplexer = RecordingMultiplexer::Create();
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    EncodeFrames(*encoder, format.Get(), kPictures);
    ASSERT_EQ(encoder->Close(), S_OK);
    const auto units = multiplexer->Units();
    // The playing time below is worked out from the number of pictures, so a missing unit would
    // distort the bitrate.
    ASSERT_EQ(units.size(), static_cast<std::size_t>(kPictures));
    std::uint64_t bytes = 0;
    for (const auto& unit : units) bytes += unit.data.size();
    // 300 pictures at 30000/1001 per second last 10.01 s. A stream of 500,500 bytes gives 500,500
    // * 8 / 10.01 = 400,000 bit/s; 15 % to either side allows 340,000 to 460,000.
    const double bitrate = static_cast<double>(bytes) * 8 / (kPictures * 1001.0 / 30000.0);
    const auto target = static_cast<double>(settings.maxBitrate);
    EXPECT_NEAR(bitrate, target, target * 0.15);
  }
}

// settings describes the device, while width goes into the format and level into the record. line
// is the text that the error log must contain.
struct RefusalCase {
  const char* name;
  EmulatedAmfSettings settings;
  bool hevc;
  INT width;
  INT level;
  HRESULT result;
  const wchar_t* line;
};

// Starts from the default device and changes what one case needs, so the other limits stay as they
// were. A plain function pointer takes only lambdas without captures.
EmulatedAmfSettings WithAmf(void (*change)(EmulatedAmfSettings&)) {
  EmulatedAmfSettings settings;
  change(settings);
  return settings;
}

class VceRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A refusal must give three things: the row's result code, no encoder, and the reason with its
// numbers in the error log.
TEST_P(VceRefusals, ARecordOverTheCapabilitiesFailsWithItsCodeAndText) {
  const RefusalCase& set = GetParam();
  ScopedEmulatedAmf device(set.settings);
  const auto format = MakeFormat(VideoFourCC_NV12, set.width, 240);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  HRESULT hr = E_FAIL;
  if (set.hevc) {
    TeskHevcEncodeParam record = VceHevcSettings();
    record.Level = set.level;
    hr = MakeVce<CVCEHevcEncoder>(encoder, format.Get(), record, logger.Get());
  } else {
    TeskAvcEncodeParam record = VceAvcSettings();
    record.Level = set.level;
    hr = MakeVce<CVCEAvcEncoder>(encoder, format.Get(), record, logger.Get());
  }
  EXPECT_EQ(hr, set.result);
  EXPECT_FALSE(encoder);
  EXPECT_TRUE(logger->Contains(Level::Error, set.line)) << set.name;
  // The frame size is refused before any frame property is set.
  const std::vector<std::wstring> names = PropertyNames();
  // Profile and level refusals are not held to any rule about which properties were set before
  // them.
  if (set.result == TESK_E_IMAGE_SIZE) {
    EXPECT_EQ(std::count(names.begin(), names.end(), set.hevc ? L"HevcFrameSize" : L"FrameSize"), 0);
  }
}

// The refused widths sit one past the limit of 4096 while the height of 240 fits, so width alone
// causes the refusal. The default H.264 record leads to profile 100, which a maximum of 77
// refuses. In the last row the record's level 0 is not taken literally: it becomes 123, over the
// maximum of 120.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, VceRefusals,
    ::testing::Values(
        RefusalCase{"AvcWidth4097",
                    {},
                    false,
                    4097,
                    0,
                    TESK_E_IMAGE_SIZE,
                    L"indicated frame size (4097, 240) is not supported. supported max frame size is (4096, 2304)"},
        RefusalCase{"HevcWidth4097",
                    {},
                    true,
                    4097,
                    0,
                    TESK_E_IMAGE_SIZE,
                    L"indicated frame size (4097, 240) is not supported. supported max frame size is (4096, 2304)"},
        RefusalCase{"AvcProfileOverMaximum", WithAmf([](EmulatedAmfSettings& s) { s.maxProfile = 77; }), false, 320, 0,
                    TESK_E_AMF_COMPONENT, L"indicated profile (100) is not supported. supported max profile is (77)"},
        RefusalCase{"AvcLevelOverMaximum", WithAmf([](EmulatedAmfSettings& s) { s.maxLevel = 41; }), false, 320, 51,
                    TESK_E_AMF_COMPONENT, L"indicated level (51) is not supported. supported max level is (41)"},
        RefusalCase{"HevcLevelOverMaximum", WithAmf([](EmulatedAmfSettings& s) { s.maxLevel = 120; }), true, 320, 0,
                    TESK_E_AMF_COMPONENT, L"indicated level (123) is not supported. supported max level is (120)"}),
    [](const auto& test) { return std::string(test.param.name); });

// A device without B pictures does not make creation fail: the pattern property is left out and
// the log says so. With the default device BPicturesPattern is in the list that the order test
// expects, so its absence here comes from bFrames.
TEST(VceEncoder, WithoutBFramesTheBPicturePropertiesAreSkipped) {
  EmulatedAmfSettings settings;
  settings.bFrames = false;
  ScopedEmulatedAmf device(settings);
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(MakeVce<CVCEAvcEncoder>(encoder, format.Get(), VceAvcSettings(), logger.Get()), S_OK);
  const std::vector<std::wstring> names = PropertyNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), L"BPicturesPattern"), 0);
  EXPECT_TRUE(logger->Contains(Level::Info, L"B frame is not supported."));
}

// primaries, transfer and fullRange go into the record; the last three fields are what must reach
// the component. Primaries of -1 mean that the test leaves the record's colour description alone.
struct ColourCase {
  const char* name;
  bool hevc;
  INT profile;
  INT primaries, transfer, fullRange;
  // What reaches the component: primaries, transfer, colour profile (-1
  // when none is set).
  std::int64_t outPrimaries, outTransfer, colourProfile;
};

class VceColours : public ::testing::TestWithParam<ColourCase> {};

// Creating the encoder is enough here, as the colour properties are already set by then.
TEST_P(VceColours, TheColourProfileFollowsPrimariesRangeAndDepth) {
  const ColourCase& set = GetParam();
  ScopedEmulatedAmf device;
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  // Generic, because the two record types are separate but share these field names. The range is
  // set before the early return, so the case without a description still asks for a range. The
  // matrix takes the same number as the primaries.
  auto fill = [&](auto& record) {
    record.Profile = set.profile;
    record.bConvertVideoRange = 1;
    record.VideoRangeFull = set.fullRange;
    if (set.primaries == -1) return;
    record.bConvertColorDescription = 1;
    record.ColorPrimaries = set.primaries;
    record.TransferCharacteristics = set.transfer;
    record.MatrixCoefficients = set.primaries;
  };
  if (set.hevc) {
    TeskHevcEncodeParam record = VceHevcSettings();
    fill(record);
    ASSERT_EQ(MakeVce<CVCEHevcEncoder>(encoder, format.Get(), record, logger.Get()), S_OK);
  } else {
    TeskAvcEncodeParam record = VceAvcSettings();
    fill(record);
    ASSERT_EQ(MakeVce<CVCEAvcEncoder>(encoder, format.Get(), record, logger.Get()), S_OK);
  }
  // Taken once and kept, as all three checks read the same trail.
  const auto trail = platform::hw::TakeEmulatedAmfEncoderProperties();
  const std::wstring prefix = set.hevc ? L"Hevc" : L"";
  EXPECT_EQ(PropertyValue(trail, prefix + L"OutColorPrimaries"), set.outPrimaries);
  EXPECT_EQ(PropertyValue(trail, prefix + L"InColorTransferChar"), set.outTransfer);
  // The colour profile is read under a different name for each codec: HevcOutColorProfile for
  // HEVC, and InColorProfile with an empty prefix for H.264.
  EXPECT_EQ(PropertyValue(trail, prefix + (set.hevc ? L"OutColorProfile" : L"InColorProfile")), set.colourProfile);
}

// The range picks between two colour profiles: BT.709 gives 1 when limited and 7 when full,
// BT.2020 gives 2 and 8. In these rows BT.2020 survives only with HEVC profile 6, which the codec
// table shows to be Main 10. For H.264 and HEVC profile 5, primaries 9 and transfer 16 become 1
// and 1, and the colour profile follows the replaced values, so the full-range profile 5 row ends
// at 7.
INSTANTIATE_TEST_SUITE_P(Table, VceColours,
                         ::testing::Values(ColourCase{"AvcBt709Limited", false, 0, 1, 1, 0, 1, 1, 1},
                                           ColourCase{"AvcBt709Full", false, 0, 1, 1, 1, 1, 1, 7},
                                           ColourCase{"AvcBt601Limited", false, 0, 6, 6, 0, 6, 6, 0},
                                           ColourCase{"AvcBt2020BecomesBt709", false, 0, 9, 16, 0, 1, 1, 1},
                                           // Not signalled: written as unspecified, the colour profile unknown.
                                           ColourCase{"AvcNoDescription", false, 0, -1, -1, 0, 2, 2, -1},
                                           ColourCase{"HevcMain10KeepsBt2020", true, 6, 9, 16, 0, 9, 16, 2},
                                           ColourCase{"HevcMain10Bt2020Full", true, 6, 9, 16, 1, 9, 16, 8},
                                           ColourCase{"HevcProfile5Bt2020BecomesBt709", true, 5, 9, 16, 1, 1, 1, 7}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
