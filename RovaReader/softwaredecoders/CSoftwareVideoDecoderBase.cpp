/*
 * Serves picture requests from a caller's thread on one decode thread, one request at a time.
 * GetNextVideoFrame and GetTargetVideoFrame store the request in shared fields, set requestEvent_
 * and block on doneEvent_. DecodeThread feeds packets to the library, PictureStep takes the
 * pictures out, HandOut decides whether a picture is wanted, Output converts it and FinishRequest
 * publishes the status. The request fields are not guarded by lock_ but by the order of the
 * events: the caller writes them before the request is set and reads the result after done is set.
 */
#include "RovaReader/softwaredecoders/CSoftwareVideoDecoderBase.h"

#include <system_error>

#include "RovaReader/delivery/DecodedFormatLog.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/delivery/TargetPictureRule.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

namespace codecsdk = platform::codecsdk;

namespace {

// A request that waits longer than this is logged, once per round.
constexpr DWORD kSlowRequestMs = 10'000;

constexpr INT kProgressiveFieldOrder = 2;

}  // namespace

CSoftwareVideoDecoderBase::CSoftwareVideoDecoderBase(const wchar_t* className, const wchar_t* threadName,
                                                     INT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : log_(logger), className_(className), threadName_(threadName), formatCode_(formatCode), source_(source) {}

// Stopping again is harmless when a derived class has already done so, because a joined thread is
// no longer joinable. The converter may go only after the join, since the thread converts with it.
CSoftwareVideoDecoderBase::~CSoftwareVideoDecoderBase() {
  StopDecodeThread();
  if (converter_) codecsdk::UCC_Destroy(converter_);
  log_.Info(L"%s::Uninit() done", className_);
}

// The order matters: the converter takes its callbacks from the bridge, and the thread uses the
// decoder, the converter and all four events as soon as it runs. On a failure the parts already
// built stay in the members for the destructor.
HRESULT CSoftwareVideoDecoderBase::StartDecodeThread(const codecsdk::McVideoFormat* format) {
  HRESULT hr = CreateVideoInfoFromMCFormat(log_.Get(), format, videoInfo_.ReleaseAndGetAddressOf(), formatCode_,
                                           streamInfo_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  log_.Info(L"InitDecoder()");
  if (FAILED(hr = OpenDecoder())) return hr;
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  converter_ = codecsdk::UCC_Create(bridge_->Callbacks());
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  log_.Info(L"%s::StartDecodeThread()", className_);
  using Mode = platform::Event::ResetMode;
  // All events are manual, so waking does not clear them. A request therefore stays visible to
  // DecodeThread, PictureStep and Flush alike until FinishRequest resets it.
  doneEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  requestEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  resetEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  stopEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  try {
    thread_ = std::thread([this] { DecodeThread(); });
  } catch (const std::system_error&) {
    log_.Error(L"decode thread could not be started");
    return E_FAIL;
  }
  return S_OK;
}

void CSoftwareVideoDecoderBase::StopDecodeThread() {
  // There is nothing to join if the start failed before the events or the thread existed.
  if (!stopEvent_ || !thread_.joinable()) return;
  log_.Info(L"%s::StopDecodeThread()", className_);
  stopEvent_->Set();
  thread_.join();
}

void CSoftwareVideoDecoderBase::DecodeThread() {
  platform::SetCurrentThreadName(threadName_);
  log_.Info(L"%s::DecodeThread() begin", className_);
  platform::Event* const wakers[] = {stopEvent_.get(), requestEvent_.get()};
  // The lowest signalled index wins, so a stop goes ahead of a request that is set at the same
  // time. The lock below is taken anew for each round and held through PictureStep.
  while (platform::WaitForMultipleEvents(wakers, false, INFINITE) != WAIT_OBJECT_0) {
    CAutoLock hold(&lock_);
    // A flush that took the lock first has ended the request.
    if (requestEvent_->Wait(0) != WAIT_OBJECT_0) continue;
    bool emptyPacket = false;
    HRESULT hr = S_OK;
    // Data the library refused goes in before a new sample is read, otherwise packets would arrive
    // out of order.
    if (HoldsUnsentData()) {
      hr = ResendHeldData();
    } else {
      McSampleRecord sample{};
      if (source_->ReadVideoSample(&sample) != 0) {
        FinishRequest(EndOfStreamResult());
        continue;
      }
      emptyPacket = !sample.Data() || sample.Size() == 0;
      // Noted before the packet is sent, so that the time is already known when PictureStep asks
      // whether to drop the picture.
      hidden_.Note(sample);
      hr = SendPacket(emptyPacket ? nullptr : sample.Data(), emptyPacket ? 0 : sample.Size(), sample.TimeStamp());
    }
    if (FAILED(hr)) {
      FinishRequest(hr);
      continue;
    }
    // If the packet gave no picture, the request is still set and the loop reads the next packet
    // at once. After an empty packet that did give pictures, the request left open reads the
    // source once more; only an empty packet without any picture answers it with the end of the
    // stream.
    int handedOut = 0;
    hr = PictureStep(&handedOut);
    if (FAILED(hr)) {
      FinishRequest(hr);
    } else if (handedOut == 0 && emptyPacket) {
      FinishRequest(EndOfStreamResult());
    }
  }
  log_.Info(L"thread break event detected");
  // A caller may still be blocked in WaitForDone, which has no time limit of its own; this
  // releases it.
  FinishRequest(E_ABORT);
  log_.Info(L"%s::DecodeThread() end", className_);
}

HRESULT CSoftwareVideoDecoderBase::PictureStep(int* handedOut) {
  // A flush raises reset while the request is still set: the earlier event
  // in the list wins.
  platform::Event* const wakers[] = {stopEvent_.get(), resetEvent_.get(), requestEvent_.get()};
  for (;;) {
    // Index 2 is the request; stop and reset both abort. On the first pass the request is already
    // set, while after a picture was handed out this is where the thread idles until the next one.
    if (platform::WaitForMultipleEvents(wakers, false, INFINITE) != WAIT_OBJECT_0 + 2) return E_ABORT;
    SoftwarePicture picture;
    const HRESULT taken = TakePicture(&picture);
    if (taken != S_OK) return taken;
    // The request stays set, so the loop goes straight on to the next picture without waking the
    // caller.
    if (hidden_.Drop(picture.time)) {
      ReleasePicture();
      continue;
    }
    ++*handedOut;
    const HRESULT result = HandOut(picture);
    ReleasePicture();
    FinishRequest(result);
  }
}

HRESULT CSoftwareVideoDecoderBase::HandOut(const SoftwarePicture& picture) {
  if (!firstPictureSeen_) {
    ReadTrueFormat(picture);
    firstPictureSeen_ = true;
  }
  // Without a destination the picture is used up but not converted, and S_FALSE reports that
  // nothing was written.
  if (!searching_) return destination_ ? Output(picture) : S_FALSE;
  // A picture late by half a frame ends the search unwritten, as if one had
  // been written already: the caller wanted the one before it.
  const TargetPictureDecision decision =
      DecideTargetPicture(target_, picture.time, videoInfo_->GetFrameRate(), /*deliveredBefore=*/true);
  if (decision.reached) found_ = true;
  // Returning status_ keeps the result of the round before: S_OK if an earlier picture was
  // written, or the S_FALSE the search began with.
  return decision.write ? Output(picture) : status_;
}

HRESULT CSoftwareVideoDecoderBase::Output(const SoftwarePicture& picture) noexcept {
  return platform::GuardResult([&] {
    // The callback can tell DeliverPicture only 0 or 1, so the conversion's own HRESULT is kept
    // here and returned in preference to the delivery's.
    HRESULT conversion = S_OK;
    const bool progressive = videoInfo_->GetFieldOrder() == kProgressiveFieldOrder;
    const HRESULT hr = DeliverPicture(
        videoInfo_.Get(), fourCC_, destination_.Get(), [&](codecsdk::McFrameDescriptor& descriptor) -> std::uint32_t {
          conversion =
              ConvertSoftwarePicture(converter_, bridge_->Callbacks(), log_.Get(), picture, descriptor, progressive);
          return FAILED(conversion) ? 1u : 0u;
        });
    if (FAILED(conversion)) return conversion;
    // A frame of another memory kind takes no picture.
    if (hr != S_OK) return hr == S_FALSE ? E_FAIL : hr;
    // A picture that cannot carry its time would pass for the one before.
    return StampPictureTime(destination_.Get(), picture.time);
  });
}

// Runs on the decode thread for the first picture, before that picture is converted, and replaces
// the values derived from the container's format with those the library reports.
void CSoftwareVideoDecoderBase::ReadTrueFormat(const SoftwarePicture& picture) {
  log_.Info(L"%s::ParseActualVideoInfo()", className_);
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(CreateRovaVideoColorDescriptionInfo(colour.ReleaseAndGetAddressOf(), log_.Get()))) {
    colour->SetColorPrimaries(picture.primaries);
    colour->SetTransferCharacteristics(picture.transfer);
    colour->SetMatrixCoefficients(picture.matrix);
    videoInfo_->SetColorDescriptionInfo(colour.Get());
  }
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), log_.Get()))) {
    range->SetRange(picture.fullRange ? 1 : 0);
    videoInfo_->SetRangeInfo(range.Get());
  }
  // A format outside the table is kept all the same; the conversion of its
  // pictures refuses it.
  (void)videoInfo_->SetFourCC(picture.infoFourCC);
  videoInfo_->SetChromaFormat(picture.colourFormat);
  videoInfo_->SetBitDepth(picture.bitDepth);
  const UINT fourCC = picture.infoFourCC;
  LogNativeCodec(log_, fourCC);
  LogDecodedColour(log_, {picture.primaries, picture.transfer, picture.matrix, picture.colourFormat, picture.bitDepth,
                          picture.fullRange ? 1 : 0});
}

// The order is essential. The status must be in place before the caller wakes, and the request
// must be cleared before done is set: a caller that wakes may raise its next request at once, and
// a later reset would wipe it out.
void CSoftwareVideoDecoderBase::FinishRequest(HRESULT status) {
  status_ = status;
  requestEvent_->Reset();
  doneEvent_->Set();
}

// Done is cleared first because it may still be set from an abort that met no open request.
// Clearing it after the request is set could lose the answer and block the caller for good.
void CSoftwareVideoDecoderBase::WaitForDone(const wchar_t* slowWarning) {
  doneEvent_->Reset();
  requestEvent_->Set();
  while (doneEvent_->Wait(kSlowRequestMs) == WAIT_TIMEOUT) log_.Warn(L"%s", slowWarning);
}

void CSoftwareVideoDecoderBase::SetDestination(UINT fourCC, IRovaVideoFrame* destination) {
  // Zero selects the format in videoInfo_ at the time of the request, before the thread decodes
  // anything for it.
  fourCC_ = fourCC != 0 ? fourCC : videoInfo_->GetFourCC();
  destination_ = platform::ComPtr<IRovaVideoFrame>(destination);
}

HRESULT CSoftwareVideoDecoderBase::GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept try {
  if (!HasDecoder()) return E_FAIL;
  status_ = S_FALSE;
  searching_ = false;
  target_ = -1;
  SetDestination(fourCC, destination);
  const std::wstring warning = std::wstring(className_) + L"::GetNextVideoFrame() too slow";
  WaitForDone(warning.c_str());
  return status_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSoftwareVideoDecoderBase::GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC,
                                                       IRovaVideoFrame* destination) noexcept try {
  if (!HasDecoder()) return E_FAIL;
  // The search writes into the frame; unlike the next picture it cannot
  // simply be dropped.
  if (!destination) return E_POINTER;
  status_ = S_FALSE;
  searching_ = true;
  target_ = target;
  found_ = false;
  SetDestination(fourCC, destination);
  const std::wstring warning = std::wstring(className_) + L"::GetTargetVideoFrame() too slow";
  // Each round takes one picture, so a budget of 5 looks at five pictures at most, and a budget of
  // 0 returns S_FALSE untouched. S_OK alone does not end the search; only found_ or a failure
  // does.
  for (INT round = 0; round < budget; ++round) {
    WaitForDone(warning.c_str());
    if (found_ || FAILED(status_)) break;
  }
  return status_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSoftwareVideoDecoderBase::Flush() noexcept try {
  resetEvent_->Set();
  CAutoLock hold(&lock_);
  // Cleared under the lock, after the thread has left its wait. Left set, this manual event would
  // abort every later PictureStep.
  resetEvent_->Reset();
  // The thread sees the reset only while it waits for a picture; a request
  // it was about to read for would otherwise go on after the flush.
  if (requestEvent_->Wait(0) == WAIT_OBJECT_0) FinishRequest(E_ABORT);
  // The lock keeps the thread out of the library here. The hidden times go too, as they belong to
  // packets the flush discards.
  if (HasDecoder()) FlushDecoder();
  hidden_.Clear();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The thread and the decoder stay alive after closing; they end with the object.
HRESULT CSoftwareVideoDecoderBase::Close() noexcept { return Flush(); }

HRESULT CSoftwareVideoDecoderBase::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!videoInfo_) return E_INVALIDARG;
  videoInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CSoftwareVideoDecoderBase::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!streamInfo_) return E_FAIL;
  streamInfo_.CopyTo(out);
  return S_OK;
}
