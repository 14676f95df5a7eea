// Four tracks of 1080p59.94 H.264 + AAC files read frame after frame as the
// timeline player's decode workers read them for playback (one worker per
// track, each through its track reader over the reader engine, into an NV12
// picture), beside a plain libavformat/libavcodec loop in the same process
// decoding the same four files in four threads with the same decoder thread
// count. Figure: frames per second over all four tracks.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "BenchTable.h"
#include "RovaPlayer/track/CTrackReader.h"
#include "RovaReader.h"
#include "RunFfmpeg.h"
#include "platform/codecsdk/VideoDecoder.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

constexpr int kTracks = 4;
constexpr int kFrames = 300;  // five seconds at 59.94
constexpr int kRuns = 3;
constexpr UINT kNV12 = RovaFourCC("NV12");

// Frames the plain loop decoded from movie; -1 when a step failed.
int PlainDecode(const std::string& movie) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0) return -1;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatOwner(
      format, [](AVFormatContext* owned) { avformat_close_input(&owned); });
  if (avformat_find_stream_info(format, nullptr) < 0) return -1;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return -1;
  const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
      avcodec_alloc_context3(codec), [](AVCodecContext* owned) { avcodec_free_context(&owned); });
  if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0) return -1;
  decoder->thread_count = platform::codecsdk::DecodeThreadCount();
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return -1;
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  int decoded = 0;
  bool draining = false;
  for (;;) {
    if (!draining) {
      if (av_read_frame(format, packet.get()) < 0) {
        draining = true;
        avcodec_send_packet(decoder.get(), nullptr);
      } else {
        if (packet->stream_index == stream) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
      }
    }
    int received = 0;
    while ((received = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) ++decoded;
    if (received == AVERROR_EOF) break;
  }
  return decoded;
}

// Frames the track reader delivered from movie, position after position;
// -1 when a step failed.
int TrackDecode(decltype(&CreateRovaFileReader) create, const std::string& movie) {
  CTrackReader track(nullptr, nullptr, kNV12);
  ComPtr<IRovaFileReader> reader;
  if (FAILED(track.Initialize()) || FAILED(create(reader.ReleaseAndGetAddressOf(), nullptr)) ||
      FAILED(reader->Open(platform::Utf8ToWide(movie).c_str(), 0x10, nullptr, nullptr)) ||
      FAILED(track.AddTrackFile(0, reader.Get())))
    return -1;
  track.FinishTrackFiles();
  if (FAILED(track.BuildTrackFormat())) return -1;
  ComPtr<IRovaVideoInfo> format;
  ComPtr<IRovaVideoFrame> picture;
  if (FAILED(track.TrackFormat()->Clone(format.ReleaseAndGetAddressOf())) ||
      FAILED(CreateRovaSystemMemoryVideoFrame(picture.ReleaseAndGetAddressOf(), format.Get(), nullptr)))
    return -1;
  int delivered = 0;
  for (INT frame = 0; frame < kFrames; ++frame)
    if (SUCCEEDED(track.ReadFrame(INT64{frame} * 16, kNV12, picture.Get(), 16, 0))) ++delivered;
  return delivered;
}

// Milliseconds for work run on each movie in its own thread; -1 when a
// movie gave fewer than its frames.
template <typename Work>
double FourThreadsMs(const std::vector<std::string>& movies, Work work) {
  std::vector<int> counts(movies.size(), 0);
  const double ms = bench::TimedMs([&] {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < movies.size(); ++i) threads.emplace_back([&, i] { counts[i] = work(movies[i]); });
    for (auto& thread : threads) thread.join();
  });
  for (const int count : counts)
    if (count < kFrames) return -1;
  return ms;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const fs::path folder = fs::temp_directory_path() / "FourTrackPlaybackBench";
  fs::create_directories(folder);
  std::vector<std::string> movies;
  for (int i = 0; i < kTracks; ++i) {
    const std::string movie = (folder / ("track" + std::to_string(i) + ".mp4")).string();
    if (!bench::RunFfmpeg({"-f",        "lavfi",
                           "-i",        "testsrc2=size=1920x1080:rate=60000/1001",
                           "-f",        "lavfi",
                           "-i",        "sine=frequency=" + std::to_string(440 + 110 * i) + ":sample_rate=48000",
                           "-frames:v", std::to_string(kFrames),
                           "-c:v",      "libx264",
                           "-preset",   "veryfast",
                           "-pix_fmt",  "yuv420p",
                           "-c:a",      "aac",
                           "-shortest", movie})) {
      std::fprintf(stderr, "ffmpeg could not make %s\n", movie.c_str());
      return 1;
    }
    movies.push_back(movie);
  }
  platform::Module library;
  if (FAILED(library.Load(L"RovaReader.dll"))) {
    std::fprintf(stderr, "RovaReader.dll could not be loaded\n");
    return 1;
  }
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  if (!create) return 1;

  const double ours = bench::FastestMs(kRuns, [&] {
    return FourThreadsMs(movies, [&](const std::string& movie) { return TrackDecode(create, movie); });
  });
  const double peer = bench::FastestMs(kRuns, [&] { return FourThreadsMs(movies, PlainDecode); });
  if (ours < 0 || peer < 0) {
    std::fprintf(stderr, "a track gave fewer than %d frames\n", kFrames);
    return 1;
  }
  const double frames = double{kTracks} * kFrames;
  const double oursFps = frames * 1000.0 / ours;
  const double peerFps = frames * 1000.0 / peer;
  std::printf("four 1080p59.94 H.264 tracks, %d frames each, decoder threads %d\n", kFrames,
              platform::codecsdk::DecodeThreadCount());
  bench::Table table("fps");
  table.Row("track frames over four workers", oursFps, peerFps, "libavcodec, four threads",
            oursFps / peerFps >= 0.8 ? "target 0.8: met" : "target 0.8: MISSED");
  fs::remove_all(folder);
  return 0;
}
