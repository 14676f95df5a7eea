// The seek bar's hover picture as its worker makes it: the timeline
// player's frame of a track (decoded by the reader engine in the track's own
// format) scaled into a 320 x 180 32-bit picture by the scaler, for frames
// of a generated 30 s 1080p H.264 MP4 (GOP 60, 3 B-frames), in two walks: at
// random (fixed seed) and sweeping forward a second at a time, as a mouse
// moved along the bar does. Beside it, in the same process and run, a plain
// libavformat/libavcodec loop with the decoders' thread count seeks to the
// key picture before the same frame, decodes to it and scales it with
// libswscale (its default bicubic) into a 320 x 180 BGRA picture. The
// player reads the movie as the player's settings choose: by default through
// the codec SDK's import reader, and with the low-level reader first
// ("rovaFileReaderType" 4). Figure: milliseconds per picture, the median and
// spread of five rounds each side, the side that goes first changing from
// round to round; the target is a ratio of 1.2.

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "JovFilePlayer/timeline/header/HoverPicture.h"
#include "RovaTimeLineFilePlayer.h"
#include "RovaTool.h"
#include "RunFfmpeg.h"
#include "platform/codecsdk/engine/VideoDecoderStream.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRate = 30;
constexpr int kSeconds = 30;
constexpr int kFrames = kRate * kSeconds;
constexpr int kPictures = 60;
constexpr int kRuns = 5;
constexpr unsigned kSeed = 20261219;
constexpr QSize kPicture(320, 180);
constexpr double kTargetRatio = 1.2;
// The open flag of the low-level reader first.
constexpr UINT kLowLevelReaderFirst = RovaPlayerOpen_ReaderFlag4;

bool MakeMovie(const std::string& path) {
  return bench::RunFfmpeg(
      {"-f", "lavfi", "-i",
       "testsrc2=size=1920x1080:rate=" + std::to_string(kRate) + ":duration=" + std::to_string(kSeconds), "-c:v",
       "libx264", "-preset", "veryfast", "-g", "60", "-bf", "3", "-pix_fmt", "yuv420p", path});
}

// Milliseconds per picture of one walk through the player; -1 on a failure.
double OursMs(IRovaTimeLineFilePlayer* player, const std::vector<int>& frames) {
  platform::ComPtr<IRovaStretch> stretcher;
  if (FAILED(CreateRovaStretch(stretcher.ReleaseAndGetAddressOf(), nullptr))) return -1;
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    for (const int frame : frames)
      if (!RenderHoverPicture(player, stretcher.Get(), 0, frame, kPicture)) failed = true;
  });
  return failed ? -1 : ms / static_cast<double>(frames.size());
}

// The plain peer: one demuxer, one decoder with as many threads as ours and
// one scaler.
class PlainHover {
 public:
  ~PlainHover() {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
    avformat_close_input(&format_);
  }

  bool Open(const std::string& path) {
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(format_, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0) return false;
    context_ = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context_, format_->streams[stream_]->codecpar);
    context_->thread_count = platform::codecsdk::DecodeThreadCount();
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    scaler_ = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kPicture.width(), kPicture.height(), AV_PIX_FMT_BGRA,
                             SWS_BICUBIC, nullptr, nullptr, nullptr);
    return scaler_ && avcodec_open2(context_, codec, nullptr) >= 0 && IndexTimes();
  }

  bool Picture(int index, QImage& picture) {
    const std::int64_t target = times_[static_cast<std::size_t>(index)];
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(context_);
    for (const AVFrame* frame = Next(); frame; frame = Next()) {
      if (frame->best_effort_timestamp != target) continue;
      std::uint8_t* planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
      const int strides[4] = {static_cast<int>(picture.bytesPerLine()), 0, 0, 0};
      return sws_scale(scaler_, frame->data, frame->linesize, 0, kHeight, planes, strides) == kPicture.height();
    }
    return false;
  }

 private:
  const AVFrame* Next() {
    for (;;) {
      const int received = avcodec_receive_frame(context_, frame_);
      if (received == 0) return frame_;
      if (received == AVERROR_EOF) return nullptr;
      if (av_read_frame(format_, packet_) < 0) {
        avcodec_send_packet(context_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(context_, packet_);
      av_packet_unref(packet_);
    }
  }

  bool IndexTimes() {
    while (av_read_frame(format_, packet_) >= 0) {
      if (packet_->stream_index == stream_) times_.push_back(packet_->pts);
      av_packet_unref(packet_);
    }
    std::sort(times_.begin(), times_.end());
    return times_.size() == static_cast<std::size_t>(kFrames);
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int stream_ = -1;
  std::vector<std::int64_t> times_;
};

double PeerMs(const std::string& path, const std::vector<int>& frames) {
  PlainHover peer;
  if (!peer.Open(path)) return -1;
  QImage picture(kPicture, QImage::Format_RGB32);
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    for (const int frame : frames)
      if (!peer.Picture(frame, picture)) failed = true;
  });
  return failed ? -1 : ms / static_cast<double>(frames.size());
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("VYRA_AUDIO_OUTPUT", "silent", 1);
  QGuiApplication application(argc, argv);
  av_log_set_level(AV_LOG_ERROR);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "HoverThumbnailBench";
  std::filesystem::create_directories(folder);
  const std::string movie = (folder / "movie.mp4").string();
  if (!MakeMovie(movie)) {
    std::fprintf(stderr, "ffmpeg could not make the movie\n");
    return 1;
  }

  platform::Module library;
  if (FAILED(library.Load(L"RovaPlayer.dll"))) {
    std::fprintf(stderr, "RovaPlayer did not load\n");
    return 1;
  }
  const auto create = library.Export<decltype(&CreateRovaTimeLineFilePlayer)>("CreateRovaTimeLineFilePlayer");
  const auto open = [&](UINT flags) {
    platform::ComPtr<IRovaTimeLineFilePlayer> player;
    if (!create || FAILED(create(player.ReleaseAndGetAddressOf(), nullptr)) ||
        FAILED(player->AddFile(0, 0, platform::Utf8ToWide(movie).c_str(), nullptr, 0)) ||
        FAILED(player->OpenFiles(nullptr, 0, flags, nullptr)))
      player.Reset();
    return player;
  };
  const platform::ComPtr<IRovaTimeLineFilePlayer> players[] = {open(0), open(kLowLevelReaderFirst)};
  if (!players[0] || !players[1]) {
    std::fprintf(stderr, "the timeline player did not open the movie\n");
    return 1;
  }

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> anywhere(0, kFrames - 1);
  std::vector<int> randomFrames(kPictures);
  for (int& frame : randomFrames) frame = anywhere(random);
  std::vector<int> sweep;
  for (int frame = 7; frame < kFrames && static_cast<int>(sweep.size()) < kPictures; frame += kRate / 2)
    sweep.push_back(frame);

  std::printf("HoverThumbnailBench: %dx%d H.264, GOP 60, %d pictures of %dx%d per walk\n", kWidth, kHeight, kPictures,
              kPicture.width(), kPicture.height());
  const bench::RoundsTable table("ms/picture", kRuns, 44);
  const struct {
    const char* name;
    IRovaTimeLineFilePlayer* player;
    const std::vector<int>* frames;
  } walks[] = {
      {"random frames, default reader", players[0].Get(), &randomFrames},
      {"sweeping forward, default reader", players[0].Get(), &sweep},
      {"random frames, low-level reader first", players[1].Get(), &randomFrames},
      {"sweeping forward, low-level reader first", players[1].Get(), &sweep},
  };
  for (const auto& walk : walks) {
    const bench::Rounds rounds = bench::Alternate(
        kRuns, [&] { return OursMs(walk.player, *walk.frames); }, [&] { return PeerMs(movie, *walk.frames); });
    if (rounds.Failed()) {
      std::fprintf(stderr, "%s: a picture failed\n", walk.name);
      return 1;
    }
    const bool met = rounds.Ratio().median <= kTargetRatio;
    char note[64];
    std::snprintf(note, sizeof note, "target ratio %.1f: %s", kTargetRatio, met ? "met" : "MISSED");
    table.Row(walk.name, rounds, "libavcodec + libswscale", note);
  }
  for (const auto& player : players) (void)player->Close();  // on the way out
  std::filesystem::remove_all(folder);
  return 0;
}
