// One second of black and silence through each composite of the choice
// table, set up by PrepareEncoder over the engine beside the program: the
// output shows the preset's codecs, size and rate.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakePreset.h"
#include "JovExEncode/dummysource/CDummyMuteReader.h"
#include "JovExEncode/encodersetup/PrepareEncoder.h"
#include "TeskEncodeResult.h"
#include "TeskSourceStream.h"
#include "TestJob.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// Length of the fed material in ticks of 1/27000000 second.
constexpr INT64 kSecond = 27000000;

// Every record a row may hand over, with usable values.
struct Records {
  TeskAvcEncodeParam avc;
  TeskHevcEncodeParam hevc;
  TeskM2vEncodeParam m2v;
  TeskMJpegEncodeParam mjpeg;
  TeskWmvEncodeParam wmv{};
  TeskAacEncodeParam aac;
  TeskMpaEncodeParam mpa;
  TeskWmaEncodeParam wma{};
  TeskMp4ContainerParam mp4;
  TeskMptsContainerParam mpts;
  TeskM2psContainerParam m2ps;
  TeskWmvContainerParam wmvContainer;
  TeskWaveContainerParam wave;
  Records() {
    // Bit rates are set for each lossy codec whose record has one here; the Motion JPEG record
    // keeps its own defaults.
    avc.Bitrate = hevc.Bitrate = m2v.Bitrate = 2000000;
    aac.Bitrate = 128000;
    mpa.Bitrate = 192000;
    wmv.Bitrate = 1000000;
    wma.Bitrate = 128000;
    mp4.MultiplexerType = 1;
    // The engine has no software HEVC: Quick Sync, which the emulated device answers.
    hevc.EncodeDevice = 1;
  }
};

// One composite: the codes and records the preset answers with, and what ffprobe must then find in
// the file.
struct TableRow {
  const char* name;
  INT video, audio, container;
  // Functions instead of pointers, because the table is built before any Records exists. Each
  // picks its record out of the Records of the running test, and void* is the form in which the
  // preset hands records on.
  void* (*videoRecord)(Records&);
  void* (*audioRecord)(Records&);
  void* (*containerRecord)(Records&);
  const char* extension;
  const char* videoCodec;  // null: no video stream
  const char* audioCodec;
  // Sets the environment variable for the emulated device before the set-up runs; the HEVC rows
  // need it.
  bool emulatedGpu;
};

// For a part without a record. FakePreset then still gives the code but answers E_FAIL, as for the
// PCM sound of the AVI and WAVE rows.
void* None(Records&) { return nullptr; }

// The composite follows from the three codes together: 0x40000003 serves both .mp4 and .m4a, and
// the video code 0x10000000 without a record marks the rows with sound alone.
const TableRow kRows[] = {
    {"AvcAacMp4", 0x10000002, 0x20000002, 0x40000003, [](Records& r) -> void* { return &r.avc; },
     [](Records& r) -> void* { return &r.aac; }, [](Records& r) -> void* { return &r.mp4; }, ".mp4", "h264", "aac",
     false},
    {"AvcAacMpts", 0x10000002, 0x20000002, 0x40000002, [](Records& r) -> void* { return &r.avc; },
     [](Records& r) -> void* { return &r.aac; }, [](Records& r) -> void* { return &r.mpts; }, ".ts", "h264", "aac",
     false},
    {"HevcAacMp4", 0x10000015, 0x20000002, 0x40000003, [](Records& r) -> void* { return &r.hevc; },
     [](Records& r) -> void* { return &r.aac; }, [](Records& r) -> void* { return &r.mp4; }, ".mp4", "hevc", "aac",
     true},
    {"HevcAacMpts", 0x10000015, 0x20000002, 0x40000002, [](Records& r) -> void* { return &r.hevc; },
     [](Records& r) -> void* { return &r.aac; }, [](Records& r) -> void* { return &r.mpts; }, ".ts", "hevc", "aac",
     true},
    {"M2vAacMpts", 0x10000001, 0x20000002, 0x40000002, [](Records& r) -> void* { return &r.m2v; },
     [](Records& r) -> void* { return &r.aac; }, [](Records& r) -> void* { return &r.mpts; }, ".ts", "mpeg2video",
     "aac", false},
    {"M2vMpaM2ps", 0x10000001, 0x20000001, 0x40000001, [](Records& r) -> void* { return &r.m2v; },
     [](Records& r) -> void* { return &r.mpa; }, [](Records& r) -> void* { return &r.m2ps; }, ".mpg", "mpeg2video",
     "mp2", false},
    {"MJpegPcmAvi", 0x10000009, 0x20000004, 0x40000004, [](Records& r) -> void* { return &r.mjpeg; }, None,
     [](Records& r) -> void* { return &r.wmvContainer; }, ".avi", "mjpeg", "pcm_s16le", false},
    {"PcmWave", 0x10000000, 0x20000004, 0x40001001, None, None, [](Records& r) -> void* { return &r.wave; }, ".wav",
     nullptr, "pcm_s16le", false},
    {"AacM4a", 0x10000000, 0x20000002, 0x40000003, None, [](Records& r) -> void* { return &r.aac; },
     [](Records& r) -> void* { return &r.mp4; }, ".m4a", nullptr, "aac", false},
    {"Wmv", 0x10000004, 0x20000005, 0x40000005, [](Records& r) -> void* { return &r.wmv; },
     [](Records& r) -> void* { return &r.wma; }, [](Records& r) -> void* { return &r.wmvContainer; }, ".wmv", "wmv2",
     "wmav2", false},
};

// 640x360 at 16:9 and 25 frames a second, while the table test asks for 320x240 at 4:3 and
// 30000/1001, so the output cannot match by merely keeping the source's format.
ComPtr<IRovaVideoInfo> SourceVideo() {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr));
  EXPECT_EQ(S_OK, format->SetFourCC(VideoFourCC_NV12));
  format->SetSize(RovaMakePair(640, 360));
  EXPECT_EQ(S_OK, format->SetDisplayAspectRatio(RovaMakePair(16, 9)));
  format->SetFrameRate(RovaMakePair(25, 1));
  format->SetFieldOrder(2);
  return format;
}

// 44100 Hz against the 48000 the table test asks for, so the probed rate proves that the preset's
// value was used.
ComPtr<IRovaAudioInfo> SourceAudio() {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(S_OK, CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr));
  format->SetChannels(2);
  format->SetBitsPerSample(16);
  format->SetSamplesPerSec(44100);
  return format;
}

// One second of the placeholder's black and silence through the operator,
// the sound of each frame after it, as the run interleaves them.
void FeedOneSecond(EncodeDestination& destination) {
  // The placeholder is made in the destination's formats, not the source's, so its frames and
  // samples go to the encoder without conversion. A null video or audio format leaves that part
  // out of the loop below.
  ComPtr<IRovaFileReader> placeholder;
  ASSERT_EQ(S_OK, CreateDummyMuteReader(placeholder.ReleaseAndGetAddressOf(), destination.video.Get(),
                                        destination.audio.Get(), kSecond));
  ITeskEncOpeartor* encoder = destination.encodeOperator.Get();
  ASSERT_EQ(S_OK, encoder->StartEncode());
  INT frames = 0;
  INT64 samples = 0;
  ASSERT_EQ(S_OK, placeholder->GetTotalFrames(&frames));
  ASSERT_EQ(S_OK, placeholder->GetAudioLength(&samples));
  // Without video there are no frames to pace the sound, so the second is cut into 20 steps of 50
  // milliseconds: at 48000 Hz 2400 samples each, which is one full audio buffer.
  const INT steps = destination.video ? frames : 20;
  INT64 position = 0;
  for (INT step = 0; step < steps; ++step) {
    if (destination.video) {
      // The one destination frame is filled again for each step and handed over before the sound
      // that belongs to it.
      ASSERT_EQ(S_OK, placeholder->GetVideoBuffer(step, 0, destination.frame.Get(), 0));
      ASSERT_EQ(S_OK, encoder->SetVideoFrame(destination.frame.Get(), TESK_SOURCE_NO_TIMEOUT));
    }
    if (!destination.audio) continue;
    IRovaBuffer* buffer = destination.audioBuffers[0].Get();
    const INT block = destination.audio->GetBlockAlign();
    // The end is computed from the start each time rather than by adding a rounded share, so no
    // samples are lost. With 48000 samples over 29 steps the ends are 1655, 3310, 4965 and so on,
    // and the last is exactly 48000.
    const INT64 end = samples * (step + 1) / steps;
    // A step's share may exceed one buffer, and the reader may deliver less than asked, so the
    // loop goes on until the share is used up.
    while (position < end) {
      // The reader counts in samples across all channels and the buffer in bytes: 9600 bytes at a
      // block of 4 hold 2400 samples.
      const INT asked = static_cast<INT>(std::min<INT64>(buffer->GetLength() / block, end - position));
      INT delivered = 0;
      ASSERT_EQ(S_OK, placeholder->GetAudioBuffer(position, buffer->GetPointer(), asked, &delivered, 0));
      // What was delivered counts, not what was asked, turned back into bytes for the encoder.
      ASSERT_EQ(S_OK, encoder->SetAudioBuffer(buffer->GetPointer(), UINT(delivered * block), TESK_SOURCE_NO_TIMEOUT));
      position += delivered;
    }
  }
  ASSERT_EQ(S_OK, encoder->StopEncode());
}

// Returns the asked fields of the chosen stream as one comma-separated line. ffprobe writes fields
// in its own order, so the expected strings must follow that order and not the order of the
// request.
std::string Probe(const std::string& file, const char* stream, const char* entries) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                           std::string("stream=") + entries, "-of", "csv=p=0", file});
  EXPECT_EQ(0, result.exitCode) << result.errors;
  // A transport stream lists its streams again under its program, and a
  // stream with side data ends its line with an empty field: the first line,
  // without trailing separators, is the stream's.
  std::string text = result.output.substr(0, result.output.find('\n'));
  while (!text.empty() && (text.back() == ',' || text.back() == '\r')) text.pop_back();
  // Empty when no stream matches, which is what the rows without video look for.
  return text;
}

class EngineTable : public testing::TestWithParam<TableRow> {};

TEST_P(EngineTable, PreparesTheCompositeThatWritesThePresetsOutput) {
  const TableRow& row = GetParam();
  // Locals are destroyed in reverse order, so the environment and the folder outlast the
  // destination and the engines that work with them.
  ScopedEnvironment environment;
  if (row.emulatedGpu) environment.Set("VYRA_TEST_EMULATED_GPU", "1");
  TemporaryFolder folder;
  const std::filesystem::path output = folder.File(std::string("out") + row.extension);
  auto job = MakeTestJob(platform::WideFromPath(output));
  ASSERT_TRUE(job);

  // Declared before the preset, which keeps bare pointers into it. The records must live as long
  // as the set-up and the encode may read them.
  Records records;
  auto preset = ComPtr(new FakePreset);
  preset->videoCode = row.video;
  preset->audioCode = row.audio;
  preset->containerCode = row.container;
  preset->videoRecord = row.videoRecord(records);
  preset->audioRecord = row.audioRecord(records);
  preset->containerRecord = row.containerRecord(records);
  // Size, aspect ratio and rate all differ from SourceVideo; the field order is progressive in
  // both.
  _TeskEncodeVideoFormatInfo format;
  format.width = 320;
  format.height = 240;
  format.dar_x = 4;
  format.dar_y = 3;
  format.field_order = 2;
  format.frame_rate_numerator = 30000;
  format.frame_rate_denominator = 1001;
  preset->videoFormat = format;
  _TeskEncodeAudioFormatInfo audioFormat;
  // The channel count is left at its default, and the probe below expects stereo.
  audioFormat.audio_samples_per_sec = 48000;
  preset->audioFormat = audioFormat;

  auto logger = RecordingTeskLogger::Create();
  EncodeSourceList sources;
  ComPtr<IRovaVideoInfo> firstVideo = SourceVideo();
  ComPtr<IRovaAudioInfo> firstAudio = SourceAudio();
  const VolumeProbe volume;
  // The input holds addresses of the locals above. The video format goes in as the address of its
  // ComPtr, so the set-up can put another format in its place, while the audio format is a plain
  // pointer.
  EncoderSetupInput input{logger.Get(), nullptr,  preset.Get(), job.Get(),
                          &volume,      &sources, &firstVideo,  firstAudio.Get()};
  EncodeDestination destination;
  std::vector<EncodeEngineHolder> engines;
  const HRESULT hr = PrepareEncoder(input, destination, engines);
  // Logged errors are reported before the result is checked, so a failed set-up shows its reason.
  // An error line also fails the test when the set-up returns S_OK.
  for (const auto& line : logger->Lines())
    if (line.level == Level::Error) ADD_FAILURE() << platform::WideToUtf8(line.text);
  ASSERT_EQ(S_OK, hr);
  ASSERT_EQ(1u, engines.size());
  FeedOneSecond(destination);
  // Drops the operator, frame and buffers before ffprobe opens the file, so nothing held through
  // the destination still has a hand on it.
  destination = {};

  const std::string file = output.string();
  // For the AvcAacMp4 row the line is h264,320,240,30000/1001; for a row without a video codec the
  // probe must come back empty.
  if (row.videoCodec) {
    EXPECT_EQ(std::string(row.videoCodec) + ",320,240,30000/1001",
              Probe(file, "v:0", "codec_name,width,height,r_frame_rate"));
  } else {
    EXPECT_EQ("", Probe(file, "v", "codec_name"));
  }
  EXPECT_EQ(std::string(row.audioCodec) + ",48000,2", Probe(file, "a:0", "codec_name,sample_rate,channels"));
}

// Quick Sync asked on a machine without it: the engine takes the soft
// implementation and reports no device in use, and the set-up goes on with
// the warning. NVENC asked is refused by the engine here, as it has no
// software fallback.
TEST(EngineTable, WarnsWhenTheEngineOpensNoDeviceOfThoseAsked) {
  for (const INT device : {1, 2}) {
    // Names the device in each failure message, as both passes run the same lines.
    SCOPED_TRACE(device);
    TemporaryFolder folder;
    auto job = MakeTestJob(platform::WideFromPath(folder.File("out.mp4")));
    Records records;
    records.avc.EncodeDevice = device;
    auto preset = ComPtr(new FakePreset);
    preset->videoCode = 0x10000002;
    // An audio code without a record, together with the null source audio below, makes this an
    // encode without sound.
    preset->audioCode = 0x20001000;
    preset->containerCode = 0x40000003;
    preset->videoRecord = &records.avc;
    preset->containerRecord = &records.mp4;
    auto logger = RecordingTeskLogger::Create();
    EncodeSourceList sources;
    ComPtr<IRovaVideoInfo> firstVideo = SourceVideo();
    const VolumeProbe volume;
    EncoderSetupInput input{logger.Get(), nullptr, preset.Get(), job.Get(), &volume, &sources, &firstVideo, nullptr};
    EncodeDestination destination;
    std::vector<EncodeEngineHolder> engines;
    const HRESULT hr = PrepareEncoder(input, destination, engines);
    if (device == 2) {
      // The set-up ends with the engine's own failure code, so it must not have gone on to the
      // warning about software encoding.
      EXPECT_EQ(TESK_E_NVENC_INIT, hr);
      EXPECT_FALSE(logger->Contains(Level::Warn, L"hardware encoder not supported"));
      continue;
    }
    ASSERT_EQ(S_OK, hr);
    // Read from the test's own record: the preset hands out its address, so the device in use is
    // reported back in place.
    EXPECT_EQ(0, records.avc.UsedEncodeDevice);
    EXPECT_TRUE(logger->Contains(Level::Warn, L"hardware encoder not supported. try software encoder"));
    EXPECT_FALSE(destination.audio);
  }
}

// The row's name ends the test's name. GoogleTest needs these to be unique and made of letters,
// digits or underscores, which holds for new rows too.
INSTANTIATE_TEST_SUITE_P(Composites, EngineTable, testing::ValuesIn(kRows),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
