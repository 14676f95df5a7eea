// One, two and four tracks of 1080p29.97 and 1080p59.94 H.264 + AAC files
// played through the timeline player in the equal-split layout of an
// offscreen preview of 1920 x 1080 inside a host window, as the player's
// frame holds it; this thread is the UI thread and handles the windows'
// events (their placing, the painting of what was presented) while another
// one watches the player.
//
// First on a free-running clock: the sound keeps no time of its own and a
// frame counts as played once the screen is within reach of it, so the
// pictures go to the screen as fast as the player decodes and the preview
// draws them, none dropped as late. Beside it a plain libavformat/libavcodec
// loop in the same process decodes the same files, one thread each, with
// the same decoder thread count. Both sides are timed over the same
// pictures: from the one after the first kWarmFrames, once the decoders
// run, to kFrames further. Figure: frames per second over all tracks.
// A second figure leaves the screen out of the pace: every frame counts as
// played once produced, so the player renders positions as fast as it can
// (pictures the preview has not drawn in time are skipped), which tells the
// player's own rate apart from the preview's. Beside each, the pictures per
// second of the process's processor time over the same stretch (less the
// watcher's own, which is the bench's), which a busy machine disturbs less
// and which tells the work per picture. Each figure is the median of rounds
// that alternate with the peer's, told with their spread.
// A third figure, in processor time only, bounds the player's with today's
// screen conversion: the plain loop that also takes each picture through
// the least the preview must do with it (its chroma interleaved for the
// converter, which reads NV12, and the picture converted at the size the
// preview shows it into the window's image, as its paint does).
//
// Then the 1080p59.94 tracks played at 1x on SDL's dummy sound driver
// (silent, paced in real time), on the machine as it is and beside a CPU
// hog on half the cores. The sound is the clock: picture k is due once the
// sound of the k frames before it has played, which the played count of
// the sound output tells.
// Figures: pictures shown on time (within one frame of their sound, and
// kept on screen a quarter of a frame at least), the A/V drift (how late a
// picture shows after its sound) at the start, its worst and at the end,
// and the memory held.
//
// For a profiler, one side can be played alone (see kUsage).

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <libyuv/planar_functions.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "RovaPlayer/audio/AudioOutputChoice.h"
#include "RovaPlayer/audio/IAudioPlayer.h"
#include "RovaPlayer/audio/SystemAudioDevices.h"
#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"
#include "RovaPreview.h"
#include "RovaReader.h"
#include "RovaTimeLineFilePlayer.h"
#include "RunFfmpeg.h"
#include "platform/codecsdk/engine/VideoDecoderStream.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/text/Utf.h"
#include "platform/ui/Handle.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

constexpr int kMaxTracks = 4;
constexpr int kTrackCounts[] = {1, 2, 4};
constexpr int kFrames = 300;  // for the free-running figures
// The free-running play is timed from this frame on, once the decoders run.
constexpr int kWarmFrames = 30;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 0.9;
// The 1x play, at 59.94 only.
constexpr int kPlaySeconds = 20;
constexpr double kFrameMs = 1001.0 / 60.0;
constexpr double kTargetOnTimePercent = 99;
// The 59.94 movies last a little beyond the play.
constexpr int kPlayFrames = kPlaySeconds * 60000 / 1001 + 120;
constexpr UINT kNV12 = RovaFourCC("NV12");

// The least the preview must do for each picture with today's screen
// conversion, which reads NV12: the chroma interleaved (the luma is read
// where the decoder left it) and the picture converted to BGRA at the size
// the preview shows it, straight into the window's image, as its paint does.
class ScreenStep {
 public:
  explicit ScreenStep(SIZE shown) : shown_(shown), window_(std::size_t(shown.cx) * std::size_t(shown.cy) * 4) {}

  bool Show(const AVFrame& frame) {
    if (frame.format != AV_PIX_FMT_YUV420P) return false;
    const int chromaWidth = frame.width / 2;
    const int chromaHeight = frame.height / 2;
    chroma_.resize(std::size_t(frame.width) * std::size_t(chromaHeight));
    libyuv::MergeUVPlane(frame.data[1], frame.linesize[1], frame.data[2], frame.linesize[2], chroma_.data(),
                         frame.width, chromaWidth, chromaHeight);
    const platform::gfx::PictureView picture{
        D3DFMT_NV12, {frame.data[0], chroma_.data()}, {frame.linesize[0], frame.width}, frame.width, frame.height};
    const platform::gfx::HostSurfaceLayout layout{
        D3DFMT_A8R8G8B8, static_cast<UINT>(shown_.cx), static_cast<UINT>(shown_.cy), static_cast<INT>(shown_.cx * 4), 0,
        window_.size()};
    const RECT whole{0, 0, shown_.cx, shown_.cy};
    return SUCCEEDED(platform::gfx::ConvertToRgb(cache_, picture, {0, 0, frame.width, frame.height},
                                                 {platform::gfx::YuvMatrix::Bt709, false}, {window_.data(), layout},
                                                 whole));
  }

 private:
  const SIZE shown_;
  platform::gfx::ConverterCache cache_;
  std::vector<std::uint8_t> chroma_;
  std::vector<std::uint8_t> window_;
};

// The plain loop over one movie's first video stream.
class PlainDecoder {
 public:
  bool Open(const std::string& movie) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, movie.c_str(), nullptr, nullptr) < 0) return false;
    format_.reset(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0) return false;
    stream_ = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0) return false;
    const AVCodec* codec = avcodec_find_decoder(opened->streams[stream_]->codecpar->codec_id);
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), opened->streams[stream_]->codecpar) < 0)
      return false;
    decoder_->thread_count = platform::codecsdk::DecodeThreadCount();
    return avcodec_open2(decoder_.get(), codec, nullptr) >= 0 && packet_ && frame_;
  }

  // Pictures decoded, up to frames, going on from the last call; each also
  // goes through screen when there is one.
  int Decode(int frames, ScreenStep* screen = nullptr) {
    int decoded = 0;
    for (;;) {
      if (!draining_) {
        if (av_read_frame(format_.get(), packet_.get()) < 0) {
          draining_ = true;
          avcodec_send_packet(decoder_.get(), nullptr);
        } else {
          if (packet_->stream_index == stream_) avcodec_send_packet(decoder_.get(), packet_.get());
          av_packet_unref(packet_.get());
        }
      }
      int received = 0;
      while ((received = avcodec_receive_frame(decoder_.get(), frame_.get())) >= 0) {
        if (screen && !screen->Show(*frame_)) return decoded;
        ++decoded;
      }
      if (received == AVERROR_EOF || decoded >= frames) return decoded;
    }
  }

 private:
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format_{
      nullptr, [](AVFormatContext* owned) { avformat_close_input(&owned); }};
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder_{
      nullptr, [](AVCodecContext* owned) { avcodec_free_context(&owned); }};
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet_{av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); }};
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame_{av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); }};
  int stream_ = -1;
  bool draining_ = false;
};

// What the whole process (or the calling thread alone) used so far: its
// processor time, and the minor page faults and context switches of its
// threads; and the moment, in seconds of the monotonic clock (a profiler's
// timestamps).
struct ProcessUse {
  double atS = 0;
  double cpuMs = 0;
  long minorFaults = 0;
  long voluntarySwitches = 0;
  long involuntarySwitches = 0;
};

ProcessUse ProcessUseSoFar(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  const auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
  };
  const double at = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return {at, ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_minflt, usage.ru_nvcsw, usage.ru_nivcsw};
}

// A measured stretch: its wall-clock and processor milliseconds, -1 for a
// stretch that could not be measured, and what the process used in it.
struct Stretch {
  double beginS = 0;
  double endS = 0;
  double wallMs = -1;
  double cpuMs = -1;
  long minorFaults = 0;
  long voluntarySwitches = 0;
  long involuntarySwitches = 0;
};

// end less what one of the process's threads used from threadBegin to
// threadEnd.
ProcessUse WithoutThread(ProcessUse end, const ProcessUse& threadBegin, const ProcessUse& threadEnd) {
  end.cpuMs -= threadEnd.cpuMs - threadBegin.cpuMs;
  end.minorFaults -= threadEnd.minorFaults - threadBegin.minorFaults;
  end.voluntarySwitches -= threadEnd.voluntarySwitches - threadBegin.voluntarySwitches;
  end.involuntarySwitches -= threadEnd.involuntarySwitches - threadBegin.involuntarySwitches;
  return end;
}

Stretch StretchOf(double wallMs, const ProcessUse& begin, const ProcessUse& end) {
  return {begin.atS,
          end.atS,
          wallMs,
          end.cpuMs - begin.cpuMs,
          end.minorFaults - begin.minorFaults,
          end.voluntarySwitches - begin.voluntarySwitches,
          end.involuntarySwitches - begin.involuntarySwitches};
}

// Whether this thread is the process's only one, as every free-running
// round must begin: the process's processor time of a round's stretch is
// then that round's work alone, nothing an earlier round or the other side
// left running. Otherwise tells, under what, which threads were left.
bool AloneBeforeRound(const char* what) {
  std::string left;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == std::to_string(gettid())) continue;
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    left += " " + name;
  }
  if (left.empty()) return true;
  std::fprintf(stderr, "%s: threads of an earlier round still run:%s\n", what, left.c_str());
  return false;
}

// The size the equal-split preview of 1920 x 1080 shows each of count
// tracks at.
SIZE ShownSize(std::size_t count) { return count == 1 ? SIZE{1920, 1080} : SIZE{960, 540}; }

// What the loop does with each picture besides decoding it.
enum class PlainWork { Decode, DecodeAndShow };

// The plain loop over every movie, each in its own thread, once all were
// open, timed over kFrames pictures once every thread has decoded
// kWarmFrames; failed when a movie gave fewer. DecodeAndShow takes each
// picture through a ScreenStep of its track's shown size as well.
Stretch PlainThreads(const std::vector<std::string>& movies, PlainWork work = PlainWork::Decode) {
  using Clock = std::chrono::steady_clock;
  if (!AloneBeforeRound("the plain loop")) return {};
  std::vector<PlainDecoder> decoders(movies.size());
  for (size_t i = 0; i < movies.size(); ++i)
    if (!decoders[i].Open(movies[i])) return {};
  std::vector<std::unique_ptr<ScreenStep>> screens;
  for (size_t i = 0; i < movies.size() && work == PlainWork::DecodeAndShow; ++i)
    screens.push_back(std::make_unique<ScreenStep>(ShownSize(movies.size())));
  const auto screenOf = [&screens](size_t i) { return i < screens.size() ? screens[i].get() : nullptr; };
  std::vector<int> warmed(movies.size(), 0);
  std::vector<int> counts(movies.size(), 0);
  std::barrier warm(static_cast<std::ptrdiff_t>(movies.size()) + 1);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < movies.size(); ++i)
    threads.emplace_back([&, i] {
      warmed[i] = decoders[i].Decode(kWarmFrames, screenOf(i));
      warm.arrive_and_wait();
      counts[i] = decoders[i].Decode(kFrames, screenOf(i));
    });
  warm.arrive_and_wait();
  const Clock::time_point begin = Clock::now();
  const ProcessUse useBegin = ProcessUseSoFar();
  for (auto& thread : threads) thread.join();
  const Stretch stretch = StretchOf(bench::Milliseconds(Clock::now() - begin), useBegin, ProcessUseSoFar());
  for (size_t i = 0; i < movies.size(); ++i)
    if (warmed[i] < kWarmFrames || counts[i] < kFrames) return {};
  return stretch;
}

// The engine's progress signal, kept as its sound output is given it: the
// watchers wait on it for the screen to move on instead of looking again
// and again, so that what the bench measures is the player, not itself.
// The signal lives as long as the engine, which outlives the watchers.
class EngineProgress {
 public:
  void Set(ProgressSignal* signal) noexcept {
    const std::lock_guard hold(lock_);
    signal_ = signal;
  }
  void Notify() {
    if (ProgressSignal* signal = Get()) signal->Notify();
  }
  std::uint64_t Count() {
    ProgressSignal* signal = Get();
    return signal ? signal->Count() : 0;
  }
  // Until the engine tells of a change after seen, or timeoutMs pass; a
  // signal not yet given is waited for in steps of a millisecond.
  void WaitPast(std::uint64_t seen, DWORD timeoutMs) {
    if (ProgressSignal* signal = Get())
      (void)signal->WaitPast(seen, timeoutMs);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  ProgressSignal* Get() {
    const std::lock_guard hold(lock_);
    return signal_;
  }

  std::mutex lock_;
  ProgressSignal* signal_ = nullptr;
};

// Long enough never to end a wait in a play that runs, short enough to see
// the end of the time allowed soon.
constexpr DWORD kWatchStepMs = 100;

// The sound output of the free-running play: it keeps no time. Paced by
// the screen, a frame counts as played once the screen shows the frame two
// before it: the engine then lets every picture go as soon as the preview
// takes it, and never finds the screen so far behind the sound that it
// drops pictures. Without a screen every frame counts as played once
// pushed. pushed: the frames pushed so far, for the watcher; progress: the
// engine's signal, which the watcher notifies when the screen moves on.
class FreeRunningOutput final : public platform::ComObject<IAudioPlayer> {
 public:
  FreeRunningOutput(INT capacity, const std::atomic<INT64>* screen, std::atomic<INT64>* pushed,
                    EngineProgress* progress)
      : capacity_(capacity), screen_(screen), pushedSeen_(pushed), progress_(progress) {}

  HRESULT StartMonitor() noexcept override { return S_OK; }
  HRESULT StopMonitor() noexcept override { return S_OK; }
  HRESULT Play(INT) noexcept override { return S_OK; }
  HRESULT DropQueued(INT keep, INT* dropped) noexcept override {
    const INT removed = std::max(0, GetQueuedCount() - std::max(0, keep));
    pushed_ -= removed;
    if (dropped) *dropped = removed;
    return S_OK;
  }
  HRESULT Stop() noexcept override { return S_OK; }
  HRESULT Reset() noexcept override {
    pushed_ = 0;
    if (screen_) base_ = *screen_ + 1;
    return S_OK;
  }
  // The engine hands out a buffer only while the output has room, and the
  // room only grows until the sound is pushed.
  HRESULT PushFrame(IRovaAudioFrame*, INT) noexcept override {
    ++pushed_;
    ++*pushedSeen_;
    return S_OK;
  }
  INT GetCapacity() noexcept override { return capacity_; }
  INT GetQueuedCount() noexcept override { return pushed_ - GetPlayedFrameCount(); }
  INT GetFreeCount() noexcept override { return capacity_ - GetQueuedCount(); }
  INT GetPlayedFrameCount() noexcept override {
    if (!screen_) return pushed_;
    return static_cast<INT>(std::min<INT64>(pushed_, std::max<INT64>(0, *screen_ + 3 - base_)));
  }
  // No gaps: every frame pushed has begun.
  INT GetStartedFrameCount() noexcept override { return pushed_; }
  void SetProgressSignal(ProgressSignal* signal) noexcept override { progress_->Set(signal); }
  HRESULT SetVolume(INT percent) noexcept override {
    volume_ = percent;
    return S_OK;
  }
  INT GetVolume() noexcept override { return volume_; }

 private:
  const INT capacity_;
  const std::atomic<INT64>* const screen_;
  std::atomic<INT64>* const pushedSeen_;
  EngineProgress* const progress_;
  std::atomic<INT> pushed_{0};
  std::atomic<INT64> base_{0};
  std::atomic<INT> volume_{100};
};

// The window of the player's frame.
class HostWindow {
 public:
  HostWindow() {
    window_.resize(1920, 1080);
    window_.show();
  }
  HWND Handle() { return platform::ui::HandleOf(&window_); }

 private:
  QWidget window_;
};

// Adds the movies, one a track, opens them and makes the preview in the
// equal-split layout of a 1920 x 1080 window in the host's window. The
// preview takes its place, and its tracks theirs, when this thread handles
// the message.
bool OpenTracks(IRovaTimeLineFilePlayer* player, HostWindow& host, const std::vector<std::string>& movies) {
  for (size_t track = 0; track < movies.size(); ++track)
    if (FAILED(player->AddFile(static_cast<INT>(track), 0, platform::Utf8ToWide(movies[track]).c_str(), nullptr, 0)))
      return false;
  if (FAILED(player->OpenFiles(nullptr, 0, 0, nullptr)) || FAILED(player->CreatePreview()) ||
      FAILED(player->SetParentWindow(host.Handle())) || FAILED(player->SetLayout(ROVA_PREVIEW_LAYOUT_EQUAL_SPLIT)) ||
      FAILED(player->SetPreviewPosition(0, 0, 1920, 1080)))
    return false;
  RECT window{};
  for (int i = 0; i < 1000 && window.right - window.left != 1920; ++i) {
    QCoreApplication::processEvents();
    if (FAILED(player->GetPreviewWindowRect(&window))) return false;
  }
  return window.right - window.left == 1920 && window.bottom - window.top == 1080;
}

// Runs watch on a thread of its own while this thread, the UI thread,
// handles the windows' events as they come, as an application's event loop
// does, until watch returns.
void WatchWhileHandlingEvents(const std::function<void()>& watch) {
  QEventLoop events;
  std::thread watcher([&] {
    watch();
    QMetaObject::invokeMethod(
        &events, [&events] { events.quit(); }, Qt::QueuedConnection);
  });
  events.exec();
  watcher.join();
}

// What the free-running play counts: the frames shown (the sound paced by
// the screen) or the frames produced (every frame played once pushed).
enum class FreeRunningCount { Shown, Produced };

// The stretch in which the free-running player showed or produced kFrames
// frames, from frame kWarmFrames on; failed when it could not play them.
Stretch FreeRunning(const std::vector<std::string>& movies, FreeRunningCount counted) {
  using Clock = std::chrono::steady_clock;
  if (!AloneBeforeRound("the timeline player")) return {};
  std::atomic<INT64> screen{0};
  std::atomic<INT64> pushed{0};
  const std::atomic<INT64>* pace = counted == FreeRunningCount::Shown ? &screen : nullptr;
  EngineProgress progress;
  HostWindow host;
  ComPtr<IRovaTimeLineFilePlayer> player;
  if (FAILED((platform::CreateComObject<CTimeLineFilePlayer, IRovaTimeLineFilePlayer>(
          player.ReleaseAndGetAddressOf(), [](CTimeLineFilePlayer& made) { return made.Initialize(); }, nullptr,
          [pace, &pushed, &progress](IAudioPlayer** out, INT capacity, INT, INT, INT, IRovaLogger*) {
            return platform::CreateComObject<FreeRunningOutput, IAudioPlayer>(out, platform::NoInit{}, capacity, pace,
                                                                              &pushed, &progress);
          }))) ||
      !OpenTracks(player.Get(), host, movies) || FAILED(player->Play()))
    return {};
  // The screen's frame, for the output, and the moments the measured
  // stretch begins and ends. The watcher belongs to the bench, not to the
  // player: what its own thread uses is left out.
  Clock::time_point begin{};
  Clock::time_point end{};
  ProcessUse useBegin;
  ProcessUse useEnd;
  ProcessUse watcherBegin;
  WatchWhileHandlingEvents([&] {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < deadline) {
      const std::uint64_t seen = progress.Count();
      INT frame = 0;
      if (SUCCEEDED(player->GetCurrentFrame(&frame)) && screen.exchange(frame) != frame) progress.Notify();
      const INT64 reached = pace ? frame : pushed.load();
      if (reached >= kWarmFrames && begin == Clock::time_point{}) {
        begin = Clock::now();
        useBegin = ProcessUseSoFar();
        watcherBegin = ProcessUseSoFar(RUSAGE_THREAD);
      }
      if (reached >= kWarmFrames + kFrames) {
        end = Clock::now();
        const ProcessUse watcherEnd = ProcessUseSoFar(RUSAGE_THREAD);
        useEnd = WithoutThread(ProcessUseSoFar(), watcherBegin, watcherEnd);
        break;
      }
      progress.WaitPast(seen, kWatchStepMs);
    }
  });
  (void)player->Close();  // on the way out; the figures are taken
  if (end == Clock::time_point{}) return {};
  return StretchOf(bench::Milliseconds(end - begin), useBegin, useEnd);
}

// The system's sound output, watched: the moment the count of played frames
// is first seen to reach k is when picture k is due. The engine reads the
// count each time the output tells it that the sound moved on. progress:
// where the engine's signal is kept for the watcher.
class WatchedOutput final : public platform::ComObject<IAudioPlayer> {
 public:
  using Clock = std::chrono::steady_clock;

  // playedAtMs[k]: ms after origin when k frames had played.
  WatchedOutput(IAudioPlayer* inner, Clock::time_point origin, std::vector<double>* playedAtMs,
                EngineProgress* progress)
      : inner_(inner), origin_(origin), playedAtMs_(playedAtMs), progress_(progress) {}

  HRESULT StartMonitor() noexcept override { return inner_->StartMonitor(); }
  HRESULT StopMonitor() noexcept override { return inner_->StopMonitor(); }
  HRESULT Play(INT preroll) noexcept override { return inner_->Play(preroll); }
  HRESULT DropQueued(INT keep, INT* dropped) noexcept override { return inner_->DropQueued(keep, dropped); }
  HRESULT Stop() noexcept override { return inner_->Stop(); }
  HRESULT Reset() noexcept override {
    std::lock_guard hold(lock_);
    // The count starts again: what it reaches after this is not measured.
    reset_ = true;
    return inner_->Reset();
  }
  HRESULT PushFrame(IRovaAudioFrame* frame, INT wait) noexcept override { return inner_->PushFrame(frame, wait); }
  INT GetCapacity() noexcept override { return inner_->GetCapacity(); }
  INT GetQueuedCount() noexcept override { return inner_->GetQueuedCount(); }
  INT GetFreeCount() noexcept override { return inner_->GetFreeCount(); }
  INT GetPlayedFrameCount() noexcept override {
    const INT played = inner_->GetPlayedFrameCount();
    std::lock_guard hold(lock_);
    if (!reset_) {
      const double now = bench::Milliseconds(Clock::now() - origin_);
      for (; seen_ < played && seen_ + 1 < static_cast<INT>(playedAtMs_->size()); ++seen_)
        (*playedAtMs_)[static_cast<size_t>(seen_) + 1] = now;
    }
    return played;
  }
  INT GetStartedFrameCount() noexcept override { return inner_->GetStartedFrameCount(); }
  void SetProgressSignal(ProgressSignal* signal) noexcept override {
    progress_->Set(signal);
    inner_->SetProgressSignal(signal);
  }
  HRESULT SetVolume(INT percent) noexcept override { return inner_->SetVolume(percent); }
  INT GetVolume() noexcept override { return inner_->GetVolume(); }

 private:
  const ComPtr<IAudioPlayer> inner_;
  const Clock::time_point origin_;
  std::vector<double>* const playedAtMs_;
  EngineProgress* const progress_;
  std::mutex lock_;
  INT seen_ = 0;
  bool reset_ = false;
};

struct PlaybackFigures {
  int due = 0;
  int onTime = 0;
  int replacedAtOnce = 0;
  double driftStartMs = 0;
  double worstDriftMs = 0;
  double driftEndMs = 0;
  double residentMiB = 0;
};

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The watcher is the measuring instrument: beside the hog, an ordinary
// thread woken by the engine often runs only after the next picture has
// replaced the one it was woken for, and a picture it never sees counts as
// not on time. It runs first-in-first-out where the system allows it (root
// or an RLIMIT_RTPRIO above 0), else it says that its figures may be low.
void PutWatcherAheadOfTheHog() {
  sched_param first{};
  first.sched_priority = 1;
  const int failed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &first);
  if (failed)
    std::fprintf(stderr, "the watcher runs at the normal priority (%s): pictures it misses count as not on time\n",
                 std::strerror(failed));
}

// How long a picture must stay on screen to count as shown: one replaced
// sooner, as the first of two whose sound the engine learns of at once
// (its thread woken late, or a device pass longer than a frame), is missed
// by nearly every refresh of the display.
constexpr double kShownAtLeastMs = kFrameMs / 4;

// How long the watcher looks on after the play, so that a picture whose
// sound played just before its end is judged as every other one: it may
// show up to a frame late and must then stay a quarter frame.
constexpr std::chrono::duration<double, std::milli> kJudgedAfterPlay{kFrameMs + kShownAtLeastMs};

// The stretch of the play the watcher judged, in ms after the moment of
// PlayAtOneX's figures: only a picture whose sound played in it is due. The
// engine goes on counting the sound until the player is closed, but a
// picture it shows then, or before the watcher first looks, is one nobody
// saw.
struct Judged {
  double fromMs = 0;
  double untilMs = 0;
};

// Plays kPlaySeconds at 1x over the system's sound output. firstSeenMs[k]:
// when picture k was first the one on screen, which the watcher looks at
// each time the engine tells of a change; playedAtMs[k]: when the sound of
// k frames had played; both in ms after the same moment, -1 for never.
bool PlayAtOneX(const std::vector<std::string>& movies, std::vector<double>* firstSeenMs,
                std::vector<double>* playedAtMs, Judged* judged, double* residentMiB) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point origin = Clock::now();
  firstSeenMs->assign(kPlayFrames, -1);
  playedAtMs->assign(kPlayFrames, -1);
  EngineProgress progress;
  HostWindow host;
  ComPtr<IRovaTimeLineFilePlayer> player;
  if (FAILED((platform::CreateComObject<CTimeLineFilePlayer, IRovaTimeLineFilePlayer>(
          player.ReleaseAndGetAddressOf(), [](CTimeLineFilePlayer& made) { return made.Initialize(); }, nullptr,
          [origin, playedAtMs, &progress](IAudioPlayer** out, INT capacity, INT channels, INT rate, INT bits,
                                          IRovaLogger* logger) {
            ComPtr<IAudioPlayer> system;
            const HRESULT hr = CreateAudioOutput(system.ReleaseAndGetAddressOf(), capacity, channels, rate, bits,
                                                 logger, SystemAudioDevices(logger));
            if (FAILED(hr)) return hr;
            return platform::CreateComObject<WatchedOutput, IAudioPlayer>(out, platform::NoInit{}, system.Get(), origin,
                                                                          playedAtMs, &progress);
          }))) ||
      !OpenTracks(player.Get(), host, movies) || FAILED(player->Play()))
    return false;
  WatchWhileHandlingEvents([&] {
    PutWatcherAheadOfTheHog();
    const Clock::time_point from = Clock::now();
    judged->fromMs = bench::Milliseconds(from - origin);
    judged->untilMs = judged->fromMs + kPlaySeconds * 1000.0;
    const auto end =
        from + std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(kPlaySeconds) + kJudgedAfterPlay);
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
      const std::uint64_t seen = progress.Count();
      INT frame = -1;
      if (SUCCEEDED(player->GetCurrentFrame(&frame)) && frame >= 0 && frame < kPlayFrames &&
          (*firstSeenMs)[static_cast<size_t>(frame)] < 0)
        (*firstSeenMs)[static_cast<size_t>(frame)] = bench::Milliseconds(now - origin);
      // The sound's count may advance two frames at once, and then a picture
      // is the current one only while the next one is drawn: a watcher
      // that looked every millisecond would miss it; one woken by the
      // engine's signal looks as soon as the screen moves on.
      progress.WaitPast(seen, kWatchStepMs);
    }
  });
  *residentMiB = ResidentMiB();
  return SUCCEEDED(player->Close());
}

// Frame 0 shows before any sound has played, so the figures start at frame
// 1; a frame is due once its sound played within the judged stretch, and a
// picture never shown (dropped as late) or replaced at once is not on time.
PlaybackFigures PlaybackFiguresOf(const std::vector<double>& firstSeenMs, const std::vector<double>& playedAtMs,
                                  const Judged& judged, double residentMiB) {
  constexpr int kFramesPerSecond = 60;
  PlaybackFigures figures;
  figures.residentMiB = residentMiB;
  std::vector<double> drifts;
  for (size_t frame = 1; frame < playedAtMs.size() && playedAtMs[frame] >= 0; ++frame) {
    if (playedAtMs[frame] < judged.fromMs) continue;
    if (playedAtMs[frame] > judged.untilMs) break;
    ++figures.due;
    if (firstSeenMs[frame] < 0) continue;
    const auto next = std::find_if(firstSeenMs.begin() + static_cast<long>(frame) + 1, firstSeenMs.end(),
                                   [](double seen) { return seen >= 0; });
    const bool replacedAtOnce = next != firstSeenMs.end() && *next - firstSeenMs[frame] < kShownAtLeastMs;
    if (replacedAtOnce) ++figures.replacedAtOnce;
    const double drift = firstSeenMs[frame] - playedAtMs[frame];
    if (drift <= kFrameMs && !replacedAtOnce) ++figures.onTime;
    figures.worstDriftMs = std::max(figures.worstDriftMs, drift);
    drifts.push_back(drift);
  }
  const size_t second = std::min<size_t>(kFramesPerSecond, drifts.size());
  figures.driftStartMs = bench::SpreadOf({drifts.begin(), drifts.begin() + static_cast<long>(second)}).median;
  figures.driftEndMs = bench::SpreadOf({drifts.end() - static_cast<long>(second), drifts.end()}).median;
  return figures;
}

// Threads that spin, as many as asked, until it is destroyed.
class CpuHog {
 public:
  explicit CpuHog(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i)
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~CpuHog() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  CpuHog(const CpuHog&) = delete;
  CpuHog& operator=(const CpuHog&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

struct Rate {
  const char* name;
  const char* ffmpegRate;
  int frames;  // of each movie
};

constexpr Rate kRates[] = {{"1080p29.97", "30000/1001", kWarmFrames + kFrames + 60},
                           {"1080p59.94", "60000/1001", kPlayFrames}};

// kMaxTracks movies at rate in folder: the same pictures, encoded once, each
// with a tone of its own.
std::string MovieOf(const fs::path& folder, const Rate& rate, int track) {
  return (folder / rate.name).string() + "-track" + std::to_string(track) + ".mp4";
}

bool MakeMovies(const fs::path& folder, const Rate& rate, std::vector<std::string>* movies) {
  const std::string prefix = (folder / rate.name).string();
  const std::string video = prefix + "-video.mp4";
  if (!bench::RunFfmpeg({"-f", "lavfi", "-i", std::string("testsrc2=size=1920x1080:rate=") + rate.ffmpegRate,
                         "-frames:v", std::to_string(rate.frames), "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                         "yuv420p", video}))
    return false;
  for (int i = 0; i < kMaxTracks; ++i) {
    const std::string movie = MovieOf(folder, rate, i);
    if (!bench::RunFfmpeg({"-i", video, "-f", "lavfi", "-i",
                           "sine=frequency=" + std::to_string(440 + 110 * i) + ":sample_rate=48000", "-c:v", "copy",
                           "-c:a", "aac", "-shortest", movie}))
      return false;
    movies->push_back(movie);
  }
  return true;
}

// The movies at rate MakeMovies made in folder before, when all are there.
bool MadeMovies(const fs::path& folder, const Rate& rate, std::vector<std::string>* movies) {
  for (int i = 0; i < kMaxTracks; ++i) {
    if (!fs::exists(MovieOf(folder, rate, i))) {
      movies->clear();
      return false;
    }
    movies->push_back(MovieOf(folder, rate, i));
  }
  return true;
}

// Alternating rounds of the player counting as asked and of the plain
// loop: their wall-clock milliseconds, and their processor milliseconds in
// cpu.
bench::Rounds AlternateWithPeer(const std::vector<std::string>& movies, FreeRunningCount counted, bench::Rounds* cpu) {
  const auto measured = [](const Stretch& stretch, std::vector<double>* cpuMs) {
    cpuMs->push_back(stretch.cpuMs);
    return stretch.wallMs;
  };
  return bench::Alternate(
      kRounds, [&] { return measured(FreeRunning(movies, counted), &cpu->ours); },
      [&] { return measured(PlainThreads(movies), &cpu->peer); });
}

// Alternating rounds of the plain loop that also shows each picture as the
// preview must at least, and of the plain loop alone, as AlternateWithPeer.
bench::Rounds AlternateBoundWithPeer(const std::vector<std::string>& movies, bench::Rounds* cpu) {
  const auto measured = [](const Stretch& stretch, std::vector<double>* cpuMs) {
    cpuMs->push_back(stretch.cpuMs);
    return stretch.wallMs;
  };
  return bench::Alternate(
      kRounds, [&] { return measured(PlainThreads(movies, PlainWork::DecodeAndShow), &cpu->ours); },
      [&] { return measured(PlainThreads(movies), &cpu->peer); });
}

constexpr char kBoundNote[] = "ours: the loop, chroma interleaved, converted at the size shown into the window";

// The free-running rows of these movies, each against the plain loop.
bool FreeRunningRows(const bench::RoundsTable& table, const std::string& what, const std::vector<std::string>& movies) {
  bench::Rounds shownCpu;
  bench::Rounds producedCpu;
  bench::Rounds boundCpu;
  const bench::Rounds shown = AlternateWithPeer(movies, FreeRunningCount::Shown, &shownCpu);
  const bench::Rounds produced = AlternateWithPeer(movies, FreeRunningCount::Produced, &producedCpu);
  const bench::Rounds bound = AlternateBoundWithPeer(movies, &boundCpu);
  if (shown.Failed() || produced.Failed() || bound.Failed()) {
    std::fprintf(stderr, "%s: the timeline player or the plain loop did not play %d frames\n", what.c_str(), kFrames);
    return false;
  }
  const double frames = static_cast<double>(movies.size()) * kFrames;
  const bench::Rounds shownFps = shown.PerSecond(frames);
  char note[48];
  std::snprintf(note, sizeof note, "target %.1f: %s", kTargetRatio,
                shownFps.Ratio().median >= kTargetRatio ? "met" : "MISSED");
  const std::string peer = "libavcodec, a thread a track";
  table.Row(what + ", shown", shownFps, peer, note);
  table.Row(what + ", shown, per CPU s", shownCpu.PerSecond(frames), peer);
  table.Row(what + ", produced", produced.PerSecond(frames), peer);
  table.Row(what + ", produced, per CPU s", producedCpu.PerSecond(frames), peer);
  // The work the player cannot do with less of, with today's screen
  // conversion. Its wall-clock time bounds nothing: the loop does that work
  // in turn on each track's thread, where the player spreads it over others.
  table.Row(what + ", bound, per CPU s", boundCpu.PerSecond(frames), peer, kBoundNote);
  return true;
}

void PrintPlayback(const std::string& what, const PlaybackFigures& figures) {
  const double onTimePercent = figures.due > 0 ? 100.0 * figures.onTime / figures.due : 0;
  const double worst = std::max({figures.driftStartMs, figures.worstDriftMs, figures.driftEndMs});
  std::printf(
      "%-16s on time %4d of %4d, %6.2f %% (target %.0f %%: %s; %d replaced within %.1f ms); A/V drift "
      "start/worst/end %.1f / %.1f / %.1f ms (target %.1f ms: %s); %.0f MiB resident\n",
      what.c_str(), figures.onTime, figures.due, onTimePercent, kTargetOnTimePercent,
      onTimePercent >= kTargetOnTimePercent ? "met" : "MISSED", figures.replacedAtOnce, kShownAtLeastMs,
      figures.driftStartMs, figures.worstDriftMs, figures.driftEndMs, kFrameMs, worst <= kFrameMs ? "met" : "MISSED",
      figures.residentMiB);
}

std::string Tracks(int count) { return std::to_string(count) + (count == 1 ? " track" : " tracks"); }

unsigned HogThreads() { return std::max(1u, std::thread::hardware_concurrency() / 2); }

// Where a 1x row is played: on the machine as it is, or beside the CPU hog.
enum class Load { Quiet, Hog };

// The 1x row of the first count of the 59.94 movies, played under load;
// false when the player could not play them.
bool PlayOneXRow(const std::vector<std::string>& sixty, int count, Load load) {
  std::vector<double> firstSeenMs;
  std::vector<double> playedAtMs;
  Judged judged;
  double residentMiB = 0;
  bool played = false;
  {
    std::optional<CpuHog> hog;
    if (load == Load::Hog) hog.emplace(HogThreads());
    played = PlayAtOneX({sixty.begin(), sixty.begin() + count}, &firstSeenMs, &playedAtMs, &judged, &residentMiB);
  }
  const std::string what = Tracks(count) + (load == Load::Hog ? ", hog" : ", quiet");
  if (!played) {
    std::fprintf(stderr, "the timeline player could not play %s at 1x\n", what.c_str());
    return false;
  }
  PrintPlayback(what, PlaybackFiguresOf(firstSeenMs, playedAtMs, judged, residentMiB));
  return true;
}

constexpr char kUsage[] =
    "usage: FourTrackPlaybackBench [--help]\n"
    "         runs every row\n"
    "       FourTrackPlaybackBench --only=player|produced|loop|bound --tracks=1..4 --rate=30|60\n"
    "                              [--rounds=R] [--movies=DIR]\n"
    "         plays that side alone for a profiler, R rounds (3 if not told), and prints each\n"
    "         round's figures; the movies are kept in DIR (or a folder of the temporary one)\n"
    "         for the next\n"
    "       FourTrackPlaybackBench --only=1x --tracks=1..4 [--hog=0|1] [--movies=DIR]\n"
    "         plays the 1x row of that many tracks beside the CPU hog, or without it for --hog=0\n";

// The value of --name=value among the arguments, empty when not given.
std::string Argument(int argc, char** argv, const std::string& name) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).starts_with(prefix)) return argv[i] + prefix.size();
  return {};
}

// Whether every argument is an option of kUsage with a value it allows.
bool ArgumentsUnderstood(int argc, char** argv) {
  const auto oneOf = [](const std::string& value, std::initializer_list<const char*> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
  };
  const auto count = [](const std::string& value, int most) {
    const int n = std::atoi(value.c_str());
    return std::to_string(n) == value && n >= 1 && n <= most;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string::npos) return false;
    const std::string name = argument.substr(2, equals - 2);
    const std::string value = argument.substr(equals + 1);
    const bool understood = name == "only"     ? oneOf(value, {"player", "produced", "loop", "bound", "1x"})
                            : name == "tracks" ? count(value, kMaxTracks)
                            : name == "rate"   ? oneOf(value, {"30", "60"})
                            : name == "rounds" ? count(value, 1000)
                            : name == "hog"    ? oneOf(value, {"0", "1"})
                                               : name == "movies" && !value.empty();
    if (!understood) return false;
  }
  // The whole bench takes no options.
  return argc == 1 || !Argument(argc, argv, "only").empty();
}

// One side alone, for a profiler; the process's exit status.
int ProfileOneSide(const std::string& side, int argc, char** argv,
                   const std::vector<std::string> (&movies)[std::size(kRates)]) {
  const std::string told = Argument(argc, argv, "tracks");
  const int tracks = told.empty() ? 1 : std::atoi(told.c_str());
  const size_t rate = Argument(argc, argv, "rate") == "60" ? 1 : 0;
  const std::string rounds = Argument(argc, argv, "rounds");
  if (side == "1x") {
    const Load load = Argument(argc, argv, "hog") == "0" ? Load::Quiet : Load::Hog;
    return PlayOneXRow(movies[std::size(kRates) - 1], tracks, load) ? 0 : 1;
  }
  const std::vector<std::string> played(movies[rate].begin(), movies[rate].begin() + tracks);
  for (int round = 0; round < (rounds.empty() ? kRounds : std::atoi(rounds.c_str())); ++round) {
    const Stretch stretch = side == "loop"       ? PlainThreads(played)
                            : side == "bound"    ? PlainThreads(played, PlainWork::DecodeAndShow)
                            : side == "produced" ? FreeRunning(played, FreeRunningCount::Produced)
                                                 : FreeRunning(played, FreeRunningCount::Shown);
    if (stretch.wallMs < 0) return 1;
    const double frames = static_cast<double>(tracks) * kFrames;
    std::printf(
        "%s, %s %s: %.0f fps, %.0f per CPU s, per picture %.2f minor faults, %.2f voluntary and %.2f "
        "involuntary context switches; from %.3f to %.3f s\n",
        side.c_str(), Tracks(tracks).c_str(), kRates[rate].name, frames * 1000 / stretch.wallMs,
        frames * 1000 / stretch.cpuMs, static_cast<double>(stretch.minorFaults) / frames,
        static_cast<double>(stretch.voluntarySwitches) / frames,
        static_cast<double>(stretch.involuntarySwitches) / frames, stretch.beginS, stretch.endS);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!ArgumentsUnderstood(argc, argv)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The preview's windows need a Qt application; the sound device, SDL's
  // silent driver that keeps real time.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  QApplication application(argc, argv);
  av_log_set_level(AV_LOG_ERROR);
  const std::string only = Argument(argc, argv, "only");
  if (!only.empty()) {
    // The movies stay in the folder named, for the next profile.
    const std::string kept = Argument(argc, argv, "movies");
    const fs::path folder =
        kept.empty() ? fs::temp_directory_path() / "FourTrackPlaybackBench-profile" : fs::path(kept);
    fs::create_directories(folder);
    std::vector<std::string> movies[std::size(kRates)];
    for (size_t rate = 0; rate < std::size(kRates); ++rate) {
      if (!MadeMovies(folder, kRates[rate], &movies[rate]) && !MakeMovies(folder, kRates[rate], &movies[rate])) {
        std::fprintf(stderr, "ffmpeg could not make the %s movies\n", kRates[rate].name);
        return 1;
      }
    }
    return ProfileOneSide(only, argc, argv, movies);
  }
  const fs::path folder = fs::temp_directory_path() / ("FourTrackPlaybackBench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::vector<std::string> movies[std::size(kRates)];
  for (size_t rate = 0; rate < std::size(kRates); ++rate) {
    if (!MakeMovies(folder, kRates[rate], &movies[rate])) {
      std::fprintf(stderr, "ffmpeg could not make the %s movies\n", kRates[rate].name);
      fs::remove_all(folder);
      return 1;
    }
  }
  std::printf("1080p H.264 tracks, %d frames each, decoder threads %d, free-running\n", kFrames,
              platform::codecsdk::DecodeThreadCount());
  const bench::RoundsTable table("fps", kRounds, 42);
  for (size_t rate = 0; rate < std::size(kRates); ++rate) {
    for (const int count : kTrackCounts) {
      const std::vector<std::string> played(movies[rate].begin(), movies[rate].begin() + count);
      if (!FreeRunningRows(table, Tracks(count) + " " + kRates[rate].name, played)) {
        fs::remove_all(folder);
        return 1;
      }
    }
  }

  std::printf(
      "\n%d s of 1080p59.94 at 1x in the equal-split preview, SDL dummy sound driver, quiet and beside a CPU hog "
      "on %u threads\n",
      kPlaySeconds, HogThreads());
  for (const int count : kTrackCounts) {
    for (const Load load : {Load::Quiet, Load::Hog}) {
      if (!PlayOneXRow(movies[std::size(kRates) - 1], count, load)) {
        fs::remove_all(folder);
        return 1;
      }
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("memory peak %.0f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  fs::remove_all(folder);
  return 0;
}
