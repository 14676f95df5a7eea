// Times the thumbnail creator's single thumbnail of a generated 720p H.264
// file beside a plain libavformat/libavcodec loop in the same process doing
// the same work: open the file, seek to the key picture before one second,
// decode to the picture at one second (with as many decoder threads as
// ours), scale it to 400x225 with libswscale and save it as a JPEG of the
// same quality with QImage; the two take turns and each side's median
// round counts. Then the directory watcher's watches over 10,000 folders
// beside a plain recursive walk adding an inotify watch with the same events
// for every folder (what inotifywait -r does), in the same process, in
// alternating rounds. Prints each figure and
// the ratio; fails only when a measurement could not be made.

#include <sys/inotify.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RunFfmpeg.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/thumbnails/CThumbnailCreator.h"
#include "YolFileBrowser/watcher/InotifyTree.h"
#include "common/clips/CClipInfoEntry.h"
#include "platform/codecsdk/engine/VideoDecoderStream.h"
#include "platform/text/Path.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

constexpr int kRuns = 9;
constexpr int kFolders = 10000;
constexpr int kThumbnailWidth = 400;
constexpr int kThumbnailHeight = 225;
// The creator's JPEG quality.
constexpr int kJpegQuality = 70;

// The plain loop's thumbnail of the picture at one second; false when any
// step failed.
bool PlainThumbnail(const std::string& movie, const std::string& jpeg) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0) return false;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatOwner(
      format, [](AVFormatContext* owned) { avformat_close_input(&owned); });
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return false;
  const AVStream* video = format->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
      avcodec_alloc_context3(codec), [](AVCodecContext* owned) { avcodec_free_context(&owned); });
  if (!decoder || avcodec_parameters_to_context(decoder.get(), video->codecpar) < 0) return false;
  decoder->thread_count = platform::codecsdk::DecodeThreadCount();
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
  const std::int64_t target = av_rescale_q(1, AVRational{1, 1}, video->time_base);
  if (av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  bool found = false;
  bool draining = false;
  while (!found) {
    if (!draining) {
      const int read = av_read_frame(format, packet.get());
      if (read < 0) {
        draining = true;
        avcodec_send_packet(decoder.get(), nullptr);
      } else if (packet->stream_index != stream) {
        av_packet_unref(packet.get());
        continue;
      } else {
        avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
      }
    }
    int received = 0;
    while (!found && (received = avcodec_receive_frame(decoder.get(), frame.get())) >= 0)
      found = frame->best_effort_timestamp >= target;
    if (received == AVERROR_EOF) break;
  }
  if (!found) return false;
  QImage picture(kThumbnailWidth, kThumbnailHeight, QImage::Format_RGB32);
  SwsContext* scaler =
      sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), kThumbnailWidth,
                     kThumbnailHeight, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  std::uint8_t* planes[] = {picture.bits()};
  const int strides[] = {static_cast<int>(picture.bytesPerLine())};
  sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(scaler);
  return picture.save(QString::fromStdString(jpeg), "JPG", kJpegQuality);
}

// A plain recursive walk adding a watch for the root and every folder below
// it; the number of watches, or -1 when one could not be added.
long WatchEveryFolder(int inotify, const fs::path& root) {
  // The watcher's events and flags.
  constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
  if (::inotify_add_watch(inotify, root.c_str(), kEvents) < 0) return -1;
  long watches = 1;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    if (::inotify_add_watch(inotify, entry.path().c_str(), kEvents) < 0) return -1;
    ++watches;
  }
  return watches;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  av_log_set_level(AV_LOG_ERROR);
  QGuiApplication application(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("thumbnail-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path movie = folder / "movie.mp4";
  if (!bench::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-frames:v", "300", "-c:v", "libx264",
                         "-g", "60", "-pix_fmt", "yuv420p", movie.string()})) {
    std::fprintf(stderr, "ffmpeg could not make the test movie\n");
    return 1;
  }

  auto settings = std::make_shared<CBrowserSetting>(nullptr, nullptr, nullptr);
  CThumbnailCreator creator(nullptr, settings);
  creator.Init(nullptr);
  // Rounds of ours and the plain loop's taken in turn, so that a change of
  // the machine's load reaches both.
  int clips = 0;
  const bench::Rounds thumbnailRounds = bench::Alternate(
      kRuns,
      [&] {
        ComPtr<IYolClipInfo> clip;
        bench::Require(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), "CreateClipInfoEntry");
        const auto setter = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
        bench::Require(setter->AddChannelMovie(0, platform::WideFromPath(movie).c_str(), 10), "AddChannelMovie");
        bench::Require(
            setter->SetProjectPath(platform::WideFromPath(folder / ("clip" + std::to_string(clips++))).c_str()),
            "SetProjectPath");
        HRESULT made = E_FAIL;
        const double ms = bench::TimedMs([&] {
          made = creator.CreateThumbnail(nullptr, kSingleThumbnail, 0, clip.Get(), nullptr,
                                         platform::WideFromPath(folder));
        });
        return SUCCEEDED(made) ? ms : -1;
      },
      [&] {
        bool plain = false;
        const double ms =
            bench::TimedMs([&] { plain = PlainThumbnail(movie.string(), (folder / "peer.jpg").string()); });
        return plain ? ms : -1;
      });
  if (thumbnailRounds.Failed()) {
    std::fprintf(stderr, "the creator or the plain libavcodec thumbnail failed\n");
    return 1;
  }
  const bench::RoundsTable table("ms", kRuns, 26);
  table.Row("single thumbnail", thumbnailRounds, "libavformat seek + libavcodec decode + swscale + QImage JPEG");

  const fs::path tree = folder / "tree";
  for (int i = 0; i < kFolders; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'd');
    fs::create_directories(tree / name);
  }
  // Each round watches the tree afresh through a new inotify descriptor.
  std::size_t ourWatches = 0;
  long peerWatches = 0;
  const bench::Rounds watchRounds = bench::Alternate(
      kRuns,
      [&] {
        const int fd = ::inotify_init1(IN_CLOEXEC);
        InotifyTree watches(fd);
        bool watched = false;
        const double ms = bench::TimedMs([&] { watched = watches.Watch(tree.string(), true); });
        ourWatches = watches.Count();
        ::close(fd);
        return watched ? ms : -1;
      },
      [&] {
        const int fd = ::inotify_init1(IN_CLOEXEC);
        const double ms = bench::TimedMs([&] { peerWatches = WatchEveryFolder(fd, tree); });
        ::close(fd);
        return peerWatches < 0 ? -1 : ms;
      });
  if (watchRounds.Failed()) {
    std::fprintf(stderr, "a folder could not be watched\n");
    fs::remove_all(folder);
    return 1;
  }
  const bench::RoundsTable watchTable("ms", kRuns, 26);
  watchTable.Row("watches over " + std::to_string(kFolders) + " folders", watchRounds,
                 "recursive walk + inotify_add_watch (" + std::to_string(peerWatches) + " against our " +
                     std::to_string(ourWatches) + ")");
  fs::remove_all(folder);
  return 0;
}
