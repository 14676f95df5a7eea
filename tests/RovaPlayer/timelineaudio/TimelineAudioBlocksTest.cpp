/*
 * Checks the reading of a track's sound in blocks, one for each video frame shown. The fixture
 * makes short clips with ffmpeg, opens them through the reader library and places them on a track.
 * Read then takes a position and a step, fills the shared audio frame and leaves the range of
 * samples it used in start and end. Sixteen units of position are one frame of these 30 fps clips,
 * so a step of 16 is normal speed and a negative step runs backward.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "RovaPlayer/timelineaudio/TimelineAudioBlocks.h"
#include "RovaPlayer/track/CTrackReader.h"
#include "RovaReader.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr UINT kNV12 = RovaFourCC("NV12");
constexpr INT kFrameSamples = 1600;  // 48 kHz at 30 frames a second

class TimelineAudioBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.Load(L"RovaReader.dll"), S_OK);
    create_ = library_.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
    ASSERT_TRUE(create_);
    ASSERT_EQ(track.Initialize(), S_OK);
    ASSERT_EQ(blocks.Initialize(), S_OK);
    ComPtr<IRovaAudioInfo> format;
    ASSERT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
    format->SetSamplesPerSec(48000);
    format->SetBitsPerSample(16);
    format->SetChannels(2);
    ASSERT_EQ(CreateRovaAudioFrame(audio.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  }

  // A 30 fps clip of frames frames with 48 kHz stereo sound as 16-bit PCM.
  std::string Make(const std::string& name, int frames, bool withSound = true) {
    const std::string path = folder_.File(name).string();
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30"};
    if (withSound)
      arguments.insert(arguments.end(),
                       {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000,aformat=channel_layouts=stereo",
                        "-c:a", "pcm_s16le"});
    // The frame count limits the video only; the sine source has no end of its own, so -t cuts the
    // sound to the same length. 30 frames give 1 second, or 48000 samples in each channel.
    arguments.insert(arguments.end(), {"-frames:v", std::to_string(frames), "-c:v", "mpeg4", "-q:v", "2", "-t",
                                       std::to_string(frames / 30.0), path});
    EXPECT_TRUE(MakeWithFfmpeg(arguments));
    return path;
  }

  // A fatal failure in here leaves only this helper; the test that called it goes on without the
  // file.
  void Place(const std::string& path) {
    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(create_(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(reader->Open(platform::Utf8ToWide(path).c_str(), 0, nullptr, nullptr), S_OK);
    ASSERT_EQ(track.AddTrackFile(0, reader.Get()), S_OK);
    track.FinishTrackFiles();
  }

  // Reads the block of each position in turn and joins their samples.
  std::vector<int16_t> Join(const std::vector<INT64>& positions, INT step) {
    std::vector<int16_t> joined;
    for (const INT64 position : positions) {
      EXPECT_EQ(blocks.Read(track, position, step, audio.Get(), start, end), S_OK) << position;
      // Every Read fills the same audio frame, so its samples are copied out before the next one.
      // The factor 2 counts both channels.
      const auto* samples = reinterpret_cast<const int16_t*>(audio->GetDataPointer());
      joined.insert(joined.end(), samples, samples + audio->GetSampleCount() * 2);
    }
    return joined;
  }

  static std::vector<int16_t> FfmpegSamples(const std::string& path) {
    const Bytes pcm = TrackPcm(path, 0);
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
  }

  CTrackReader track{nullptr, nullptr, kNV12};
  TimelineAudioBlocks blocks{nullptr};
  ComPtr<IRovaAudioFrame> audio;
  std::atomic<INT64> start{-1};
  std::atomic<INT64> end{-1};

 private:
  TemporaryFolder folder_;
  platform::Module library_;
  decltype(&CreateRovaFileReader) create_ = nullptr;
};

TEST_F(TimelineAudioBlocksTest, BlocksAtNormalSpeedJoinIntoTheFilesSamples) {
  const std::string path = Make("tone.mov", 30);
  Place(path);
  std::vector<INT64> positions;
  for (INT64 frame = 0; frame < 20; ++frame) positions.push_back(frame * 16);
  const std::vector<int16_t> joined = Join(positions, 16);
  EXPECT_EQ(audio->GetSampleCount(), kFrameSamples);
  const std::vector<int16_t> reference = FfmpegSamples(path);
  ASSERT_GE(reference.size(), joined.size());
  EXPECT_EQ(joined, std::vector<int16_t>(reference.begin(), reference.begin() + static_cast<ptrdiff_t>(joined.size())));
  // Both hold the range of the last block, with end one past its last sample: frame 19 covers
  // 30400 up to 32000.
  EXPECT_EQ(start, 19 * kFrameSamples);
  EXPECT_EQ(end, 20 * kFrameSamples);
}

TEST_F(TimelineAudioBlocksTest, BlocksBackwardJoinIntoTheFilesSamplesReversed) {
  const std::string path = Make("tone.mov", 30);
  Place(path);
  std::vector<INT64> positions;
  for (INT64 frame = 19; frame >= 10; --frame) positions.push_back(frame * 16);
  const std::vector<int16_t> joined = Join(positions, -16);
  const std::vector<int16_t> reference = FfmpegSamples(path);
  // Frames 10 to 19, sample frame by sample frame from the last.
  std::vector<int16_t> reversed;
  // Time runs backward, but left stays before right within each pair: the first i is 31999, which
  // takes values 63998 and 63999.
  for (INT64 i = 20 * kFrameSamples - 1; i >= 10 * kFrameSamples; --i)
    reversed.insert(reversed.end(), {reference[static_cast<size_t>(2 * i)], reference[static_cast<size_t>(2 * i + 1)]});
  EXPECT_EQ(joined, reversed);
}

TEST_F(TimelineAudioBlocksTest, EveryStepGivesOneFramesWorthOfSamples) {
  Place(Make("tone.mov", 30));
  for (const INT step : {32, 8, 64, 2}) {
    // Reset for each step, so a range left by the step before cannot be taken for this one's.
    start = -1;
    end = -1;
    ASSERT_EQ(blocks.Read(track, 16 * 5, step, audio.Get(), start, end), S_OK) << step;
    EXPECT_EQ(audio->GetSampleCount(), kFrameSamples) << step;
    // The samples read are the ones the step covers.
    EXPECT_EQ(end - start, kFrameSamples * step / 16) << step;
  }
}

TEST_F(TimelineAudioBlocksTest, NoFileOrNoSoundIsAFailure) {
  Place(Make("mute.mov", 10, false));
  EXPECT_NE(blocks.Read(track, 0, 16, audio.Get(), start, end), S_OK);
  // The read before lies inside the clip that has no sound; this one, at frame 40, is past its 10
  // frames. Neither may touch start, which keeps its initial -1.
  EXPECT_NE(blocks.Read(track, 16 * 40, 16, audio.Get(), start, end), S_OK);
  EXPECT_EQ(start, -1);
}

}  // namespace
