/*
 * Drives the NVENC H.264, HEVC and AV1 back ends on an emulated device whose capabilities each
 * test sets, and checks that settings, fallbacks and refusals come out as expected. A test
 * installs the device first, fills a parameter record, creates an encoder from it and then usually
 * passes it to EncodeToFile, which collects the units and writes them to a temporary folder. The
 * stream is then judged from outside, by probing, header tracing and decoding, or from the
 * recorded units themselves. Log lines and the changed record show the decisions made during
 * creation. The last test needs no device, as it calls the lookup tables directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "NvEncTestSupport.h"
#include "RovaTool.h"
#include "TeskEncEngine/nvenc/CNvEncAv1Encoder.h"
#include "TeskEncEngine/nvenc/CNvEncAvcEncoder.h"
#include "TeskEncEngine/nvenc/CNvEncHevcEncoder.h"
#include "TeskEncEngine/nvenc/NvEncSettingsTables.h"
#include "TeskEncodeResult.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "qsv/QsvTestMedia.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using platform::hw::EmulatedNvencSettings;
using Level = RecordingTeskLogger::Level;

// Encodes count frames of format through encoder into folder/name; the
// units the multiplexer got.
std::vector<RecordingMultiplexer::Unit> EncodeToFile(ITeskVideoEncoder& encoder, IRovaVideoInfo* format, int count,
                                                     const std::filesystem::path& stream) {
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  // EXPECT is used since a fatal ASSERT cannot stand in a function that returns a value. After a
  // failure here the encode still runs and later checks fail too.
  EXPECT_EQ(encoder.SetMultiplexer(multiplexer.Get()), S_OK);
  EXPECT_EQ(encoder.Open(), S_OK);
  // The units are read straight after this call, with no Flush or Close in between, so the helper
  // counts on EncodeFrames having drained the encoder.
  EncodeFrames(encoder, format, count);
  const auto units = multiplexer->Units();
  WriteStream(units, stream);
  return units;
}

std::size_t Idrs(const std::vector<RecordingMultiplexer::Unit>& units) {
  return static_cast<std::size_t>(
      std::count_if(units.begin(), units.end(), [](const auto& unit) { return unit.pictureType == TeskPicture_Idr; }));
}

// The NAL unit types of an Annex B access unit.
std::vector<int> NalTypes(const std::vector<BYTE>& data, bool hevc) {
  std::vector<int> types;
  // The bound keeps data[i + 3], the header byte after the start code, inside the buffer. Data
  // shorter than four bytes gives an empty list.
  for (std::size_t i = 0; i + 3 < data.size(); ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      // HEVC keeps the type in the six bits above the lowest one, H.264 in the low five bits. For
      // example 0x42 >> 1 gives 33, an HEVC sequence parameter set, and 0x67 & 0x1F gives 7, the
      // H.264 one.
      types.push_back(hevc ? (data[i + 3] >> 1) & 0x3F : data[i + 3] & 0x1F);
      // Together with the loop's own step this moves on to the header byte. A four-byte start code
      // needs no case of its own, because its last three bytes match one position later.
      i += 2;
    }
  }
  return types;
}

// Every unit opens with a delimiter; every IDR unit carries the parameter
// sets, and no other unit does.
void ExpectParameterSetsBeforeEachIdr(const std::vector<RecordingMultiplexer::Unit>& units, bool hevc) {
  const int delimiter = hevc ? 35 : 9;
  const int sequence = hevc ? 33 : 7;
  const int picture = hevc ? 34 : 8;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::vector<int> types = NalTypes(units[i].data, hevc);
    // This leaves only the helper, not the calling test. It must come before front(), which is
    // undefined on an empty vector.
    ASSERT_FALSE(types.empty()) << i;
    EXPECT_EQ(types.front(), delimiter) << i;
    const bool idr = units[i].pictureType == TeskPicture_Idr;
    // Comparing presence with idr checks both directions: a missing set on an IDR unit fails, and
    // so does a set on any other unit.
    EXPECT_EQ(std::count(types.begin(), types.end(), sequence) > 0, idr) << i;
    EXPECT_EQ(std::count(types.begin(), types.end(), picture) > 0, idr) << i;
  }
}

// One device capability set with the results expected from it: yuv422 and tenBit go into the
// device, profileAfter is what creation leaves in the record, and the two strings are what the
// probe prints for the stream.
struct HevcCapabilityCase {
  const char* name;
  int yuv422;
  int tenBit;
  INT profileAfter;
  const char* probeProfile;
  const char* pixelFormat;
};

class NvEncHevcCapabilitySets : public ::testing::TestWithParam<HevcCapabilityCase> {};

TEST_P(NvEncHevcCapabilitySets, Main422TenFallsBackAsTheEncoderAllows) {
  const HevcCapabilityCase& set = GetParam();
  EmulatedNvencSettings settings;
  settings.yuv422 = set.yuv422;
  settings.tenBit = set.tenBit;
  ScopedEmulatedNvenc device(settings);
  TemporaryFolder folder;
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto logger = RecordingTeskLogger::Create();
  TeskHevcEncodeParam record = NvHevcSettings();
  // Profile 14 is Main 4:2:2 10, the most demanding request here, so either missing capability
  // forces a fallback.
  record.Profile = 14;
  record.BitDepth = 10;
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(CNvEncHevcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), &record),
            S_OK);
  // Creation writes its decision back into the caller's record. Without 4:2:2 the 14 becomes 6,
  // and without ten bits it becomes 5 whether or not 4:2:2 is there.
  EXPECT_EQ(record.Profile, set.profileAfter);
  EXPECT_EQ(record.UsedEncodeDevice, 2);
  // The message must appear exactly when the capability is missing, so a needless one fails as
  // well.
  EXPECT_EQ(logger->Contains(Level::Info, L"4:2:2 encoding is not supported."), set.yuv422 == 0);
  EXPECT_EQ(logger->Contains(Level::Info, L"10bit encoding is not supported."), set.tenBit == 0);
  const auto stream = folder.File("out.hevc");
  EncodeToFile(*encoder, format.Get(), 12, stream);
  const std::string probe = ProbeStream(stream, "profile,pix_fmt");
  // The closing newline makes the match exact; without it "profile=Main" would also be found in
  // "profile=Main 10".
  EXPECT_NE(probe.find(std::string("profile=") + set.probeProfile + "\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find(std::string("pix_fmt=") + set.pixelFormat), std::string::npos) << probe;
  EXPECT_EQ(DecodedFrames(stream), 12);

  // The kept copy already holds the changed profile: Reopen decides alike.
  ASSERT_EQ(encoder->Reopen(), S_OK);
  // A second file name keeps this probe from reading the first stream. EncodeToFile sets a new
  // multiplexer and opens the encoder again, which the Reopen above makes possible.
  const auto again = folder.File("again.hevc");
  EncodeToFile(*encoder, format.Get(), 4, again);
  EXPECT_NE(ProbeStream(again, "profile").find(std::string("profile=") + set.probeProfile + "\n"), std::string::npos);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sets, NvEncHevcCapabilitySets,
                         ::testing::Values(HevcCapabilityCase{"FullCaps", 1, 1, 14, "Rext", "yuv422p10le"},
                                           HevcCapabilityCase{"No422", 0, 1, 6, "Main 10", "yuv420p10le"},
                                           HevcCapabilityCase{"No422No10Bit", 0, 0, 5, "Main", "yuv420p"},
                                           HevcCapabilityCase{"No10Bit", 1, 0, 5, "Main", "yuv420p"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Asks for ten bits on a device with and without them; the second must still create an encoder and
// quietly deliver eight bits.
TEST(NvEncConfiguration, Av1TenBitFollowsTheCapability) {
  for (const int tenBit : {1, 0}) {
    EmulatedNvencSettings settings;
    settings.tenBit = tenBit;
    ScopedEmulatedNvenc device(settings);
    TemporaryFolder folder;
    const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
    TeskAv1EncodeParam record = NvAv1Settings();
    record.BitDepth = 10;
    ComPtr<ITeskVideoEncoder> encoder;
    ASSERT_EQ(CNvEncAv1Encoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &record), S_OK);
    const auto stream = folder.File("out.obu");
    EncodeToFile(*encoder, format.Get(), 8, stream);
    // The eight-bit pattern ends in a newline because "pix_fmt=yuv420p" alone would also match
    // yuv420p10le.
    EXPECT_NE(ProbeStream(stream, "pix_fmt").find(tenBit ? "yuv420p10le" : "pix_fmt=yuv420p\n"), std::string::npos)
        << tenBit;
    EXPECT_EQ(DecodedFrames(stream), 8);
  }
}

TEST(NvEncConfiguration, SlicesParameterSetsAndDelimitersFollowTheRecord) {
  ScopedEmulatedNvenc device;
  TemporaryFolder folder;
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  for (const INT slices : {0, 4}) {
    TeskAvcEncodeParam avc = NvAvcSettings();
    avc.SliceNum = slices;
    ComPtr<ITeskVideoEncoder> encoder;
    ASSERT_EQ(CNvEncAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &avc), S_OK);
    const auto stream = folder.File("slices" + std::to_string(slices) + ".h264");
    const auto units = EncodeToFile(*encoder, format.Get(), 30, stream);
    const std::string trace = TraceHeaders(stream);
    // At least three IDR units among 30 make the next check cover repeated parameter sets, not
    // just those at the start.
    EXPECT_GE(Idrs(units), 3u);
    ExpectParameterSetsBeforeEachIdr(units, false);
    EXPECT_EQ(Occurrences(trace, "] Access Unit Delimiter\n"), 30u) << slices;
    // Zero leaves one slice per picture, so 30 headers; four slices give 4 * 30 = 120.
    EXPECT_EQ(Occurrences(trace, "] Slice Header\n"), slices ? 120u : 30u);
  }
  TeskHevcEncodeParam hevc = NvHevcSettings();
  hevc.SliceNum = 3;
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(CNvEncHevcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &hevc), S_OK);
  const auto stream = folder.File("out.hevc");
  const auto units = EncodeToFile(*encoder, format.Get(), 30, stream);
  const std::string trace = TraceHeaders(stream);
  ExpectParameterSetsBeforeEachIdr(units, true);
  EXPECT_EQ(Occurrences(trace, "] Access Unit Delimiter\n"), 30u);
  // Three slices in each of 30 pictures make 90 segment headers.
  EXPECT_EQ(Occurrences(trace, "] Slice Segment Header\n"), 90u);
}

TEST(NvEncConfiguration, FieldOrderAndColourReachTheStream) {
  struct Case {
    int fieldCaps;
    INT convertColour;
    INT primaries;
    const char* fieldOrder;
    const char* colour;
  };
  // The rows vary one thing at a time: no field support falls back to progressive, primaries of
  // 300 are reported as invalid and come out as unknown, and with the conversion switched off the
  // colour stays unknown without a warning.
  const Case cases[] = {
      {1, 1, 1, "field_order=tt", "color_primaries=bt709"},
      {0, 1, 1, "field_order=progressive", "color_primaries=bt709"},
      {1, 1, 300, "field_order=tt", "color_primaries=unknown"},
      {1, 0, 0, "field_order=tt", "color_primaries=unknown"},
  };
  for (const Case& c : cases) {
    EmulatedNvencSettings settings;
    settings.fieldEncoding = c.fieldCaps;
    ScopedEmulatedNvenc device(settings);
    TemporaryFolder folder;
    const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
    // The source is marked as interlaced in every row, so only the device capability decides
    // between tt and progressive.
    format->SetFieldOrder(0);
    const auto logger = RecordingTeskLogger::Create();
    TeskAvcEncodeParam avc = NvAvcSettings();
    avc.bConvertColorDescription = c.convertColour;
    avc.ColorPrimaries = c.primaries;
    avc.TransferCharacteristics = 1;
    avc.MatrixCoefficients = 1;
    ComPtr<ITeskVideoEncoder> encoder;
    ASSERT_EQ(CNvEncAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), &avc),
              S_OK);
    const auto stream = folder.File("out.h264");
    EncodeToFile(*encoder, format.Get(), 10, stream);
    const std::string probe = ProbeStream(stream, "field_order,color_primaries");
    EXPECT_NE(probe.find(c.fieldOrder), std::string::npos) << probe << c.primaries;
    EXPECT_NE(probe.find(c.colour), std::string::npos) << probe << c.primaries;
    EXPECT_EQ(logger->Contains(Level::Warn, L"color description value is invalid"), c.primaries == 300);
    EXPECT_EQ(DecodedFrames(stream), 10);
  }
}

TEST(NvEncConfiguration, SizeChecksAndCapabilityRefusalsGiveTheirCodes) {
  EmulatedNvencSettings settings;
  settings.maxWidth = 320;
  settings.maxHeight = 240;
  ScopedEmulatedNvenc device(settings);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  TeskAvcEncodeParam avc = NvAvcSettings();
  const auto fits = MakeFormat(VideoFourCC_NV12, 320, 240);
  EXPECT_EQ(CNvEncAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), fits.Get(), &avc), S_OK);
  encoder = nullptr;
  // Only the width passes the limit, by two. The 320x240 creation above shows that the limit
  // itself is still allowed.
  const auto wide = MakeFormat(VideoFourCC_NV12, 322, 240);
  EXPECT_EQ(CNvEncAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), wide.Get(), &avc),
            TESK_E_IMAGE_SIZE);
  EXPECT_TRUE(logger->Contains(
      Level::Error, L"indicated frame size (322, 240) is not supported. supported max frame size is (320, 240)"));
  // A refused creation must leave the out pointer empty.
  EXPECT_FALSE(encoder);

  // An API older than 13.0 ends the helper's creation; a device without the
  // codec answers no size for it.
  struct Refusal {
    // The major version sits above the low four bits, which hold the minor one: (12 << 4) | 2 is
    // 194 for 12.2, and 13 << 4 is 208 for 13.0.
    unsigned int apiVersion;
    HRESULT result;
    const wchar_t* line;
  };
  for (const Refusal& refusal : {Refusal{(12u << 4) | 2u, TESK_E_NVENC_INIT, L"NVENCException : 15"},
                                 Refusal{13u << 4, TESK_E_IMAGE_SIZE,
                                         L"indicated frame size (320, 240) is not supported. supported max frame "
                                         L"size is (0, 0)"}}) {
    EmulatedNvencSettings refusing;
    refusing.maxApiVersion = refusal.apiVersion;
    refusing.av1 = false;
    // Installed while the outer device is still in scope; the expected results depend on these
    // inner settings taking over for the iteration. AV1 is off in both rows, so the first also
    // shows that the version check comes before the size check.
    ScopedEmulatedNvenc older(refusing);
    const auto log = RecordingTeskLogger::Create();
    TeskAv1EncodeParam av1 = NvAv1Settings();
    EXPECT_EQ(CNvEncAv1Encoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), log.Get(), fits.Get(), &av1),
              refusal.result);
    EXPECT_TRUE(log->Contains(Level::Error, refusal.line));
  }
}

TEST(NvEncSettingsTables, PresetsProfilesLevelsAndFailures) {
  // The same preset number means different things per codec: 0 is P3 for H.264 but P5 for HEVC.
  EXPECT_TRUE(NvEncPresetOf(NvEncCodec::Avc, 0) == NV_ENC_PRESET_P3_GUID);
  EXPECT_TRUE(NvEncPresetOf(NvEncCodec::Hevc, 0) == NV_ENC_PRESET_P5_GUID);
  EXPECT_TRUE(NvEncPresetOf(NvEncCodec::Av1, 8) == NV_ENC_PRESET_P5_GUID);
  EXPECT_TRUE(NvEncPresetOf(NvEncCodec::Avc, 2) == NV_ENC_PRESET_P5_GUID);
  EXPECT_TRUE(NvEncPresetOf(NvEncCodec::Hevc, 2) == NV_ENC_PRESET_P6_GUID);
  EXPECT_TRUE(NvEncPresetOf(NvEncCodec::Avc, 7) == NV_ENC_PRESET_P1_GUID);
  EXPECT_STREQ(NvEncProfileOf(NvEncCodec::Avc, 4).name, L"High");
  EXPECT_STREQ(NvEncProfileOf(NvEncCodec::Avc, 2).name, L"Baseline");
  EXPECT_STREQ(NvEncProfileOf(NvEncCodec::Hevc, 14).name, L"Main 4:2:2 10");
  EXPECT_EQ(NvEncLevelOf(NvEncCodec::Avc, 41), 41u);
  EXPECT_EQ(NvEncLevelOf(NvEncCodec::Avc, 14), 0u);
  // The record holds ten times the level. HEVC wants thirty times it, so 41 becomes 4.1 * 30 =
  // 123, while H.264 takes 41 as it is and answers 0 for the unknown 14.
  EXPECT_EQ(NvEncLevelOf(NvEncCodec::Hevc, 41), 123u);
  EXPECT_EQ(NvEncLevelOf(NvEncCodec::Av1, 20), 0u);
  // AV1 counts four minor steps per major level from 2.0: 63 gives (6 - 2) * 4 + 3 = 19 and 20
  // gives 0. As 0 is a real level here, unknown values such as 44, whose minor part exceeds 3,
  // answer autoselect instead.
  EXPECT_EQ(NvEncLevelOf(NvEncCodec::Av1, 63), 19u);
  EXPECT_EQ(NvEncLevelOf(NvEncCodec::Av1, 0), platform::hw::kNvEncLevelAv1Autoselect);
  EXPECT_EQ(NvEncLevelOf(NvEncCodec::Av1, 44), platform::hw::kNvEncLevelAv1Autoselect);
  EXPECT_DOUBLE_EQ(NvEncLevelLogValue(NvEncCodec::Avc, 41), 4.1);
  EXPECT_DOUBLE_EQ(NvEncLevelLogValue(NvEncCodec::Hevc, 123), 4.1);
  // The way back for the log: 9 is 2 + 9 / 4 = 4 with remainder 1, so 4.1. Autoselect has no
  // number and logs 0.0.
  EXPECT_DOUBLE_EQ(NvEncLevelLogValue(NvEncCodec::Av1, 9), 4.1);
  EXPECT_DOUBLE_EQ(NvEncLevelLogValue(NvEncCodec::Av1, platform::hw::kNvEncLevelAv1Autoselect), 0.0);
  EXPECT_EQ(NvEncInitFailure(platform::hw::kNvEncOutOfMemory), TESK_E_NVENC_MEMORY);
  EXPECT_EQ(NvEncInitFailure(platform::hw::kNvEncUnsupportedParam), TESK_E_NVENC_PARAMETER);
  // Only some failures have their own code; the generic one answers the plain initialisation
  // error.
  EXPECT_EQ(NvEncInitFailure(platform::hw::kNvEncGeneric), TESK_E_NVENC_INIT);
}

}  // namespace
