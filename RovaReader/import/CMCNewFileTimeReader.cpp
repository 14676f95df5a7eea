#include "RovaReader/import/CMCNewFileTimeReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "RovaReader/delivery/TickScale.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "common/codecsdk/UccFrameLayout.h"

using platform::codecsdk::ImportDecodeRequest;
using platform::codecsdk::ImportFrameInfo;
using platform::codecsdk::ImportSeekRecord;

namespace {

constexpr INT64 kTicksPerSecond = 27000000;
// Forward decoding reaches targets this far after the newest cached picture.
constexpr INT64 kForwardReach = 3 * kTicksPerSecond;

}  // namespace

HRESULT CMCNewFileTimeReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  const CRovaLog log(logger);
  log.Info(L"CMCNewFileTimeReader::CreateInstance()");
  const HRESULT hr = platform::CreateComObject<CMCNewFileTimeReader>(
      out, [](CMCNewFileTimeReader& reader) { return reader.Init(); }, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new CMCNewFileTimeReader() exception");
  return hr;
}

CMCNewFileTimeReader::~CMCNewFileTimeReader() { Uninit(); }

HRESULT CMCNewFileTimeReader::Init() {
  converterBridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  converter_ = platform::codecsdk::UCC_Create(converterBridge_->Callbacks());
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  return S_OK;
}

void CMCNewFileTimeReader::Uninit() {
  if (converter_) platform::codecsdk::UCC_Destroy(converter_);
  converter_ = nullptr;
  converterBridge_.reset();
  cache_.clear();
  pool_.clear();
}

INT64 CMCNewFileTimeReader::Tolerance() const {
  const UINT64 rate = NominalRate();
  const auto numerator = static_cast<INT64>(rate & 0xFFFFFFFFu);
  const auto denominator = static_cast<INT64>(rate >> 32);
  return numerator ? denominator * kTicksPerSecond / numerator / 100 : 0;
}

INT64 CMCNewFileTimeReader::TimeOfStreamFrame(INT streamFrame) const {
  RovaExactFrameRate exact{};
  const double ticks = static_cast<double>(streamFrame) * static_cast<double>(kTicksPerSecond);
  if (ExactRate(exact)) {
    return static_cast<INT64>(static_cast<double>(exact.denominator) * ticks / static_cast<double>(exact.numerator) +
                              static_cast<double>(startTime_));
  }
  const UINT64 rate = NominalRate();
  const double numerator = static_cast<double>(rate & 0xFFFFFFFFu);
  const double denominator = static_cast<double>(rate >> 32);
  return numerator ? static_cast<INT64>(denominator * ticks / numerator + static_cast<double>(startTime_)) : startTime_;
}

HRESULT CMCNewFileTimeReader::ReadVideoFrame(INT streamFrame, const FrameDescriptor& destination, UINT) {
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination);
  }
  return ReadCachedFrameAtTime(TimeOfStreamFrame(streamFrame), destination, nullptr);
}

HRESULT CMCNewFileTimeReader::ReadVideoFrameAtTime(INT64 time, const FrameDescriptor& destination, UINT,
                                                   INT64* deliveredTime) {
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination);
  }
  return ReadCachedFrameAtTime(time, destination, deliveredTime);
}

HRESULT CMCNewFileTimeReader::ReadCachedFrameAtTime(INT64 time, const FrameDescriptor& destination,
                                                    INT64* deliveredTime) {
  const bool otherFourCC = std::any_of(cache_.begin(), cache_.end(), [&](const std::shared_ptr<CachedFrame>& frame) {
    return frame->planes.fourCC != destination.fourCC;
  });
  if (otherFourCC) MoveAllToPool();
  const HRESULT cached = LookupCachedFrame(time, true, destination, deliveredTime);
  if (SUCCEEDED(cached)) return cached;
  // The lookup after the refill answers.
  (void)RefillFrameCache(time, destination.fourCC);
  return LookupCachedFrame(time, false, destination, deliveredTime);
}

HRESULT CMCNewFileTimeReader::LookupCachedFrame(INT64 time, bool exactOnly, const FrameDescriptor& destination,
                                                INT64* deliveredTime) {
  const INT64 tolerance = Tolerance();
  const CachedFrame* before = nullptr;
  const CachedFrame* after = nullptr;
  for (const auto& frame : cache_) {
    if (std::llabs(frame->timeStamp - time) < tolerance) return DeliverCachedFrame(*frame, destination, deliveredTime);
    if (frame->timeStamp < time && (!before || frame->timeStamp > before->timeStamp)) before = frame.get();
    if (frame->timeStamp >= time && (!after || frame->timeStamp < after->timeStamp)) after = frame.get();
  }
  if (before && after) return DeliverCachedFrame(*before, destination, deliveredTime);
  if (exactOnly) return E_FAIL;
  if (before || after) return DeliverCachedFrame(before ? *before : *after, destination, deliveredTime);

  log_.Warn(L"Could not find a picture with the closest time stamp. (%I64d). fill black", time);
  if (const HRESULT painted = PaintBlack(destination); FAILED(painted)) return painted;
  const UINT64 rate = NominalRate();
  const auto numerator = static_cast<INT64>(rate & 0xFFFFFFFFu);
  const auto denominator = static_cast<INT64>(rate >> 32);
  const INT64 end =
      numerator ? INT64{PresentedFrameCount()} * denominator * kTicksPerSecond / numerator + startTime_ : startTime_;
  if (end - time < kTicksPerSecond) {
    log_.Warn(L"EOS detected or almost EOS. fill black");
    return S_FALSE;
  }
  return E_FAIL;
}

HRESULT CMCNewFileTimeReader::DeliverCachedFrame(const CachedFrame& frame, const FrameDescriptor& destination,
                                                 INT64* deliveredTime) {
  platform::codecsdk::UccFrameDescriptor layout{};
  if (FillUccFrameDescriptor(&layout, destination.width, destination.height, destination.fourCC, nullptr) != 0 ||
      layout.planeCount > 3) {
    return E_FAIL;
  }
  for (int plane = 0; plane < layout.planeCount; ++plane) {
    const std::uint8_t* source = frame.planes.plane[plane];
    std::uint8_t* target = destination.plane[plane];
    if (!source || !target) return E_FAIL;
    // Both strides hold at least a row; the shorter one is the row.
    const auto row = static_cast<std::size_t>(std::min(frame.planes.stride[plane], destination.stride[plane]));
    for (int y = 0; y < layout.planeHeight[plane]; ++y) {
      std::memcpy(target + static_cast<std::ptrdiff_t>(y) * destination.stride[plane],
                  source + static_cast<std::ptrdiff_t>(y) * frame.planes.stride[plane], row);
    }
  }
  if (deliveredTime) *deliveredTime = frame.timeStamp - startTime_;
  return S_OK;
}

HRESULT CMCNewFileTimeReader::RefillFrameCache(INT64 time, UINT fourCC) {
  if (!cache_.empty()) {
    const INT64 newest = cache_.back()->timeStamp;
    if (newest != -1 && newest < time && time < newest + kForwardReach) {
      MoveAllButNewestToPool();
      const UINT64 rate = NominalRate();
      const double numerator = static_cast<double>(rate & 0xFFFFFFFFu);
      const double denominator = static_cast<double>(rate >> 32);
      const INT count = denominator ? static_cast<INT>(std::ceil(numerator / denominator)) +
                                          static_cast<INT>(numerator * 3.0 / denominator + 0.5)
                                    : 0;
      return DecodeForward(time, fourCC, count);
    }
  }
  MoveAllToPool();
  const HRESULT hr = SeekAndDecode(time, fourCC);
  if (FAILED(hr)) return hr;
  const INT64 tolerance = Tolerance();
  const bool reached = std::any_of(cache_.begin(), cache_.end(), [&](const std::shared_ptr<CachedFrame>& frame) {
    return frame->timeStamp + tolerance >= time;
  });
  return reached ? S_OK : DecodeForward(time, fourCC, 0);
}

HRESULT CMCNewFileTimeReader::SeekAndDecode(INT64 time, UINT fourCC) {
  std::shared_ptr<CachedFrame> slot;
  HRESULT hr = AcquireCacheSlot(fourCC, slot);
  if (FAILED(hr)) return hr;
  const ImportDecodeRequest request{1, &slot->planes, nullptr};
  ImportSeekRecord record{time - seekBase_, platform::codecsdk::kImportSeekTime};
  ImportFrameInfo info;
  int result = 0;
  {
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamSeek()");
    result = videoStream_->Seek(record, &request, &info);
  }
  if (result != 0) {
    if (result == platform::codecsdk::kImportEndOfStream) {
      log_.Warn(L"mfimportStreamSeek(%I64d) failed : %d (EOS detected).", time, result);
    } else {
      log_.Error(L"mfimportStreamSeek(%I64d) failed : %d.", time, result);
    }
    return E_FAIL;
  }
  if (!auxParsed_) ParseFrameAuxInfo();
  slot->timeStamp = info.timeStamp;
  cache_.push_back(slot);
  if (slot->timeStamp + Tolerance() < time && cache_.size() > 1) MoveAllButNewestToPool();
  return S_OK;
}

HRESULT CMCNewFileTimeReader::DecodeForward(INT64 time, UINT fourCC, INT count) {
  const INT64 tolerance = Tolerance();
  for (INT round = 0; round < count; ++round) {
    std::shared_ptr<CachedFrame> slot;
    const HRESULT hr = AcquireCacheSlot(fourCC, slot);
    if (FAILED(hr)) return hr;
    const ImportDecodeRequest request{1, &slot->planes, nullptr};
    ImportFrameInfo info;
    int result = 0;
    {
      CSlowCallLogger timer(log_.Get(), L"mfimportStreamGetNext()");
      result = videoStream_->GetNext(request, info);
    }
    if (result == platform::codecsdk::kImportEndOfStream) {
      log_.Warn(L"mfimportStreamGetNext(%I64d) failed : %d (EOS detected).", time, result);
      return E_FAIL;
    }
    if (result != 0) {
      log_.Warn(L"mfimportStreamGetNext(%I64d) failed : %d. retry mfimportStreamSeek()", time, result);
      return SeekAndDecode(time, fourCC);
    }
    slot->timeStamp = info.timeStamp;
    cache_.push_back(slot);
    if (slot->timeStamp + tolerance >= time) return S_OK;
    MoveAllButNewestToPool();
  }
  log_.Warn(L"couldn't find the timestamp picture(%I64d). retry mfimportStreamSeek()", time);
  return SeekAndDecode(time, fourCC);
}

HRESULT CMCNewFileTimeReader::AcquireCacheSlot(UINT fourCC, std::shared_ptr<CachedFrame>& slot) {
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = videoInfo_->Clone(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A FourCC outside the table is kept all the same: it is the one asked for.
  (void)format->SetFourCC(fourCC);
  if (!pool_.empty()) {
    slot = pool_.front();
    pool_.pop_front();
    // A picture left in its old layout would take a decode of another.
    if (const auto changeable = platform::QueryAs<IRovaVideoFrame2>(slot->picture.Get())) {
      hr = changeable->ChangeFormat(format.Get());
      if (FAILED(hr)) return hr;
    }
  } else {
    slot = std::make_shared<CachedFrame>();
    hr = CreateRovaSystemMemoryVideoFrame(slot->picture.ReleaseAndGetAddressOf(), format.Get(), log_.Get());
    if (FAILED(hr)) return hr;
  }
  slot->timeStamp = -1;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(slot->picture.Get());
  if (!memory) return E_FAIL;
  slot->planes = {};
  slot->planes.width = static_cast<std::uint32_t>(format->GetWidth());
  slot->planes.height = static_cast<std::uint32_t>(format->GetHeight());
  slot->planes.fourCC = fourCC;
  const INT planes = memory->GetPlaneCount();
  if (planes < 1 || planes > 3) return E_FAIL;
  for (INT i = 0; i < planes; ++i) {
    BYTE* plane = nullptr;
    INT stride = 0;
    if (FAILED(memory->GetPlanePointer(i, &plane)) || FAILED(memory->GetPlaneLayout(i, nullptr, &stride, nullptr))) {
      return E_FAIL;
    }
    slot->planes.plane[i] = plane;
    slot->planes.stride[i] = stride;
  }
  return S_OK;
}

void CMCNewFileTimeReader::MoveAllToPool() {
  pool_.insert(pool_.end(), cache_.begin(), cache_.end());
  cache_.clear();
}

void CMCNewFileTimeReader::MoveAllButNewestToPool() {
  if (cache_.size() <= 1) return;
  pool_.insert(pool_.end(), cache_.begin(), cache_.end() - 1);
  cache_.erase(cache_.begin(), cache_.end() - 1);
}

HRESULT CMCNewFileTimeReader::ReadVideoKeyFrame(INT streamFrame, const FrameDescriptor& destination, UINT,
                                                INT* deliveredFrame, INT64* deliveredTime) {
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination);
  }
  MoveAllToPool();
  ImportSeekRecord record{TimeOfStreamFrame(streamFrame), platform::codecsdk::kImportPositionTime};
  int result = 0;
  {
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamSeek()");
    result = videoStream_->Seek(record, nullptr, nullptr);
  }
  if (result != 0) {
    const HRESULT hr = ReadCachedFrameAtTime(record.position, destination, deliveredTime);
    if (SUCCEEDED(hr) && deliveredFrame) *deliveredFrame = streamFrame;
    return hr;
  }
  const INT64 keyTime = record.position;
  HRESULT hr = SeekAndDecode(keyTime, destination.fourCC);
  if (FAILED(hr)) return hr;
  if (cache_.empty()) return E_FAIL;
  const INT64 offset = keyTime - startTime_;
  RovaExactFrameRate exact{};
  const UINT64 rate = NominalRate();
  const double frames = ExactRate(exact) ? static_cast<double>(exact.numerator) * static_cast<double>(offset) /
                                               static_cast<double>(exact.denominator) / kTicksPerSecond
                                         : static_cast<double>(rate & 0xFFFFFFFFu) * static_cast<double>(offset) /
                                               static_cast<double>(rate >> 32) / kTicksPerSecond;
  if (deliveredFrame) *deliveredFrame = static_cast<INT>(std::lround(frames));
  if (deliveredTime) *deliveredTime = offset;
  return DeliverCachedFrame(*cache_.front(), destination, nullptr);
}

HRESULT CMCNewFileTimeReader::MakeAudioSeekPosition(ImportSeekRecord& record, INT64 position,
                                                    const AudioStream& stream) {
  record.mode = platform::codecsdk::kImportSeekTime;
  record.position =
      ScaleTicks(position, kTicksPerSecond, stream.audioInfo->GetSamplesPerSec()) + stream.startTime - stream.seekBase;
  return S_OK;
}

HRESULT CMCNewFileTimeReader::ResetVideoState() {
  MoveAllToPool();
  return S_OK;
}
