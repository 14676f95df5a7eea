/*
 * Drives the QSV H.264 encoder over a software implementation and an emulated GPU, with a
 * recording multiplexer as the receiver. The usual path is to create the encoder from a format and
 * settings, set the multiplexer, open, push pictures, and then flush, reopen or close. Pictures
 * come out with a delay, so the unit counts are checked after one of those last steps. Several
 * tests let ffprobe and ffmpeg judge the stream, so both have to be installed. Runtime faults are
 * a global setting, applied once the encoder is open and cleared again after the test.
 */
#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "QsvTestMedia.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "platform/gfx/HostD3D11Device.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// Leaves the soft implementation without faults, whatever a test set.
class QsvAvcEncoder : public ::testing::Test {
 protected:
  void TearDown() override { platform::hw::SetSoftVplFaults({}); }

  // Takes the settings by value, so what CreateInstance writes back into them is lost to the
  // caller; a test that needs UsedEncodeDevice calls CreateInstance itself. Without a log of its
  // own the encoder writes to the fixture's logger. ASSERT macros cannot be used in a function
  // that returns a value, so callers check the result for null.
  ComPtr<ITeskVideoEncoder> Create(IRovaVideoInfo* format, TeskAvcEncodeParam settings, ITeskLogger* log = nullptr) {
    ComPtr<ITeskVideoEncoder> encoder;
    EXPECT_EQ(
        CQSVAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), log ? log : logger.Get(), format, &settings),
        S_OK);
    return encoder;
  }

  const ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
};

// Joins the logged errors into one text for failure messages. Each wide character is narrowed to a
// char, which keeps plain ASCII text intact.
std::string Errors(RecordingTeskLogger& log) {
  std::string text;
  for (const auto& line : log.Texts(Level::Error)) text += std::string(line.begin(), line.end()) + "\n";
  return text;
}

// Splits a tool's output into lines and drops the empty ones, so callers may look at the first
// character without a length check.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Pushes 60 pictures through one stream and checks it twice: the units as the multiplexer received
// them, then the written file as ffprobe and ffmpeg read it.
TEST_F(QsvAvcEncoder, SixtyNv12FramesMakeAStreamFfprobeAndFfmpegAccept) {
  TemporaryFolder folder;
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  TeskAvcEncodeParam settings = AvcSettings();
  settings.Profile = 3;  // Main
  settings.Level = 31;
  const auto encoder = Create(format.Get(), settings);
  ASSERT_TRUE(encoder);
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  for (int i = 0; i < 60; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK) << i;
  ASSERT_EQ(encoder->Flush(), S_OK);
  ASSERT_EQ(encoder->Close(), S_OK);
  EXPECT_EQ(encoder->Close(), S_OK);

  const auto units = multiplexer->Units();
  ASSERT_EQ(units.size(), 60u);
  EXPECT_EQ(units.front().pictureType, TeskPicture_Idr);
  EXPECT_EQ(units.front().time, 0);
  // Units arrive in decode order. With bidirectional pictures the display times are then out of
  // order, as in 0, 2, 1, so they are sorted before the check that none is missing or doubled.
  std::vector<INT64> times;
  for (std::size_t i = 0; i < units.size(); ++i) {
    times.push_back(units[i].time);
    if (i > 0) {
      // Decode times must rise strictly, and no picture may be decoded later than it is shown.
      // Containers rely on both.
      EXPECT_GT(units[i].decodeTime, units[i - 1].decodeTime) << i;
    }
    EXPECT_LE(units[i].decodeTime, units[i].time) << i;
  }
  std::sort(times.begin(), times.end());
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], static_cast<INT64>(i) * kFrameTicks);
  // Without a bidirectional picture the ordering checks above would pass without having tested any
  // reordering.
  EXPECT_TRUE(std::any_of(units.begin(), units.end(),
                          [](const auto& unit) { return unit.pictureType == TeskPicture_Bidirectional; }));

  const auto stream = folder.File("out.h264");
  WriteStream(units, stream);
  // With -count_frames ffprobe decodes the stream to count its frames, so nb_read_frames reflects
  // pictures that could be read and not a header value. Level 31 is H.264 level 3.1.
  const ProgramResult probe = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
       "stream=codec_name,profile,level,width,height,nb_read_frames", "-of", "default=nw=1", stream.string()});
  ASSERT_EQ(probe.exitCode, 0) << probe.errors;
  EXPECT_NE(probe.output.find("codec_name=h264"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("profile=Main"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("level=31"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("width=320"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("height=240"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("nb_read_frames=60"), std::string::npos) << probe.output;

  // -xerror makes ffmpeg stop with a failure at a decoding error instead of concealing it.
  const ProgramResult decoded =
      RunProgram({"ffmpeg", "-v", "error", "-xerror", "-i", stream.string(), "-f", "framemd5", "-"});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
  EXPECT_TRUE(decoded.errors.empty()) << decoded.errors;
  std::size_t frames = 0;
  // framemd5 writes one line for each frame after header lines that begin with '#'.
  for (const auto& line : Lines(decoded.output))
    if (line[0] != '#') ++frames;
  EXPECT_EQ(frames, 60u);
}

// Writes two files with one encoder, each to its own multiplexer. The first ends with Reopen and
// the second with Flush; both must deliver their 20 pictures in full. The times run on, so the
// second file starts at 20 * kFrameTicks, and its first picture must still be an IDR that decodes
// without the first file.
TEST_F(QsvAvcEncoder, ReopenStartsTheNextFileWithParameterSetsAndAnIdrPicture) {
  TemporaryFolder folder;
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto encoder = Create(format.Get(), AvcSettings());
  ASSERT_TRUE(encoder);
  for (int file = 0; file < 2; ++file) {
    const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    for (int i = 0; i < 20; ++i)
      ASSERT_EQ(encoder->SetVideoFrame((file * 20 + i) * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
    if (file == 0) {
      // The pictures still inside the encoder end this file.
      ASSERT_EQ(encoder->Reopen(), S_OK);
      EXPECT_EQ(encoder->GetBitrate(), 1000000);
    } else {
      ASSERT_EQ(encoder->Flush(), S_OK);
    }
    const auto units = multiplexer->Units();
    ASSERT_EQ(units.size(), 20u) << file;
    EXPECT_EQ(units.front().pictureType, TeskPicture_Idr) << file;
    EXPECT_EQ(units.front().time, file * 20 * kFrameTicks);
    const auto stream = folder.File("part" + std::to_string(file) + ".h264");
    WriteStream(units, stream);
    // trace_headers prints the header fields to the error output at the info level, hence -v info
    // and the reading of trace.errors below.
    const ProgramResult trace = RunProgram(
        {"ffmpeg", "-v", "info", "-i", stream.string(), "-c:v", "copy", "-bsf:v", "trace_headers", "-f", "null", "-"});
    ASSERT_EQ(trace.exitCode, 0) << trace.errors;
    // The NAL unit types in stream order: a sequence parameter set first,
    // and the first picture an IDR slice (5), not a plain one (1).
    std::vector<int> types;
    // A traced field ends in "= value", so the number after the last '=' is the NAL unit type.
    for (const auto& line : Lines(trace.errors))
      if (line.find("nal_unit_type") != std::string::npos) types.push_back(std::stoi(line.substr(line.rfind('=') + 1)));
    ASSERT_FALSE(types.empty()) << file;
    // Type 7 is the sequence parameter set. A decoder that starts with this file needs it before
    // the first slice.
    EXPECT_EQ(types.front(), 7) << file;
    const auto slice = std::find_if(types.begin(), types.end(), [](int type) { return type == 1 || type == 5; });
    ASSERT_NE(slice, types.end());
    EXPECT_EQ(*slice, 5) << file;
  }
}

// Walks through the rules around the encoder's life: what is allowed before a multiplexer is set,
// which multiplexer counts, and what the calls answer after Close.
TEST_F(QsvAvcEncoder, MultiplexerAndInfoRulesAndCloseTwice) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 64);
  const auto encoder = Create(format.Get(), AvcSettings());
  ASSERT_TRUE(encoder);
  EXPECT_EQ(encoder->GetCodecType(), TeskCodec_H264);
  EXPECT_EQ(encoder->GetBitrate(), 1000000);
  ComPtr<IRovaVideoInfo> first;
  ComPtr<IRovaVideoInfo> second;
  ASSERT_EQ(encoder->GetVideoInfo(first.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(encoder->GetVideoInfo(second.ReleaseAndGetAddressOf()), S_OK);
  // GetVideoInfo hands out the very object the encoder was created with, at both calls, and not a
  // copy.
  EXPECT_EQ(first.Get(), format.Get());
  EXPECT_EQ(second.Get(), format.Get());

  // Without a multiplexer: Open refuses, Flush has nothing to deliver to.
  EXPECT_EQ(encoder->Open(), TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(encoder->Flush(), S_OK);
  const auto multiplexer = RecordingMultiplexer::Create();
  const auto other = RecordingMultiplexer::Create();
  EXPECT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  EXPECT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  // The multiplexer set last receives the units: the first one stays empty below and the other
  // gets all five.
  EXPECT_EQ(encoder->SetMultiplexer(other.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
  ASSERT_EQ(encoder->Flush(), S_OK);
  EXPECT_TRUE(multiplexer->Units().empty());
  const auto units = other->Units();
  ASSERT_EQ(units.size(), 5u);
  // Without ITeskMultiplexer3 the picture kind and decode time are not given.
  EXPECT_EQ(units.front().pictureType, TeskPicture_Unknown);
  EXPECT_EQ(encoder->Close(), S_OK);
  EXPECT_EQ(encoder->Close(), S_OK);
  // Flush answers S_OK on an encoder that was not opened yet, but S_FALSE once it has been closed.
  EXPECT_EQ(encoder->Flush(), S_FALSE);
  EXPECT_EQ(encoder->SetMultiplexer(nullptr), S_OK);
  EXPECT_TRUE(logger->Contains(Level::Info, L"CQSVAvcEncoder::Init()"));
}

TEST_F(QsvAvcEncoder, SessionsFallBackOnTheSoftImplementationAndNeverClaimHardware) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 64);
  // Just device 1 leads to an attempt at a hardware session, which fails here with a warning and
  // falls back. Devices 0 and 5 go to the soft implementation directly, so no warning may appear.
  const struct {
    INT device;
    bool hardwareTried;
  } cases[] = {{1, true}, {0, false}, {5, false}};
  for (const auto& c : cases) {
    const auto log = RecordingTeskLogger::Create();
    TeskAvcEncodeParam settings = AvcSettings();
    settings.EncodeDevice = c.device;
    // Starts at a value that is not a valid outcome here, so the 0 checked below must have been
    // written by CreateInstance.
    settings.UsedEncodeDevice = 7;
    ComPtr<ITeskVideoEncoder> encoder;
    ASSERT_EQ(CQSVAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), log.Get(), format.Get(), &settings),
              S_OK);
    EXPECT_EQ(settings.UsedEncodeDevice, 0) << c.device;
    EXPECT_EQ(log->Contains(Level::Warn, L"m_pMFXSession->InitEx(HARDWARE) failed"), c.hardwareTried) << c.device;
    EXPECT_TRUE(log->Contains(Level::Info, L"CQSVBaseEncoder::InitSession(), result GPU : 0"));
    EXPECT_TRUE(log->Contains(Level::Info, L"enum impl : soft implementation"));
    EXPECT_TRUE(log->Contains(Level::Info, L"profile : 00000064, width range : 16 - 4096, height range : 16 - 4096"));
    EXPECT_FALSE(log->Contains(Level::Warn, L"No candidate encoding preset found"));
  }
}

// On the emulated GPU the hardware session opens and a BT.2020 description
// is signalled; the soft implementation drops it with its warning.
TEST_F(QsvAvcEncoder, TheEmulatedHardwareKeepsWhatTheSoftImplementationDrops) {
  for (const bool emulated : {true, false}) {
    ScopedEnvironment environment;
    // Set before the encoder is created, because the session and its implementation are chosen
    // during creation.
    environment.Set("VYRA_TEST_EMULATED_GPU", emulated ? "1" : "0");
    TemporaryFolder folder;
    const auto log = RecordingTeskLogger::Create();
    const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
    TeskAvcEncodeParam settings = AvcSettings();
    settings.EncodeDevice = 1;
    settings.bConvertColorDescription = 1;
    // In the H.264 code points 9 is BT.2020 for primaries and matrix, and 1 is BT.709 for the
    // transfer. ffprobe prints the primaries as bt2020 when the stream carries them.
    settings.ColorPrimaries = 9;
    settings.TransferCharacteristics = 1;
    settings.MatrixCoefficients = 9;
    const auto encoder = Create(format.Get(), settings, log.Get());
    ASSERT_TRUE(encoder);
    EXPECT_EQ(log->Contains(Level::Info, L"CQSVBaseEncoder::InitSession(), result GPU : 1"), emulated);
    EXPECT_EQ(log->Contains(Level::Info, L"enum impl : emulated GPU"), emulated);
    // The drop is expected in two places: as a warning when the encoder is created, and as the
    // absence of bt2020 in the finished stream.
    EXPECT_EQ(log->Contains(Level::Warn, L"color description param is invalid"), !emulated);
    const auto multiplexer = RecordingMultiplexer::Create();
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    for (int i = 0; i < 30; ++i)
      ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
    ASSERT_EQ(encoder->Flush(), S_OK);
    ASSERT_EQ(multiplexer->Units().size(), 30u);
    const auto stream = folder.File("out.h264");
    WriteStream(multiplexer->Units(), stream);
    const ProgramResult probe = RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "stream=color_primaries", "-of", "default=nw=1", stream.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    EXPECT_EQ(probe.output.find("bt2020") != std::string::npos, emulated) << probe.output;
  }
}

// A Direct3D 11 texture frame is read through its mapping and encodes to the
// same stream as a system-memory frame with the same pixels.
TEST_F(QsvAvcEncoder, TextureFramesEncodeAsTheirSystemMemoryTwins) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 48);
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf(), {}), S_OK);
  std::vector<std::vector<BYTE>> streams;
  for (const bool texture : {false, true}) {
    const auto encoder = Create(format.Get(), AvcSettings());
    ASSERT_TRUE(encoder);
    const auto multiplexer = RecordingMultiplexer::Create();
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    for (int i = 0; i < 8; ++i) {
      ComPtr<IRovaVideoFrame> frame = MovingPicture(format.Get(), i);
      if (texture) {
        const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
        ComPtr<IRovaVideoFrame> onDevice;
        ASSERT_EQ(
            CreateRovaD3D11TextureVideoFrame(onDevice.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
        const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(onDevice.Get());
        ASSERT_TRUE(raw);
        BYTE* pixels = nullptr;
        INT pitch = 0;
        ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
        // An NV12 picture of 64x48 has 48 luma rows and 24 rows of interleaved chroma, 72 in all,
        // each 64 bytes wide. The copy goes row by row because the mapping's pitch may be larger
        // than the 64 bytes of the source row.
        for (int row = 0; row < 48 * 3 / 2; ++row)
          std::memcpy(pixels + row * pitch, memory->GetBufferPointer() + row * 64, 64);
        // The mapping is given back before the frame goes to the encoder, which maps the texture
        // itself.
        raw->Unlock();
        frame = onDevice;
      }
      ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, frame.Get(), 0), S_OK) << texture << i;
    }
    ASSERT_EQ(encoder->Flush(), S_OK);
    std::vector<BYTE> bytes;
    for (const auto& unit : multiplexer->Units()) bytes.insert(bytes.end(), unit.data.begin(), unit.data.end());
    streams.push_back(bytes);
  }
  // Two empty streams would also compare equal, so this check has to accompany the next one.
  EXPECT_FALSE(streams[0].empty());
  EXPECT_EQ(streams[0], streams[1]);
}

// The limit of 4096 is inclusive and applies to width and height separately: 4096 passes, while
// 4112, the next multiple of 16, is refused in either direction. A refusal leaves the result
// pointer null and logs the supported maximum.
TEST_F(QsvAvcEncoder, SizesPastTheImplementationsMaximumAreRefused) {
  const struct {
    INT width;
    INT height;
    HRESULT result;
  } cases[] = {{4096, 64, S_OK}, {4112, 64, TESK_E_IMAGE_SIZE}, {64, 4112, TESK_E_IMAGE_SIZE}};
  for (const auto& c : cases) {
    const auto log = RecordingTeskLogger::Create();
    const auto format = MakeFormat(VideoFourCC_NV12, c.width, c.height);
    TeskAvcEncodeParam settings = AvcSettings();
    settings.Level = 0;
    ComPtr<ITeskVideoEncoder> encoder;
    EXPECT_EQ(CQSVAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), log.Get(), format.Get(), &settings),
              c.result)
        << c.width << "x" << c.height;
    EXPECT_EQ(encoder.Get() != nullptr, c.result == S_OK);
    EXPECT_EQ(log->Contains(Level::Error, L"is not supported. supported max frame size is (4096, 4096)"),
              c.result != S_OK);
  }
}

TEST_F(QsvAvcEncoder, FramesOfAnotherSizeOrFormatAreRefusedAndTheEncoderGoesOn) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 64);
  const auto encoder = Create(format.Get(), AvcSettings());
  ASSERT_TRUE(encoder);
  const auto multiplexer = RecordingMultiplexer::Create();
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  const auto larger = MakeFormat(VideoFourCC_NV12, 80, 64);
  const auto gray = MakeFormat(RovaFourCC("GRAY"), 64, 64);
  int good = 0;
  // The index modulo 3 picks the format: 0 the right one, 1 a wider one, 2 an unsupported one. Of
  // 12 pictures those at 0, 3, 6 and 9 are good, so four units must come out, and a refusal in
  // between must not disturb them.
  for (int i = 0; i < 12; ++i) {
    const ComPtr<IRovaVideoInfo>& chosen = i % 3 == 1 ? larger : i % 3 == 2 ? gray : format;
    const HRESULT hr = encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(chosen.Get(), i).Get(), 0);
    if (chosen.Get() == format.Get()) {
      EXPECT_EQ(hr, S_OK) << i;
      ++good;
    } else {
      EXPECT_EQ(hr, TESK_E_FRAME_NOT_SUBMITTED) << i;
    }
  }
  EXPECT_EQ(encoder->SetVideoFrame(0, nullptr, 0), TESK_E_FRAME_NOT_SUBMITTED);
  ASSERT_EQ(encoder->Flush(), S_OK);
  EXPECT_EQ(multiplexer->Units().size(), static_cast<std::size_t>(good));
  // The return code is the same for the refusals, so the log is what tells a wrong size from a
  // wrong format.
  EXPECT_TRUE(logger->Contains(Level::Error, L"frame size (80, 64) differs from the encoder's (64, 64)"));
  EXPECT_TRUE(logger->Contains(Level::Error, L"is not supported"));
}

// Sets one fault at a time on a running encoder and checks the first failing answer, the logged
// line and a clean end. MFX_ERR_DEVICE_FAILED is -17, which is the number in the expected lines.
TEST_F(QsvAvcEncoder, AFailingSoftImplementationGivesItsCodesAndNeverHangs) {
  // The faults reach the soft implementation's sessions that the emulated GPU serves.
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  using platform::hw::SoftVplFaults;
  const struct {
    const char* name;
    SoftVplFaults faults;
    HRESULT firstFailure;
    const wchar_t* line;
  } cases[] = {
      {"encode fails", {.encodeStatus = MFX_ERR_DEVICE_FAILED}, TESK_E_ENCODER_RESOURCES, L"EncodeFrame() failed -17"},
      {"sync times out",
       {.syncTimesOut = true},
       TESK_E_FRAME_NOT_SUBMITTED,
       L"SyncOperation() failed 1, m_TaskBufferStart"},
      {"sync fails", {.syncStatus = MFX_ERR_DEVICE_FAILED}, TESK_E_DEVICE, L"SyncOperation() failed -17"},
      // A runtime asking for more room than the buffer has already.
      {"short buffer",
       {.notEnoughBufferAnswers = 1},
       TESK_E_ENCODER_RESOURCES,
       L"m_pMFXEnc->ExtendMfxBitstream() failed -3"},
      {"buffer size unknown",
       {.notEnoughBufferAnswers = 100, .failGetVideoParam = true},
       TESK_E_ENCODER_RESOURCES,
       L"m_pMFXEnc->GetVideoParam() failed -17"},
  };
  for (const auto& c : cases) {
    platform::hw::SetSoftVplFaults({});
    const auto log = RecordingTeskLogger::Create();
    const auto format = MakeFormat(VideoFourCC_NV12, 64, 64);
    TeskAvcEncodeParam settings = AvcSettings();
    settings.EncodeQuality = 7;
    const auto encoder = Create(format.Get(), settings, log.Get());
    ASSERT_TRUE(encoder) << c.name;
    const auto multiplexer = RecordingMultiplexer::Create();
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    // Fill the ring first, so a failing wait shows at the next picture.
    int sent = 0;
    // The first delivered unit shows that the encoder has begun to wait for finished tasks, so a
    // later picture will run into a failing wait as well. The limit of 60 ends the loop if no unit
    // ever comes.
    for (; sent < 60 && multiplexer->Units().empty(); ++sent)
      ASSERT_EQ(encoder->SetVideoFrame(sent * kFrameTicks, MovingPicture(format.Get(), sent).Get(), 0), S_OK);
    // Set after Open and the warm-up, so the fault hits the encoding of pictures and not the
    // creation of the session.
    platform::hw::SetSoftVplFaults(c.faults);
    HRESULT hr = S_OK;
    // A fault may show a few pictures late, so up to eight are sent; the loop stops at the first
    // failure, which is the one compared.
    for (int i = 0; i < 8 && hr == S_OK; ++i)
      hr = encoder->SetVideoFrame((sent + i) * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0);
    EXPECT_EQ(hr, c.firstFailure) << c.name;
    EXPECT_TRUE(log->Contains(Level::Error, c.line)) << c.name << " " << Errors(*log);
    // Close succeeds even after a failure, so a caller can release the encoder in the usual way.
    EXPECT_EQ(encoder->Close(), S_OK) << c.name;
    // Nothing reaches the multiplexer after Close, however the runtime answers later.
    platform::hw::SetSoftVplFaults({});
    // The count is taken after Close, so units delivered by Close itself are allowed; the calls
    // that follow may add none.
    const std::size_t closed = multiplexer->Units().size();
    EXPECT_EQ(encoder->Flush(), S_FALSE);
    EXPECT_EQ(encoder->Close(), S_OK);
    EXPECT_EQ(multiplexer->Units().size(), closed) << c.name;
  }
}

// The last pictures of a stream come out of the encoder while Flush drains
// it; one that cannot be had or is refused cuts the file short, and Flush
// says so.
TEST_F(QsvAvcEncoder, AFlushWhoseLastPicturesAreLostAnswersTheFailure) {
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  // refusal is what the multiplexer answers to a push, and result is what Flush must return. A
  // wait that times out gives TESK_E_ENCODER_RESOURCES here but TESK_E_FRAME_NOT_SUBMITTED from
  // SetVideoFrame. A full disk also becomes the resources code, so the multiplexer's own reason
  // does not come through Flush. The last case is the control without a fault.
  const struct {
    const char* name;
    platform::hw::SoftVplFaults faults;
    HRESULT refusal;
    HRESULT result;
  } cases[] = {
      {"sync fails", {.syncStatus = MFX_ERR_DEVICE_FAILED}, S_OK, TESK_E_DEVICE},
      {"sync times out", {.syncTimesOut = true}, S_OK, TESK_E_ENCODER_RESOURCES},
      {"multiplexer refuses", {}, TESK_E_DISK_FULL, TESK_E_ENCODER_RESOURCES},
      {"nothing goes wrong", {}, S_OK, S_OK},
  };
  for (const auto& c : cases) {
    platform::hw::SetSoftVplFaults({});
    const auto log = RecordingTeskLogger::Create();
    const auto format = MakeFormat(VideoFourCC_NV12, 64, 64);
    const auto encoder = Create(format.Get(), AvcSettings(), log.Get());
    ASSERT_TRUE(encoder) << c.name;
    const auto multiplexer = RecordingMultiplexer::Create();
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    // Two pictures: both still in the encoder or the ring when the drain begins.
    for (int i = 0; i < 2; ++i)
      ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK) << c.name;
    // Makes sure that the pictures are still pending; had they come out already, the faults set
    // next would have nothing to hit.
    ASSERT_TRUE(multiplexer->Units().empty()) << c.name;
    platform::hw::SetSoftVplFaults(c.faults);
    multiplexer->AnswerPushesWith(c.refusal);
    EXPECT_EQ(encoder->Flush(), c.result) << c.name << " " << Errors(*log);
    EXPECT_EQ(log->Contains(Level::Error, L"CQSVBaseEncoder::Flush() - SynchronizeFirstTask() failed"),
              c.result != S_OK)
        << c.name;
    platform::hw::SetSoftVplFaults({});
    EXPECT_EQ(encoder->Close(), S_OK) << c.name;
  }
}

// A buffer that is really too small is enlarged and the picture goes through, whereas a complaint
// the encoder cannot answer by growing costs that one picture.
TEST_F(QsvAvcEncoder, AShortBufferThatTheRuntimeReportsStaysUsable) {
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 64);
  const auto encoder = Create(format.Get(), AvcSettings());
  ASSERT_TRUE(encoder);
  const auto multiplexer = RecordingMultiplexer::Create();
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  // The first picture on each task finds its buffer below the encoder's
  // buffer size: the buffer grows.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
  // A complaint about a buffer that is large enough fails one picture only.
  platform::hw::SetSoftVplFaults({.notEnoughBufferAnswers = 1});
  // The faulty answer was set for a single call, and by now the buffers have grown, so there is
  // nothing left to enlarge and the picture is given up.
  EXPECT_EQ(encoder->SetVideoFrame(20 * kFrameTicks, MovingPicture(format.Get(), 20).Get(), 0),
            TESK_E_ENCODER_RESOURCES);
  platform::hw::SetSoftVplFaults({});
  // The encoder must go on without being reopened once the fault is gone.
  for (int i = 21; i < 24; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
  ASSERT_EQ(encoder->Flush(), S_OK);
  // 20 pictures before the fault and 3 after it make 23; the refused picture at index 20 is the
  // one missing from the 24 sent.
  EXPECT_EQ(multiplexer->Units().size(), 23u);
}

}  // namespace
