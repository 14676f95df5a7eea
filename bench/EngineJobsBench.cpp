// Whole jobs through the encode engine's factory, as the encode exporter
// runs them. 20 s of 1080p NV12 (500 pictures at 25 fps) with 48 kHz stereo
// PCM into MP4 by the H.264 + AAC composite with the libx264 test back end,
// once through each multiplexer, beside libavcodec's libx264 and "aac" and
// libavformat's "mp4" called directly with the same settings (the test back
// end's "ultrafast" preset, 8 Mbit/s, AAC 128 kbit/s) on the same pictures
// and samples; and 1080p NV12 pictures as numbered PNG stills beside
// libavcodec's "png" encoder fed the same pictures converted by libswscale,
// writing the same kind of file as the still writer: 8-bit RGBA with each
// row's filter chosen among all five ("mixed", as libpng does by default).
// Files on /dev/shm, removed after each job. Each row's job and its peer
// take turns for five rounds; each side's figure is the median of its
// rounds in pictures per second with the fastest and slowest in brackets,
// the ratio (ours over the peer's) the median of the rounds' ratios, target
// at least 0.9. A multiplexer that is not in this build is reported as such.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "TeskEncEngine.h"
#include "TeskEncEngine/server/EngineComposites.h"
#include "TeskEncodeResult.h"
#include "TeskSourceStream.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/LibavVideoEncoder.h"

namespace {

using platform::ComPtr;
using namespace avc_aac_mp4;

constexpr int kStills = 40;
constexpr int kRounds = 5;
constexpr double kTargetRatio = 0.9;

std::string OutputPath(const char* who, const char* extension) {
  return "/dev/shm/EngineJobsBench-" + std::string(who) + "-" + std::to_string(getpid()) + extension;
}

HRESULT H264BackEnd(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format, TeskAvcEncodeParam* param) {
  return CreateLibavVideoEncoder(out, logger, format, TeskCodec_H264, param->Bitrate);
}

ComPtr<IRovaVideoInfo> VideoFormat() {
  ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  bench::Require(format->SetFourCC(RovaFourCC("NV12")), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  bench::Require(format->SetDisplayAspectRatio(RovaMakePair(kWidth, kHeight)), "SetDisplayAspectRatio");
  format->SetFrameRate(RovaMakePair(25, 1));
  return format;
}

// The MP4 job through the factory's composite; 0 when the multiplexer is
// not in this build, negative when the job failed.
double OursMs(INT multiplexerType, const std::vector<ComPtr<IRovaVideoFrame>>& frames,
              const std::vector<std::int16_t>& pcm) {
  const std::string path = OutputPath("ours", ".mp4");
  EncodeParts parts = EngineEncodeParts();
  parts.video.CQSVAvcEncoder = H264BackEnd;
  const ComPtr<IRovaVideoInfo> format = VideoFormat();
  ComPtr<IRovaAudioInfo> wave;
  CreateRovaAudioInfo(wave.ReleaseAndGetAddressOf(), nullptr);
  wave->SetSamplesPerSec(48000);
  wave->SetBitsPerSample(16);
  wave->SetChannels(2);
  TeskAvcEncodeParam avc;
  avc.Bitrate = kVideoBitrate;
  TeskAacEncodeParam aac;
  aac.Bitrate = kAudioBitrate;
  TeskMp4ContainerParam container;
  container.MultiplexerType = multiplexerType;
  bool missing = false;
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    ComPtr<ITeskAvcAacMp4Encoder> composite;
    ComPtr<ITeskEncOpeartor> encoder;
    failed = FAILED(CreateEngineComposite(IID_ITeskAvcAacMp4Encoder, composite.ReleaseAndGetVoidAddress(), parts));
    const HRESULT containerSet =
        failed ? E_FAIL : composite->SetContainerParam(platform::Utf8ToWide(path).c_str(), 1, &container);
    missing = containerSet == TESK_E_LIBRARY_NOT_FOUND;
    failed = failed || missing || FAILED(containerSet) || FAILED(composite->SetVideoEncodeParam(format.Get(), &avc)) ||
             FAILED(composite->SetAudioEncodeParam(wave.Get(), &aac)) ||
             FAILED(composite->PrepareEncode(encoder.ReleaseAndGetAddressOf())) || FAILED(encoder->StartEncode());
    for (int i = 0; i < kPictures && !failed; ++i) {
      const auto* block =
          reinterpret_cast<const BYTE*>(pcm.data() + static_cast<std::size_t>(i) * kSamplesPerPicture * 2);
      failed = FAILED(encoder->SetAudioBuffer(block, kSamplesPerPicture * 4, TESK_SOURCE_NO_TIMEOUT)) ||
               FAILED(encoder->SetVideoFrame(frames[i % kDistinct].Get(), TESK_SOURCE_NO_TIMEOUT));
    }
    failed = (encoder && FAILED(encoder->StopEncode())) || failed;
  });
  std::error_code error;
  failed = failed || std::filesystem::file_size(path, error) == 0;
  std::filesystem::remove(path, error);
  if (missing) return 0;
  return failed ? -1 : ms;
}

// Numbered PNG stills through the factory's still composite.
double OursStillsMs(const std::vector<ComPtr<IRovaVideoFrame>>& frames) {
  const std::string folder = OutputPath("ours-stills", "");
  std::filesystem::create_directory(folder);
  const ComPtr<IRovaVideoInfo> format = VideoFormat();
  TeskStillEncodeParam still;
  still.StillCodec = 2;
  TeskStillContainerParam container;
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    ComPtr<ITeskSequenceStillEncoder> composite;
    ComPtr<ITeskEncOpeartor> encoder;
    failed = FAILED(CreateEngineComposite(IID_ITeskSequenceStillEncoder, composite.ReleaseAndGetVoidAddress(),
                                          EngineEncodeParts())) ||
             FAILED(composite->SetVideoEncodeParam(format.Get(), &still)) ||
             FAILED(composite->SetContainerParam(platform::Utf8ToWide(folder + "/still.png").c_str(), 1, &container)) ||
             FAILED(composite->PrepareEncode(encoder.ReleaseAndGetAddressOf())) || FAILED(encoder->StartEncode());
    for (int i = 0; i < kStills && !failed; ++i)
      failed = FAILED(encoder->SetVideoFrame(frames[i % kDistinct].Get(), TESK_SOURCE_NO_TIMEOUT));
    failed = (encoder && FAILED(encoder->StopEncode())) || failed;
  });
  std::error_code error;
  failed = failed || std::filesystem::file_size(folder + "/still00000000.png", error) == 0;
  std::filesystem::remove_all(folder, error);
  return failed ? -1 : ms;
}

// libavcodec's PNG encoder on the same pictures, converted to RGBA by
// libswscale, each packet written to its own file.
double PeerStillsMs(const std::vector<std::vector<std::uint8_t>>& pictures) {
  const std::string folder = OutputPath("peer-stills", "");
  std::filesystem::create_directory(folder);
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    const AVCodec* png = avcodec_find_encoder_by_name("png");
    SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_NV12, kWidth, kHeight, AV_PIX_FMT_RGBA,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_RGBA;
    picture->width = kWidth;
    picture->height = kHeight;
    av_frame_get_buffer(picture, 0);
    AVPacket* packet = av_packet_alloc();
    for (int i = 0; i < kStills && !failed; ++i) {
      AVCodecContext* context = avcodec_alloc_context3(png);
      context->width = kWidth;
      context->height = kHeight;
      context->pix_fmt = AV_PIX_FMT_RGBA;
      context->time_base = {1, 25};
      av_opt_set(context->priv_data, "pred", "mixed", 0);
      const std::uint8_t* source = pictures[i % kDistinct].data();
      const std::uint8_t* planes[2] = {source, source + kWidth * kHeight};
      const int strides[2] = {kWidth, kWidth};
      av_frame_make_writable(picture);
      sws_scale(scaler, planes, strides, 0, kHeight, picture->data, picture->linesize);
      failed = avcodec_open2(context, png, nullptr) < 0 || avcodec_send_frame(context, picture) < 0 ||
               avcodec_receive_packet(context, packet) < 0;
      if (!failed) {
        char name[32];
        std::snprintf(name, sizeof name, "/still%08d.png", i);
        std::ofstream file(folder + name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(packet->data), packet->size);
        failed = !file;
        av_packet_unref(packet);
      }
      avcodec_free_context(&context);
    }
    av_packet_free(&packet);
    av_frame_free(&picture);
    sws_freeContext(scaler);
  });
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  return failed ? -1 : ms;
}

// Rounds in pictures per second; a failed series misses the target.
std::string Note(const bench::Rounds& rates) {
  if (rates.OurMedian() == 0) return "multiplexer not in this build";
  return rates.Ratio().median >= kTargetRatio ? "target met" : "target MISSED";
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const auto pictures = Pictures();
  const auto pcm = Tones();
  const ComPtr<IRovaVideoInfo> format = VideoFormat();
  std::vector<ComPtr<IRovaVideoFrame>> frames;
  for (const auto& pixels : pictures) frames.push_back(FrameOf(format.Get(), pixels));
  std::printf(
      "%d pictures of 1080p NV12 + 48 kHz stereo into MP4 (libx264 ultrafast %d bit/s, AAC %d bit/s) and %d "
      "PNG stills, on /dev/shm; target ratio %.1f\n",
      kPictures, kVideoBitrate, kAudioBitrate, kStills, kTargetRatio);
  const bench::RoundsTable table("pictures/s", kRounds, 32);
  bool good = true;
  for (const INT type : {1, 0}) {
    const auto ours = [&] { return OursMs(type, frames, pcm); };
    const auto peer = [&] { return LibavAvcAacMp4Ms(OutputPath("peer", ".mp4"), pictures, pcm); };
    const bench::Rounds rates = bench::Alternate(kRounds, ours, peer).PerSecond(kPictures);
    good = good && !rates.Failed();
    table.Row(type == 1 ? "H.264 + AAC, multiplexer library" : "H.264 + AAC, codec SDK", rates, "libx264, aac, mp4",
              Note(rates));
  }
  const auto oursStills = [&] { return OursStillsMs(frames); };
  const auto peerStills = [&] { return PeerStillsMs(pictures); };
  const bench::Rounds stills = bench::Alternate(kRounds, oursStills, peerStills).PerSecond(kStills);
  good = good && !stills.Failed();
  table.Row("numbered PNG stills", stills, "swscale, png", Note(stills));
  return good ? 0 : 1;
}
