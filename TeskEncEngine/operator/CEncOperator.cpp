/*
 * Runs an encode job on a thread of its own: producers hand frames and audio to the source stream,
 * the thread passes them through the encoders, and the multiplexer builds the output.
 * StartEncodeThread opens the encoders, makes fresh events and clears the previous run's results.
 * EndRun stops or aborts, joins, then drops the stream and the encoders, so StartEncode answers
 * E_FAIL afterwards. ResetForSplit joins too, but keeps the parts and starts the next run. The
 * current size adds an estimate for frames still queued.
 */
#include "TeskEncEngine/operator/CEncOperator.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "TeskEncodeResult.h"
#include "platform/com/Boundary.h"

namespace {

constexpr DWORD kDrainReportMs = 10;

}  // namespace

CEncOperator::CEncOperator(ITeskLogger* logger, ITeskSourceStream* stream, ITeskVideoEncoder* video,
                           ITeskAudioEncoder* audio, ITeskMultiplexer* multiplexer, EncOperatorEnvironment environment)
    : logger_(logger),
      multiplexer_(multiplexer),
      environment_{environment.clock ? std::move(environment.clock) : SystemPollingClock(), environment.volumes},
      parts_{platform::ComPtr<ITeskSourceStream>(stream), platform::ComPtr<ITeskVideoEncoder>(video),
             platform::ComPtr<ITeskAudioEncoder>(audio)} {}

// Ends a run still going as a stop, not as an abort. The join inside is needed: destroying a
// joinable std::thread terminates the process.
CEncOperator::~CEncOperator() { (void)EndRun(false); }

// The copy holds references, so a caller's encoder or stream stays alive even when EndRun empties
// parts_ meanwhile.
CEncOperator::Parts CEncOperator::CurrentParts() {
  std::lock_guard held(partsLock_);
  return parts_;
}

HRESULT CEncOperator::StartEncode() noexcept try { return StartEncodeThread(); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncOperator::StartEncodeThread() {
  // An earlier run must be over first: its thread still uses the events replaced below, and
  // assigning to a joinable thread_ would terminate the process.
  JoinEncodeThread();
  Parts parts = CurrentParts();
  if (!parts.stream || !multiplexer_) return E_FAIL;
  if (parts.video) {
    const HRESULT hr = parts.video->Open();
    if (FAILED(hr)) {
      if (logger_) logger_->ErrorLog(L"CEncOperator::StartEncodeThread() - video encoder open error");
      return hr;
    }
  }
  if (parts.audio) {
    const HRESULT hr = parts.audio->Open();
    if (FAILED(hr)) {
      if (logger_) logger_->ErrorLog(L"CEncOperator::StartEncodeThread() - audio encoder open error");
      return hr;
    }
  }
  // The new thread reads the events and both results without partsLock_, so all of them are set
  // before it starts.
  abort_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  stop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  errorStatus_ = S_OK;
  closeResult_ = S_OK;
  // The stream outlives runs and operators: an earlier run's end or failure
  // does not refuse this run's frames.
  parts.stream->SetErrorStatus(S_OK);
  // Set before the thread exists; set later, it could overwrite the false of a run that ended at
  // once, and ReportDrain would wait on.
  running_ = true;
  try {
    thread_ = std::thread([this, parts = std::move(parts)]() mutable { Encode(std::move(parts)); });
  } catch (const std::system_error&) {
    running_ = false;
    stop_.reset();
    abort_.reset();
    return E_FAIL;
  }
  return S_OK;
}

void CEncOperator::JoinEncodeThread() {
  if (stop_) stop_->Set();
  if (thread_.joinable()) thread_.join();
}

HRESULT CEncOperator::SetVideoFrame(IRovaVideoFrame* frame, INT flags) noexcept try {
  const Parts parts = CurrentParts();
  if (!parts.stream) return E_FAIL;
  // S_FALSE tells the producer that the job has no video, which is no failure. After a failed run,
  // its first error is answered below and the frame does not reach the stream.
  if (!parts.video) return S_FALSE;
  const HRESULT status = errorStatus_.load();
  if (FAILED(status)) return status;
  return parts.stream->SetVideoFrame(frame, flags);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncOperator::SetAudioBuffer(const BYTE* data, UINT length, INT flags) noexcept try {
  const Parts parts = CurrentParts();
  if (!parts.stream) return E_FAIL;
  if (!parts.audio) return S_FALSE;
  const HRESULT status = errorStatus_.load();
  if (FAILED(status)) return status;
  return parts.stream->SetAudioBuffer(data, length, flags);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncOperator::RunResult() const {
  const HRESULT status = errorStatus_.load();
  return FAILED(status) ? status : closeResult_.load();
}

// A second call finds no parts, events or thread and answers the same result again, so the
// destructor may follow StopEncode.
HRESULT CEncOperator::EndRun(bool abort) {
  Parts parts = CurrentParts();
  // Comes before the join sets the stop event, so the thread meets the abort at its next pass
  // instead of draining the queue.
  if (abort && abort_) abort_->Set();
  // A producer waiting for room, even without a time limit, returns now.
  if (parts.stream) parts.stream->SetErrorStatus(E_ABORT);
  if (!abort && parts.stream) ReportDrain(parts.stream.Get());
  JoinEncodeThread();
  thread_ = std::thread();
  // The encode thread goes through these pointers without a lock, so they may be freed only after
  // the join.
  stop_.reset();
  abort_.reset();
  {
    std::lock_guard held(partsLock_);
    parts_ = {};
  }
  // The run's file is closed or abandoned by now: closing the encoders and
  // letting go of the multiplexer only free what they hold.
  if (parts.video) {
    (void)parts.video->Close();
    (void)parts.video->SetMultiplexer(nullptr);
  }
  if (parts.audio) {
    (void)parts.audio->Close();
    (void)parts.audio->SetMultiplexer(nullptr);
  }
  return RunResult();
}

// Polls on the stopping thread and reports tenths of a percent, only when the value changed: with
// 40 frames queued at the stop and 30 left, (40 - 30) * 1000 / 40 gives 250. An empty queue
// reports nothing.
void CEncOperator::ReportDrain(ITeskSourceStream* stream) {
  TeskCloseProgressCallback progress = nullptr;
  void* context = nullptr;
  {
    std::lock_guard held(partsLock_);
    progress = progress_;
    context = progressContext_;
  }
  if (!progress || !stop_) return;
  stop_->Set();
  const UINT queued = stream->GetQueuedFrameCount();
  INT reported = -1;
  // running_ ends the wait when the thread leaves with frames still queued, as after a failure;
  // the count alone might never reach zero.
  while (queued > 0 && running_.load()) {
    // Capped at the starting count, since a larger later count would wrap the unsigned subtraction
    // below.
    const UINT left = std::min(stream->GetQueuedFrameCount(), queued);
    const auto tenths = static_cast<INT>((queued - left) * 1000ULL / queued);
    if (tenths != reported) progress(1, reported = tenths, 0, context);
    environment_.clock->SleepMs(kDrainReportMs);
  }
}

// Every step runs even after an earlier one failed, and the first failure is the answer. A failed
// result therefore does not mean that no new run has started.
HRESULT CEncOperator::ResetForSplit() noexcept try {
  JoinEncodeThread();
  // Read before StartEncodeThread, which sets both results back to S_OK.
  const HRESULT finished = RunResult();
  const Parts parts = CurrentParts();
  HRESULT result = finished;
  const auto keepFirst = [&result](HRESULT hr) {
    if (SUCCEEDED(result) && FAILED(hr)) result = hr;
  };
  if (parts.video) keepFirst(parts.video->Reopen());
  if (parts.audio) keepFirst(parts.audio->Reopen());
  if (multiplexer_) keepFirst(multiplexer_->ResetForSplit());
  keepFirst(StartEncodeThread());
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncOperator::GetCurrentOutputFilePath(const wchar_t** path) noexcept {
  return multiplexer_ ? multiplexer_->GetCurrentOutputFilePath(path) : E_FAIL;
}

// Queued frames have not reached the file yet, so their expected size is added. After EndRun there
// is no stream, and the multiplexer's figure stands alone.
INT64 CEncOperator::GetCurrentOutputFileSize() noexcept try {
  const Parts parts = CurrentParts();
  const INT queued = parts.stream ? static_cast<INT>(parts.stream->GetQueuedFrameCount()) : 0;
  return (multiplexer_ ? multiplexer_->GetCurrentOutputFileSize() : 0) + EstimateOutputBytes(queued);
} catch (...) {
  return 0;
}

INT64 CEncOperator::GetResultOutputFileCount() noexcept {
  return multiplexer_ ? multiplexer_->GetResultOutputFileCount() : 0;
}

HRESULT CEncOperator::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  return multiplexer_ ? multiplexer_->GetResultOutputFilePath(index, path) : E_FAIL;
}

UINT CEncOperator::GetCurrentOutputDurationSec() noexcept {
  return multiplexer_ ? multiplexer_->GetCurrentOutputDurationSec() : 0;
}

// For 300 frames at 30000/1001 and 8000000 bits per second: 1000000 bytes per second, times 1001,
// times 300, divided by 30000, gives 10010000 bytes. Dividing last keeps the fraction of the frame
// rate. Audio is not counted; without a video encoder or a valid rate the answer is 0.
INT64 CEncOperator::EstimateOutputBytes(INT frames) noexcept try {
  const Parts parts = CurrentParts();
  if (!parts.stream || !parts.video) return 0;
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(parts.video->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return 0;
  const UINT64 rate = format->GetFrameRate();
  const INT64 numerator = RovaPairFirst(rate);
  const INT64 denominator = RovaPairSecond(rate);
  if (numerator <= 0 || denominator <= 0) return 0;
  INT64 bytesPerSecond = static_cast<UINT>(parts.video->GetBitrate()) / 8;
  if (const auto transport = platform::QueryAs<ITeskMultiplexer2>(multiplexer_.Get()))
    bytesPerSecond = static_cast<INT64>(static_cast<double>(bytesPerSecond) * transport->GetOutputSizeRatio());
  return frames * (bytesPerSecond * denominator) / numerator;
} catch (...) {
  return 0;
}

HRESULT CEncOperator::StopEncodeWithProgress(TeskCloseProgressCallback callback, void* context) noexcept try {
  {
    // Stored before the stop, because ReportDrain and the encode thread each copy the pair once,
    // the latter just before it closes the file.
    std::lock_guard held(partsLock_);
    progress_ = callback;
    progressContext_ = context;
  }
  return StopEncode();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CreateEncOperator(ITeskEncOpeartor** out, ITeskLogger* logger, ITeskSourceStream* stream,
                          ITeskVideoEncoder* video, ITeskAudioEncoder* audio, ITeskMultiplexer* multiplexer,
                          EncOperatorEnvironment environment) {
  return platform::CreateComObject<CEncOperator, ITeskEncOpeartor>(out, platform::NoInit{}, logger, stream, video,
                                                                   audio, multiplexer, std::move(environment));
}
