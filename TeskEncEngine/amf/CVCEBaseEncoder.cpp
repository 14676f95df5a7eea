/*
 * Runs an AMF component between two threads: the caller's thread converts and submits frames,
 * while a retrieval thread polls for coded pictures and passes them to the multiplexer. BaseInit
 * sets up runtime, context and converter, the codec class then makes the component, and Open needs
 * both that component and a multiplexer before it starts the thread. The threads share the
 * component and three atomics: threadError_ carries a failure back to the caller, while draining_
 * and stop_ tell the thread how to end. Flush drains and joins, and closing joins the thread
 * before the component is released.
 */
#include "TeskEncEngine/amf/CVCEBaseEncoder.h"

#include <pthread.h>

#include <chrono>
#include <system_error>

#include "RovaVideoFrame.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/Boundary.h"

namespace hw = platform::hw;

namespace {

using Clock = std::chrono::steady_clock;

// Pause between two polls. A sleep may last longer than asked, so the waiting loops compare the
// clock with a deadline instead of counting pauses.
void SleepOneMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

CVCEBaseEncoder::CVCEBaseEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
    : log_(logger), format_(format), converter_(logger), watchdog_(std::make_shared<CCallStatusMonitor>(logger)) {
  // Without the watchdog thread the calls run unwatched.
  (void)watchdog_->Start();
}

// Calls CloseBase and not Close, because Close goes on to ForgetSettings, which is pure virtual
// here and whose override is already gone when this destructor runs. The watchdog is dropped last
// since CloseBase still reports its status through it.
CVCEBaseEncoder::~CVCEBaseEncoder() {
  (void)CloseBase();
  watchdog_.reset();
}

// A change reaches the retrieval thread at the next Open, as a running thread works with the
// pointer it was started with.
HRESULT CVCEBaseEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept {
  if (multiplexer != multiplexer_.Get()) multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
}

// The caller gets a reference of its own and has to release it.
HRESULT CVCEBaseEncoder::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  *out = format_.Get();
  (*out)->AddRef();
  return S_OK;
}

HRESULT CVCEBaseEncoder::BaseInit() {
  log_.Info(L"CVCEBaseEncoder::BaseInit()");
  // The loader writes through the reader engine's logger shape.
  platform::ComPtr<IRovaLogger> loaderLog;
  // A logger that cannot be made stays null, and nothing is logged.
  if (log_.Get()) (void)CreateRovaLoggerHelperOverTeskLogger(log_.Get(), loaderLog.ReleaseAndGetAddressOf());
  m_pAMFFactoryHelper = std::make_unique<CAMFFactoryHelper>(loaderLog.Get());
  // AMFInit answers 0 for success, and the factory must be there as well. On this and the later
  // failures nothing is undone here; Init closes what was made so far.
  if (m_pAMFFactoryHelper->AMFInit() != 0 || !m_pAMFFactoryHelper->Factory()) {
    log_.Error(L"AMF Failed to initialize");
    return TESK_E_AMF_INIT;
  }
  if (m_pAmfContext) m_pAmfContext->Terminate();
  m_pAmfContext.reset();
  if (m_pAMFFactoryHelper->Factory()->CreateContext(&m_pAmfContext) != hw::kAmfOk || !m_pAmfContext) {
    log_.Error(L"CreateContext() failed");
    return TESK_E_AMF_INIT;
  }
  if (m_pAmfContext->InitDX11(nullptr) != hw::kAmfOk) {
    log_.Error(L"InitDX11(nullptr)");
    return TESK_E_AMF_INIT;
  }
  return converter_.Create();
}

HRESULT CVCEBaseEncoder::Open() noexcept try {
  SetStatus(L"CVCEBaseEncoder::Open()");
  if (!format_ || !multiplexer_) return TESK_E_INVALID_PARAMETER;
  if (!m_pAmfEncoder) {
    SetStatus(L"");
    return TESK_E_AMF_COMPONENT;
  }
  // A second Open without a Flush between ends the first thread.
  stop_ = true;
  // The old thread must be gone before the flags are reset: clearing stop_ first could let it run
  // on, and assigning to a std::thread that is still joinable ends the process.
  if (retrieval_.joinable()) retrieval_.join();
  // The error and drain state of an earlier run would otherwise make the first SetVideoFrame fail
  // or start the new thread's drain timeout at once.
  threadError_ = S_OK;
  draining_ = false;
  stop_ = false;
  try {
    retrieval_ = std::thread(&CVCEBaseEncoder::RetrieveBitStreamThread, this, multiplexer_);
  } catch (const std::system_error&) {
    log_.Error(L"CVCEBaseEncoder::Open() - the retrieval thread cannot be started");
    SetStatus(L"");
    return E_FAIL;
  }
  SetStatus(L"");
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The last argument is not used. Exceptions are turned into a result code because the method is
// noexcept and an escaping one would end the process.
HRESULT CVCEBaseEncoder::SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT) noexcept try {
  SetStatus(L"CVCEBaseEncoder::SetVideoFrame()");
  const HRESULT hr = SubmitFrame(time, frame);
  SetStatus(L"");
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CVCEBaseEncoder::SubmitFrame(INT64 time, IRovaVideoFrame* frame) {
  // Errors of the retrieval thread surface here, on a later frame than the one that caused them,
  // and are answered for each further frame until Open resets them.
  if (const HRESULT failed = threadError_.load(); FAILED(failed)) return failed;
  if (!m_pAmfEncoder || !m_pAmfContext || !format_) return E_FAIL;
  if (!frame) return E_POINTER;
  platform::ComPtr<IRovaVideoInfo> info;
  if (FAILED(frame->GetVideoInfo(info.ReleaseAndGetAddressOf())) || !info) return TESK_E_FRAME_NOT_SUBMITTED;
  const INT width = info->GetWidth();
  const INT height = info->GetHeight();
  // The component was made for the source size: another one cannot go in.
  if (width != format_->GetWidth() || height != format_->GetHeight()) {
    log_.Error(L"CVCEBaseEncoder::SubmitFrame() - frame size (%d, %d) differs from (%d, %d)", width, height,
               format_->GetWidth(), format_->GetHeight());
    return TESK_E_FRAME_NOT_SUBMITTED;
  }
  std::shared_ptr<hw::AmfSurface> surface;
  if (m_pAmfContext->AllocSurface(hw::kAmfMemoryHost, inputFormat_, width, height, &surface) != hw::kAmfOk ||
      !surface) {
    log_.Error(L"alloc surface (amf::AMF_MEMORY_HOST) failed");
    return E_FAIL;
  }
  if (!CopyVideoFrameToSurface(frame, *surface)) {
    log_.Error(L"CVCEBaseEncoder::SubmitFrame() - the frame cannot be converted");
    return TESK_E_FRAME_NOT_SUBMITTED;
  }
  // The converter wrote into host memory; the picture is moved to Direct3D 11 memory only once it
  // is complete.
  surface->Convert(hw::kAmfMemoryDX11);
  std::int64_t structure = 1;
  if (interlaceSupported_) {
    const INT order = info->GetFieldOrder();
    // Field order 0 gives structure 2, order 1 gives 3 and any other 1. Without interlaced support
    // it stays 1 whatever the source says, and a refused property is logged but does not stop the
    // frame.
    structure = order == 0 ? 2 : order == 1 ? 3 : 1;
  }
  if (surface->SetProperty(L"PictureStructure", structure) != hw::kAmfOk)
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_PICTURE_STRUCTURE, %d) failed", static_cast<int>(structure));
  surface->SetPts(time);
  // One deadline covers all attempts for this frame, 60 seconds with the default limit.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitLimitMs_.load());
  for (;;) {
    const hw::AmfResult result = m_pAmfEncoder->SubmitSurface(surface);
    if (result == hw::kAmfOk) return S_OK;
    // These results mean not now: the same surface is offered again until the component takes it,
    // the thread reports an error or the deadline passes. Room appears as the retrieval thread
    // takes pictures out.
    if (result == hw::kAmfInputFull || result == hw::kAmfDecoderNoFreeSurfaces || result == hw::kAmfNeedMoreInput) {
      // A thread that ended takes nothing out any more.
      if (const HRESULT failed = threadError_.load(); FAILED(failed)) return failed;
      if (Clock::now() >= deadline) {
        log_.Error(L"SubmitInput() timed out. (%ums)", waitLimitMs_.load());
        return TESK_E_TIMEOUT;
      }
      if (result != hw::kAmfNeedMoreInput) SleepOneMs();
      continue;
    }
    log_.Error(L"SubmitInput() failed : %d", result);
    return TESK_E_ENCODER_RESOURCES;
  }
}

// Describes the surface's planes as the converter's target, so the picture is written straight
// into the surface. Only the luma pitch is passed, for both planes. False makes SubmitFrame answer
// TESK_E_FRAME_NOT_SUBMITTED.
bool CVCEBaseEncoder::CopyVideoFrameToSurface(IRovaVideoFrame* frame, hw::AmfSurface& surface) {
  const hw::AmfPlane luma = surface.Plane(0);
  const hw::AmfPlane chroma = surface.Plane(1);
  FrameConversionTarget target{};
  target.fourCC = inputFormat_ == hw::kAmfSurfaceP010 ? VideoFourCC_P010 : VideoFourCC_NV12;
  target.width = luma.width;
  target.height = luma.height;
  target.pitch = luma.horizontalPitch;
  target.plane0 = luma.data;
  target.plane1 = chroma.data;
  if (!target.plane0) return false;
  const INT depth = format_->GetBitDepth();
  return converter_.Convert(frame, target, [this, depth](INT* primaries, INT* transfer, INT* matrix, INT* full) {
    // The record's colours are applied first, so that BT.2020 chosen by the record is caught by
    // the next test as well as BT.2020 from the source.
    GetColorDescriptionOverride(primaries, transfer, matrix, full);
    // An 8-bit encoder cannot carry BT.2020: such sources become BT.709.
    if (depth != 8 && inputFormat_ == hw::kAmfSurfaceNV12 && *primaries == 9) *primaries = *transfer = *matrix = 1;
  });
}

// Uses m_pAmfEncoder without a lock, which holds only because CloseBase joins this thread before
// it resets the component. The multiplexer is the thread's own copy.
void CVCEBaseEncoder::RetrieveBitStreamThread(platform::ComPtr<ITeskMultiplexer> multiplexer) {
  pthread_setname_np(pthread_self(), "VceRetrieve");
  // The zero time point marks a deadline not yet set; it is fixed at the first empty poll after
  // draining_ is seen.
  Clock::time_point drainDeadline{};
  for (;;) {
    if (stop_.load()) return;
    std::shared_ptr<hw::AmfBuffer> output;
    const hw::AmfResult result = m_pAmfEncoder->QueryBitstream(&output);
    // The regular end after a drain: all pictures are out and threadError_ stays S_OK.
    if (result == hw::kAmfEof) return;
    if (result != hw::kAmfOk && result != hw::kAmfRepeat) {
      threadError_ = TESK_E_ENCODER_RESOURCES;
      return;
    }
    // No picture ready. Without a drain this can go on for as long as no frames arrive, so the
    // wait is bounded only while draining. Pictures that arrive during the drain do not extend the
    // deadline.
    if (!output) {
      if (draining_.load()) {
        if (drainDeadline == Clock::time_point{})
          drainDeadline = Clock::now() + std::chrono::milliseconds(waitLimitMs_.load());
        if (Clock::now() >= drainDeadline) {
          threadError_ = TESK_E_TIMEOUT;
          return;
        }
      }
      SleepOneMs();
      continue;
    }
    const HRESULT hr =
        multiplexer->SetVideoEsBuffer(0, output->Pts(), output->Native(), static_cast<UINT>(output->Size()));
    // A refused picture ends the thread for good, and the multiplexer's own code is what
    // SetVideoFrame and Flush then answer.
    if (FAILED(hr)) {
      log_.Error(L"m_pMultiplexer->SetVideoEsBuffer() failed %08x", static_cast<UINT>(hr));
      threadError_ = hr;
      return;
    }
  }
}

HRESULT CVCEBaseEncoder::StopRetrieveBitStreamThread() {
  // Nothing was created or it is already closed; S_FALSE still counts as success.
  if (!m_pAmfEncoder) return S_FALSE;
  HRESULT hr = S_OK;
  // Draining is pointless once the thread has failed, as nobody would take the pictures out; such
  // a run goes straight to the join.
  if (retrieval_.joinable() && SUCCEEDED(threadError_.load())) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitLimitMs_.load());
    for (;;) {
      SetStatus(L"m_pAmfEncoder->Drain()");
      const hw::AmfResult result = m_pAmfEncoder->Drain();
      SetStatus(L"");
      // A full component cannot accept the drain yet, so it is asked again while the thread
      // empties it. Any other result leaves the loop.
      if (result != hw::kAmfInputFull) break;
      if (FAILED(threadError_.load())) break;
      if (Clock::now() >= deadline) {
        log_.Error(L"Drain() timed out. (%ums)", waitLimitMs_.load());
        hr = TESK_E_TIMEOUT;
        break;
      }
      SleepOneMs();
    }
  } else if (!retrieval_.joinable()) {
    SetStatus(L"m_pAmfEncoder->Drain()");
    m_pAmfEncoder->Drain();
    SetStatus(L"");
  }
  SetStatus(L"CVCEBaseEncoder::StopRetrieveBitStreamThread()");
  if (retrieval_.joinable()) {
    // Without an accepted drain no end of stream would come, so stop_ ends the thread directly.
    // Both flags must be set before the join, which would otherwise wait on a thread that polls
    // without limit.
    if (FAILED(hr)) stop_ = true;
    draining_ = true;
    retrieval_.join();
  }
  SetStatus(L"");
  if (FAILED(hr)) return hr;
  // Read after the join, so errors from the last pictures are included. A drain timeout takes
  // precedence over it.
  const HRESULT failed = threadError_.load();
  return FAILED(failed) ? failed : S_OK;
}

HRESULT CVCEBaseEncoder::Close() noexcept try {
  const HRESULT hr = CloseBase();
  ForgetSettings();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Can be called repeatedly and on a half-built encoder, since each part is tested or reset
// harmlessly. It answers S_OK whatever the drain gave.
HRESULT CVCEBaseEncoder::CloseBase() {
  log_.Info(L"CVCEBaseEncoder::Close() begin");
  // Flush answers the drain; a run that reaches Close unflushed has failed
  // or was stopped already.
  (void)StopRetrieveBitStreamThread();
  // A thread left by a failed drain still ends before anything goes.
  stop_ = true;
  if (retrieval_.joinable()) retrieval_.join();
  SetStatus(L"m_pAmfEncoder->Terminate()");
  // Released in reverse order of creation: the component, the context it runs on, then the helper
  // that supplied the factory.
  if (m_pAmfEncoder) m_pAmfEncoder->Terminate();
  m_pAmfEncoder.reset();
  SetStatus(L"m_pAmfContext->Terminate()");
  if (m_pAmfContext) m_pAmfContext->Terminate();
  m_pAmfContext.reset();
  SetStatus(L"m_pAMFFactoryHelper->Terminate()");
  m_pAMFFactoryHelper.reset();
  SetStatus(L"UCC_Destroy()");
  converter_.Destroy();
  SetStatus(L"");
  log_.Info(L"CVCEBaseEncoder::Close() end");
  return S_OK;
}

// Needs an existing component, as do the two setters below; the pointer is not tested.
bool CVCEBaseEncoder::Put(const wchar_t* name, std::int64_t value) const {
  return m_pAmfEncoder->SetPropertyValue(name, {hw::AmfVariant::Type::Int64, value, 0}) == hw::kAmfOk;
}

bool CVCEBaseEncoder::PutBool(const wchar_t* name, bool value) const {
  return m_pAmfEncoder->SetPropertyValue(name, {hw::AmfVariant::Type::Bool, value ? 1 : 0, 0}) == hw::kAmfOk;
}

bool CVCEBaseEncoder::PutPair(const wchar_t* name, hw::AmfVariant::Type type, std::int64_t first,
                              std::int64_t second) const {
  return m_pAmfEncoder->SetPropertyValue(name, {type, first, second}) == hw::kAmfOk;
}

// A real 0 and an unreadable value look the same to the caller.
std::int64_t CVCEBaseEncoder::ReadCap(hw::AmfCaps* caps, const wchar_t* name) {
  hw::AmfVariant value;
  if (!caps || caps->GetProperty(name, &value) != hw::kAmfOk) return 0;
  return value.ToInt64();
}

// The record replaces the three colour codes together, never one alone, while range has a switch
// of its own. A source without a description and a record without replacement leave all three at
// -1.
CVCEBaseEncoder::ColourInputs CVCEBaseEncoder::SourceColour(const VceColourRecord& record) const {
  ColourInputs colour{0, -1, -1, -1};
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(format_->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range)
    colour.fullRange = range->GetRange() ? 1 : 0;
  if (record.bConvertVideoRange) colour.fullRange = record.VideoRangeFull;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
  if (SUCCEEDED(format_->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf())) && description) {
    colour.primaries = description->GetColorPrimaries();
    colour.transfer = description->GetTransferCharacteristics();
    colour.matrix = description->GetMatrixCoefficients();
  }
  if (record.bConvertColorDescription) {
    colour.primaries = record.ColorPrimaries;
    colour.transfer = record.TransferCharacteristics;
    colour.matrix = record.MatrixCoefficients;
  }
  return colour;
}

// Primaries 4 to 7 share one pair of profiles. Primaries 9 give 2, or 8 in full range; 2
// (unspecified) gives -1.
INT CVCEBaseEncoder::ColourProfile(INT primaries, INT fullRange) {
  switch (primaries) {
    case 1:
      return fullRange ? 7 : 1;
    case 4:
    case 5:
    case 6:
    case 7:
      return fullRange ? 3 : 0;
    case 9:
      return fullRange ? 8 : 2;
    default:
      return -1;
  }
}
