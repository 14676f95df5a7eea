/*
 * Finds the display frame rate of a file's first usable video stream. Open sets a nominal rate
 * from the container's mean picture time, then Measure replaces it with one derived from the
 * sample durations if they yield any. Close releases the demuxer and its input but leaves the rate
 * in place until the next Open.
 */
#include "RovaReader/mp4/CVyra1Mp4FrameRateParser.h"

#include <algorithm>

#include "RovaReader/mp4/SampleIndexFrameRate.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "platform/com/Boundary.h"

namespace codecsdk = platform::codecsdk;

namespace {

// The sample index is read for at most this many seconds of pictures.
constexpr double kSampleIndexSeconds = 600;
// The SDK's media type numbers of video streams.
constexpr std::int32_t kFirstVideoType = 2;
constexpr std::int32_t kLastVideoType = 127;

}  // namespace

CVyra1Mp4FrameRateParser::CVyra1Mp4FrameRateParser(IRovaLogger* logger) : log_(logger) {}

CVyra1Mp4FrameRateParser::~CVyra1Mp4FrameRateParser() { (void)Close(); }

HRESULT CVyra1Mp4FrameRateParser::Open(const wchar_t* path) noexcept {
  return platform::GuardResult([&] {
    if (!path) return E_POINTER;
    (void)Close();
    displayFrameRate_.reset();
    io_ = std::make_unique<CMCExtIO>(log_.Get(), nullptr);
    log_.Info(L"mp4DemuxOpenW() call");
    const AVIOInterruptCB interrupt{&CMCExtIO::CancelInterrupt, io_.get()};
    const codecsdk::ReadFailureCB readFailure{&CMCExtIO::ReadFailed, io_.get()};
    if (FAILED(io_->Init(path)) || FAILED(codecsdk::Mp4Demux::Open(*io_, path, interrupt, readFailure, demux_))) {
      log_.Error(L"mp4DemuxOpenW() failed");
      return E_FAIL;
    }
    for (std::int32_t stream = 0; stream < demux_->StreamCount(); ++stream) {
      codecsdk::Mp4StreamFormat format;
      if (FAILED(demux_->GetStreamFormat(stream, format))) continue;
      if (format.type < kFirstVideoType || format.type > kLastVideoType || !format.video) continue;
      // The time divides 10,000,000 below, so a stream without a positive one is passed over and
      // the search goes on. A value of 400,000 gives 25 pictures per second.
      if (format.video->averageTimePerFrame <= 0) continue;
      videoStream_ = stream;
      videoFormat_ = format;
      displayFrameRate_ =
          AdjustDecimalFrameRate(log_.Get(), 10'000'000.0 / static_cast<double>(format.video->averageTimePerFrame));
      break;
    }
    if (videoStream_ < 0) {
      log_.Info(L"video info couldn't be found");
      return E_NOTIMPL;
    }
    return Measure();
  });
}

HRESULT CVyra1Mp4FrameRateParser::Measure() {
  log_.Info(L"compute display frame rate");
  const UINT count = videoFormat_.sampleCount;
  // The nominal rate set by Open stays in place here, and S_FALSE still counts as success.
  if (count == 0) {
    log_.Error(L"mp4DemuxGetSampleMap() error - err : %d", -1);
    return S_FALSE;
  }
  // 600 seconds of samples at the container's mean rate.
  std::size_t wanted = count;
  if (videoFormat_.durationSeconds > 0) {
    // 45,000 samples over 1,800 seconds give 25 a second and a limit of 15,000. For a clip shorter
    // than 600 seconds the limit exceeds count, and the minimum below keeps count.
    const double limit = count / videoFormat_.durationSeconds * kSampleIndexSeconds;
    wanted = std::min<std::size_t>(count, static_cast<std::size_t>(limit));
  }
  const UINT64 measured = FrameRateFromSampleDurations(log_.Get(), demux_->SampleDurations(videoStream_, wanted));
  // An index without usable durations leaves the nominal rate.
  if (measured != 0) displayFrameRate_ = measured;
  return S_OK;
}

HRESULT CVyra1Mp4FrameRateParser::Close() {
  if (demux_ || io_) {
    log_.Info(L"CVyra1Mp4FrameRateParser::Close()");
    log_.Info(L"mp4DemuxClose() call");
    // The demuxer was opened on io_ and holds callbacks with its raw pointer, so it has to go
    // before io_ does.
    demux_.reset();
    log_.Info(L"mp4DemuxFree() call");
    io_.reset();
  }
  // Open takes a negative index after its search to mean that no stream was found, so the previous
  // file's index must not survive.
  videoStream_ = -1;
  videoFormat_ = {};
  return S_OK;
}
