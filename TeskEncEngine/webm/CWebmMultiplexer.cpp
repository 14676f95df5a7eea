/*
 * Writes VP9 video and Opus audio to a WebM file through a writer for the bytes and a segment that
 * lays out tracks and frames on top of it. Init opens the writer and Open adds the segment and its
 * tracks; after that the two push methods add frames. Closing finalises the segment, closes the
 * writer and lets the first failure in status_ decide whether the file is kept. Times come in as
 * 27 MHz ticks and go to the segment in nanoseconds. Public methods that take lock_ must not be
 * called with it held.
 */
#include "TeskEncEngine/webm/CWebmMultiplexer.h"

#include <algorithm>

#include "TeskEncEngine/webm/OpusTrackHead.h"
#include "TeskEncodeResult.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace {

// 80 ms, the stretch an Opus decoder should run through before a seek point for its output to
// settle.
constexpr std::uint64_t kSeekPreRollNs = 80000000;

// Negative times become 0. Multiplying first keeps the precision: 900900 ticks give 33366666 ns,
// where dividing first would give 33366000.
std::uint64_t Nanoseconds(INT64 ticks) { return static_cast<std::uint64_t>(std::max<INT64>(ticks, 0)) * 1000 / 27; }

}  // namespace

HRESULT CWebmMultiplexer::CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                         INT overwrite, const TeskWebmContainerParam* container) {
  return platform::CreateComObject<CWebmMultiplexer, ITeskMultiplexer>(
      out, [&](CWebmMultiplexer& object) { return object.Init(path, overwrite, container); }, logger);
}

CWebmMultiplexer::CWebmMultiplexer(ITeskLogger* logger)
    : log_(logger), monitor_(std::make_shared<CCallStatusMonitor>(logger)) {}

// A file its owner let go without closing it was not finished.
CWebmMultiplexer::~CWebmMultiplexer() { Abandon(); }

HRESULT CWebmMultiplexer::Init(const wchar_t* path, INT overwrite, const TeskWebmContainerParam* container) {
  // Without the watchdog thread the calls run unwatched.
  (void)monitor_->Start();
  if (const HRESULT started = files_.Start(log_, L"CWebmMultiplexer::Init()", path, overwrite); FAILED(started))
    return started;
  // Opened already here, so a path that cannot be written fails the creation and not the later
  // Open.
  if (const HRESULT opened = OpenWriter(); FAILED(opened)) return opened;
  if (container) {
    container_ = *container;
    hasContainer_ = true;
  }
  return S_OK;
}

HRESULT CWebmMultiplexer::OpenWriter() {
  writer_ = std::make_unique<platform::webm::MkvWriter>();
  if (!writer_->Open(platform::WideToUtf8(files_.Prepared().WritePath()).c_str())) {
    log_.Error(L"Failed to open WebM file");
    // Back to null, because the other methods take a non-null writer_ for an open file.
    writer_.reset();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CWebmMultiplexer::Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept try {
  const std::lock_guard guard(lock_);
  // An open segment is refused, not replaced: its frames are in the file but it has not been
  // finalised.
  if (segment_) {
    log_.Error(L"CWebmMultiplexer::Open() the file is open already");
    return E_UNEXPECTED;
  }
  const HRESULT opened = OpenLocked(video, audio);
  // A half-made segment takes no frames.
  if (FAILED(opened)) {
    // writer_ stays as it is, so a later Open, Close or Abandon still finds the file.
    segment_.reset();
    videoTrack_ = 0;
    audioTracks_.clear();
  }
  return opened;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWebmMultiplexer::OpenLocked(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) {
  if (!hasContainer_ || !video) return TESK_E_INVALID_PARAMETER;
  // The first Open finds the writer Init made, and ResetForSplit makes its own; only an Open after
  // a Close comes through here.
  if (!writer_) {
    // A file opened again after its close is written anew under its name.
    if (const HRESULT renewed = files_.Prepared().Renew(log_.Get()); FAILED(renewed)) return renewed;
    if (const HRESULT opened = OpenWriter(); FAILED(opened)) return opened;
  }
  segment_ = std::make_unique<platform::webm::Segment>();
  if (!segment_->Init(writer_.get())) {
    log_.Error(L"Failed to initialize segment");
    return E_FAIL;
  }
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(video->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return TESK_E_INVALID_PARAMETER;
  videoTrack_ = segment_->AddVideoTrack(format->GetWidth(), format->GetHeight(), 0);
  if (videoTrack_ == 0) {
    log_.Error(L"Failed to add video track");
    return TESK_E_WEBM_VIDEO_TRACK;
  }
  // Makes the video track the one the seek index refers to.
  if (!segment_->CuesTrack(videoTrack_)) {
    log_.Error(L"Failed to index video track");
    return TESK_E_WEBM_VIDEO_TRACK;
  }
  if (video->GetCodecType() != TeskCodec_Vp9) {
    log_.Error(L"unsupported video codec : %d", static_cast<INT>(video->GetCodecType()));
    return TESK_E_WEBM_VIDEO_TRACK;
  }
  const auto numerator = static_cast<INT64>(RovaPairFirst(format->GetFrameRate()));
  const auto denominator = static_cast<INT64>(RovaPairSecond(format->GetFrameRate()));
  // Checked before the divisions below, which use both numbers as divisor or factor.
  if (numerator <= 0 || denominator <= 0) return TESK_E_INVALID_PARAMETER;
  platform::webm::VideoTrackSettings settings;
  settings.codecId = "V_VP9";
  settings.frameRate = static_cast<double>(numerator) / static_cast<double>(denominator);
  // At 30000/1001 this gives 33366666 ns, and frameTicks_ becomes 900900. The products need 64
  // bits: 1001 * 1000000000 is far beyond 32.
  settings.defaultDurationNs = static_cast<std::uint64_t>(denominator * 1000000000 / numerator);
  frameTicks_ = denominator * 27000000 / numerator;
  if (!segment_->SetVideoSettings(videoTrack_, settings)) return TESK_E_WEBM_VIDEO_TRACK;
  // Kept beyond Close, so that ResetForSplit can open the next file with the same encoders.
  video_ = platform::ComPtr<ITeskVideoEncoder>(video);
  if (audio) {
    if (const HRESULT added = AddAudioTracks(audio); FAILED(added)) return added;
    audio_ = platform::ComPtr<ITeskAudioEncoder>(audio);
  }
  // Cleared only once all tracks stand, so a failure of the previous file does not carry over into
  // this one.
  status_ = S_OK;
  files_.AddPrepared();
  return S_OK;
}

// Puts the channels into tracks of two, with a mono track last for an odd count: 5 channels give
// 2, 2 and 1. The order of audioTracks_ matters, because SetAudioEsBuffer uses its stream index as
// the position in it. A failure part way leaves earlier tracks in the list, which Open then
// clears.
HRESULT CWebmMultiplexer::AddAudioTracks(ITeskAudioEncoder* audio) {
  platform::ComPtr<IRovaAudioInfo> format;
  if (FAILED(audio->GetAudioInfo(format.ReleaseAndGetAddressOf())) || !format) return TESK_E_INVALID_PARAMETER;
  const INT channels = format->GetChannels();
  for (INT first = 0; first < channels; first += 2) {
    const INT pair = std::min(2, channels - first);
    const std::uint64_t track = segment_->AddAudioTrack(format->GetSamplesPerSec(), pair, 0);
    if (track == 0) {
      log_.Error(L"Failed to add audio track");
      return TESK_E_WEBM_AUDIO_TRACK;
    }
    if (audio->GetCodecType() != TeskCodec_Opus) {
      log_.Error(L"unsupported audio codec : %d", static_cast<INT>(audio->GetCodecType()));
      return TESK_E_WEBM_AUDIO_TRACK;
    }
    const auto head = MakeOpusTrackHead(format->GetSamplesPerSec(), pair);
    // No head means that no Opus header could be made for this rate and channel count, and the
    // track cannot be described without one.
    if (!head) {
      log_.Error(L"Failed to add audio track");
      return TESK_E_WEBM_AUDIO_TRACK;
    }
    platform::webm::AudioTrackSettings settings;
    settings.codecId = "A_OPUS";
    settings.bitDepth = format->GetBitsPerSample();
    settings.codecPrivate = head->codecPrivate;
    settings.codecDelayNs = head->codecDelayNs;
    settings.seekPreRollNs = kSeekPreRollNs;
    if (!segment_->SetAudioSettings(track, settings)) return TESK_E_WEBM_AUDIO_TRACK;
    audioTracks_.push_back(track);
  }
  return S_OK;
}

// The exchange succeeds only over S_OK, so the first failure stays. Passing S_OK changes nothing,
// which lets CloseLocked hand in a result without testing it.
void CWebmMultiplexer::KeepFailure(HRESULT failure) {
  HRESULT none = S_OK;
  status_.compare_exchange_strong(none, failure);
}

// The segment answers only true or false, so the writer is asked for the errno behind a refusal.
// With 0, or no writer, the refusal did not come from the file. It must run before writer_ is
// reset.
HRESULT CWebmMultiplexer::Refused() {
  const int error = writer_ ? writer_->Error() : 0;
  return error != 0 ? platform::WriteFailureFromErrno(error, TESK_E_DISK_FULL, TESK_E_MUXER_REFUSED)
                    : TESK_E_MUXER_REFUSED;
}

HRESULT CWebmMultiplexer::SetVideoEsBuffer(INT index, INT64 presentationTime, INT64, INT pictureType, const BYTE* data,
                                           UINT length) noexcept try {
  if (index != 0) return S_FALSE;
  const std::lock_guard guard(lock_);
  // A frame that arrives after Close is dropped with S_FALSE and does not count as a failure.
  if (!segment_) {
    log_.Warn(L"CWebmMultiplexer::SetVideoEsBuffer() call but the file is closed");
    return S_FALSE;
  }
  if (FAILED(status_.load())) return status_;
  monitor_->SetStatus(L"CWebmMultiplexer::SetVideoEsBuffer()");
  // CVpxEncoder reports its key frames as Intra and the others as Unknown, so this flag follows
  // libvpx's own.
  const bool key = pictureType == TeskPicture_Intra || pictureType == TeskPicture_Idr;
  if (!segment_->AddFrame(data, length, videoTrack_, Nanoseconds(presentationTime), key)) {
    log_.Error(L"Failed to write video frame");
    KeepFailure(Refused());
  }
  monitor_->SetStatus(nullptr);
  // The span includes the picture's own length: at 30000/1001 a picture at 0 covers 0 to 900900
  // ticks.
  videoTimes_.Take(presentationTime, presentationTime + frameTicks_);
  return status_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWebmMultiplexer::SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept try {
  const std::lock_guard guard(lock_);
  // The list is emptied whenever the segment goes, so this check also turns away audio for a
  // closed file and segment_ needs no test of its own.
  if (index < 0 || static_cast<std::size_t>(index) >= audioTracks_.size()) {
    log_.Warn(L"CWebmMultiplexer::SetAudioEsBuffer() call but TrackNo is invalid range. fifo size is %d",
              static_cast<INT>(audioTracks_.size()));
    return E_INVALIDARG;
  }
  if (FAILED(status_.load())) return status_;
  monitor_->SetStatus(L"CWebmMultiplexer::SetAudioEsBuffer()");
  // Audio packets do not depend on a key picture, so each is marked as a key frame.
  if (!segment_->AddFrame(data, length, audioTracks_[static_cast<std::size_t>(index)], Nanoseconds(time), true)) {
    log_.Error(L"Failed to write audio frame");
    KeepFailure(Refused());
  }
  monitor_->SetStatus(nullptr);
  // The packet's length is not known here, so only its start counts towards the duration.
  audioTimes_.Take(time, time);
  return status_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWebmMultiplexer::Close() noexcept try {
  const std::lock_guard guard(lock_);
  return CloseLocked();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWebmMultiplexer::Abandon() noexcept try {
  const std::lock_guard guard(lock_);
  // A writer without a segment also counts as open: that is the state between Init and the first
  // Open.
  if (!segment_ && !writer_) return S_OK;
  KeepFailure(E_ABORT);
  (void)CloseLocked();  // an abandoned file is removed however its close went
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The order is fixed. Finalize still writes, so the writer must be open, and the segment holds a
// bare pointer to the writer, so it is destroyed first. A call with nothing open just repeats the
// last status.
HRESULT CWebmMultiplexer::CloseLocked() {
  if (!segment_ && !writer_) return status_;
  log_.Info(L"CWebmMultiplexer::Close() begin");
  // Remembered now, because the segment is gone by the time the file is kept or discarded.
  const bool hadFile = segment_ != nullptr;
  if (segment_) {
    monitor_->SetStatus(L"Finalize()");
    if (!segment_->Finalize()) {
      log_.Error(L"Failed to finalize WebM segment");
      KeepFailure(Refused());
    }
    monitor_->SetStatus(nullptr);
  }
  if (writer_) {
    writer_->Close();
    // Asked after closing, since the close itself may bring a write error to light.
    if (writer_->Error() != 0) KeepFailure(Refused());
  }
  segment_.reset();
  writer_.reset();
  if (hadFile) {
    // Only a finished file takes its name.
    if (SUCCEEDED(status_.load()))
      KeepFailure(files_.Prepared().Keep(log_.Get()));
    else
      files_.Prepared().Discard(log_.Get());
  }
  // Emptied so that the next file's duration starts from nothing.
  videoTimes_.Clear();
  audioTimes_.Clear();
  videoTrack_ = 0;
  audioTracks_.clear();
  log_.Info(L"CWebmMultiplexer::Close() end");
  return status_;
}

HRESULT CWebmMultiplexer::ResetForSplit() noexcept try {
  // Close and Open take lock_ themselves, so it is held only for the steps between them. A failed
  // file ends the split here.
  if (const HRESULT closed = Close(); FAILED(closed)) return closed;
  {
    const std::lock_guard guard(lock_);
    if (const HRESULT prepared = files_.PrepareNext(log_.Get()); FAILED(prepared)) return prepared;
    // With the writer in place, OpenLocked skips Renew and uses the name PrepareNext has just set
    // up.
    if (const HRESULT opened = OpenWriter(); FAILED(opened)) return opened;
  }
  return Open(video_.Get(), audio_.Get());
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT64 CWebmMultiplexer::GetCurrentOutputFileSize() noexcept try {
  const std::lock_guard guard(lock_);
  // The writer's position in the file, and 0 once the file is closed.
  return writer_ ? writer_->Position() : 0;
} catch (...) {
  return 0;
}

// Takes the longer of the video and audio spans, without lock_.
UINT CWebmMultiplexer::GetCurrentOutputDurationSec() noexcept { return LongerSeconds(videoTimes_, audioTimes_); }

HRESULT CWebmMultiplexer::GetCurrentOutputFilePath(const wchar_t** path) noexcept {
  return files_.CurrentPathUnder(lock_, path);
}

INT64 CWebmMultiplexer::GetResultOutputFileCount() noexcept { return files_.WrittenCountUnder(lock_); }

HRESULT CWebmMultiplexer::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  return files_.WrittenPathUnder(lock_, index, path);
}
