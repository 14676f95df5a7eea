// Windows Media files made by ffmpeg, read through the WMV reader: the
// shape and rate it reports, every picture against ffmpeg's framemd5 line,
// the sound against ffmpeg's own 48 kHz 16-bit stereo conversion, and
// damaged files, which must fail cleanly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "DecodedPictures.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "RovaReader/wmv/CWmvReader.h"
#include "platform/text/Path.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Arguments = std::vector<std::string>;

// WMA frames are 2048 samples: the encoder's delay, given back to the
// sound so that both streams start at 0 as in files Windows writes.
const std::string kEncoderDelay = "0.046439909";

struct FileCase {
  const char* name;
  const char* picture;  // lavfi testsrc2 size and rate, with the pixel shape
  const char* sar;
  const char* videoCodec;
  const char* sound;  // lavfi source, or null for video only
  const char* audioCodec;
  UINT64 aspect;
  UINT64 rate;
  // The sound as ffmpeg lays it out, its encoder delay ahead of the
  // pictures, so that the first picture comes after the file's time zero.
  bool pictureLate = false;
};

const FileCase kFiles[] = {
    {"Wmv2Wide", "size=720x480:rate=25", "40/33", "wmv2", "aevalsrc=sin(440*2*PI*t)|0.5*sin(1000*2*PI*t):s=44100",
     "wmav2", RovaMakePair(16, 9), RovaMakePair(25, 1)},
    {"Wmv1Narrow", "size=720x480:rate=25", "10/11", "wmv1", "sine=frequency=660:sample_rate=44100", "wmav1",
     RovaMakePair(4, 3), RovaMakePair(25, 1)},
    {"Wmv2Square", "size=1024x768:rate=15", "1/1", "wmv2", "sine=frequency=330:sample_rate=44100", "wmav2",
     RovaMakePair(4, 3), RovaMakePair(15, 1)},
    {"Wmv2VideoOnly", "size=320x240:rate=25", "1/1", "wmv2", nullptr, nullptr, RovaMakePair(4, 3), RovaMakePair(25, 1)},
    {"Wmv1Mono22k", "size=352x288:rate=25", "12/11", "wmv1", "sine=frequency=500:sample_rate=22050", "wmav2",
     RovaMakePair(4, 3), RovaMakePair(25, 1)},
    // A rising tone: no two stretches of it sound alike, so its place shows.
    {"Wmv2NtscLatePictures", "size=320x240:rate=30000/1001", "1/1", "wmv2",
     "aevalsrc=0.5*sin(2*PI*(300+20*t)*t):s=44100", "wmav2", RovaMakePair(4, 3), RovaMakePair(30000, 1001), true},
    {"Wmv2NtscVideoOnly", "size=320x240:rate=30000/1001", "1/1", "wmv2", nullptr, nullptr, RovaMakePair(4, 3),
     RovaMakePair(30000, 1001)},
};

class WmvFileTest : public ::testing::TestWithParam<FileCase> {
 public:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    for (const FileCase& c : kFiles) {
      Arguments arguments{"-f", "lavfi", "-i", std::string("testsrc2=") + c.picture + ":duration=12"};
      if (c.sound && !c.pictureLate) arguments.insert(arguments.end(), {"-itsoffset", kEncoderDelay});
      if (c.sound) arguments.insert(arguments.end(), {"-f", "lavfi", "-i", std::string(c.sound) + ":duration=12"});
      arguments.insert(arguments.end(), {"-vf", std::string("setsar=") + c.sar, "-c:v", c.videoCodec});
      if (c.audioCodec) arguments.insert(arguments.end(), {"-c:a", c.audioCodec});
      arguments.push_back(Path(c));
      ASSERT_TRUE(MakeWithFfmpeg(arguments)) << c.name;
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Path(const FileCase& c) { return folder_->File(std::string(c.name) + ".wmv").string(); }

 protected:
  ComPtr<IRovaFileReader> Open() {
    ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(CWmvReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    const std::wstring path = platform::WideFromPath(std::filesystem::path(Path(GetParam())));
    EXPECT_EQ(reader->Open(path.c_str(), 0, nullptr, nullptr), S_OK);
    return reader;
  }

 private:
  static TemporaryFolder* folder_;
};

TemporaryFolder* WmvFileTest::folder_ = nullptr;

std::string ReadHash(IRovaFileReader* reader, INT frame, UINT fourCC) {
  const auto destination = MakeFrame(reader);
  const HRESULT hr = reader->GetVideoBuffer(frame, fourCC, destination.Get(), 0);
  return hr == S_OK ? Md5(PackedPlanes(destination.Get())) : "failed";
}

// ffmpeg's decode of the sound at the reader's rate and layout.
Bytes FfmpegSound(const std::string& path) {
  const ProgramResult result =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-af",
                  "aresample=async=1:first_pts=0", "-ar", "48000", "-ac", "2", "-f", "s16le", "-"});
  return Bytes(result.output.begin(), result.output.end());
}

std::int16_t SampleAt(const Bytes& bytes, std::size_t index) {
  return static_cast<std::int16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

// The root of the mean squared difference between ours (its first sample at
// frame `at` of the sound) and ffmpeg's sound, relative to ffmpeg's, over
// what both hold a fifth of a second inside either end, at most span
// samples.
double RelativeError(const Bytes& ours, const Bytes& ffmpeg, std::ptrdiff_t shift, std::ptrdiff_t at,
                     std::ptrdiff_t span = std::numeric_limits<std::ptrdiff_t>::max() / 2) {
  const std::ptrdiff_t margin = 48000 / 5 * 2;
  const auto total = [](const Bytes& b) { return static_cast<std::ptrdiff_t>(b.size() / 2); };
  const std::ptrdiff_t first = std::max<std::ptrdiff_t>({at * 2, margin, at * 2 - shift * 2});
  const std::ptrdiff_t last = std::min({total(ffmpeg) - margin, at * 2 + total(ours) - shift * 2, first + span});
  double error = 0;
  double signal = 0;
  for (std::ptrdiff_t i = first; i < last; ++i) {
    const double reference = SampleAt(ffmpeg, static_cast<std::size_t>(i));
    const double mine = SampleAt(ours, static_cast<std::size_t>(i - at * 2 + shift * 2));
    error += (mine - reference) * (mine - reference);
    signal += reference * reference;
  }
  return last > first && signal > 0 ? std::sqrt(error / signal) : 1.0;
}

// The frame shift within 100 of centre that best lays ffmpeg's sound over
// ours: ours[i + shift] stands for ffmpeg's frame i.
std::ptrdiff_t BestShift(const Bytes& ours, const Bytes& ffmpeg, std::ptrdiff_t centre = 0) {
  std::ptrdiff_t best = centre;
  double smallest = 2;
  for (std::ptrdiff_t shift = centre - 100; shift <= centre + 100; ++shift) {
    const double error = RelativeError(ours, ffmpeg, shift, 0, 48000 * 2);
    if (error < smallest) {
      smallest = error;
      best = shift;
    }
  }
  return best;
}

TEST_P(WmvFileTest, ReportsItsShapeRateAndStreams) {
  const FileCase& c = GetParam();
  const auto reader = Open();
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFourCC(), VideoFourCC_NV12);
  EXPECT_EQ(info->GetDisplayAspectRatio(), c.aspect);
  EXPECT_EQ(info->GetFrameRate(), c.rate);
  EXPECT_EQ(info->GetFieldOrder(), 2);
  INT frames = 0;
  ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
  // The header's duration counts from the file's clock, which may start
  // before the first picture; the frames are the pictures.
  EXPECT_EQ(static_cast<std::size_t>(frames), FrameHashes(Path(c), "nv12").size());

  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_WindowsMedia));
  EXPECT_EQ(format.audio, static_cast<UINT>(c.sound ? RovaAudio_WindowsMedia : RovaAudio_None));
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_WindowsMedia));
  ComPtr<IRovaAudioInfo> audio;
  if (c.sound) {
    ASSERT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(audio->GetSamplesPerSec(), 48000);
    EXPECT_EQ(audio->GetChannels(), 2);
    EXPECT_EQ(audio->GetBitsPerSample(), 16);
  } else {
    EXPECT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
  }
}

TEST_P(WmvFileTest, EveryFrameReadsAsFfmpegDecodesIt) {
  const auto expected = FrameHashes(Path(GetParam()), "nv12");
  ASSERT_FALSE(expected.empty());
  const auto reader = Open();
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(ReadHash(reader.Get(), static_cast<INT>(i), VideoFourCC_NV12), expected[i]) << i;
  // Out of order: jumps back and far ahead seek, short steps read on.
  std::mt19937 random(7);
  for (int k = 0; k < 12; ++k) {
    const std::size_t i = random() % expected.size();
    EXPECT_EQ(ReadHash(reader.Get(), static_cast<INT>(i), VideoFourCC_NV12), expected[i]) << i;
  }
}

TEST_P(WmvFileTest, OtherLayoutsComeThroughTheConverter) {
  const auto expected = FrameHashes(Path(GetParam()), "yuv420p");
  ASSERT_GT(expected.size(), 40u);
  const auto reader = Open();
  for (const INT i : {40, 3, 0})
    EXPECT_EQ(ReadHash(reader.Get(), i, VideoFourCC_I420), expected[static_cast<std::size_t>(i)]) << i;
}

TEST_P(WmvFileTest, SoundIsFfmpegsAt48kHzStereo) {
  const FileCase& c = GetParam();
  const auto reader = Open();
  INT64 length = 0;
  INT delivered = 0;
  std::vector<BYTE> block(4800 * 4);
  if (!c.sound) {
    EXPECT_EQ(reader->GetAudioLength(&length), E_FAIL);
    EXPECT_EQ(reader->GetAudioBuffer(0, block.data(), 4800, &delivered, 0), E_FAIL);
    EXPECT_EQ(delivered, 0);
    return;
  }
  const Bytes expected = FfmpegSound(Path(c));
  ASSERT_GT(expected.size(), 11u * 48000 * 4);
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  Bytes sound;
  for (INT64 position = 0; position < length; position += 4800) {
    ASSERT_TRUE(SUCCEEDED(reader->GetAudioBuffer(position, block.data(), 4800, &delivered, 0))) << position;
    sound.insert(sound.end(), block.begin(), block.end());
  }
  // Both resample from the stream's first time stamp; the container's
  // millisecond times leave the sound within 100 frames of ffmpeg's
  // placement and a resampler's phase apart, before and after a refill.
  // Sample 0 is the sound at the first picture's time.
  const std::ptrdiff_t lead = c.pictureLate ? StreamStartTicks(Path(c), "v:0") * 48000 / 27000000 : 0;
  const std::ptrdiff_t shift = BestShift(sound, expected, -lead);
  EXPECT_LE(RelativeError(sound, expected, shift, 0), 0.05);

  ASSERT_TRUE(SUCCEEDED(reader->GetAudioBuffer(480000, block.data(), 4800, &delivered, 0)));
  ASSERT_EQ(delivered, 4800);
  EXPECT_LE(RelativeError(Bytes(block.begin(), block.end()), expected, shift, 480000), 0.05);
  // Sound decoded after the move is the sound decoded from the start.
  const auto sequential = sound.begin() + 480000 * 4;
  EXPECT_TRUE(std::equal(block.begin(), block.end(), sequential, sequential + 4800 * 4));
}

TEST_P(WmvFileTest, AChannelMapRoutesEveryRead) {
  if (!GetParam().sound) return;
  const auto reader = Open();
  std::vector<BYTE> straight(4800 * 4);
  std::vector<BYTE> swapped(4800 * 4);
  INT delivered = 0;
  ASSERT_EQ(reader->GetAudioBuffer(96000, straight.data(), 4800, &delivered, 0), S_OK);
  const auto map = platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get());
  ASSERT_TRUE(map);
  const AUDIO_CHANNEL_MAP swap{1, 2, {0x02, 0x01}};
  ASSERT_EQ(map->SetChannelMap(&swap), S_OK);
  // Once from the cache, once after a refill.
  for (const INT64 position : {INT64{96000}, INT64{480000}}) {
    ASSERT_EQ(reader->GetAudioBuffer(position, swapped.data(), 4800, &delivered, 0), S_OK);
    if (position == 96000) {
      for (std::size_t i = 0; i < straight.size(); i += 4) {
        ASSERT_EQ(swapped[i], straight[i + 2]) << i;
        ASSERT_EQ(swapped[i + 3], straight[i + 1]) << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, WmvFileTest, ::testing::ValuesIn(kFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WmvReader, TheEngineMakesItForWindowsMediaFiles) {
  TemporaryFolder folder;
  const auto file = folder.File("clip.wmv");
  ASSERT_TRUE(
      MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-c:v", "wmv2", file.string()}));
  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(EngineReaderFactories()[static_cast<std::size_t>(ReaderKind::WindowsMedia)](reader.ReleaseAndGetAddressOf(),
                                                                                        nullptr),
            S_OK);
  EXPECT_EQ(reader->Open(platform::WideFromPath(file).c_str(), 0, nullptr, nullptr), S_OK);
  EXPECT_TRUE(platform::QueryAs<IRovaFileReader2>(reader.Get()));
}

// Damaged copies of a good file: each either fails to open or reads without
// touching memory it does not own (AddressSanitizer watches); none hangs.
struct Damage {
  const char* name;
  void (*apply)(std::string& bytes);
  bool opens;
};

const Damage kDamages[] = {
    {"Empty", [](std::string& b) { b.clear(); }, false},
    {"HeaderCut", [](std::string& b) { b.resize(300); }, false},
    {"NotAsf", [](std::string& b) { b.replace(0, 16, "RIFF....AVI LIST"); }, false},
    // A recording cut short: it lasts as far as its packets go.
    {"CutInTheMiddle", [](std::string& b) { b.resize(b.size() / 2); }, true},
    {"CutNearTheEnd", [](std::string& b) { b.resize(b.size() * 97 / 100); }, true},
    {"GarbageInTheHeader",
     [](std::string& b) {
       std::mt19937 random(3);
       for (std::size_t i = 30; i < 900 && i < b.size(); ++i) b[i] = static_cast<char>(random());
     },
     false},
    {"GarbageInThePackets",
     [](std::string& b) {
       std::mt19937 random(5);
       for (std::size_t i = b.size() / 3; i < b.size() / 3 + 20000 && i < b.size(); ++i)
         b[i] = static_cast<char>(random());
     },
     true},
};

class WmvDamagedTest : public ::testing::TestWithParam<Damage> {};

TEST_P(WmvDamagedTest, FailsCleanly) {
  TemporaryFolder folder;
  const auto good = folder.File("good.wmv");
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
                              "sine=sample_rate=44100:duration=4", "-c:v", "wmv2", "-c:a", "wmav2", good.string()}));
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  GetParam().apply(bytes);
  const auto damaged = folder.File("damaged.wmv");
  std::ofstream(damaged, std::ios::binary) << bytes;

  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CWmvReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  const HRESULT opened = reader->Open(platform::WideFromPath(damaged).c_str(), 0, nullptr, nullptr);
  if (!GetParam().opens) {
    EXPECT_TRUE(FAILED(opened));
    const auto frame = [&] {
      ComPtr<IRovaVideoInfo> info;
      CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr);
      ComPtr<IRovaVideoFrame> made;
      CreateRovaSystemMemoryVideoFrame(made.ReleaseAndGetAddressOf(), info.Get(), nullptr);
      return made;
    }();
    EXPECT_EQ(reader->GetVideoBuffer(0, 0, frame.Get(), 0), E_FAIL);
    return;
  }
  ASSERT_EQ(opened, S_OK);
  INT frames = 0;
  ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
  for (INT i = 0; i < frames; i += 7) {
    const auto frame = MakeFrame(reader.Get());
    EXPECT_TRUE(SUCCEEDED(reader->GetVideoBuffer(i, VideoFourCC_NV12, frame.Get(), 0))) << i;
  }
  std::vector<BYTE> block(4800 * 4);
  INT delivered = 0;
  for (INT64 position = 0; position < 4 * 48000; position += 4800)
    EXPECT_TRUE(SUCCEEDED(reader->GetAudioBuffer(position, block.data(), 4800, &delivered, 0)));
}

INSTANTIATE_TEST_SUITE_P(Files, WmvDamagedTest, ::testing::ValuesIn(kDamages),
                         [](const auto& test) { return std::string(test.param.name); });

// A recording whose writer stopped early (the file ends mid-way, its header
// was never finished) opens with the pictures and sound it holds.
TEST(WmvReader, ACutRecordingOpensWithWhatItHolds) {
  TemporaryFolder folder;
  const auto good = folder.File("good.wmv");
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=6", "-f", "lavfi", "-i",
                              "sine=sample_rate=44100:duration=6", "-c:v", "wmv2", "-c:a", "wmav2", good.string()}));
  std::ifstream in(good, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const int percent : {30, 60, 94}) {
    SCOPED_TRACE(percent);
    const auto cut = folder.File("cut" + std::to_string(percent) + ".wmv");
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * static_cast<std::size_t>(percent) / 100);
    const auto expected = FrameHashes(cut.string(), "nv12");
    ASSERT_GT(expected.size(), 10u);

    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(CWmvReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(reader->Open(platform::WideFromPath(cut).c_str(), 0, nullptr, nullptr), S_OK);
    INT frames = 0;
    ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
    EXPECT_GE(static_cast<std::size_t>(frames), expected.size());
    EXPECT_LE(static_cast<std::size_t>(frames), expected.size() + 3);
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(ReadHash(reader.Get(), static_cast<INT>(i), VideoFourCC_NV12), expected[i]) << i;
    std::mt19937 random(11);
    for (int k = 0; k < 12; ++k) {
      const std::size_t i = random() % expected.size();
      EXPECT_EQ(ReadHash(reader.Get(), static_cast<INT>(i), VideoFourCC_NV12), expected[i]) << i;
    }

    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    EXPECT_GT(length, 48000 * 6 * percent / 100 / 2);
    std::vector<BYTE> block(4800 * 4);
    INT delivered = 0;
    ASSERT_EQ(reader->GetAudioBuffer(length / 2, block.data(), 4800, &delivered, 0), S_OK);
    EXPECT_EQ(delivered, 4800);
    EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](BYTE b) { return b != 0; }));
  }
}

}  // namespace
