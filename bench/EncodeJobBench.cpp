// One whole encode job: 20 s of 1080p H.264 at 25 fps (made by ffmpeg
// first) read through the reader engine, scaled to 1280 x 720 on the queue
// thread, encoded as H.264 by the engine's Quick Sync back end on the soft
// implementation (8 Mbit/s CBR, High profile level 4.1, quality level 4)
// and written as MP4; beside libavformat and libavcodec decoding the same
// clip, libswscale scaling it with the converter's filter, libavcodec's
// libx264 encoding it with the settings the soft implementation derives
// (preset "faster", GOP 15 with two B pictures, closed, HRD buffer) and
// libavformat writing the MP4, called directly, in the same run, the two in
// alternating rounds. Reports frames per second, medians with their spread,
// and the median ratio of the times (ours / peer, target at most 1.25).
//
// A second row exports 300 pictures of 1080p at their own size with one
// black mask rectangle, as the exporter adds a channel's mask, beside the
// same export without it, in alternating rounds (masked / unmasked, target
// at most 1.1).

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "FakePreset.h"
#include "JovExEncode/encodeprocess/CEncodeProcess.h"
#include "RunFfmpeg.h"
#include "TestJob.h"
#include "platform/text/Path.h"

namespace {

using platform::ComPtr;

constexpr int kFrames = 500;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 1.25;
constexpr int kMaskedFrames = 300;
constexpr int kMaskedRounds = 5;
constexpr double kMaskedTargetRatio = 1.1;
constexpr int kMaskTiming = 10;  // the stage the exporter gives a channel's masks

struct Export {
  int width;
  int height;
  int bitrate;
  bool masked;
};

bool AddMask(ITeskDBRegisterJobInfo& job) {
  ComPtr<ITeskDBRegisterSourceInfo> source;
  if (FAILED(job.GetSourceInfo(0, source.ReleaseAndGetAddressOf()))) return false;
  const auto composites = platform::QueryAs<ITeskDBRegisterSourceCompositeWithTimingInfo>(source.Get());
  if (!composites) return false;
  _TeskEncComposite mask;
  mask.type = TeskEncComposite_BlackMask;
  std::wcscpy(mask.path, L"<BLACK>");
  mask.x = 1200;
  mask.y = 80;
  mask.w = 480;
  mask.h = 270;
  mask.layer_index = 0;
  return SUCCEEDED(composites->AddCompositeWithTiming(&mask, kMaskTiming)) &&
         platform::QueryAs<ITeskDBRegisterSourceCompositeInfo>(source.Get())->GetCompositeCount() == 1;
}

std::vector<double> Seconds(std::vector<double> milliseconds) {
  for (double& value : milliseconds) value /= 1000;
  return milliseconds;
}

// Milliseconds of the job from its start to its end, or -1.
double Ours(const std::filesystem::path& clip, const std::filesystem::path& output,
            const Export& setup = {kWidth, kHeight, 8000000, false}) {
  TeskAvcEncodeParam avc;
  avc.RateControlMode = 0;
  avc.Bitrate = setup.bitrate;
  avc.Profile = 100;
  avc.Level = 41;
  avc.EncodeQuality = 4;
  avc.BitDepth = 8;
  TeskAacEncodeParam aac;
  TeskMp4ContainerParam mp4;
  mp4.MultiplexerType = 1;
  auto preset = ComPtr(new FakePreset);
  preset->videoCode = 0x10000002;
  preset->audioCode = 0x20000002;
  preset->containerCode = 0x40000003;
  preset->videoRecord = &avc;
  preset->audioRecord = &aac;
  preset->containerRecord = &mp4;
  _TeskEncodeVideoFormatInfo video;
  video.width = setup.width;
  video.height = setup.height;
  video.dar_x = 16;
  video.dar_y = 9;
  preset->videoFormat = video;
  std::filesystem::remove(output);
  auto job = MakeTestJob(platform::WideFromPath(output), {{platform::WideFromPath(clip)}});
  if (!job || (setup.masked && !AddMask(*job.Get()))) return -1;
  ComPtr<ICodingProcess> process;
  if (FAILED(CreateEncodeProcess(process.ReleaseAndGetAddressOf(), nullptr, preset.Get(), job.Get(), 0))) return -1;
  std::vector<std::wstring> files;
  const double ms = bench::TimedMs([&] {
    if (FAILED(process->Start(nullptr))) return;
    // The result files are listed once the run has finished its file.
    for (int waited = 0; files.empty() && waited < 600000; waited += 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      bench::Require(process->GetResultFiles(&files), "GetResultFiles");
    }
  });
  process->Stop();
  return files.empty() ? -1 : ms;
}

// The same work on FFmpeg's libraries directly; -1 when a frame is lost.
double Peer(const std::filesystem::path& clip, const std::filesystem::path& output) {
  int encoded = 0;
  const double ms = bench::TimedMs([&] {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, clip.c_str(), nullptr, nullptr) < 0) return;
    avformat_find_stream_info(input, nullptr);
    const int videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* inStream = input->streams[videoIndex];
    AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(inStream->codecpar->codec_id));
    avcodec_parameters_to_context(decoder, inStream->codecpar);
    decoder->thread_count = 0;
    avcodec_open2(decoder, decoder->codec, nullptr);

    AVCodecContext* encoder = avcodec_alloc_context3(avcodec_find_encoder_by_name("libx264"));
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->pix_fmt = AV_PIX_FMT_NV12;
    encoder->time_base = {1, 25};
    encoder->framerate = {25, 1};
    encoder->gop_size = 15;
    encoder->max_b_frames = 2;
    encoder->flags |= AV_CODEC_FLAG_CLOSED_GOP | AV_CODEC_FLAG_GLOBAL_HEADER;
    encoder->bit_rate = encoder->rc_max_rate = encoder->rc_min_rate = 8000000;
    encoder->rc_buffer_size = 8000000;
    encoder->rc_initial_buffer_occupancy = 4000000;
    encoder->level = 41;
    av_opt_set(encoder->priv_data, "preset", "faster", 0);
    av_opt_set(encoder->priv_data, "profile", "high", 0);
    av_opt_set(encoder->priv_data, "nal-hrd", "cbr", 0);
    if (avcodec_open2(encoder, encoder->codec, nullptr) < 0) return;

    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "mp4", output.c_str());
    AVStream* outStream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(outStream->codecpar, encoder);
    outStream->time_base = encoder->time_base;
    avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE);
    if (avformat_write_header(out, nullptr) < 0) return;

    SwsContext* scale = nullptr;
    AVFrame* decoded = av_frame_alloc();
    AVFrame* scaled = av_frame_alloc();
    scaled->format = AV_PIX_FMT_NV12;
    scaled->width = kWidth;
    scaled->height = kHeight;
    av_frame_get_buffer(scaled, 0);
    AVPacket* packet = av_packet_alloc();
    AVPacket* coded = av_packet_alloc();
    int64_t pts = 0;
    const auto write = [&] {
      while (avcodec_receive_packet(encoder, coded) == 0) {
        av_packet_rescale_ts(coded, encoder->time_base, outStream->time_base);
        coded->stream_index = 0;
        av_interleaved_write_frame(out, coded);
        ++encoded;
      }
    };
    const auto encode = [&] {
      while (avcodec_receive_frame(decoder, decoded) == 0) {
        scale = sws_getCachedContext(scale, decoded->width, decoded->height,
                                     static_cast<AVPixelFormat>(decoded->format), kWidth, kHeight, AV_PIX_FMT_NV12,
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr,
                                     nullptr, nullptr);
        av_frame_make_writable(scaled);
        sws_scale(scale, decoded->data, decoded->linesize, 0, decoded->height, scaled->data, scaled->linesize);
        scaled->pts = pts++;
        avcodec_send_frame(encoder, scaled);
        write();
        av_frame_unref(decoded);
      }
    };
    while (av_read_frame(input, packet) == 0) {
      if (packet->stream_index == videoIndex) {
        avcodec_send_packet(decoder, packet);
        encode();
      }
      av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    encode();
    avcodec_send_frame(encoder, nullptr);
    write();
    av_write_trailer(out);
    avio_closep(&out->pb);
    avformat_free_context(out);
    av_packet_free(&coded);
    av_packet_free(&packet);
    av_frame_free(&scaled);
    av_frame_free(&decoded);
    sws_freeContext(scale);
    avcodec_free_context(&encoder);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
  });
  return encoded == kFrames ? ms : -1;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("encodejob-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path clip = folder / "clip.mp4";
  if (!bench::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=20", "-c:v", "libx264",
                         "-preset", "veryfast", "-b:v", "12M", "-g", "25", "-pix_fmt", "yuv420p", clip.string()})) {
    std::fprintf(stderr, "could not make the clip with ffmpeg\n");
    return 1;
  }
  const bench::Rounds job = bench::Alternate(
      kRounds, [&] { return Ours(clip, folder / "ours.mp4"); }, [&] { return Peer(clip, folder / "peer.mp4"); });
  if (job.Failed()) {
    std::fprintf(stderr, "a job failed\n");
    std::filesystem::remove_all(folder);
    return 1;
  }
  const double timeRatio = job.Ratio().median;
  const bench::RoundsTable table("fps", kRounds, 44);
  char note[96];
  std::snprintf(note, sizeof note, "time ratio %.2f, target %.2f: %s", timeRatio, kTargetRatio,
                timeRatio <= kTargetRatio ? "met" : "MISSED");
  table.Row("20 s 1080p to 720p H.264 MP4, 500 frames", job.PerSecond(kFrames), "libav* decode, swscale, libx264, mp4",
            note);

  const std::filesystem::path sharp = folder / "clip1080.mp4";
  if (!bench::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-frames:v",
                         std::to_string(kMaskedFrames), "-c:v", "libx264", "-preset", "veryfast", "-b:v", "12M", "-g",
                         "25", "-pix_fmt", "yuv420p", sharp.string()})) {
    std::fprintf(stderr, "could not make the 1080p clip with ffmpeg\n");
    std::filesystem::remove_all(folder);
    return 1;
  }
  const bench::Rounds rounds = bench::Alternate(
      kMaskedRounds,
      [&] {
        return Ours(sharp, folder / "masked.mp4", {1920, 1080, 12000000, true});
      },
      [&] {
        return Ours(sharp, folder / "plain.mp4", {1920, 1080, 12000000, false});
      });
  std::filesystem::remove_all(folder);
  if (rounds.Failed()) {
    std::fprintf(stderr, "a masked or unmasked export failed\n");
    return 1;
  }
  const bench::Rounds seconds{Seconds(rounds.ours), Seconds(rounds.peer)};
  const bench::RoundsTable masked("s", kMaskedRounds, 44);
  std::snprintf(note, sizeof note, "target ratio %.2f: %s", kMaskedTargetRatio,
                rounds.Ratio().median <= kMaskedTargetRatio ? "met" : "MISSED");
  masked.Row("300 pictures 1080p H.264 MP4, one black mask", seconds, "the same export without the mask", note);
  return 0;
}
