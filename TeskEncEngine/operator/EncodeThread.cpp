// The encode thread of CEncOperator: one loop for the three kinds of run
// (video and audio, video alone, audio alone), which differ in their log
// texts and in which input is alive from the start.

#include <vector>

#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/operator/OutputSpaceCheck.h"
#include "TeskEncodeResult.h"
#include "platform/win/Thread.h"

namespace {

// Media times handed to the encoders count in these ticks: one second is 27000000.
constexpr INT64 kTicksPerSecond = 27000000;
constexpr ULONGLONG kSpaceCheckMs = 10000;

struct RunTexts {
  const wchar_t* begin;
  const wchar_t* abort;
  const wchar_t* loopEnd;
  const wchar_t* end;
};

constexpr RunTexts kNormal{L"CEncOperator NormalEncodeThread begin",
                           L"abort command detected in EncodeThreadSub_NormalEncode()",
                           L"CEncOperator NormalEncodeThread loop end", L"CEncOperator NormalEncodeThread end"};
constexpr RunTexts kVideoOnly{L"CEncOperator VideoOnlyEncodeThread begin",
                              L"abort command detected in EncodeThreadSub_VideoOnlyEncode()",
                              L"CEncOperator VideoEncodeThread loop end", L"CEncOperator VideoEncodeThread end"};
constexpr RunTexts kAudioOnly{
    L"CEncOperator AudioOnlyEncodeThread begin", L"abort command detected in EncodeThreadSub_AudioOnlyEncode()",
    L"CEncOperator AudioOnlyEncodeThread loop end", L"CEncOperator AudioOnlyEncodeThread end"};

}  // namespace

// The exchange succeeds only while errorStatus_ is S_OK, so later failures do not replace the
// first. The stream is given each failure, the later ones too.
void CEncOperator::Fail(ITeskSourceStream* stream, HRESULT failure) {
  HRESULT expected = S_OK;
  errorStatus_.compare_exchange_strong(expected, failure);
  stream->SetErrorStatus(failure);
}

void CEncOperator::Encode(Parts parts) {
  // Clears running_ on every way out of Encode, the early return included, since ReportDrain polls
  // it.
  struct Running {
    std::atomic<bool>& flag;
    ~Running() { flag = false; }
  } running{running_};
  if (!parts.video && !parts.audio) return;
  platform::SetCurrentThreadName(L"EncodeThread");
  const RunTexts& texts = parts.video && parts.audio ? kNormal : parts.video ? kVideoOnly : kAudioOnly;
  if (logger_) logger_->InfoLog(L"%s", texts.begin);
  ITeskSourceStream* const stream = parts.stream.Get();

  // A missing part leaves its values at 1, which pass the check below and keep the time divisions
  // valid.
  INT64 rateNumerator = 1;
  INT64 rateDenominator = 1;
  if (parts.video) {
    platform::ComPtr<IRovaVideoInfo> format;
    if (SUCCEEDED(parts.video->GetVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
      rateNumerator = RovaPairFirst(format->GetFrameRate());
      rateDenominator = RovaPairSecond(format->GetFrameRate());
    }
  }
  INT64 samplesPerSecond = 1;
  INT64 blockAlign = 1;
  if (parts.audio) {
    platform::ComPtr<IRovaAudioInfo> format;
    if (SUCCEEDED(parts.audio->GetAudioInfo(format.ReleaseAndGetAddressOf())) && format) {
      samplesPerSecond = format->GetSamplesPerSec();
      blockAlign = format->GetBlockAlign();
    } else {
      samplesPerSecond = 0;
    }
  }
  // Failing here keeps the loop from being entered, so its divisions never see a zero rate. The
  // code after it still runs and abandons the output.
  if (rateNumerator <= 0 || rateDenominator <= 0 || samplesPerSecond <= 0 || blockAlign <= 0) {
    if (logger_) logger_->ErrorLog(L"CEncOperator: source format without a frame rate or sampling rate");
    Fail(stream, TESK_E_INVALID_PARAMETER);
  }
  // Room for a tenth of a second: 48000 samples per second with 4-byte blocks give 4800 * 4 =
  // 19200 bytes. The division comes first, so the size is a whole number of blocks.
  std::vector<BYTE> transfer(
      parts.audio && samplesPerSecond > 0 ? static_cast<std::size_t>(samplesPerSecond / 10 * blockAlign) : 0);

  PollingClock& clock = *environment_.clock;
  bool videoAlive = parts.video != nullptr;
  bool audioAlive = parts.audio != nullptr;
  bool aborted = false;
  INT64 frames = 0;
  INT64 samples = 0;
  ULONGLONG lastSpaceCheck = clock.NowMs();
  while (SUCCEEDED(errorStatus_.load())) {
    if (!videoAlive && !audioAlive) break;
    if (abort_->Wait(0) == WAIT_OBJECT_0) {
      if (logger_) logger_->InfoLog(L"%s", texts.abort);
      aborted = true;
      break;
    }
    // Both times are worked out from the running counts, not summed up, so rounding does not build
    // up. At 30000/1001, 30 frames give 30 * 1001 * 27000000 / 30000 = 27027000 ticks.
    const INT64 videoTime = frames * rateDenominator * kTicksPerSecond / rateNumerator;
    const INT64 audioTime = samples * kTicksPerSecond / samplesPerSecond;
    // The input that is behind goes next, and video wins a tie, so a run with both starts with a
    // frame. Once audio has ended, video goes on alone.
    if (videoAlive && (videoTime <= audioTime || !audioAlive)) {
      platform::ComPtr<IRovaVideoFrame> frame;
      if (FAILED(stream->GetVideoFrame(frame.ReleaseAndGetAddressOf(), 0, stop_.get()))) {
        // Any failure to get a frame, not just the stop, ends video for the rest of the run; audio
        // may still catch up with videoTime, the end of the last frame.
        videoAlive = false;
        clock.SleepMs(1);
      } else {
        const HRESULT hr = parts.video->SetVideoFrame(videoTime, frame.Get(), 0);
        if (FAILED(hr)) {
          if (logger_) logger_->ErrorLog(L"m_pVideoEncoder->SetVideoFrame() failed (%x)", hr);
          Fail(stream, hr);
        }
        (void)stream->ReleaseVideoFrame(frame.Get());  // the frame it just handed out, which it takes back
        ++frames;
      }
    } else if (parts.video && audioTime >= videoTime) {
      // Video has ended: audio beyond the end of the last frame is left.
      audioAlive = false;
      clock.SleepMs(1);
    } else {
      UINT bytes = 0;
      if (FAILED(stream->GetAudioBuffer(transfer.data(), static_cast<UINT>(transfer.size()), &bytes, 0, stop_.get())) ||
          bytes == 0) {
        audioAlive = false;
        clock.SleepMs(1);
      } else {
        const HRESULT hr = parts.audio->SetAudioBuffer(audioTime, transfer.data(), bytes);
        if (FAILED(hr)) {
          if (logger_) logger_->ErrorLog(L"m_pAudioEncoder->SetAudioBuffer() failed (%x)", hr);
          Fail(stream, hr);
        }
        // Counts blocks, one sample for every channel: 19200 bytes of 4-byte blocks add 4800.
        samples += bytes / blockAlign;
      }
    }
    // An encoder may deliver packets on its own thread, as the NVENC base does, so a multiplexer
    // failure need not show in the calls above.
    const HRESULT muxStatus = multiplexer_->GetMuxErrorStatus();
    if (FAILED(muxStatus)) Fail(stream, muxStatus);
    if (clock.NowMs() - lastSpaceCheck > kSpaceCheckMs) {
      const HRESULT space = CheckOutputSpace(logger_.Get(), environment_.volumes, multiplexer_.Get());
      if (FAILED(space)) Fail(stream, space);
      // Read anew, so the time the check itself took does not count towards the next interval.
      lastSpaceCheck = clock.NowMs();
    }
  }
  if (logger_) logger_->InfoLog(L"%s", texts.loopEnd);

  // After a failure the encoders' last units are not asked for.
  const bool failed = FAILED(errorStatus_.load());
  // An abort leaves errorStatus_ alone, so an aborted run is flushed as well. Both encoders are
  // flushed before any result is looked at; the first failure in the order video, audio,
  // multiplexer is kept.
  if (!failed) {
    const HRESULT videoFlushed = parts.video ? parts.video->Flush() : S_OK;
    const HRESULT audioFlushed = parts.audio ? parts.audio->Flush() : S_OK;
    const HRESULT muxStatus = multiplexer_->GetMuxErrorStatus();
    for (const HRESULT hr : {videoFlushed, audioFlushed, muxStatus})
      if (FAILED(hr)) Fail(stream, hr);
  }
  TeskCloseProgressCallback progress = nullptr;
  void* progressContext = nullptr;
  {
    // Copied only now, so that a callback set by the call that stopped this run is seen. The lock
    // is released before the multiplexer uses it.
    std::lock_guard held(partsLock_);
    progress = progress_;
    progressContext = progressContext_;
  }
  // A stopped or failed run leaves no file under the output's name.
  const bool abandon = aborted || FAILED(errorStatus_.load());
  const auto closing = platform::QueryAs<ITeskMultiplexer4>(multiplexer_.Get());
  // A failure to close stays out of errorStatus_; RunResult answers it only when the run itself
  // had no failure.
  closeResult_ = abandon   ? multiplexer_->Abandon()
                 : closing ? closing->CloseWithProgress(0, progress, progressContext)
                           : multiplexer_->Close();
  if (logger_) logger_->InfoLog(L"%s", texts.end);
}
