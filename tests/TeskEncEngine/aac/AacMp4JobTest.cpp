// A whole job: the libx264 test back end and the AAC encoder through the
// encode operator into MP4 written by the multiplexer library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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

ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  for (INT i = 0; i < memory->GetBufferSize(); ++i)
    memory->GetBufferPointer()[i] = static_cast<BYTE>(i / 11 + index * 3);
  return frame;
}

// 40 ms of a 440 Hz tone on every channel, from sample first on.
std::vector<BYTE> ToneBlock(INT channels, std::size_t first) {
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

std::string Probe(const std::string& path, const char* stream, const char* entries) {
  const ProgramResult result = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entries, "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

TEST(AacMp4Job, VideoAndAacPlayWithTheirDurations) {
  const struct {
    UINT width;
    INT channels;
    const char* video;  // width,height,sample aspect
  } cases[] = {{1920, 2, "1920,1080,1:1\n"}, {1440, 6, "1440,1080,4:3\n"}};
  for (const auto& c : cases) {
    TemporaryFolder folder;
    ComPtr<IRovaVideoInfo> videoFormat;
    ASSERT_EQ(CreateRovaVideoInfo(videoFormat.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(videoFormat->SetFourCC(RovaFourCC("NV12")), S_OK);
    videoFormat->SetSize(RovaMakePair(c.width, 1080));
    ASSERT_EQ(videoFormat->SetDisplayAspectRatio(RovaMakePair(16, 9)), S_OK);
    videoFormat->SetFrameRate(RovaMakePair(25, 1));
    videoFormat->SetFieldOrder(2);
    ComPtr<IRovaAudioInfo> audioFormat;
    ASSERT_EQ(CreateRovaAudioInfo(audioFormat.ReleaseAndGetAddressOf(), nullptr), S_OK);
    audioFormat->SetSamplesPerSec(48000);
    audioFormat->SetBitsPerSample(16);
    audioFormat->SetChannels(c.channels);

    ComPtr<ITeskVideoEncoder> video;
    ASSERT_EQ(
        CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, videoFormat.Get(), TeskCodec_H264, 4000000),
        S_OK);
    TeskAacEncodeParam aac;
    aac.Bitrate = 128000;
    ComPtr<ITeskAudioEncoder> audio;
    ASSERT_EQ(CMcAacEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, audioFormat.Get(), &aac), S_OK);
    TeskMp4ContainerParam container;
    container.MultiplexerType = 1;
    ComPtr<ITeskMultiplexer> multiplexer;
    ASSERT_EQ(CPaxMp4Multiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                                 platform::WideFromPath(folder.File("job.mp4")).c_str(), 1, &container),
              S_OK);
    ASSERT_EQ(multiplexer->Open(video.Get(), audio.Get()), S_OK);
    ASSERT_EQ(video->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(audio->SetMultiplexer(multiplexer.Get()), S_OK);
    ComPtr<ITeskSourceStream> stream;
    ASSERT_EQ(CreateSourceStream(stream.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(stream->PrepareStream(nullptr, videoFormat.Get(), audioFormat.Get()), S_OK);
    ComPtr<ITeskEncOpeartor> encoder;
    ASSERT_EQ(CreateEncOperator(encoder.ReleaseAndGetAddressOf(), nullptr, stream.Get(), video.Get(), audio.Get(),
                                multiplexer.Get()),
              S_OK);
    ASSERT_EQ(encoder->StartEncode(), S_OK);
    for (int i = 0; i < 50; ++i) {
      const auto block = ToneBlock(c.channels, static_cast<std::size_t>(i) * 1920);
      ASSERT_EQ(encoder->SetAudioBuffer(block.data(), static_cast<UINT>(block.size()), TESK_SOURCE_NO_TIMEOUT), S_OK);
      ASSERT_EQ(
          encoder->SetVideoFrame(Picture(videoFormat.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
          S_OK);
    }
    ASSERT_EQ(encoder->StopEncode(), S_OK);
    ASSERT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
    const wchar_t* written = nullptr;
    ASSERT_EQ(multiplexer->GetResultOutputFilePath(0, &written), S_OK);
    const std::string path = platform::PathFromWide(written).string();

    EXPECT_EQ(Probe(path, "v", "stream=width,height,sample_aspect_ratio"), c.video);
    EXPECT_EQ(Probe(path, "a", "stream=codec_name,profile,sample_rate,channels"), "aac,LC,48000,2\n");
    const double videoSeconds = std::atof(Probe(path, "v", "stream=duration").c_str());
    const double audioSeconds = std::atof(Probe(path, "a", "stream=duration").c_str());
    EXPECT_DOUBLE_EQ(videoSeconds, 2.0);
    EXPECT_NEAR(audioSeconds, 2.0, 0.05) << c.width;
    const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le", "-"});
    ASSERT_EQ(decode.exitCode, 0) << decode.errors;
    EXPECT_TRUE(decode.errors.empty()) << decode.errors;
    EXPECT_NEAR(static_cast<double>(decode.output.size()) / 4 / 48000, 2.0, 0.05) << c.width;
  }
}

TEST(AacMp4Job, ASplitGivesTwoFilesWhoseAudioAndVideoStartTogether) {
  TemporaryFolder folder;
  ComPtr<IRovaVideoInfo> videoFormat;
  ASSERT_EQ(CreateRovaVideoInfo(videoFormat.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(videoFormat->SetFourCC(RovaFourCC("NV12")), S_OK);
  videoFormat->SetSize(RovaMakePair(320, 240));
  videoFormat->SetFrameRate(RovaMakePair(25, 1));
  ComPtr<IRovaAudioInfo> audioFormat;
  ASSERT_EQ(CreateRovaAudioInfo(audioFormat.ReleaseAndGetAddressOf(), nullptr), S_OK);
  audioFormat->SetSamplesPerSec(48000);
  audioFormat->SetBitsPerSample(16);
  audioFormat->SetChannels(2);
  ComPtr<ITeskVideoEncoder> video;
  ASSERT_EQ(
      CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, videoFormat.Get(), TeskCodec_H264, 1000000),
      S_OK);
  TeskAacEncodeParam aac;
  aac.Bitrate = 96000;
  ComPtr<ITeskAudioEncoder> audio;
  ASSERT_EQ(CMcAacEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, audioFormat.Get(), &aac), S_OK);
  TeskMp4ContainerParam container;
  container.MultiplexerType = 1;
  ComPtr<ITeskMultiplexer> multiplexer;
  ASSERT_EQ(CPaxMp4Multiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                               platform::WideFromPath(folder.File("split.mp4")).c_str(), 1, &container),
            S_OK);
  ASSERT_EQ(multiplexer->Open(video.Get(), audio.Get()), S_OK);
  ASSERT_EQ(video->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(audio->SetMultiplexer(multiplexer.Get()), S_OK);
  ComPtr<ITeskSourceStream> stream;
  ASSERT_EQ(CreateSourceStream(stream.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(stream->PrepareStream(nullptr, videoFormat.Get(), audioFormat.Get()), S_OK);
  ComPtr<ITeskEncOpeartor> encoder;
  ASSERT_EQ(CreateEncOperator(encoder.ReleaseAndGetAddressOf(), nullptr, stream.Get(), video.Get(), audio.Get(),
                              multiplexer.Get()),
            S_OK);
  ASSERT_EQ(encoder->StartEncode(), S_OK);
  auto feed = [&](int from, int count) {
    for (int i = from; i < from + count; ++i) {
      const auto block = ToneBlock(2, static_cast<std::size_t>(i) * 1920);
      ASSERT_EQ(encoder->SetAudioBuffer(block.data(), static_cast<UINT>(block.size()), TESK_SOURCE_NO_TIMEOUT), S_OK);
      ASSERT_EQ(
          encoder->SetVideoFrame(Picture(videoFormat.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
          S_OK);
    }
  };
  feed(0, 50);
  ASSERT_EQ(encoder->ResetForSplit(), S_OK);
  feed(50, 50);
  ASSERT_EQ(encoder->StopEncode(), S_OK);
  ASSERT_EQ(multiplexer->GetResultOutputFileCount(), 2);
  for (INT index = 0; index < 2; ++index) {
    const wchar_t* written = nullptr;
    ASSERT_EQ(multiplexer->GetResultOutputFilePath(index, &written), S_OK);
    const std::string path = platform::PathFromWide(written).string();
    const double videoStart = std::atof(Probe(path, "v", "stream=start_time").c_str());
    const double audioStart = std::atof(Probe(path, "a", "stream=start_time").c_str());
    EXPECT_NEAR(audioStart, videoStart, 0.05) << index;
    EXPECT_NEAR(std::atof(Probe(path, "v", "stream=duration").c_str()), 2.0, 0.05) << index;
    EXPECT_NEAR(std::atof(Probe(path, "a", "stream=duration").c_str()), 2.0, 0.1) << index;
  }
}

}  // namespace
