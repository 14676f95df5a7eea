/*
 * Muxes one encoded video stream and an optional PCM stream into AVI files, with CAviFileWriter
 * doing the file format. Init, Open, the buffer calls and Close are expected in that order;
 * ResetForSplit closes the current file and opens the next with the same encoders. lock_ guards
 * the writer and status_, and status_ keeps the first failure of a buffer call or a close, which
 * decides at the end whether the prepared file is kept or discarded.
 */
#include "TeskEncEngine/avi/CAviMultiplexer.h"

#include <algorithm>
#include <limits>

#include "RovaAudio.h"
#include "TeskEncEngine/avi/AviTrailingChunks.h"
#include "TeskEncodeResult.h"
#include "platform/com/Boundary.h"

namespace {

// Maps a codec to the FourCC written both as stream handler and as compression; Open refuses a
// codec without an entry in kHandlers.
struct HandlerOfCodec {
  TeskCodecType codec;
  std::uint32_t handler;
};

constexpr HandlerOfCodec kHandlers[] = {
    {TeskCodec_GrassValleyDv, avi::FourCC("CDVC")},       {TeskCodec_GrassValleyHq, avi::FourCC("CUVC")},
    {TeskCodec_GrassValleyLossless, avi::FourCC("CLLC")}, {TeskCodec_MotionJpeg, avi::FourCC("MJPG")},
    {TeskCodec_GrassValleyHqx, avi::FourCC("CHQX")},
};

// Whole seconds of count units at scale/rate, 0 for a missing rate.
std::uint64_t Seconds(std::uint64_t count, std::uint32_t scale, std::uint32_t rate) {
  // Multiplying first keeps the fraction: 100 frames at 1001/30000 are 100,100 / 30,000 = 3
  // seconds, where scale / rate alone would be 0.
  return scale == 0 || rate == 0 ? 0 : count * scale / rate;
}

template <typename Multiplexer>
[[nodiscard]] HRESULT Create(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path, INT overwrite,
                             const TeskWmvContainerParam* container) {
  return platform::CreateComObject<Multiplexer, ITeskMultiplexer>(
      out, [&](Multiplexer& object) { return object.Init(path, overwrite, container); }, logger);
}

}  // namespace

HRESULT CAviMultiplexer::CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path, INT overwrite,
                                        const TeskWmvContainerParam* container) {
  return Create<CAviMultiplexer>(out, logger, path, overwrite, container);
}

HRESULT CMJpegAviMultiplexer::CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                             INT overwrite, const TeskWmvContainerParam* container) {
  return Create<CMJpegAviMultiplexer>(out, logger, path, overwrite, container);
}

CAviMultiplexer::CAviMultiplexer(ITeskLogger* logger, std::uint64_t riffPartLimit)
    : log_(logger), riffPartLimit_(riffPartLimit) {}

// A file its owner let go without closing it was not finished.
CAviMultiplexer::~CAviMultiplexer() { Abandon(); }

HRESULT CAviMultiplexer::Init(const wchar_t* path, INT overwrite, const TeskWmvContainerParam* container) {
  if (const HRESULT started = files_.Start(log_, L"CAviMultiplexer::Init()", path, overwrite); FAILED(started))
    return started;
  // Init accepts a missing container, but Open then refuses with TESK_E_INVALID_PARAMETER.
  if (container) {
    container_ = *container;
    hasContainer_ = true;
  }
  return S_OK;
}

HRESULT CAviMultiplexer::BuildStreamHeaders(ITeskVideoEncoder* video, StreamHeaders& out) const {
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(video->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return TESK_E_INVALID_PARAMETER;
  const TeskCodecType codec = video->GetCodecType();
  const auto handler = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                    [codec](const HandlerOfCodec& entry) { return entry.codec == codec; });
  if (handler == std::end(kHandlers)) {
    log_.Error(L"CAviMultiplexer::Open() unsupported video codec : 0x%08x", static_cast<UINT>(codec));
    return TESK_E_INVALID_PARAMETER;
  }
  const UINT64 rate = format->GetFrameRate();
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  if (width <= 0 || height <= 0) return TESK_E_INVALID_PARAMETER;

  out.videoHeader = {};
  out.videoHeader.fcc = avi::FourCC("strh");
  out.videoHeader.cb = sizeof(_avistreamheader) - 8;
  out.videoHeader.fccType = avi::FourCC("vids");
  out.videoHeader.fccHandler = handler->handler;
  // The pair holds the rate as first over second: 30000 and 1001 become dwRate 30000 and dwScale
  // 1001. A zero in either gets through here and is refused by CAviFileWriter::Open.
  out.videoHeader.dwScale = static_cast<std::uint32_t>(RovaPairSecond(rate));
  out.videoHeader.dwRate = static_cast<std::uint32_t>(RovaPairFirst(rate));

  out.videoFormat = {};
  out.videoFormat.biSize = sizeof(tagBITMAPINFOHEADER);
  out.videoFormat.biWidth = width;
  out.videoFormat.biHeight = height;
  out.videoFormat.biPlanes = 1;
  out.videoFormat.biBitCount = 24;
  out.videoFormat.biCompression = handler->handler;
  // The size of an uncompressed 24-bit frame, not of the encoded one: 1920 x 1080 gives 6,220,800.
  // The product is formed in 64 bits and capped.
  out.videoFormat.biSizeImage = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      std::uint64_t(width) * std::uint64_t(height) * 3, std::numeric_limits<std::uint32_t>::max()));

  const UINT64 aspect = format->GetPixelAspectRatio();
  out.prmA = MakePrmAChunk(static_cast<std::uint32_t>(RovaPairFirst(aspect)),
                           static_cast<std::uint32_t>(RovaPairSecond(aspect)));
  out.ctsI = MakeCtsIChunk(format->GetFieldOrder());
  return S_OK;
}

HRESULT CAviMultiplexer::Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept try {
  if (!hasContainer_ || !video) return TESK_E_INVALID_PARAMETER;
  // The encoders are questioned before lock_ is taken, so their code runs outside it.
  StreamHeaders headers;
  if (FAILED(BuildStreamHeaders(video, headers))) return TESK_E_INVALID_PARAMETER;

  _avistreamheader audioHeader{};
  tWAVEFORMATEX audioFormat{};
  if (audio) {
    platform::ComPtr<IRovaAudioInfo> format;
    if (FAILED(audio->GetAudioInfo(format.ReleaseAndGetAddressOf())) || !format) return TESK_E_INVALID_PARAMETER;
    audioHeader.fcc = avi::FourCC("strh");
    audioHeader.cb = sizeof(_avistreamheader) - 8;
    audioHeader.fccType = avi::FourCC("auds");
    // One unit is one sample across all channels, so the block total over the sample rate is the
    // duration in seconds.
    audioHeader.dwScale = 1;
    audioHeader.dwRate = static_cast<std::uint32_t>(format->GetSamplesPerSec());
    // Format tag 1 means PCM and is written whatever encoder is passed in, so only one that hands
    // over raw samples fits.
    audioFormat.wFormatTag = 1;
    audioFormat.nChannels = static_cast<std::uint16_t>(format->GetChannels());
    audioFormat.nSamplesPerSec = static_cast<std::uint32_t>(format->GetSamplesPerSec());
    audioFormat.nAvgBytesPerSec = static_cast<std::uint32_t>(format->GetAvgBytesPerSec());
    audioFormat.nBlockAlign = static_cast<std::uint16_t>(format->GetBlockAlign());
    audioFormat.wBitsPerSample = static_cast<std::uint16_t>(format->GetBitsPerSample());
  }

  const std::lock_guard guard(lock_);
  // Dropping an earlier writer closes its file. The new one moves into writer_ only once it is
  // open, so after a failure here the buffer calls find no writer.
  writer_.reset();
  auto writer = std::make_unique<CAviFileWriter>(riffPartLimit_);
  const auto create = [&](const std::wstring& path) -> HRESULT {
    const HRESULT opened = writer->Open(path.c_str(), &headers.videoHeader, &headers.videoFormat,
                                        audio ? &audioHeader : nullptr, audio ? &audioFormat : nullptr);
    if (FAILED(opened)) {
      log_.Error(L"CAviMultiplexer::Open() file couldn't be created. err : 0x%08x, %s", static_cast<UINT>(opened),
                 files_.Prepared().Path().c_str());
      return TESK_E_CREATE_FILE;
    }
    return S_OK;
  };
  if (const HRESULT created = files_.OpenPrepared(log_.Get(), create); FAILED(created)) return created;
  // In time although the file is already open: the chunks are written when the first RIFF part is
  // finished.
  writer->SetTrailingChunks(std::move(headers.prmA), std::move(headers.ctsI));
  writer_ = std::move(writer);
  // Held for ResetForSplit. An audio encoder closed in between makes the next Open fail, as
  // CPcmEncoder then has no format to give.
  video_ = platform::ComPtr<ITeskVideoEncoder>(video);
  audio_ = platform::ComPtr<ITeskAudioEncoder>(audio);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Answers the stored status, not the argument: after one failure, later calls get that first
// failure even if their own step succeeds.
HRESULT CAviMultiplexer::Keep(HRESULT result) {
  if (FAILED(result) && SUCCEEDED(status_)) status_ = result;
  return status_;
}

// The time is not used: a frame's place follows from its order at the fixed rate. Streams other
// than 0 are ignored with S_FALSE, which FAILED does not count as a failure.
HRESULT CAviMultiplexer::SetVideoEsBuffer(INT index, INT64, const BYTE* data, UINT length) noexcept try {
  if (index != 0) return S_FALSE;
  const std::lock_guard guard(lock_);
  // A block without an open file is a lasting failure, since status_ keeps E_FAIL; a file opened
  // afterwards would be discarded at Close.
  if (!writer_) return Keep(E_FAIL);
  return Keep(writer_->WriteVideoChunk(data, length));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CAviMultiplexer::SetAudioEsBuffer(INT index, INT64, const BYTE* data, UINT length) noexcept try {
  if (index != 0) return S_FALSE;
  const std::lock_guard guard(lock_);
  if (!writer_) return Keep(E_FAIL);
  // A file opened without audio answers E_INVALIDARG here, and that too stays in status_.
  return Keep(writer_->WriteAudioChunk(data, length));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CAviMultiplexer::Close() noexcept try {
  const std::lock_guard guard(lock_);
  return CloseLocked();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CAviMultiplexer::Abandon() noexcept try {
  const std::lock_guard guard(lock_);
  // Without a writer nothing is discarded, so a file that Close has finished stays.
  if (!writer_) return S_OK;
  // Set before the close so that CloseLocked takes the discard branch; a failure kept earlier
  // stays in place.
  Keep(E_ABORT);
  (void)CloseLocked();  // an abandoned file is removed however its close went
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The caller must hold lock_. A repeated call finds no writer and answers the stored status
// without touching the file.
HRESULT CAviMultiplexer::CloseLocked() {
  if (!writer_) return status_;
  const HRESULT closed = writer_->Close();
  writer_.reset();
  if (FAILED(closed)) log_.Error(L"CAviMultiplexer::Close() failed. err : 0x%08x", static_cast<UINT>(closed));
  Keep(closed);
  // Only a finished file takes its name.
  if (FAILED(status_)) {
    // The test is on status_, not on closed, so a chunk refused long before also costs the file
    // its name.
    files_.Prepared().Discard(log_.Get());
    return status_;
  }
  return files_.Prepared().Keep(log_.Get());
}

HRESULT CAviMultiplexer::ResetForSplit() noexcept try {
  {
    // The guard ends with this block because Open takes lock_ itself.
    const std::lock_guard guard(lock_);
    if (const HRESULT closed = CloseLocked(); FAILED(closed)) return closed;
  }
  if (const HRESULT prepared = files_.PrepareNext(log_.Get()); FAILED(prepared)) return prepared;
  return Open(video_.Get(), audio_.Get());
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CAviMultiplexer::GetMuxErrorStatus() noexcept try {
  const std::lock_guard guard(lock_);
  return status_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT64 CAviMultiplexer::GetCurrentOutputFileSize() noexcept try {
  const std::lock_guard guard(lock_);
  return writer_ ? static_cast<INT64>(writer_->FileSize()) : 0;
} catch (...) {
  return 0;
}

UINT CAviMultiplexer::GetCurrentOutputDurationSec() noexcept try {
  const std::lock_guard guard(lock_);
  if (!writer_) return 0;
  const _avistreamheader& video = writer_->VideoStreamHeader();
  // The longer stream decides, in whole seconds: 300 frames at 1001/30000 give 10 and 528,000
  // blocks at 48,000 give 11, so the answer is 11.
  std::uint64_t seconds = Seconds(writer_->VideoChunkCount(), video.dwScale, video.dwRate);
  if (const auto& audio = writer_->AudioStreamHeader())
    seconds = std::max(seconds, Seconds(writer_->AudioBlockTotal(), audio->dwScale, audio->dwRate));
  return static_cast<UINT>(std::min<std::uint64_t>(seconds, std::numeric_limits<UINT>::max()));
} catch (...) {
  return 0;
}

HRESULT CAviMultiplexer::GetCurrentOutputFilePath(const wchar_t** path) noexcept {
  return files_.CurrentPathUnder(lock_, path);
}

INT64 CAviMultiplexer::GetResultOutputFileCount() noexcept { return files_.WrittenCountUnder(lock_); }

HRESULT CAviMultiplexer::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  return files_.WrittenPathUnder(lock_, index, path);
}
