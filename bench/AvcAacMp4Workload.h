/*
 * Generates pictures and tones as plain buffers, with no state kept between calls, so both sides
 * of a comparison can be fed identical input. FrameOf turns one picture into a frame for the
 * engine, while LibavAvcAacMp4Ms takes the raw buffers, converts them and passes each video or
 * audio frame to Drain, which encodes it and writes the packets. Sound is fed in step with the
 * pictures, and both encoders are flushed before the trailer is written.
 */
#pragma once
// The H.264 + AAC into MP4 workload two engine benchmarks share: 20 s of
// 1080p NV12 (500 pictures at 25 fps, 8 distinct moving ramps) with 48 kHz
// stereo tones, and the peer that encodes and writes it with FFmpeg's
// libraries called directly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace avc_aac_mp4 {

using platform::ComPtr;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 500;
constexpr int kDistinct = 8;
constexpr int kVideoBitrate = 8000000;
constexpr int kAudioBitrate = 128000;
constexpr int kSamplesPerPicture = 48000 / 25;

// Moving ramps, so the encoder has work to do.
inline std::vector<std::vector<std::uint8_t>> Pictures() {
  // NV12 takes 3/2 bytes a pixel: 1080 rows of luma and 540 of interleaved chroma, 3110400 bytes.
  // The ramp runs on over both and wraps at 256: column 255 of row 2 in picture 1 is 255 + 6 + 11
  // = 272, stored as 16.
  std::vector<std::vector<std::uint8_t>> pictures(kDistinct, std::vector<std::uint8_t>(kWidth * kHeight * 3 / 2));
  for (int p = 0; p < kDistinct; ++p)
    for (std::size_t i = 0; i < pictures[p].size(); ++i)
      pictures[p][i] = static_cast<std::uint8_t>((i % kWidth) + (i / kWidth) * 3 + p * 11);
  return pictures;
}

// All the job's samples, interleaved stereo.
inline std::vector<std::int16_t> Tones() {
  // 500 x 1920 sample pairs make 960000, which is 20 s at 48 kHz; the factor 2 is for left and
  // right.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kPictures) * kSamplesPerPicture * 2);
  for (std::size_t i = 0; i < samples.size() / 2; ++i) {
    const double t = static_cast<double>(i) / 48000;
    samples[2 * i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
    samples[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 660 * t));
  }
  return samples;
}

inline ComPtr<IRovaVideoFrame> FrameOf(IRovaVideoInfo* format, const std::vector<std::uint8_t>& pixels) {
  ComPtr<IRovaVideoFrame> frame;
  CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  BYTE* luma = nullptr;
  BYTE* chroma = nullptr;
  bench::Require(memory->GetPlanePointer(0, &luma), "GetPlanePointer");
  bench::Require(memory->GetPlanePointer(1, &chroma), "GetPlanePointer");
  INT stride = 0;
  bench::Require(memory->GetPlaneLayout(0, nullptr, &stride, nullptr), "GetPlaneLayout");
  // Row 1080 is the first chroma row and goes to the start of the second plane, wherever that
  // lies. Both planes are stepped by plane 0's stride, so the format must give them the same one.
  for (int row = 0; row < kHeight * 3 / 2; ++row)
    std::copy_n(pixels.data() + row * kWidth, kWidth,
                (row < kHeight ? luma + row * stride : chroma + (row - kHeight) * stride));
  return frame;
}

// Sends one frame and writes whatever packets are ready, which may be none. A null frame flushes
// the encoder: it gives out what it held back and accepts no more. The loop ends normally when the
// encoder wants more input or is finished.
inline bool Drain(AVFormatContext* output, AVCodecContext* context, AVStream* stream, const AVFrame* frame) {
  if (avcodec_send_frame(context, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool good = true;
  while (good && avcodec_receive_packet(context, packet) == 0) {
    // Encoder timestamps count in the codec's time base; the muxer may have picked another for the
    // stream when the header was written.
    av_packet_rescale_ts(packet, context->time_base, stream->time_base);
    packet->stream_index = stream->index;
    good = av_interleaved_write_frame(output, packet) >= 0;
  }
  av_packet_free(&packet);
  return good;
}

// The same job through libavcodec's libx264 and "aac" and libavformat's
// "mp4" called directly, with the same settings; the file is removed after.
inline double LibavAvcAacMp4Ms(const std::string& path, const std::vector<std::vector<std::uint8_t>>& pictures,
                               const std::vector<std::int16_t>& pcm) {
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, "mp4", path.c_str());
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    AVCodecContext* video = avcodec_alloc_context3(x264);
    video->width = kWidth;
    video->height = kHeight;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = {1, 25};
    video->framerate = {25, 1};
    video->bit_rate = kVideoBitrate;
    video->gop_size = 12;
    // MP4 keeps the codec headers in the file's own header, not in the packets, so the encoder
    // must be told before it is opened.
    video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", "ultrafast", 0);
    AVCodecContext* audio = avcodec_alloc_context3(aac);
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = 48000;
    audio->time_base = {1, 48000};
    audio->bit_rate = kAudioBitrate;
    audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_channel_layout_default(&audio->ch_layout, 2);
    AVStream* videoStream = avformat_new_stream(output, nullptr);
    AVStream* audioStream = avformat_new_stream(output, nullptr);
    // The order matters: opening an encoder fills in its extradata, which is then copied to the
    // stream, and the muxer needs both streams described and the file open before it writes the
    // header.
    failed = avcodec_open2(video, x264, nullptr) < 0 || avcodec_open2(audio, aac, nullptr) < 0 ||
             avcodec_parameters_from_context(videoStream->codecpar, video) < 0 ||
             avcodec_parameters_from_context(audioStream->codecpar, audio) < 0 ||
             avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(output, nullptr) < 0;
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = kWidth;
    picture->height = kHeight;
    av_frame_get_buffer(picture, 0);
    AVFrame* sound = av_frame_alloc();
    sound->format = AV_SAMPLE_FMT_FLTP;
    sound->sample_rate = 48000;
    // Known only once the encoder is open; for FFmpeg's AAC encoder it is 1024.
    sound->nb_samples = audio->frame_size;
    av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
    av_frame_get_buffer(sound, 0);
    SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_NV12, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                        SWS_POINT, nullptr, nullptr, nullptr);
    std::size_t samplesDone = 0;
    for (int i = 0; i < kPictures && !failed; ++i) {
      const std::uint8_t* source = pictures[i % kDistinct].data();
      const std::uint8_t* planes[2] = {source, source + kWidth * kHeight};
      const int strides[2] = {kWidth, kWidth};
      // The encoder may still hold a reference to the last picture; in that case this gives the
      // frame its own buffer, so that the new pixels do not overwrite the old.
      av_frame_make_writable(picture);
      sws_scale(scaler, planes, strides, 0, kHeight, picture->data, picture->linesize);
      picture->pts = i;
      failed = !Drain(output, video, videoStream, picture);
      // Sound due by the end of this picture. After picture 0 that is 1920, enough for one frame
      // of 1024; after picture 1 it is 3840, which lets two more out, up to 3072. The streams thus
      // stay close together for interleaving.
      const std::size_t audioUpTo = static_cast<std::size_t>(i + 1) * kSamplesPerPicture;
      while (!failed && samplesDone + static_cast<std::size_t>(audio->frame_size) <= audioUpTo) {
        av_frame_make_writable(sound);
        for (int channel = 0; channel < 2; ++channel) {
          auto* plane = reinterpret_cast<float*>(sound->extended_data[channel]);
          for (int s = 0; s < audio->frame_size; ++s)
            plane[s] = static_cast<float>(
                           pcm[(samplesDone + static_cast<std::size_t>(s)) * 2 + static_cast<std::size_t>(channel)]) /
                       32768.0f;
        }
        sound->pts = static_cast<std::int64_t>(samplesDone);
        samplesDone += static_cast<std::size_t>(audio->frame_size);
        failed = !Drain(output, audio, audioStream, sound);
      }
    }
    // Flushing comes before the trailer, since packets still held in the encoders have to be in
    // the file when its index is completed.
    failed = failed || !Drain(output, video, videoStream, nullptr) || !Drain(output, audio, audioStream, nullptr) ||
             av_write_trailer(output) < 0;
    avio_closep(&output->pb);
    sws_freeContext(scaler);
    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_free_context(output);
  });
  std::error_code error;
  std::filesystem::remove(path, error);
  return failed ? -1 : ms;
}

}  // namespace avc_aac_mp4
