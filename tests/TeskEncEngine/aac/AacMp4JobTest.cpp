// A whole job: the libx264 test back end and the AAC encoder through the
// encode operator into MP4 written by the multiplexer library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/aac/CMcAacEncoder.h"
#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/paxmp4/CPaxMp4Multiplexer.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "platform/text/Path.h"
#include "support/LibavVideoEncoder.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// The value rises by one every 11 bytes and by 3 with each picture, wrapping at 256: byte 22 of
// picture 1 is 2 + 3 = 5.
ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>(i / 11 + index * 3); });
}

// 40 ms of a 440 Hz tone on every channel, from sample first on.
std::vector<BYTE> ToneBlock(INT channels, std::size_t first) {
  // 1,920 samples are 40 ms at 48 kHz, the time one picture lasts at 25 per second. Each sample is
  // computed once and copied to all channels.
  std::vector<BYTE> block(1920 * static_cast<std::size_t>(channels) * 2);
  for (std::size_t i = 0; i < 1920; ++i) {
    const auto value =
        static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 440 * static_cast<double>(first + i) / 48000));
    for (INT c = 0; c < channels; ++c) {
      const std::size_t at = (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2;
      block[at] = static_cast<BYTE>(value & 0xFF);
      block[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  }
  return block;
}

// The csv form without section names leaves one line per selected stream, line feed included, and
// the text comparisons below expect exactly that.
std::string Probe(const std::string& path, const char* stream, const char* entries) {
  const ProgramResult result = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entries, "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

// The job's chain, started: the video and AAC encoders into the
// multiplexer library's MP4 at output, fed through the encode operator.
struct Job {
  // Members are released from last to first, so the operator's reference goes before those of the
  // stream, multiplexer and encoders it was given.
  ComPtr<ITeskVideoEncoder> video;
  ComPtr<ITeskAudioEncoder> audio;
  ComPtr<ITeskMultiplexer> multiplexer;
  ComPtr<ITeskSourceStream> stream;
  ComPtr<ITeskEncOpeartor> encoder;
};

// The order matters: the multiplexer's Open takes both encoders, so these are made first, and the
// operator takes all four parts, so it is made last, once they are joined and the stream is
// prepared. ASSERT_ returns from this function alone; callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void StartJob(const std::filesystem::path& output, IRovaVideoInfo* videoFormat, IRovaAudioInfo* audioFormat,
              INT videoBitrate, INT aacBitrate, Job& job) {
  ASSERT_EQ(
      CreateLibavVideoEncoder(job.video.ReleaseAndGetAddressOf(), nullptr, videoFormat, TeskCodec_H264, videoBitrate),
      S_OK);
  TeskAacEncodeParam aac;
  aac.Bitrate = aacBitrate;
  ASSERT_EQ(CMcAacEncoder::CreateInstance(job.audio.ReleaseAndGetAddressOf(), nullptr, audioFormat, &aac), S_OK);
  TeskMp4ContainerParam container;
  container.MultiplexerType = 1;
  ASSERT_EQ(CPaxMp4Multiplexer::CreateInstance(job.multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                               platform::WideFromPath(output).c_str(), 1, &container),
            S_OK);
  ASSERT_EQ(job.multiplexer->Open(job.video.Get(), job.audio.Get()), S_OK);
  ASSERT_EQ(job.video->SetMultiplexer(job.multiplexer.Get()), S_OK);
  ASSERT_EQ(job.audio->SetMultiplexer(job.multiplexer.Get()), S_OK);
  ASSERT_EQ(CreateSourceStream(job.stream.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(job.stream->PrepareStream(nullptr, videoFormat, audioFormat), S_OK);
  ASSERT_EQ(CreateEncOperator(job.encoder.ReleaseAndGetAddressOf(), nullptr, job.stream.Get(), job.video.Get(),
                              job.audio.Get(), job.multiplexer.Get()),
            S_OK);
  ASSERT_EQ(job.encoder->StartEncode(), S_OK);
}

// Pictures from..from+count-1, each with its 40 ms of tone.
void Feed(Job& job, IRovaVideoInfo* videoFormat, INT channels, int from, int count) {
  // The index runs on over calls: picture 50 goes with the tone from sample 96,000, exactly where
  // block 49 ended. The sound of a picture goes in before the picture.
  for (int i = from; i < from + count; ++i) {
    const auto block = ToneBlock(channels, static_cast<std::size_t>(i) * 1920);
    ASSERT_EQ(job.encoder->SetAudioBuffer(block.data(), static_cast<UINT>(block.size()), TESK_SOURCE_NO_TIMEOUT), S_OK);
    ASSERT_EQ(job.encoder->SetVideoFrame(Picture(videoFormat, i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
              S_OK);
  }
}

// The 16:9 display shape must come out as a pixel shape: 1440 × 1080 needs 16 * 1080 / (9 * 1440)
// = 4:3, while 1920 × 1080 has square pixels. Fifty pictures at 25 per second make the 2 s
// expected of both tracks.
TEST(AacMp4Job, VideoAndAacPlayWithTheirDurations) {
  const struct {
    UINT width;
    INT channels;
    const char* video;  // width,height,sample aspect
  } cases[] = {{1920, 2, "1920,1080,1:1\n"}, {1440, 6, "1440,1080,4:3\n"}};
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const auto videoFormat = Nv12Format(c.width, 1080);
    ASSERT_EQ(videoFormat->SetDisplayAspectRatio(RovaMakePair(16, 9)), S_OK);
    videoFormat->SetFieldOrder(2);
    const auto audioFormat = PcmFormat(c.channels);
    Job job;
    ASSERT_NO_FATAL_FAILURE(
        StartJob(folder.File("job.mp4"), videoFormat.Get(), audioFormat.Get(), 4000000, 128000, job));
    ASSERT_NO_FATAL_FAILURE(Feed(job, videoFormat.Get(), c.channels, 0, 50));
    // The result is read after StopEncode, and the multiplexer's own status is checked first, so
    // an error it reports ends the test before any probe runs.
    ASSERT_EQ(job.encoder->StopEncode(), S_OK);
    ASSERT_EQ(job.multiplexer->GetMuxErrorStatus(), S_OK);
    const wchar_t* written = nullptr;
    ASSERT_EQ(job.multiplexer->GetResultOutputFilePath(0, &written), S_OK);
    const std::string path = platform::PathFromWide(written).string();

    EXPECT_EQ(Probe(path, "v", "stream=width,height,sample_aspect_ratio"), c.video);
    // Exactly one line is expected, so the file must hold a single stereo stream even when the
    // source has 6 channels.
    EXPECT_EQ(Probe(path, "a", "stream=codec_name,profile,sample_rate,channels"), "aac,LC,48000,2\n");
    const double videoSeconds = std::atof(Probe(path, "v", "stream=duration").c_str());
    const double audioSeconds = std::atof(Probe(path, "a", "stream=duration").c_str());
    EXPECT_DOUBLE_EQ(videoSeconds, 2.0);
    // AAC comes in frames of 1,024 samples and 96,000 samples are 93.75 of them, so the sound gets
    // a margin while the video must last exactly 2 s.
    EXPECT_NEAR(audioSeconds, 2.0, 0.05) << c.width;
    const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le", "-"});
    ASSERT_EQ(decode.exitCode, 0) << decode.errors;
    // ffmpeg can report damage and still exit with 0, so its error text must be empty too.
    EXPECT_TRUE(decode.errors.empty()) << decode.errors;
    EXPECT_NEAR(static_cast<double>(decode.output.size()) / 4 / 48000, 2.0, 0.05) << c.width;
  }
}

TEST(AacMp4Job, ASplitGivesTwoFilesWhoseAudioAndVideoStartTogether) {
  TemporaryFolder folder;
  const auto videoFormat = Nv12Format(320, 240);
  const auto audioFormat = PcmFormat(2);
  Job job;
  ASSERT_NO_FATAL_FAILURE(
      StartJob(folder.File("split.mp4"), videoFormat.Get(), audioFormat.Get(), 1000000, 96000, job));
  ASSERT_NO_FATAL_FAILURE(Feed(job, videoFormat.Get(), 2, 0, 50));
  // The split falls between pictures 49 and 50, and pictures and tone run on without a gap, so
  // each file should get 50 pictures, or 2 s.
  ASSERT_EQ(job.encoder->ResetForSplit(), S_OK);
  ASSERT_NO_FATAL_FAILURE(Feed(job, videoFormat.Get(), 2, 50, 50));
  ASSERT_EQ(job.encoder->StopEncode(), S_OK);
  ASSERT_EQ(job.multiplexer->GetResultOutputFileCount(), 2);
  for (INT index = 0; index < 2; ++index) {
    const wchar_t* written = nullptr;
    ASSERT_EQ(job.multiplexer->GetResultOutputFilePath(index, &written), S_OK);
    const std::string path = platform::PathFromWide(written).string();
    const double videoStart = std::atof(Probe(path, "v", "stream=start_time").c_str());
    const double audioStart = std::atof(Probe(path, "a", "stream=start_time").c_str());
    // The two starts are compared with each other and not with 0. In the duration checks, atof
    // turns text it cannot read into 0, which then fails against 2.0.
    EXPECT_NEAR(audioStart, videoStart, 0.05) << index;
    EXPECT_NEAR(std::atof(Probe(path, "v", "stream=duration").c_str()), 2.0, 0.05) << index;
    EXPECT_NEAR(std::atof(Probe(path, "a", "stream=duration").c_str()), 2.0, 0.1) << index;
  }
}

}  // namespace
