/*
 * Wraps an opened reader and renumbers its video frames for another frame rate. Initialize picks
 * the conversion, clones and edits the source's format, counts the converted frames and makes the
 * mask control; the other methods rely on all of these. A video request is mapped to a source
 * frame, served from the one-picture cache or the source, and then masked by its converted number.
 * Audio, path, stream data and user data come straight from the source.
 */
#include "RovaReader/bridge/CFrameRateConvertReader.h"

#include <algorithm>

#include "RovaReader/bridge/CMaskControl.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

HRESULT CFrameRateConvertReader::CreateInstance(IRovaFileReader** out, UINT64 targetRate, UINT fieldOrder,
                                                IRovaFileReader* source, IRovaLogger* logger) {
  // The source is tested here because the constructor only stores it and Initialize calls it at
  // once.
  if (!source) return E_POINTER;
  return platform::CreateComObject<CFrameRateConvertReader>(
      out, [&](CFrameRateConvertReader& reader) { return reader.Initialize(targetRate, fieldOrder); }, source, logger);
}

CFrameRateConvertReader::CFrameRateConvertReader(IRovaFileReader* source, IRovaLogger* logger)
    : log_(logger), source_(source) {}

// The steps depend on each other: the conversion needs the source's rate and field order, and the
// converted count needs both the conversion and the source's count. The first failure ends the
// setup.
HRESULT CFrameRateConvertReader::Initialize(UINT64 targetRate, UINT fieldOrder) {
  platform::ComPtr<IRovaVideoInfo> sourceFormat;
  HRESULT hr = source_->GetVideoInfo(sourceFormat.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (!sourceFormat) return E_FAIL;
  LogCreation(sourceFormat.Get(), targetRate);
  // The field order takes part in the choice, so the same pair of rates can be handled differently
  // for interlaced and progressive sources.
  conversion_ = FrameRateConversion::Find(sourceFormat->GetFrameRate(), sourceFormat->GetFieldOrder(), targetRate);
  if (!conversion_) {
    log_.Error(L"convert type unknown.");
    return E_FAIL;
  }
  log_.Info(L"%s", conversion_->Description());
  hr = MakeConvertedFormat(sourceFormat.Get(), targetRate, fieldOrder);
  if (FAILED(hr)) return hr;
  hr = source_->GetTotalFrames(&sourceFrames_);
  if (FAILED(hr)) return hr;
  totalFrames_ = conversion_->ConvertedFrames(sourceFrames_);
  return CMaskControl::CreateInstance(masks_.ReleaseAndGetAddressOf());
}

// Logging never makes the creation fail: without a logger, or with a source that has no path to
// give, it is simply skipped.
void CFrameRateConvertReader::LogCreation(IRovaVideoInfo* sourceFormat, UINT64 targetRate) {
  const wchar_t* path = nullptr;
  if (!log_.Get() || FAILED(source_->GetPath(&path)) || !path || !*path) return;
  const UINT64 sourceRate = sourceFormat->GetFrameRate();
  log_.Info(L"framerate convert reader create. src file : %s", PathForLog(path).c_str());
  log_.Info(L"src frame rate : %d / %d, field order : %d, dst frame rate : %d / %d", RovaPairFirst(sourceRate),
            RovaPairSecond(sourceRate), sourceFormat->GetFieldOrder(), RovaPairFirst(targetRate),
            RovaPairSecond(targetRate));
}

HRESULT CFrameRateConvertReader::MakeConvertedFormat(IRovaVideoInfo* sourceFormat, UINT64 targetRate, UINT fieldOrder) {
  // The changes go into a clone, so the source reader's own format keeps its rate and field order.
  HRESULT hr = sourceFormat->Clone(format_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = format_->SetFrameRate(targetRate);
  if (FAILED(hr)) return hr;
  hr = format_->SetFieldOrder(static_cast<INT>(fieldOrder));
  if (FAILED(hr)) return hr;
  // Users of a format time frames by its exact rate when it has one, so a
  // source's exact rate must not survive the conversion.
  const auto exact = platform::QueryAs<IRovaVideoInfo3>(format_.Get());
  RovaExactFrameRate rate{};
  // A format without an exact rate is already complete, since the rate set above is then the only
  // one it carries.
  if (!exact || FAILED(exact->GetExactFrameRate(&rate))) return S_OK;
  // The target's pair becomes the exact rate unchanged: 30000 / 1001 is stored as 30000 and 1001.
  rate = {RovaPairFirst(targetRate), RovaPairSecond(targetRate)};
  return exact->SetExactFrameRate(&rate);
}

HRESULT CFrameRateConvertReader::QueryInterface(REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  // The order decides who answers. This object's own interfaces win, so calls through them are
  // converted; the mask control comes next, before the source could offer one that counts source
  // frames. Whatever the source supplies below works in source frame numbers and bypasses the
  // cache and the masks here.
  if (FindInterface(iid)) return ComObject::QueryInterface(iid, out);
  if (iid == IID_IRovaFileReaderMaskControl) return masks_->QueryInterface(iid, out);
  return source_->QueryInterface(iid, out);
}

// Made by its factory, it has nothing to open or close.
HRESULT CFrameRateConvertReader::Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept {
  return S_FALSE;
}

HRESULT CFrameRateConvertReader::Close() noexcept { return S_FALSE; }

HRESULT CFrameRateConvertReader::GetPath(const wchar_t** path) noexcept { return source_->GetPath(path); }

HRESULT CFrameRateConvertReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  return source_->GetStreamFormat(format);
}

// This is the edited clone with the target rate and field order, which can differ from what the
// source reports for itself.
HRESULT CFrameRateConvertReader::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  format_.CopyTo(out);
  return S_OK;
}

HRESULT CFrameRateConvertReader::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  return source_->GetVideoStreamInfo(out);
}

HRESULT CFrameRateConvertReader::GetTotalFrames(INT* frames) noexcept {
  // The count was fixed in Initialize; the source is not asked again.
  return platform::WriteOut(frames, totalFrames_);
}

HRESULT CFrameRateConvertReader::GetAudioInfo(IRovaAudioInfo** out) noexcept { return source_->GetAudioInfo(out); }

HRESULT CFrameRateConvertReader::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  return source_->GetAudioStreamInfo(out);
}

// Audio is addressed in sample frames rather than video frames, so lengths and positions need no
// conversion.
HRESULT CFrameRateConvertReader::GetAudioLength(INT64* sampleFrames) noexcept {
  return source_->GetAudioLength(sampleFrames);
}

HRESULT CFrameRateConvertReader::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered,
                                                INT option) noexcept {
  return source_->GetAudioBuffer(position, buffer, count, delivered, option);
}

HRESULT CFrameRateConvertReader::Activate(INT active) noexcept { return source_->Activate(active); }

HRESULT CFrameRateConvertReader::GetUserData(IRovaUserData** out) noexcept { return source_->GetUserData(out); }

INT CFrameRateConvertReader::IsActive() noexcept {
  const auto state = platform::QueryAs<IRovaFileReader2>(source_.Get());
  // A source that does not offer IRovaFileReader2 is reported as not active.
  return state ? state->IsActive() : 0;
}

// Gives the source's rate, not the target's, and 0 when the source has no format to offer. The
// target rate is found in the format from GetVideoInfo.
UINT64 CFrameRateConvertReader::GetFrameRate() noexcept {
  platform::ComPtr<IRovaVideoInfo> sourceFormat;
  if (FAILED(source_->GetVideoInfo(sourceFormat.ReleaseAndGetAddressOf())) || !sourceFormat) return 0;
  return sourceFormat->GetFrameRate();
}

// A repeating conversion rounds its last frame half a source frame past the
// source's end; that frame shows the source's last picture.
std::optional<INT> CFrameRateConvertReader::SourceFrameOf(INT frame) const {
  const std::optional<INT> nearest = conversion_->SourceFrame(frame);
  // Only frames inside the converted length are limited. With 100 source frames, a last converted
  // frame that rounds to 100 becomes 99, while a request at or past totalFrames_ keeps its number
  // so that the source can answer for a picture past its end.
  if (!nearest || frame >= totalFrames_) return nearest;
  return std::min(*nearest, sourceFrames_ - 1);
}

HRESULT CFrameRateConvertReader::ConvertFrameIndex(INT frame, INT* sourceFrame) noexcept try {
  if (!sourceFrame) return E_POINTER;
  const std::optional<INT> found = SourceFrameOf(frame);
  if (!found) return E_INVALIDARG;
  *sourceFrame = *found;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Maps the number, fills the destination from the cache or the source, then paints masks. The
// cache is written before the masks, so a repeat starts from the unpainted picture.
HRESULT CFrameRateConvertReader::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                                UINT flags) noexcept try {
  if (!destination) return E_POINTER;
  const std::optional<INT> sourceFrame = SourceFrameOf(frame);
  if (!sourceFrame) return E_INVALIDARG;
  return platform::GuardResult([&] {
    if (!CopyFromCache(*sourceFrame, fourCC, destination)) {
      // The source paints no masks: its own count source frames, and the
      // cache keeps pictures as they were decoded.
      const HRESULT hr = source_->GetVideoBuffer(*sourceFrame, fourCC, destination, flags & ~ROVA_READ_APPLY_MASKS);
      // A failure, or S_FALSE for a picture past the end, is not kept.
      if (hr != S_OK) return hr;
      Remember(*sourceFrame, destination);
    }
    // The converted number is used here, not the source's, so two converted frames that show the
    // same source picture can still carry different masks.
    return ApplyMasks(frame, destination, flags);
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A request for the stream's own format (FourCC 0) matches no copy and goes
// to the source.
bool CFrameRateConvertReader::CopyFromCache(INT sourceFrame, UINT fourCC, IRovaVideoFrame* destination) {
  // One picture is held, which is enough for repeats that follow each other; a jump to another
  // source frame is a miss.
  if (!cache_ || cache_->sourceFrame != sourceFrame) return false;
  if (cache_->picture->GetMemoryKind() != destination->GetMemoryKind()) return false;
  platform::ComPtr<IRovaVideoInfo> cachedFormat;
  if (FAILED(cache_->picture->GetVideoInfo(cachedFormat.ReleaseAndGetAddressOf())) || !cachedFormat ||
      cachedFormat->GetFourCC() != fourCC)
    return false;
  // A copy that fails counts as a miss, and the caller then reads the picture from the source
  // instead.
  return SUCCEEDED(cache_->picture->CopyTo(destination));
}

void CFrameRateConvertReader::Remember(INT sourceFrame, IRovaVideoFrame* picture) {
  // The old copy goes first, so a failed clone leaves an empty cache and not a stale entry. The
  // request itself still succeeds; the next repeat merely has to be read again.
  cache_.reset();
  platform::ComPtr<IRovaVideoFrame> copy;
  if (FAILED(picture->Clone(copy.ReleaseAndGetAddressOf(), 1)) || !copy) {
    log_.Error(L"CFrameRateConvertReader::GetVideoBuffer() cache clone failed");
    return;
  }
  cache_ = CachedFrame{sourceFrame, std::move(copy)};
}

// A picture whose masks could not all be painted is not handed out as if it
// were hidden.
HRESULT CFrameRateConvertReader::ApplyMasks(INT frame, IRovaVideoFrame* destination, UINT flags) {
  // Without the flag the picture is complete as it stands and the mask control is not consulted.
  if (!(flags & ROVA_READ_APPLY_MASKS)) return S_OK;
  const auto adapter = platform::QueryAs<IRovaFileReaderMaskAdapter>(masks_.Get());
  if (!adapter) return E_NOINTERFACE;
  const HRESULT hr = adapter->ApplyMasks(frame, destination);
  if (FAILED(hr)) {
    log_.Error(L"ApplyMasks() failed : %08x", static_cast<UINT>(hr));
    return hr;
  }
  return S_OK;
}
