#include "RovaPlayer/track/CTrackReader.h"

#include <algorithm>

namespace {

constexpr INT64 kTicksPerSecond = 27000000;
// Steps of a sixteenth of a frame: beyond these the track plays at 1x or
// faster and no frame is shown twice.
constexpr INT kSlowestNormalStep = 15;

}  // namespace

CTrackReader::CTrackReader(IRovaLogger* logger, IUnknown* device, UINT outputFourCC)
    : log_(logger), device_(device), outputFourCC_(outputFourCC) {}

CTrackReader::~CTrackReader() = default;

HRESULT CTrackReader::Initialize() {
  HRESULT hr = CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), log_.Get());
  if (SUCCEEDED(hr)) hr = CreateRovaStretch(stretcher_.ReleaseAndGetAddressOf(), log_.Get());
  return hr;
}

HRESULT CTrackReader::AddTrackFile(INT64 start, IRovaFileReader* reader) {
  if (!reader) return E_POINTER;
  INT frameCount = 0;
  HRESULT hr = reader->GetTotalFrames(&frameCount);
  if (FAILED(hr)) {
    log_.Error(L"cannot get total frame");
    return hr;
  }
  platform::ComPtr<IRovaVideoInfo> format;
  hr = reader->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !format) return FAILED(hr) ? hr : E_FAIL;
  const UINT64 rate = format->GetFrameRate();
  const INT64 numerator = RovaPairFirst(rate);
  const INT64 denominator = RovaPairSecond(rate);
  // A rate term of 0 would divide by zero when the file is placed.
  if (numerator <= 0 || denominator <= 0) {
    log_.Error(L"track file with frame rate %lld/%lld refused", static_cast<long long>(numerator),
               static_cast<long long>(denominator));
    return E_INVALIDARG;
  }
  auto file =
      std::make_shared<_TRACK_FILE_READER>(_TRACK_FILE_READER{start, platform::ComPtr(reader), 0, 0, frameCount});
  if (start == kFollowsPrevious) {
    sequential_ = true;
  } else {
    file->startFrame = static_cast<INT>(numerator * start / denominator / kTicksPerSecond);
    file->endFrame = file->startFrame + frameCount;
  }
  files_.push_back(std::move(file));
  return S_OK;
}

void CTrackReader::FinishTrackFiles() {
  if (sequential_) {
    INT next = 0;
    for (const auto& file : files_) {
      file->startFrame = next;
      // endFrame is exclusive, so files of 100 and 50 frames cover 0 to 99 and 100 to 149 without
      // a gap.
      file->endFrame = next + file->frameCount;
      next = file->endFrame;
    }
    return;
  }
  // Files with the same start frame stay in the order added, and FindFile answers with the first
  // one that covers a frame.
  std::stable_sort(files_.begin(), files_.end(),
                   [](const auto& a, const auto& b) { return a->startFrame < b->startFrame; });
}

HRESULT CTrackReader::BuildTrackFormat() {
  if (files_.empty()) return E_FAIL;
  trackFormat_ = nullptr;
  for (const auto& file : files_) {
    platform::ComPtr<IRovaVideoInfo> format;
    if (FAILED(file->reader->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) continue;
    if (!trackFormat_) {
      const HRESULT hr = format->Clone(trackFormat_.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
    } else if (format->GetWidth() > trackFormat_->GetWidth()) {
      trackFormat_->SetSize(format->GetSize());
      (void)trackFormat_->SetDisplayAspectRatio(format->GetDisplayAspectRatio());  // never a zero ratio
    }
  }
  if (!trackFormat_) return E_FAIL;
  (void)trackFormat_->SetFourCC(outputFourCC_);  // NV12 or P010, both in the table
  return S_OK;
}

HRESULT CTrackReader::FindFile(INT64 position, INT* fileIndex, INT* fileFrame, INT64* positionInFile,
                               IRovaFileReader** reader) const noexcept {
  if (fileIndex) *fileIndex = 0;
  if (fileFrame) *fileFrame = 0;
  if (positionInFile) *positionInFile = 0;
  if (reader) *reader = nullptr;
  const INT64 frame = position / 16;
  for (size_t i = 0; i < files_.size(); ++i) {
    const _TRACK_FILE_READER& file = *files_[i];
    if (frame < file.startFrame || frame >= file.endFrame) continue;
    if (fileIndex) *fileIndex = static_cast<INT>(i);
    if (fileFrame) *fileFrame = static_cast<INT>(frame - file.startFrame);
    if (positionInFile) *positionInFile = position - INT64{file.startFrame} * 16;
    if (reader) file.reader.CopyTo(reader);
    return S_OK;
  }
  return E_FAIL;
}

void CTrackReader::Activate(IRovaFileReader* reader) {
  const bool active = std::any_of(activeReaders_.begin(), activeReaders_.end(),
                                  [reader](const auto& held) { return held.Get() == reader; });
  if (active) return;
  while (activeReaders_.size() >= kMaxActiveReaders) {
    // A reader switched off is not woken again by a decode ahead.
    readAhead_.Stop();
    // A reader that cannot sleep stays awake, which costs only its memory.
    (void)activeReaders_.front()->Activate(0);
    activeReaders_.pop_front();
  }
  // A reader that cannot wake fails the read that follows.
  (void)reader->Activate(1);
  activeReaders_.push_back(platform::ComPtr(reader));
}

HRESULT CTrackReader::Black(IRovaVideoFrame* destination, HRESULT failure) {
  // The read's failure is the answer; a frame that cannot be filled stays as it is.
  if (filler_) (void)filler_->FillFrame(destination, nullptr);
  return failure;
}

bool CTrackReader::CopyCached(INT fileIndex, INT fileFrame, UINT fourCC, UINT decodeFlags,
                              IRovaVideoFrame* destination) {
  // The decode flags count as part of the picture's identity: the same frame decoded with other
  // flags is not a hit.
  if (!lastDecode_ || lastDecode_->fileIndex != fileIndex || lastDecode_->fileFrame != fileFrame ||
      lastDecode_->decodeFlags != decodeFlags)
    return false;
  IRovaVideoFrame* cached = lastDecode_->frame.Get();
  platform::ComPtr<IRovaVideoInfo> format;
  // The FourCC and memory kind are asked of the cached frame itself; a mismatch only means that
  // ReadFrame decodes again.
  if (FAILED(cached->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format || format->GetFourCC() != fourCC ||
      cached->GetMemoryKind() != destination->GetMemoryKind())
    return false;
  return SUCCEEDED(cached->CopyTo(destination));
}

void CTrackReader::ShowField(INT64 position, IRovaVideoFrame* destination) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(destination->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return;
  const INT order = format->GetFieldOrder();
  if (order == 2) return;
  const bool firstHalf = position % 16 < 8;
  INT field = 2;
  if (order == 0) field = firstHalf ? 1 : 2;
  if (order == 1) field = firstHalf ? 2 : 1;
  // A field that cannot be drawn leaves the whole picture shown.
  (void)stretcher_->DeinterlaceFrame(lastDecode_->frame.Get(), destination, field);
}

HRESULT CTrackReader::ReadFrame(INT64 position, UINT fourCC, IRovaVideoFrame* destination, INT step, UINT decodeFlags,
                                bool playing) {
  CAutoLock hold(&lock_);
  if (!destination) return E_FAIL;
  INT fileIndex = 0;
  INT fileFrame = 0;
  platform::ComPtr<IRovaFileReader> reader;
  HRESULT hr = FindFile(position, &fileIndex, &fileFrame, nullptr, reader.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    readAhead_.Stop();
    return Black(destination, hr);
  }
  // Only whole frames forward: a play by fractions of a frame reaches the
  // frames at uneven steps.
  const bool ahead = playing && step > kSlowestNormalStep && step % 16 == 0;
  const bool taken = ahead && readAhead_.Take({reader.Get(), fileFrame, fourCC, decodeFlags}, destination);
  // Every other read decodes on this thread, which must not run beside a
  // decode ahead on the same reader: a reader may take one decode at a time.
  if (!taken) readAhead_.Stop();
  Activate(reader.Get());
  if (taken) {
    lastDecode_.reset();
    return S_OK;
  }
  const bool hit = CopyCached(fileIndex, fileFrame, fourCC, decodeFlags, destination);
  if (!hit) {
    hr = reader->GetVideoBuffer(fileFrame, fourCC, destination, decodeFlags);
    if (FAILED(hr)) return Black(destination, hr);
  }
  if (step < -kSlowestNormalStep || step > kSlowestNormalStep) {
    lastDecode_.reset();
    if (ahead)
      readAhead_.Start({reader.Get(), fileFrame + step / 16, fourCC, decodeFlags}, step / 16,
                       files_[static_cast<size_t>(fileIndex)]->frameCount, destination);
    return S_OK;
  }
  if (!hit) {
    auto decoded = std::make_shared<LAST_DECODE_FRAME>(LAST_DECODE_FRAME{fileIndex, fileFrame, decodeFlags, nullptr});
    hr = destination->Clone(decoded->frame.ReleaseAndGetAddressOf(), 1);
    if (FAILED(hr)) {
      lastDecode_.reset();
      return S_OK;
    }
    lastDecode_ = std::move(decoded);
  }
  ShowField(position, destination);
  return S_OK;
}

HRESULT CTrackReader::ReleaseCachedFrame() {
  // Taken so that a ReadFrame on another thread is not left without its lastDecode_ halfway
  // through.
  CAutoLock hold(&lock_);
  lastDecode_.reset();
  readAhead_.Stop();
  return S_OK;
}
