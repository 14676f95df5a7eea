#include "RovaTool/converters/CRovaFrameRateConverter.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "RovaTool/converters/LockedPicture.h"
#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

namespace {

constexpr INT64 kTicksPerSecond = 27000000;
constexpr INT kQueuePictures = 16;
constexpr INT kProgressive = 2;

// Ticks of one frame, truncated; 0 for a rate that has none (a term of 0 or
// less, or more frames a second than ticks).
INT64 FrameDuration(UINT64 rate) {
  const INT numerator = RovaPairFirst(rate);
  const INT denominator = RovaPairSecond(rate);
  if (numerator <= 0 || denominator <= 0) return 0;
  return INT64{denominator} * kTicksPerSecond / numerator;
}

}  // namespace

HRESULT CRovaFrameRateConverter::Create(IRovaFrameRateConverter** out, const Settings& settings, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaFrameRateConverter>(
      out, [&settings](CRovaFrameRateConverter& converter) { return converter.Initialise(settings); }, false, settings,
      logger);
}

HRESULT CRovaFrameRateConverter::CreateAsync(IRovaAsyncFrameRateConverter** out, const Settings& settings,
                                             IRovaLogger* logger) {
  return platform::CreateComObject<CRovaFrameRateConverter>(
      out, [&settings](CRovaFrameRateConverter& converter) { return converter.Initialise(settings); }, true, settings,
      logger);
}

CRovaFrameRateConverter::CRovaFrameRateConverter(bool asynchronous, const Settings& settings, IRovaLogger* logger)
    : asynchronous_(asynchronous),
      log_(logger),
      targetFrameRate_(settings.targetFrameRate),
      outputFieldOrder_(settings.outputFieldOrder),
      callback_(settings.callback),
      context_(settings.context) {}

// Queued pictures are converted before the thread stops; pictures still in
// the reservoir are not delivered (Flush delivers them).
CRovaFrameRateConverter::~CRovaFrameRateConverter() {
  if (convertThread_.joinable()) {
    WaitDrained();
    {
      const std::lock_guard hold(queueLock_);
      stopping_ = true;
    }
    queueMoved_.notify_all();
    convertThread_.join();
  }
}

HRESULT CRovaFrameRateConverter::Initialise(const Settings& settings) {
  if (!settings.sourceFormat) return E_POINTER;
  const auto geometry = FindFrameRowGeometry(settings.sourceFormat);
  if (!geometry) return E_NOTIMPL;
  geometry_ = *geometry;

  sourceDuration_ = FrameDuration(settings.sourceFormat->GetFrameRate());
  outputDuration_ = FrameDuration(targetFrameRate_);
  if (sourceDuration_ <= 0 || outputDuration_ <= 0) {
    const UINT64 source = settings.sourceFormat->GetFrameRate();
    log_.Error(L"frame rate has no frame duration. src : %d/%d, dst : %d/%d", RovaPairFirst(source),
               RovaPairSecond(source), RovaPairFirst(targetFrameRate_), RovaPairSecond(targetFrameRate_));
    return E_INVALIDARG;
  }
  const INT sourceFieldOrder = settings.sourceFormat->GetFieldOrder();
  if ((sourceFieldOrder == 0 || sourceFieldOrder == 1) && !settings.deinterlacers) {
    log_.Error(L"no deinterlacer for an interlaced source");
    return E_NOTIMPL;
  }
  if (sourceFieldOrder < 0 || sourceFieldOrder > kProgressive)
    log_.Warn(L"source field order %d is unknown: pushed pictures are not converted", sourceFieldOrder);

  sourceFieldOrder_ = sourceFieldOrder;

  // Copies of the caller's record, so that changes to it cannot make
  // pictures differ from the geometry the converter walks.
  HRESULT hr = settings.sourceFormat->Clone(sourceFormat_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = settings.sourceFormat->Clone(outputFormat_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  outputFormat_->SetFrameRate(targetFrameRate_);
  outputFormat_->SetFieldOrder(outputFieldOrder_);
  hr = CreateRovaSystemMemoryVideoFrame(outputPicture_.ReleaseAndGetAddressOf(), outputFormat_.Get(), log_.Get());
  if (FAILED(hr)) return hr;
  blender_ = RowBlender(geometry_.SamplesPerRow(), geometry_.wordSamples);

  if (settings.deinterlacers) {
    hr = CreateDeinterlacers(settings.deinterlacers);
    if (FAILED(hr)) return hr;
  }
  hr = CreateRovaThreadPool(pool_.ReleaseAndGetAddressOf(), static_cast<INT>(deinterlacers_.size()), log_.Get());
  if (FAILED(hr) || !asynchronous_) return hr;

  for (INT i = 0; i < kQueuePictures; ++i) {
    SRC_FRAME_RESERVOIR entry;
    hr = CreateRovaSystemMemoryVideoFrame(entry.picture.ReleaseAndGetAddressOf(), sourceFormat_.Get(), log_.Get());
    if (FAILED(hr)) return hr;
    free_.push_back(std::move(entry));
  }
  return StartConvertThread();
}

HRESULT CRovaFrameRateConverter::CreateDeinterlacers(RovaStretchFactory factory) {
  for (auto& task : deinterlacers_) {
    task = std::make_unique<PARALLEL_INTERPOLATE_PARAM>();
    const HRESULT hr = factory(task->scaler.ReleaseAndGetAddressOf(), log_.Get());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CRovaFrameRateConverter::StartConvertThread() {
  try {
    convertThread_ = std::thread([this] { RunConvertThread(); });
  } catch (const std::system_error&) {
    // Creation fails, so no picture can be queued without a thread.
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CRovaFrameRateConverter::PushFrame(IRovaVideoFrame* frame, UINT64 value) noexcept try {
  return Push(frame, value, 0);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaFrameRateConverter::Push(IRovaVideoFrame* frame, UINT64 value, UINT flags) {
  if (!frame) return E_POINTER;
  // Even a push that an exception ends leaves its picture filled and keeps
  // no pointer to the caller's frame.
  struct FillOnExit {
    CRovaFrameRateConverter& converter;
    // Only on a way out whose failure is already answered.
    ~FillOnExit() { (void)converter.FillHeldPicture(); }
  } fill{*this};
  return platform::GuardResult([&] {
    HRESULT hr = CheckPicture(frame);
    if (FAILED(hr)) return hr;
    const INT64 time = sourceIndex_ * sourceDuration_;
    switch (sourceFieldOrder_) {
      case 0:
      case 1:
        hr = AppendDeinterlaced(frame, value, time);
        break;
      case kProgressive:
        hr = AppendCopy(frame, value, time, flags);
        break;
      default:
        break;
    }
    if (FAILED(hr)) return hr;
    hr = GenerateOutputs(-1);
    const HRESULT filled = FillHeldPicture();
    ++sourceIndex_;
    return FAILED(filled) ? filled : hr;
  });
}

HRESULT CRovaFrameRateConverter::Flush() noexcept {
  WaitDrained();
  return platform::GuardResult([&] {
    if (reservoir_.empty()) return S_OK;
    return GenerateOutputs(reservoir_.back().time + sourceDuration_);
  });
}

// A picture must be of the source format and its pixels readable whole.
HRESULT CRovaFrameRateConverter::CheckPicture(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(frame->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return E_INVALIDARG;
  if (format->GetFourCC() != sourceFormat_->GetFourCC()) {
    log_.Error(L"compression is not match. src : %08x, cur : %08x", sourceFormat_->GetFourCC(), format->GetFourCC());
    return E_INVALIDARG;
  }
  if (format->GetWidth() != sourceFormat_->GetWidth() || format->GetHeight() != sourceFormat_->GetHeight()) {
    log_.Error(L"frame size is not match. src : (%d, %d), cur : (%d, %d)", sourceFormat_->GetWidth(),
               sourceFormat_->GetHeight(), format->GetWidth(), format->GetHeight());
    return E_INVALIDARG;
  }
  if (!LockedPicture(frame, geometry_).IsValid()) {
    log_.Error(L"frame pixels cannot be read");
    return E_INVALIDARG;
  }
  return S_OK;
}

// The two fields of an interlaced frame become two progressive pictures of
// the same time, deinterlaced in parallel; the first one is the picture an
// exact hit copies, the second the earlier partner of blends after it.
HRESULT CRovaFrameRateConverter::AppendDeinterlaced(IRovaVideoFrame* frame, UINT64 value, INT64 time) {
  std::array<SRC_FRAME_RESERVOIR, 2> entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const HRESULT hr = TakeSpare(entries[i]);
    if (FAILED(hr)) {
      for (std::size_t taken = 0; taken < i; ++taken) spares_.push_back(std::move(entries[taken]));
      return hr;
    }
    entries[i].time = time;
    entries[i].value = value;
    PARALLEL_INTERPOLATE_PARAM& task = *deinterlacers_[i];
    task.source = frame;
    task.destination = entries[i].picture.Get();
    task.method = static_cast<INT>(i) + 1;
    task.done.Reset();
  }
  for (auto& task : deinterlacers_) {
    if (FAILED(pool_->Submit(&PARALLEL_INTERPOLATE_PARAM::Run, task.get())))
      PARALLEL_INTERPOLATE_PARAM::Run(task.get());
  }
  const std::array<platform::Event*, 2> done{&deinterlacers_[0]->done, &deinterlacers_[1]->done};
  platform::WaitForMultipleEvents(done, true, INFINITE);
  for (auto& entry : entries) reservoir_.push_back(std::move(entry));
  return S_OK;
}

DWORD CRovaFrameRateConverter::PARALLEL_INTERPOLATE_PARAM::Run(void* context) {
  auto& task = *static_cast<PARALLEL_INTERPOLATE_PARAM*>(context);
  // A failed deinterlace leaves the picture as it was; the output goes on.
  (void)task.scaler->DeinterlaceFrame(task.source, task.destination, task.method);
  task.done.Set();
  return 0;
}

// Without an exchange the pixels are copied later in the push, by the first
// blend that reads them or at its end, so that they are read only once.
HRESULT CRovaFrameRateConverter::AppendCopy(IRovaVideoFrame* frame, UINT64 value, INT64 time, UINT flags) {
  SRC_FRAME_RESERVOIR entry;
  HRESULT hr = TakeSpare(entry);
  if (FAILED(hr)) return hr;
  const bool deferred = !(flags & ROVA_QUEUE_PUSH_EXCHANGE_BUFFER);
  if (!deferred)
    hr = CopyPicture(frame, entry.picture.Get(), flags);
  else if (!LockedPicture(entry.picture.Get(), geometry_).IsValid())
    hr = E_FAIL;
  if (FAILED(hr)) {
    spares_.push_back(std::move(entry));
    return hr;
  }
  entry.time = time;
  entry.value = value;
  reservoir_.push_back(std::move(entry));
  if (deferred) unfilled_ = frame;
  return S_OK;
}

HRESULT CRovaFrameRateConverter::FillHeldPicture() {
  if (!unfilled_) return S_OK;
  IRovaVideoFrame* const from = std::exchange(unfilled_, nullptr);
  return CopyPicture(from, reservoir_.back().picture.Get(), 0);
}

HRESULT CRovaFrameRateConverter::TakeSpare(SRC_FRAME_RESERVOIR& entry) {
  if (spares_.empty())
    return CreateRovaSystemMemoryVideoFrame(entry.picture.ReleaseAndGetAddressOf(), sourceFormat_.Get(), log_.Get());
  entry = std::move(spares_.front());
  spares_.pop_front();
  return S_OK;
}

// Only pixels move: time code, attributes and user data stay behind.
HRESULT CRovaFrameRateConverter::CopyPicture(IRovaVideoFrame* from, IRovaVideoFrame* to, UINT flags) {
  if (flags & ROVA_QUEUE_PUSH_EXCHANGE_BUFFER) {
    const auto giver = platform::QueryAs<IRovaSystemMemoryVideoFrame>(from);
    const auto taker = platform::QueryAs<IRovaSystemMemoryVideoFrame>(to);
    if (giver && taker && from->GetMemoryKind() == RovaVideoMemoryKind_System &&
        to->GetMemoryKind() == RovaVideoMemoryKind_System) {
      ExchangeBuffers(giver.Get(), taker.Get());
      return S_OK;
    }
  }
  const LockedPicture source(from, geometry_);
  const LockedPicture destination(to, geometry_);
  if (!source.IsValid() || !destination.IsValid()) return E_FAIL;
  const auto rowBytes = static_cast<std::size_t>(geometry_.rowBytes);
  for (INT row = 0; row < geometry_.rows; ++row) std::memcpy(destination.Row(row), source.Row(row), rowBytes);
  return S_OK;
}

// The pushed frame's buffer moves to the picture, the picture's to the frame.
void CRovaFrameRateConverter::ExchangeBuffers(IRovaSystemMemoryVideoFrame* giver, IRovaSystemMemoryVideoFrame* taker) {
  platform::ComPtr<IRovaBuffer> spare;
  platform::ComPtr<IRovaBuffer> given;
  taker->ExchangeBuffer(nullptr, spare.ReleaseAndGetAddressOf());
  giver->ExchangeBuffer(spare.Get(), given.ReleaseAndGetAddressOf());
  taker->ExchangeBuffer(given.Get(), nullptr);
}

// Delivers every output whose time the reservoir covers: while pushing,
// outputs up to the last picture's time (an interlaced output's second
// field included); when flushing (flushEnd >= 0), outputs that start before
// flushEnd, the last picture held past its time.
HRESULT CRovaFrameRateConverter::GenerateOutputs(INT64 flushEnd) {
  HRESULT result = S_OK;
  const INT64 halfOutput = outputDuration_ / 2;
  for (;;) {
    const INT64 time = nextOutputTime_;
    if (reservoir_.empty()) return result;
    if (flushEnd >= 0) {
      if (time >= flushEnd) return result;
    } else {
      const INT64 needed = outputFieldOrder_ == kProgressive ? time : time + halfOutput;
      if (reservoir_.back().time < needed) return result;
    }
    const UINT64 value = SampleOutput(time);
    nextOutputTime_ += outputDuration_;
    if (callback_) result = callback_(outputIndex_, outputPicture_.Get(), value, context_);
    ++outputIndex_;
    Trim();
  }
}

// An interlaced output takes its first field at its time and its second
// half an output frame later; the second field's value is delivered.
UINT64 CRovaFrameRateConverter::SampleOutput(INT64 time) {
  const INT64 secondField = time + outputDuration_ / 2;
  switch (outputFieldOrder_) {
    case 0:
      Sample(time, Rows::Even);
      return Sample(secondField, Rows::Odd);
    case 1:
      Sample(time, Rows::Odd);
      return Sample(secondField, Rows::Even);
    case kProgressive:
      return Sample(time, Rows::Whole);
    default:
      return 0;
  }
}

// Copies the picture that falls on time, or blends the two around it by
// their distance, into the output picture's rows. Past the last picture the
// last one is held. Returns the value of the picture before time.
UINT64 CRovaFrameRateConverter::Sample(INT64 time, Rows rows) {
  const auto found = std::ranges::find_if(reservoir_, [time](const SRC_FRAME_RESERVOIR& p) { return p.time >= time; });
  const SRC_FRAME_RESERVOIR& next = found == reservoir_.end() ? reservoir_.back() : *found;
  const SRC_FRAME_RESERVOIR& previous = found == reservoir_.end() || found == reservoir_.begin() ? next : *(found - 1);
  const bool exact = &previous == &next || next.time == time;
  const bool unfilled = unfilled_ && &next == &reservoir_.back();
  if (unfilled && (exact || rows != Rows::Whole) && FAILED(FillHeldPicture()))
    log_.Warn(L"held picture not filled: output made from the picture before");

  const UINT64 sampled = previous.value;
  const LockedPicture output(outputPicture_.Get(), geometry_);
  const LockedPicture from(previous.picture.Get(), geometry_);
  const LockedPicture to(next.picture.Get(), geometry_);
  if (!output.IsValid() || !from.IsValid() || !to.IsValid()) return sampled;

  const INT first = rows == Rows::Odd ? 1 : 0;
  const INT step = rows == Rows::Whole ? 1 : 2;
  const auto rowBytes = static_cast<std::size_t>(geometry_.rowBytes);
  if (exact) {
    for (INT row = first; row < geometry_.rows; row += step) std::memcpy(output.Row(row), to.Row(row), rowBytes);
    return sampled;
  }
  blender_.SetWeight(time - previous.time, next.time - time);
  if (unfilled_ && unfilled) {
    // A failed lock leaves the copy to the end of the push, which reports it.
    const LockedPicture pushed(unfilled_, geometry_);
    if (!pushed.IsValid()) return sampled;
    for (INT row = 0; row < geometry_.rows; ++row)
      blender_.BlendCopying(from.Row(row), pushed.Row(row), output.Row(row), to.Row(row));
    unfilled_ = nullptr;
    return sampled;
  }
  for (INT row = first; row < geometry_.rows; row += step) blender_.Blend(from.Row(row), to.Row(row), output.Row(row));
  return sampled;
}

// Drops pictures that no later output can need: all but the last one
// before the next output time.
void CRovaFrameRateConverter::Trim() {
  while (reservoir_.size() >= 2 && reservoir_[1].time < nextOutputTime_) {
    spares_.push_back(std::move(reservoir_.front()));
    reservoir_.pop_front();
  }
}

HRESULT CRovaFrameRateConverter::QueuePushFrame(IRovaVideoFrame* frame, UINT64 value, UINT flags) noexcept {
  if (!asynchronous_) return E_NOTIMPL;
  if (!frame) return E_POINTER;
  return platform::GuardResult([&] {
    HRESULT hr = CheckPicture(frame);
    if (FAILED(hr)) return hr;
    SRC_FRAME_RESERVOIR entry = TakeFreePicture();
    hr = CopyPicture(frame, entry.picture.Get(), flags);
    {
      const std::lock_guard hold(queueLock_);
      if (FAILED(hr)) {
        free_.push_front(std::move(entry));
      } else {
        entry.time = 0;
        entry.value = value;
        pending_.push_back(std::move(entry));
      }
    }
    queueMoved_.notify_all();
    return hr;
  });
}

// Waits, without limit, until the convert thread returns a picture.
CRovaFrameRateConverter::SRC_FRAME_RESERVOIR CRovaFrameRateConverter::TakeFreePicture() {
  std::unique_lock hold(queueLock_);
  queueMoved_.wait(hold, [this] { return !free_.empty(); });
  SRC_FRAME_RESERVOIR entry = std::move(free_.front());
  free_.pop_front();
  return entry;
}

HRESULT CRovaFrameRateConverter::WaitDrained() noexcept try {
  std::unique_lock hold(queueLock_);
  queueMoved_.wait(hold, [this] { return pending_.empty(); });
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A queued picture leaves the queue only after its outputs are delivered,
// so an empty queue means the converter is idle.
void CRovaFrameRateConverter::RunConvertThread() {
  platform::SetCurrentThreadName(L"FrameRateConvert ConvertThread");
  log_.Info(L"CRovaFrameRateConverter::ConvertThread() begin");
  for (;;) {
    platform::ComPtr<IRovaVideoFrame> picture;
    UINT64 value = 0;
    {
      std::unique_lock hold(queueLock_);
      queueMoved_.wait(hold, [this] { return !pending_.empty() || stopping_; });
      if (pending_.empty()) break;
      picture = pending_.front().picture;
      value = pending_.front().value;
    }
    // The queue picture is the converter's own: its buffer moves into the
    // reservoir instead of being copied.
    if (const HRESULT pushed = Push(picture.Get(), value, ROVA_QUEUE_PUSH_EXCHANGE_BUFFER); FAILED(pushed))
      log_.Error(L"queued picture not converted : %08x", pushed);
    {
      const std::lock_guard hold(queueLock_);
      free_.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    queueMoved_.notify_all();
  }
  log_.Info(L"thread break event detected");
  log_.Info(L"CRovaFrameRateConverter::ConvertThread() end");
}

PLATFORM_EXPORT HRESULT CreateRovaFrameRateConverter(IRovaFrameRateConverter** out, IRovaVideoInfo* sourceFormat,
                                                     UINT64 targetFrameRate, INT outputFieldOrder,
                                                     FrameRateConvertCallback callback, void* context,
                                                     IRovaLogger* logger) {
  return CRovaFrameRateConverter::Create(
      out, {sourceFormat, targetFrameRate, outputFieldOrder, callback, context, &CreateRovaStretch}, logger);
}

PLATFORM_EXPORT HRESULT CreateRovaAsyncFrameRateConverter(IRovaAsyncFrameRateConverter** out,
                                                          IRovaVideoInfo* sourceFormat, UINT64 targetFrameRate,
                                                          INT outputFieldOrder, FrameRateConvertCallback callback,
                                                          void* context, IRovaLogger* logger) {
  return CRovaFrameRateConverter::CreateAsync(
      out, {sourceFormat, targetFrameRate, outputFieldOrder, callback, context, &CreateRovaStretch}, logger);
}
