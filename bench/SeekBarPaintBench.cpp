// Paints a 1920 x 400 marked seek bar offscreen 300 times a round: 4 tracks
// of 20 files each with two-band waveforms from real caches, 1,000 in/out
// ranges and 10,000 markers, the whole timeline in view. The peer repaints
// a widget of the same size that fills and blits the same picture and draws
// one polygon of 2 x 1920 points, the least any waveform paint does. Then
// HitTestMarker over the 10,000 markers beside std::lower_bound over the
// same positions, and GetNextMarkPosition over the markers, the file edges
// and the range edges beside std::upper_bound over all of them merged
// beforehand. Each pair takes turns in rounds (five for the paints and the
// hit tests, twenty for the jumps); a side's figures for a round are the
// median and the p99 of its calls, and each row prints the median round
// with the fastest and slowest and the median of the rounds' ratios. Paint
// target p99 8 ms, the hit test 1 ms, the jump 10 us, on the median round.

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "RovaAudio.h"
#include "RovaVideoInfo.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920;
constexpr int kHeight = 400;
constexpr int kPaints = 300;
constexpr int kRuns = 5;
constexpr int kSearches = 2000;
// Must divide kSearches evenly: 2000 / 20 gives 100 calls a round, so the 20 rounds together visit
// call numbers 0 to 1999 once.
constexpr int kSearchRounds = 20;
constexpr INT kTracks = 4;
constexpr INT kFilesPerTrack = 20;
constexpr INT kFileFrames = 600;
// 20 files of 600 frames give 12,000 frames. The file starts, ranges, markers and searched frames
// below are all derived from this, so they stay inside the timeline when it changes.
constexpr INT kTotalFrames = kFilesPerTrack * kFileFrames;
constexpr INT kRanges = 1000;
constexpr INT kMarkers = 10000;
// A low rate keeps the samples small: 21 seconds of 16-bit stereo take 168,000 bytes a file, about
// 13 MB for the 80 files.
constexpr INT kAudioRate = 2000;

// Describes the samples that Tone makes. The numbers have to agree with each other and with
// GetAudioBuffer: two channels of 16 bits are 4 bytes a frame, and 2000 frames a second make 8000
// bytes a second.
class AudioFormat final : public platform::ComObject<IRovaAudioInfo> {
 public:
  HRESULT SetSamplesPerSec(INT) noexcept override { return E_NOTIMPL; }
  HRESULT SetBitsPerSample(INT) noexcept override { return E_NOTIMPL; }
  HRESULT SetChannels(INT) noexcept override { return E_NOTIMPL; }
  INT GetSamplesPerSec() noexcept override { return kAudioRate; }
  INT GetBitsPerSample() noexcept override { return 16; }
  INT GetChannels() noexcept override { return 2; }
  INT GetBlockAlign() noexcept override { return 4; }
  INT GetAvgBytesPerSec() noexcept override { return kAudioRate * 4; }
  HRESULT Clone(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT CopyTo(IRovaAudioInfo*) noexcept override { return E_NOTIMPL; }
};

// A movie's stereo audio from memory, found by its path when opened.
class AudioReader final : public platform::ComObject<IRovaFileReader> {
 public:
  // The map is held by reference and must outlive the reader. It may still grow after the reader
  // is made, because samples are looked up at the time of a call. Without a path the reader has
  // nothing to deliver until Open succeeds.
  explicit AudioReader(const std::map<std::wstring, std::vector<std::int16_t>>& audio, std::wstring path = {})
      : audio_(audio), path_(std::move(path)) {}

  HRESULT Open(const wchar_t* path, UINT, ID3D11Device*, platform::Event*) noexcept override {
    if (!audio_.contains(path)) return E_FAIL;
    path_ = path;
    return S_OK;
  }
  HRESULT Close() noexcept override { return S_OK; }
  // The pointer leads into path_, so it holds only until the next successful Open or the end of
  // the reader.
  HRESULT GetPath(const wchar_t** path) noexcept override {
    *path = path_.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  // Detach passes the new object's reference to the caller, who has to release it.
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override {
    *out = platform::ComPtr<IRovaAudioInfo>(new AudioFormat()).Detach();
    return S_OK;
  }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  // Counts stereo frames, not single samples: the 84,000 interleaved values of one movie are
  // 42,000 frames.
  HRESULT GetAudioLength(INT64* length) noexcept override {
    *length = static_cast<INT64>(Samples().size() / 2);
    return S_OK;
  }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  // position and count are in stereo frames, while the copy is in bytes, 4 to a frame. A request
  // across the end is cut short: position 41,900 with count 500 delivers 100 frames, or 400 bytes.
  // At the end it delivers 0 and still returns S_OK.
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) noexcept override {
    const auto& samples = Samples();
    const INT64 frames = static_cast<INT64>(samples.size() / 2);
    const INT64 n = std::clamp<INT64>(frames - position, 0, count);
    std::copy_n(reinterpret_cast<const BYTE*>(samples.data() + position * 2), n * 4, buffer);
    *delivered = static_cast<INT>(n);
    return S_OK;
  }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

 private:
  // Precondition: path_ is a key of the map, set by the constructor or by a successful Open. at()
  // throws for an unknown path, and the callers are noexcept, so that would end the program.
  const std::vector<std::int16_t>& Samples() const { return audio_.at(path_); }

  const std::map<std::wstring, std::vector<std::int16_t>>& audio_;
  std::wstring path_;
};

// Interleaved stereo: i / 2 is the frame and i % 2 the channel, so left and right share their time
// but oscillate at 300 and 340 radians a second. The loudness swings between 2000 and 14,000,
// which stays within 16 bits, and salt shifts that swing so that files differ.
std::vector<std::int16_t> Tone(INT seconds, int salt) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kAudioRate * 2));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i / 2) / kAudioRate;
    const double loudness = 2000 + 12000 * std::abs(std::sin(t * 0.3 + salt));
    samples[i] = static_cast<std::int16_t>(loudness * std::sin(t * static_cast<double>(300 + 40 * (i % 2))));
  }
  return samples;
}

// The peer's widget: the same back buffer filled, one polygon drawn, blitted.
class FloorWidget final : public QWidget {
 public:
  FloorWidget() {
    // The upper edge runs left to right between y 80 and 120, then the lower edge comes back right
    // to left between 120 and 160. That order makes one closed band; with both edges left to right
    // the outline would cross itself.
    for (int x = 0; x < kWidth; ++x) outline_ << QPointF(x, 100 + 20 * std::sin(x * 0.05));
    for (int x = kWidth - 1; x >= 0; --x) outline_ << QPointF(x, 140 + 20 * std::sin(x * 0.07));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Allocated only when the size changes, so after the first paint the timed calls reuse the
    // buffer.
    if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_RGB32);
    {
      // The inner block ends this painter before buffer_ is drawn onto the widget, so the image is
      // finished and no longer being painted on.
      QPainter painter(&buffer_);
      painter.fillRect(rect(), QColor(46, 46, 46));
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0, 120, 0));
      painter.drawPolygon(outline_);
    }
    QPainter(this).drawImage(0, 0, buffer_);
  }

 private:
  QImage buffer_;
  QPolygonF outline_;
};

// Rounds of one side's calls, as the median and as the p99 of each round.
struct CallRounds {
  bench::Rounds median;
  bench::Rounds p99;
};

// rounds alternating rounds of calls calls of ours and of peer, the calls
// numbered on from round to round.
template <typename Ours, typename Peer>
CallRounds AlternateCalls(int rounds, int calls, Ours&& ours, Peer&& peer) {
  CallRounds result;
  const auto side = [calls](auto& work, std::vector<double>& p99s) {
    // Each side gets its own lambda with its own round counter, which is why it is mutable. One
    // call runs a whole round, stores the p99 through the reference and returns the median, which
    // is how a single Alternate run yields both figures. With 100 calls a round, the third round
    // passes numbers 200 to 299.
    return [&work, &p99s, calls, round = 0]() mutable {
      std::vector<double> times;
      for (int i = 0; i < calls; ++i) times.push_back(bench::TimedMs([&] { work(round * calls + i); }));
      ++round;
      p99s.push_back(bench::Percentile(times, 0.99));
      return bench::Percentile(times, 0.5);
    };
  };
  result.median = bench::Alternate(rounds, side(ours, result.p99.ours), side(peer, result.p99.peer));
  return result;
}

// Works on a copy, so the caller's rounds stay in milliseconds and can still be judged against a
// millisecond target.
bench::Rounds Microseconds(bench::Rounds rounds) {
  for (auto* side : {&rounds.ours, &rounds.peer})
    for (double& ms : *side) ms *= 1000;
  return rounds;
}

// Takes the measured time in milliseconds but the target in microseconds: 0.004 ms against 10 is
// compared as 4 < 10 and reads "met". A time equal to the target counts as missed.
std::string MicrosecondTarget(double ms, double targetUs) {
  char text[64];
  std::snprintf(text, sizeof text, "target %.0f us: %s", targetUs, ms * 1000 < targetUs ? "met" : "MISSED");
  return text;
}

constexpr char kMergedPeer[] = "std::upper_bound over the targets merged beforehand";

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin while being constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("seek-bar-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);

  auto product = FakeProduct::Create(platform::WideFromPath(folder));
  product->thumbnailFolder = platform::WideFromPath(folder / "Thumbnails");
  product->stillImageFolder = platform::WideFromPath(folder / "Still");
  product->playerFeatures = {kSeekBarFeatureWaveform};
  platform::ComPtr<IJovPlayerSetting> settings;
  if (FAILED(CreatePlayerSetting(settings.ReleaseAndGetAddressOf(), nullptr, product.Get(),
                                 [] { return MonitorList{}; }))) {
    std::fprintf(stderr, "no player settings\n");
    return 1;
  }
  bench::Require(settings->SetWaveformFileDestType(1), "SetWaveformFileDestType");
  bench::Require(settings->SetWaveformShowType(2), "SetWaveformShowType");
  bench::Require(settings->SetChapterMarkOriginalOnly(0), "SetChapterMarkOriginalOnly");

  std::map<std::wstring, std::vector<std::int16_t>> audio;
  auto player = FakeTimeLinePlayer::Create();
  player->totalFrames = kTotalFrames;
  CreateRovaVideoInfo(player->videoInfo.ReleaseAndGetAddressOf(), nullptr);
  player->videoInfo->SetFrameRate(RovaMakePair(30000, 1001));
  player->tracks.resize(kTracks);
  // 600 frames at 30000/1001 a second last 20.02 seconds. The integer division gives 20, and the
  // added second makes 21, so the audio is never shorter than the file's frames.
  const INT seconds = kFileFrames * 1001 / 30000 + 1;
  for (INT track = 0; track < kTracks; ++track) {
    player->tracks[static_cast<std::size_t>(track)].tag = static_cast<UINT64>(track + 1);
    for (INT file = 0; file < kFilesPerTrack; ++file) {
      const fs::path movie = folder / ("movie " + std::to_string(track) + "_" + std::to_string(file) + ".wav");
      // The file on disk holds only a placeholder word; the samples come from the map under the
      // same path. Its write time is set an hour back, so whatever is written later in the run is
      // newer than the movie.
      std::ofstream(movie) << "audio";
      fs::last_write_time(movie, fs::file_time_type::clock::now() - std::chrono::hours(1));
      const std::wstring path = platform::WideFromPath(movie);
      audio[path] = Tone(seconds, track * kFilesPerTrack + file);
      // A few frames apart, so that every file has its own edges.
      const INT start = file * kFileFrames + (track * 7) % 40;
      // A file spans 560 frames, leaving 40 free before the next on its track. Tracks are shifted
      // by 0, 7, 14 and 21 frames; the last file of the last track runs from 11,421 to 11,981,
      // inside the timeline.
      player->tracks[static_cast<std::size_t>(track)].files.push_back(
          {start, std::min(start + kFileFrames - 40, kTotalFrames), 0,
           platform::ComPtr<IRovaFileReader>(new AudioReader(audio, path))});
    }
  }

  auto model = std::make_shared<CInOutManager>(nullptr, product.Get(), L"bench_00000000", player.Get(), 0);
  for (INT i = 0; i < kRanges; ++i) {
    const INT track = i % kTracks;
    // Each track gets 250 ranges, 48 frames apart and 20 long, so they never overlap. For i = 5
    // that is track 1 from 53 to 73; the last range ends at 11,977. The four tracks carry the same
    // positions.
    const INT in = (i / kTracks) * (kTotalFrames / (kRanges / kTracks)) + 5;
    bench::Require(model->Execute(std::make_shared<CCommandAddInOut>(model, track, in, in + 20)), "Execute");
  }
  platform::ComPtr<IJovMarkerManager> markers;
  bench::Require(CreateMarkerManager(markers.ReleaseAndGetAddressOf(), nullptr, settings.Get(),
                                     product->stillImageFolder, L"bench", player.Get(), 0),
                 "CreateMarkerManager");
  // Markers lie 1.2 frames apart, rounded down: 0, 1, 2, 3, 4, 6 and so on up to 11,998. No two
  // share a frame.
  for (INT i = 0; i < kMarkers; ++i)
    bench::Require(markers->AddMarker(i % 3 == 0 ? JOV_MARKER_TYPE_CUSTOM : JOV_MARKER_TYPE_USER, 1, 0,
                                      static_cast<INT>(INT64{i} * kTotalFrames / kMarkers), L"", 1, 16),
                   "AddMarker");

  // The factory hands out readers without a path, so Open has to name the movie before audio can
  // be read. The lambda refers to the map in main, which is declared earlier and so outlives the
  // manager.
  auto files = std::make_shared<CTimeLineFileManager>(
      nullptr, product.Get(), settings.Get(), L"bench_00000000", player.Get(), std::vector<std::wstring>{},
      [&audio](IRovaFileReader** out) {
        *out = platform::ComPtr<IRovaFileReader>(new AudioReader(audio)).Detach();
        return S_OK;
      });
  bench::Require(files->Refresh(nullptr), "Refresh");

  QWidget parent;
  parent.resize(kWidth, kHeight);
  // The parent widget owns the bar and deletes it. The parent is declared after the content
  // objects, so it goes before they do.
  auto* bar = new CMarkedSeekBar(product.Get(), settings.Get(), nullptr, &parent);
  bar->resize(kWidth, kHeight);
  parent.show();
  bar->show();
  bench::Require(bar->SetContent(player.Get(), model, markers.Get(), files, 0, nullptr), "SetContent");
  bar->SetCursorPosition(kTotalFrames / 2);

  // Every file's waveform drawn from its complete cache before timing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  // Repaints, lets events run and then checks all 80 files; the first one not ready ends both
  // inner loops and starts another pass. Timing before this would measure a picture with missing
  // waveforms.
  for (bool drawn = false; !drawn;) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "the waveform caches were not drawn in time\n");
      return 1;
    }
    bar->repaint();
    application.processEvents();
    drawn = true;
    for (INT track = 0; track < kTracks && drawn; ++track)
      for (INT file = 0; file < kFilesPerTrack && drawn; ++file) {
        std::shared_ptr<CWaveformReader> reader;
        std::shared_ptr<CWaveformDisplayCache> display;
        // Declared inside the loop so that a file without a display or with an incomplete cache
        // leaves it empty and fails the test below, instead of passing on the previous file's
        // data.
        std::vector<WAVEFORM_BAND_POINTS> bands;
        if (files->GetWaveformCache(track, file, reader, display) == S_OK && display && reader->IsComplete())
          display->GetData(bands);
        drawn = bands.size() == 2 && !bands[0].maxSide.empty();
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // What the bar repaints: its bands, not the scroll bar under them.
  const QRect bands(0, 0, kWidth, kHeight - bar->findChild<QScrollBar*>()->height());
  FloorWidget floor;
  floor.resize(bands.size());
  floor.show();
  application.processEvents();
  // repaint() paints before it returns, so the timer covers the whole paint. It does nothing on a
  // hidden widget, which is why both were shown first.
  const CallRounds paint = AlternateCalls(
      kRuns, kPaints, [&](int) { bar->repaint(bands); }, [&](int) { floor.repaint(); });

  std::vector<INT> positions;
  for (const MarkerPosition& marker : *markers->GetMarkerPositions()) positions.push_back(marker.first);
  // Five pixels below the top of the marker band, so the hit tests vary only in x.
  const LONG band = bar->Geometry().MarkerBandTop() + 5;
  INT hits = 0;
  INT searched = 0;
  // Every round searches the same 2,000 places.
  const CallRounds hit = AlternateCalls(
      kRuns, kSearches,
      [&](int call) {
        const int i = call % kSearches;
        hits += bar->HitTestMarker(POINT{static_cast<LONG>((i * 97) % kWidth), band}) >= 0;
      },
      [&](int call) {
        const int i = call % kSearches;
        // The searched frame is at most 11,997 and the last marker was added at 11,998, so
        // lower_bound finds an element to dereference. Raising the modulus could make it return
        // end().
        searched += *std::lower_bound(positions.begin(), positions.end(), (i * 613) % (kTotalFrames - 2));
      });
  // The jump targets merged and sorted beforehand, as the peer's one
  // std::upper_bound needs them: markers, file edges and range edges.
  std::vector<INT> targets = positions;
  targets.insert(targets.end(), files->GetPositions().begin(), files->GetPositions().end());
  for (INT track = 0; track < model->GetTrackCount(); ++track)
    for (INT i = 0; i < model->GetInOutCount(track); ++i) {
      IN_OUT_W_IMAGE_INFO_PTR range;
      bench::Require(model->GetInOutInTimeOrder(track, i, range), "GetInOutInTimeOrder");
      targets.push_back(range->in);
      targets.push_back(range->out);
    }
  std::sort(targets.begin(), targets.end());
  // The four tracks repeat the same range edges, 5 and 25 for the first range of each, so without
  // this the peer would search a longer list than there are distinct targets.
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  const auto frameOf = [](int i) { return (i * 613) % kTotalFrames; };
  // Finds the first target strictly above the frame, so standing on a mark moves on to the next.
  // Past the last target it falls back to the last frame, 11,999, and no result goes beyond that.
  const auto plainNext = [&](INT frame) {
    const auto above = std::upper_bound(targets.begin(), targets.end(), frame);
    return std::min(above == targets.end() ? kTotalFrames - 1 : *above, kTotalFrames - 1);
  };
  // Compares both answers for the same 2,000 frames that are timed below. A difference fails the
  // run after the cleanup, as the two times would then not be for the same work.
  INT differing = 0;
  for (int i = 0; i < kSearches; ++i) differing += bar->GetNextMarkPosition(frameOf(i)) != plainNext(frameOf(i));
  // Writes to a volatile cannot be dropped, so the results of both sides count as used.
  volatile INT sink = 0;
  const CallRounds next = AlternateCalls(
      kSearchRounds, kSearches / kSearchRounds, [&](int i) { sink = bar->GetNextMarkPosition(frameOf(i)); },
      [&](int i) { sink = plainNext(frameOf(i)); });
  // The bar lets go of its content before the folder with the movies is removed.
  bench::Require(bar->ClearContent(), "ClearContent");
  fs::remove_all(folder);
  // The sums also keep the search results in use. A zero means that no marker was hit or that only
  // frame 0 was found, and then the times would say nothing about a real search.
  if (hits == 0 || searched == 0) {
    std::fprintf(stderr, "the searches found nothing\n");
    return 1;
  }
  if (differing != 0) {
    std::fprintf(stderr, "GetNextMarkPosition differs from the merged list's search %d times\n", differing);
    return 1;
  }

  const bench::RoundsTable table("ms", kRuns, 44);
  table.Row("paint, median", paint.median, "fill + blit + one 3840-point polygon");
  table.Row("paint, p99", paint.p99, "fill + blit + one 3840-point polygon",
            bench::TargetNote(paint.p99.OurMedian(), 8));
  // The searches take microseconds: printed in them, judged in milliseconds.
  const bench::RoundsTable searches("us", kRuns, 44);
  searches.Row("HitTestMarker over 10,000 markers, median", Microseconds(hit.median),
               "std::lower_bound over the positions");
  // The row shows converted microseconds, while the target note reads the untouched hit.p99 in
  // milliseconds.
  searches.Row("HitTestMarker over 10,000 markers, p99", Microseconds(hit.p99), "std::lower_bound over the positions",
               bench::TargetNote(hit.p99.OurMedian(), 1));
  std::printf("GetNextMarkPosition over markers, file and range edges: %d calls a side a round\n",
              kSearches / kSearchRounds);
  const bench::RoundsTable jumps("us", kSearchRounds, 44);
  jumps.Row("GetNextMarkPosition, median", Microseconds(next.median), kMergedPeer);
  jumps.Row("GetNextMarkPosition, p99", Microseconds(next.p99), kMergedPeer,
            MicrosecondTarget(next.p99.OurMedian(), 10));
  return 0;
}
