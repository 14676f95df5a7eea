/*
 * Passes one request at a time from a caller to a decode thread and its answer back. The record's
 * fields have no lock; the events order the access, with the caller writing before request is set
 * and the decode thread before done is set. Next and Search both go through Round, and each
 * request ends in Finish, reached directly, through Answer or through an aborted WaitToDeliver.
 */
#include "RovaReader/hardwaredecoders/HardwareDecoderRequest.h"

#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/delivery/TargetPictureRule.h"
#include "platform/com/Boundary.h"

namespace {

constexpr DWORD kSlowRequestMs = 10'000;

}  // namespace

// Manual reset means a wait does not use up the event: request stays set through WaitForRequest
// and WaitToDeliver until Finish clears it.
HardwareDecoderRequest::HardwareDecoderRequest() {
  using Mode = platform::Event::ResetMode;
  stop_ = std::make_unique<platform::Event>(Mode::Manual);
  request_ = std::make_unique<platform::Event>(Mode::Manual);
  reset_ = std::make_unique<platform::Event>(Mode::Manual);
  done_ = std::make_unique<platform::Event>(Mode::Manual);
}

void HardwareDecoderRequest::BeginNext(UINT requested, IRovaVideoFrame* frame) {
  result = S_FALSE;
  searching_ = false;
  target_ = -1;
  packets = 0;
  fourCC = requested;
  destination = platform::ComPtr<IRovaVideoFrame>(frame);
}

void HardwareDecoderRequest::BeginSearch(INT64 target, UINT requested, IRovaVideoFrame* frame) {
  BeginNext(requested, frame);
  searching_ = true;
  target_ = target;
  delivered_ = false;
  found = false;
}

HRESULT HardwareDecoderRequest::Round(const CRovaLog& log, const wchar_t* slowWarning) {
  // done is cleared before request is set. In the other order a quick answer could be wiped out,
  // and the wait below would never end.
  done_->Reset();
  request_->Set();
  while (done_->Wait(kSlowRequestMs) == WAIT_TIMEOUT) log.Warn(L"%s", slowWarning);
  return result;
}

HRESULT HardwareDecoderRequest::Next(UINT requested, IRovaVideoFrame* frame, const CRovaLog& log,
                                     const wchar_t* slowWarning) {
  BeginNext(requested, frame);
  return Round(log, slowWarning);
}

HRESULT HardwareDecoderRequest::Search(INT64 target, INT budget, UINT requested, IRovaVideoFrame* frame,
                                       const CRovaLog& log, const wchar_t* slowWarning) {
  if (!frame) return E_POINTER;
  BeginSearch(target, requested, frame);
  HRESULT hr = S_FALSE;
  // The search state, such as delivered_, carries over from round to round. A budget of 0 runs no
  // round and returns S_FALSE.
  for (INT round = 0; round < budget; ++round) {
    hr = Round(log, slowWarning);
    if (found || FAILED(hr)) break;
  }
  return hr;
}

bool HardwareDecoderRequest::WaitForRequest() {
  platform::Event* const wakers[] = {stop_.get(), request_.get()};
  // stop is first in the list, so it wins when both are set.
  return platform::WaitForMultipleEvents(wakers, false, INFINITE) != WAIT_OBJECT_0;
}

bool HardwareDecoderRequest::WaitToDeliver() {
  // A flush raises reset while the request is still set: the earlier event
  // in the list wins.
  platform::Event* const wakers[] = {stop_.get(), reset_.get(), request_.get()};
  // Index 2 is request. If reset and request are both set, the wait reports index 1 and the
  // request is aborted.
  if (platform::WaitForMultipleEvents(wakers, false, INFINITE) == WAIT_OBJECT_0 + 2) return true;
  Finish(E_ABORT);
  return false;
}

// done comes last: once it is set the caller may read result and raise the next request, which a
// later Reset here would erase.
void HardwareDecoderRequest::Finish(HRESULT status) {
  result = status;
  request_->Reset();
  done_->Set();
}

void HardwareDecoderRequest::Answer(INT64 time, UINT64 frameRate, const std::function<HRESULT(INT64)>& write) {
  if (!searching_) {
    Finish(destination ? write(time) : S_FALSE);
    return;
  }
  const TargetPictureDecision decision = DecideTargetPicture(target_, time, frameRate, delivered_);
  // A picture that is passed over without being written repeats the result so far: S_FALSE from
  // BeginNext until a round has changed it.
  HRESULT status = result;
  if (decision.reached) found = true;
  if (decision.write) {
    // A first picture already past the target stands in for it.
    status = write(decision.countsAsDelivered ? time : target_);
    if (decision.countsAsDelivered) delivered_ = true;
  }
  Finish(status);
}

HRESULT HardwareDecoderRequest::Write(IRovaVideoInfo* format, INT64 time,
                                      const std::function<HRESULT(platform::codecsdk::McFrameDescriptor&)>& write) {
  return platform::GuardResult([&] {
    // The delivery callback can only report 0 or 1, so the writer's own HRESULT is kept here and
    // returned in preference to the general one.
    HRESULT written = S_OK;
    const HRESULT hr = DeliverPicture(format, fourCC != 0 ? fourCC : format->GetFourCC(), destination.Get(),
                                      [&](platform::codecsdk::McFrameDescriptor& descriptor) -> std::uint32_t {
                                        written = write(descriptor);
                                        return FAILED(written) ? 1u : 0u;
                                      });
    if (FAILED(written)) return written;
    // A frame of another memory kind takes no picture.
    if (hr != S_OK) return hr == S_FALSE ? E_FAIL : hr;
    // A picture that cannot carry its time would pass for the one before.
    return StampPictureTime(destination.Get(), time);
  });
}
