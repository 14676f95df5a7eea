// 20 s of 1080p NV12 (500 pictures at 25 fps) with 48 kHz stereo PCM into
// MP4: through the encode operator with the libx264 test back end, the
// engine's AAC encoder and the MP4 multiplexer over ZemMuxer.so, beside
// libavcodec's libx264 and "aac" and libavformat's "mp4" called directly
// with the same settings on the same pictures and samples. Files on
// /dev/shm, removed after each run; pictures per second, ratio ours over
// the peer's, target at least 0.9, medians of alternating rounds with their
// spread.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
#include "AvcAacMp4Workload.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaTool.h"
#include "TeskEncEngine/aac/CMcAacEncoder.h"
#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/paxmp4/CPaxMp4Multiplexer.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/LibavVideoEncoder.h"

namespace {

using platform::ComPtr;
using namespace avc_aac_mp4;

constexpr int kRounds = 3;
// Compared with the median ratio. Falling short changes the printed note, not the exit code.
constexpr double kTargetRatio = 0.9;

std::string OutputPath(const char* who) {
  return "/dev/shm/EngineMp4ZemBench-" + std::string(who) + "-" + std::to_string(getpid()) + ".mp4";
}

ComPtr<IRovaVideoInfo> VideoFormat() {
  ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  bench::Require(format->SetFourCC(RovaFourCC("NV12")), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  format->SetFrameRate(RovaMakePair(25, 1));
  return format;
}

// Times one complete job, from creating the encoders to releasing them, and returns milliseconds
// or -1. The formats and parameters are prepared before the clock starts.
double OursMs(const std::vector<ComPtr<IRovaVideoFrame>>& frames, const std::vector<std::int16_t>& pcm) {
  const std::string path = OutputPath("ours");
  const ComPtr<IRovaVideoInfo> format = VideoFormat();
  ComPtr<IRovaAudioInfo> wave;
  CreateRovaAudioInfo(wave.ReleaseAndGetAddressOf(), nullptr);
  wave->SetSamplesPerSec(48000);
  wave->SetBitsPerSample(16);
  wave->SetChannels(2);
  TeskAacEncodeParam aac;
  aac.Bitrate = kAudioBitrate;
  TeskMp4ContainerParam container;
  container.MultiplexerType = 1;
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    // Locals are released in reverse order, so the operator lets go first, then the stream, the
    // multiplexer and the encoders. This happens inside the timed block, before the file size is
    // read.
    ComPtr<ITeskVideoEncoder> video;
    ComPtr<ITeskAudioEncoder> audio;
    ComPtr<ITeskMultiplexer> multiplexer;
    ComPtr<ITeskSourceStream> stream;
    ComPtr<ITeskEncOpeartor> encoder;
    // The chain stops at the first failure, leaving the later pointers null. Its order matters:
    // the multiplexer is opened with both encoders before they are connected to it, and the
    // operator needs the prepared stream and all three parts before StartEncode.
    failed = FAILED(CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, format.Get(), TeskCodec_H264,
                                            kVideoBitrate)) ||
             FAILED(CMcAacEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, wave.Get(), &aac)) ||
             FAILED(CPaxMp4Multiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                                       platform::Utf8ToWide(path).c_str(), 1, &container)) ||
             FAILED(multiplexer->Open(video.Get(), audio.Get())) || FAILED(video->SetMultiplexer(multiplexer.Get())) ||
             FAILED(audio->SetMultiplexer(multiplexer.Get())) ||
             FAILED(CreateSourceStream(stream.ReleaseAndGetAddressOf())) ||
             FAILED(stream->PrepareStream(nullptr, format.Get(), wave.Get())) ||
             FAILED(CreateEncOperator(encoder.ReleaseAndGetAddressOf(), nullptr, stream.Get(), video.Get(), audio.Get(),
                                      multiplexer.Get())) ||
             FAILED(encoder->StartEncode());
    for (int i = 0; i < kPictures && !failed; ++i) {
      // The offset counts 16-bit values, two per stereo sample, while the size passed below counts
      // bytes, four per sample. With 1920 samples per picture (48000 / 25), picture 3 starts at
      // value 11520 and passes 7680 bytes.
      const auto* block =
          reinterpret_cast<const BYTE*>(pcm.data() + static_cast<std::size_t>(i) * kSamplesPerPicture * 2);
      // Each picture's audio goes in before the picture itself. The frames repeat every kDistinct
      // pictures, so the vector must hold at least that many.
      failed = FAILED(encoder->SetAudioBuffer(block, kSamplesPerPicture * 4, TESK_SOURCE_NO_TIMEOUT)) ||
               FAILED(encoder->SetVideoFrame(frames[i % kDistinct].Get(), TESK_SOURCE_NO_TIMEOUT));
    }
    // StopEncode stands first so that it runs even after a failed push, as long as the operator
    // exists. The multiplexer's status is read only when nothing has failed, which also keeps a
    // null multiplexer from being used.
    failed = (encoder && FAILED(encoder->StopEncode())) || failed || FAILED(multiplexer->GetMuxErrorStatus());
  });
  std::error_code error;
  // An empty file counts as a failure even when every call succeeded. The error_code overloads
  // don't throw, so a file problem can't end the benchmark here.
  failed = failed || std::filesystem::file_size(path, error) == 0;
  std::filesystem::remove(path, error);
  return failed ? -1 : ms;
}

}  // namespace

// Pictures, samples and frames are built once, before any timing, and shared by all rounds. The
// exit code is 1 only when a round failed.
int main() {
  av_log_set_level(AV_LOG_ERROR);
  const auto pictures = Pictures();
  const auto pcm = Tones();
  const ComPtr<IRovaVideoInfo> format = VideoFormat();
  std::vector<ComPtr<IRovaVideoFrame>> frames;
  for (const auto& pixels : pictures) frames.push_back(FrameOf(format.Get(), pixels));
  std::printf(
      "%d pictures of 1080p NV12 + 48 kHz stereo into MP4 (libx264 ultrafast, AAC %d bit/s) on /dev/shm; target "
      "ratio %.1f\n",
      kPictures, kAudioBitrate, kTargetRatio);
  const bench::RoundsTable table("pictures/s", kRounds, 24);
  // Both sides get the same pictures and samples; ours takes them wrapped as frames, the peer as
  // plain pixel data.
  const bench::Rounds rounds = bench::Alternate(
      kRounds, [&] { return OursMs(frames, pcm); },
      [&] { return LibavAvcAacMp4Ms(OutputPath("peer"), pictures, pcm); });
  const bench::Rounds rates = rounds.PerSecond(kPictures);
  // The failure check comes first, so a ratio from failed rounds can't be reported as met.
  const bool met = !rounds.Failed() && rates.Ratio().median >= kTargetRatio;
  table.Row("x264 + AAC into MP4", rates, "libx264, aac, mp4", met ? "target met" : "target MISSED");
  return rounds.Failed() ? 1 : 0;
}
