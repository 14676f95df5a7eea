// Encodes 20 s of 1080p NV12 (500 pictures at 25 fps) through the encode
// operator into the libx264 test back end, once copying each frame into the
// source stream's pool and once exchanging its buffer, beside libavcodec's
// libx264 called directly on the same pictures with the same settings and
// the same conversion, in the same run, each row's two sides in alternating
// rounds; reports pictures per second and the ratio (ours / peer, target at
// least 0.95), medians with their spread. A frame whose buffer was exchanged
// comes back holding a buffer of the pool, so in that row the producer
// writes each picture into the frame it hands over, as a decoder does, and
// the peer writes each picture into its memory before converting it.

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaTool.h"
#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "platform/com/ComPtr.h"
#include "support/LibavVideoEncoder.h"
#include "support/RecordingMultiplexer.h"

namespace {

using platform::ComPtr;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 500;
constexpr int kDistinct = 8;
constexpr int kBitrate = 8000000;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 0.95;

ComPtr<IRovaVideoInfo> Format() {
  ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  bench::Require(format->SetFourCC(RovaFourCC("NV12")), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  format->SetFrameRate(RovaMakePair(25, 1));
  return format;
}

// Moving ramps, so the encoder has work to do.
std::vector<std::vector<std::uint8_t>> Pictures() {
  std::vector<std::vector<std::uint8_t>> pictures(kDistinct, std::vector<std::uint8_t>(kWidth * kHeight * 3 / 2));
  // The sum wraps at 256, and the ramp runs on through the chroma rows. For p = 1 and i = 1921 it
  // is 1 + 3 + 11 = 15; the next picture holds 26 there.
  for (int p = 0; p < kDistinct; ++p)
    for (std::size_t i = 0; i < pictures[p].size(); ++i)
      pictures[p][i] = static_cast<std::uint8_t>((i % kWidth) + (i / kWidth) * 3 + p * 11);
  return pictures;
}

void Fill(IRovaVideoFrame* frame, const std::vector<std::uint8_t>& pixels) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  BYTE* luma = nullptr;
  BYTE* chroma = nullptr;
  bench::Require(memory->GetPlanePointer(0, &luma), "GetPlanePointer");
  bench::Require(memory->GetPlanePointer(1, &chroma), "GetPlanePointer");
  INT stride = 0;
  bench::Require(memory->GetPlaneLayout(0, nullptr, &stride, nullptr), "GetPlaneLayout");
  for (int row = 0; row < kHeight * 3 / 2; ++row)
    std::copy_n(pixels.data() + row * kWidth, kWidth,
                (row < kHeight ? luma + row * stride : chroma + (row - kHeight) * stride));
}

ComPtr<IRovaVideoFrame> FrameOf(IRovaVideoInfo* format, const std::vector<std::uint8_t>& pixels) {
  ComPtr<IRovaVideoFrame> frame;
  CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr);
  Fill(frame.Get(), pixels);
  return frame;
}

// Milliseconds of one operator run, or -1.
double OursMs(const std::vector<ComPtr<IRovaVideoFrame>>& frames,
              const std::vector<std::vector<std::uint8_t>>& pictures, INT flags) {
  const bool write = (flags & TESK_SOURCE_EXCHANGE) != 0;
  const ComPtr<IRovaVideoInfo> format = Format();
  ComPtr<ITeskVideoEncoder> video;
  ComPtr<ITeskSourceStream> stream;
  if (FAILED(
          CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, format.Get(), TeskCodec_H264, kBitrate)) ||
      FAILED(CreateSourceStream(stream.ReleaseAndGetAddressOf())) ||
      FAILED(stream->PrepareStream(nullptr, format.Get(), nullptr)))
    return -1;
  const auto multiplexer = RecordingMultiplexer::Create();
  multiplexer->Open(video.Get(), nullptr);
  bench::Require(video->SetMultiplexer(multiplexer.Get()), "SetMultiplexer");
  ComPtr<ITeskEncOpeartor> encoder;
  if (FAILED(CreateEncOperator(encoder.ReleaseAndGetAddressOf(), nullptr, stream.Get(), video.Get(), nullptr,
                               multiplexer.Get())))
    return -1;
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    failed = FAILED(encoder->StartEncode());
    for (int i = 0; i < kPictures && !failed; ++i) {
      IRovaVideoFrame* frame = frames[i % kDistinct].Get();
      if (write) Fill(frame, pictures[i % kDistinct]);
      failed = FAILED(encoder->SetVideoFrame(frame, flags | TESK_SOURCE_NO_TIMEOUT));
    }
    failed = FAILED(encoder->StopEncode()) || failed;
  });
  return failed || multiplexer->Units().size() != kPictures ? -1 : ms;
}

// write: each picture is first written into memory of the peer's own.
double PeerMs(const std::vector<std::vector<std::uint8_t>>& pictures, bool write) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!context) return -1;
  context->width = kWidth;
  context->height = kHeight;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = {1, 25};
  context->framerate = {25, 1};
  context->bit_rate = kBitrate;
  context->gop_size = 12;
  av_opt_set(context->priv_data, "preset", "ultrafast", 0);
  AVFrame* picture = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_NV12, kWidth, kHeight, AV_PIX_FMT_YUV420P, SWS_POINT,
                                      nullptr, nullptr, nullptr);
  std::vector<std::uint8_t> written(pictures.front().size());
  int packets = 0;
  const double ms = bench::TimedMs([&] {
    if (avcodec_open2(context, codec, nullptr) < 0) return;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = kWidth;
    picture->height = kHeight;
    av_frame_get_buffer(picture, 0);
    auto drain = [&] {
      while (avcodec_receive_packet(context, packet) == 0) {
        ++packets;
        av_packet_unref(packet);
      }
    };
    for (int i = 0; i < kPictures; ++i) {
      const std::uint8_t* source = pictures[i % kDistinct].data();
      if (write) {
        std::copy_n(source, written.size(), written.begin());
        source = written.data();
      }
      const std::uint8_t* planes[2] = {source, source + kWidth * kHeight};
      const int strides[2] = {kWidth, kWidth};
      av_frame_make_writable(picture);
      sws_scale(scaler, planes, strides, 0, kHeight, picture->data, picture->linesize);
      picture->pts = i;
      avcodec_send_frame(context, picture);
      drain();
    }
    avcodec_send_frame(context, nullptr);
    drain();
  });
  sws_freeContext(scaler);
  av_packet_free(&packet);
  av_frame_free(&picture);
  avcodec_free_context(&context);
  return packets == kPictures ? ms : -1;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const auto pictures = Pictures();
  const ComPtr<IRovaVideoInfo> format = Format();
  std::vector<ComPtr<IRovaVideoFrame>> frames;
  for (const auto& pixels : pictures) frames.push_back(FrameOf(format.Get(), pixels));

  std::printf("%d pictures of 1080p NV12 into libx264 (ultrafast); ratio is our rate over the peer's, target %.2f\n",
              kPictures, kTargetRatio);
  const bench::RoundsTable table("pictures/s", kRounds, 24);
  bool measured = true;
  const struct {
    const char* what;
    INT flags;
  } rows[] = {{"operator, frames copied", 0}, {"operator, buffers swapped", TESK_SOURCE_EXCHANGE}};
  for (const auto& row : rows) {
    const bool write = (row.flags & TESK_SOURCE_EXCHANGE) != 0;
    const bench::Rounds rounds = bench::Alternate(
        kRounds, [&] { return OursMs(frames, pictures, row.flags); }, [&] { return PeerMs(pictures, write); });
    const bench::Rounds rates = rounds.PerSecond(kPictures);
    const bool met = !rounds.Failed() && rates.Ratio().median >= kTargetRatio;
    table.Row(row.what, rates, "libx264 through libavcodec", met ? "target met" : "target MISSED");
    measured = measured && !rounds.Failed();
  }
  return measured ? 0 : 1;
}
