#include "RovaReader/softwaredecoders/CMCLLVideoDecoderBase.h"

#include <numeric>
#include <system_error>
#include <utility>

#include "RovaReader/delivery/DecodedFormatLog.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/delivery/PictureTimeStamp.h"
#include "RovaReader/delivery/TargetPictureRule.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

namespace codecsdk = platform::codecsdk;

namespace {

// The command that lends the picture the copy command would copy.
std::uint32_t LendCommandOf(std::uint32_t copyCommand) {
  switch (copyCommand) {
    case codecsdk::kVideoCopyKeptPicture:
      return codecsdk::kVideoLendKeptPicture;
    case codecsdk::kVideoCopyTakenPicture:
      return codecsdk::kVideoLendTakenPicture;
    default:
      return codecsdk::kVideoLendPicture;
  }
}

// A request that waits longer than this is logged, once per round.
constexpr DWORD kSlowRequestMs = 10'000;

// Creation commands of the SDK decoder, in order: command and offset.
constexpr std::pair<std::uint32_t, std::uint32_t> kSetUpCommands[] = {{codecsdk::kVideoParseInit, 0},
                                                                      {codecsdk::kVideoResetParser, 0},
                                                                      {0x101B3, 0},
                                                                      {0x10002, 16},
                                                                      {0x101B7, 1},
                                                                      {0x101B5, 0},
                                                                      {codecsdk::kVideoInitFrameParser, 0}};

}  // namespace

CMCLLVideoDecoderBase::CMCLLVideoDecoderBase(INT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : log_(logger), formatCode_(formatCode), source_(source) {}

CMCLLVideoDecoderBase::~CMCLLVideoDecoderBase() {
  // The thread uses the decoder and the stream info, so it must have ended before either goes.
  // bridge_ goes after the decoder, which was created with its callbacks.
  StopDecodeThread();
  videoInfo_.Reset();
  streamInfo_.Reset();
  if (decoder_) {
    decoder_->done(decoder_, 0);
    codecsdk::freeDecoder(decoder_);
  }
  bridge_.reset();
  log_.Info(L"CMCLLVideoDecoderBase::Uninit() done");
}

HRESULT CMCLLVideoDecoderBase::StartDecodeThread(const codecsdk::McVideoFormat* format) {
  // The stream info comes first because later steps, such as the search and the choice of a
  // default FourCC, read videoInfo_ without checking it.
  HRESULT hr = CreateVideoInfoFromMCFormat(log_.Get(), format, videoInfo_.ReleaseAndGetAddressOf(), formatCode_,
                                           streamInfo_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = CreateDecodeBufStream();
  if (FAILED(hr)) return hr;
  log_.Info(L"CMCLLVideoDecoderBase::StartDecodeThread()");
  using Mode = platform::Event::ResetMode;
  // The events are manual-reset, so a look with Wait(0) does not use up a signal, and a signal
  // stays until the code resets it. They must exist before the thread starts, as its first step is
  // to wait on them.
  doneEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  requestEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  stopEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  breakEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  readAheadEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  takenEvent_ = std::make_unique<platform::Event>(Mode::Manual);
  // Without its thread every request would wait for ever.
  return LaunchThread();
}

HRESULT CMCLLVideoDecoderBase::LaunchThread() {
  try {
    thread_ = std::thread([this] { DecodeThread(); });
  } catch (const std::system_error&) {
    log_.Error(L"decode thread could not be started");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CMCLLVideoDecoderBase::CreateDecodeBufStream() {
  log_.Info(L"%s::CreateDecodeBufStream()", ClassName());
  // An earlier decoder is finished while its bridge still exists, for the next step replaces the
  // bridge.
  if (decoder_) {
    decoder_->done(decoder_, 0);
    codecsdk::freeDecoder(decoder_);
    decoder_ = nullptr;
  }
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  decoder_ = CreateSdkDecoder(bridge_->Callbacks());
  if (!decoder_) return E_FAIL;
  for (const auto& [command, offset] : kSetUpCommands) SendCommand(command, offset);
  return S_OK;
}

std::uint32_t CMCLLVideoDecoderBase::SendCommand(std::uint32_t command, std::uint32_t offset, void* data,
                                                 std::uint32_t size) {
  return decoder_->auxInfo(decoder_, offset, command, data, size);
}

void CMCLLVideoDecoderBase::StopDecodeThread() {
  log_.Info(L"CMCLLVideoDecoderBase::StopDecodeThread()");
  // Without events no thread was started. After a first stop the thread is no longer joinable, so
  // a second call just sets the event again.
  if (!breakEvent_) return;
  breakEvent_->Set();
  if (thread_.joinable()) thread_.join();
}

void CMCLLVideoDecoderBase::DecodeThread() {
  platform::SetCurrentThreadName(L"MCLL DecodeThread");
  log_.Info(L"CMCLLVideoDecoderBase::DecodeThread() begin");
  // The break event stands first, so index 0 ends the loop, and a stop wins when a request is
  // signalled too.
  platform::Event* const wakers[] = {breakEvent_.get(), requestEvent_.get(), readAheadEvent_.get()};
  while (platform::WaitForMultipleEvents(wakers, false, INFINITE) != WAIT_OBJECT_0) {
    // Held for one sample and all the output it brings, so Flush cannot reset the decoder between
    // a copy and its decode steps.
    CAutoLock hold(&lock_);
    const bool request = RequestInFlight();
    // A flush may have taken the reading ahead back while this thread
    // waited for the lock.
    if (!request && readAheadEvent_->Wait(0) != WAIT_OBJECT_0) continue;
    // An error met while reading ahead had no caller to go to. The next request gets it here,
    // once, and no sample is read for it.
    if (request && FAILED(readAheadFailure_)) {
      FinishRequest(std::exchange(readAheadFailure_, S_OK));
      continue;
    }
    McSampleRecord sample{};
    if (source_->ReadVideoSample(&sample) != 0) {
      // The read-ahead event stays signalled until it is reset, so without this the loop would go
      // on reading past the end. With no request in flight the next line does nothing, and a later
      // request reads again for its own answer.
      StopReadingAhead();
      FinishRequest(ROVA_E_END_OF_STREAM);
      continue;
    }
    if (sample.Size() > 0) {
      FeedSample(sample);
    } else {
      // A sample without data marks the end. Stopping after the drain also clears the reading
      // ahead that callers asked for again while they took the drained pictures.
      DrainDecoder();
      StopReadingAhead();
    }
  }
  log_.Info(L"thread break event detected");
  // A caller still waiting when the thread ends gets E_ABORT instead of waiting for ever.
  FinishRequest(E_ABORT);
  log_.Info(L"CMCLLVideoDecoderBase::DecodeThread() end");
}

void CMCLLVideoDecoderBase::FeedSample(const McSampleRecord& sample) {
  // A search for a picture need not decode the unreferenced pictures it
  // would never write. Reading ahead, the caller may set the next request.
  const UnwrittenPictureTimes unwritten = RequestInFlight() && target_ >= 0
                                              ? UnwrittenPictureTimesFor(target_, videoInfo_->GetFrameRate())
                                              : UnwrittenPictureTimes{0, -1};
  codecsdk::McTimeWindow skipped{unwritten.first, unwritten.last};
  SendCommand(codecsdk::kVideoSkipUnreferenced, 0, &skipped, sizeof skipped);
  const std::uint8_t* data = sample.Data();
  std::uint32_t left = sample.Size();
  std::int64_t time = sample.TimeStamp();
  std::uint8_t hidden = sample.Hidden() ? 1 : 0;
  std::uint8_t whole = sample.Whole() ? 1 : 0;
  HRESULT hr = S_OK;
  while (left > 0 && SUCCEEDED(hr)) {
    SendCommand(codecsdk::kVideoSetTimeStamp, 0, &time, sizeof time);
    SendCommand(codecsdk::kVideoSetHidden, 0, &hidden, sizeof hidden);
    SendCommand(codecsdk::kVideoSetWholeUnit, 0, &whole, sizeof whole);
    const std::uint32_t taken = decoder_->copy(decoder_, const_cast<std::uint8_t*>(data), left);
    hr = ProcessDecoderOutput();
    // A decoder that takes nothing would be fed the same bytes for ever.
    if (taken == 0) break;
    data += taken;
    left -= std::min(taken, left);
  }
}

void CMCLLVideoDecoderBase::DrainDecoder() {
  for (;;) {
    // A copy without data asks the decoder for what it still has. The drain ends when nothing
    // waits or when the output brings a result other than S_OK, such as an abort.
    const std::uint32_t waiting = decoder_->copy(decoder_, nullptr, 0);
    if (ProcessDecoderOutput() != S_OK || waiting == 0) break;
  }
  // A request that the drained pictures did not answer learns here that the stream is over.
  if (doneEvent_->Wait(0) != WAIT_OBJECT_0) FinishRequest(ROVA_E_END_OF_STREAM);
}

bool CMCLLVideoDecoderBase::RequestInFlight() { return requestEvent_->Wait(0) == WAIT_OBJECT_0; }

void CMCLLVideoDecoderBase::StopReadingAhead(HRESULT failure) {
  readAheadEvent_->Reset();
  // Kept only when no caller is waiting; a request in flight gets the failure straight from
  // FinishRequest.
  if (FAILED(failure) && !RequestInFlight()) readAheadFailure_ = failure;
}

void CMCLLVideoDecoderBase::FinishRequest(HRESULT status) {
  // Only a request in flight is answered. A late answer (the end check after
  // a drain, a decoder error after the picture went out) that landed between
  // a caller's reset of done and its request would end that request before
  // the thread began it, and the thread would then read on with no caller.
  if (!RequestInFlight()) return;
  // A search that ends on its kept picture answers with that write; a
  // failed one converts nothing.
  if (pictureKept_) {
    if (SUCCEEDED(status))
      status = DeliverKeptPicture();
    else
      pictureKept_ = false;
  }
  // The order matters. The caller reads status_ as soon as done is set, so the status goes first.
  // The request is reset before done is set, because a woken caller could make its next request at
  // once, and a late reset would wipe that out and leave it waiting.
  status_ = status;
  requestEvent_->Reset();
  doneEvent_->Set();
}

// Steps the decoder until it reports state 0 and returns the result of the last picture handed
// over. A decoder error or an abort ends the loop early.
HRESULT CMCLLVideoDecoderBase::ProcessDecoderOutput() {
  HRESULT status = S_OK;
  for (;;) {
    std::uint32_t state = 0;
    {
      CSlowCallLogger timer(log_.Get(), L"m_pDecoderBufStream->auxinfo()");
      state = SendCommand(codecsdk::kVideoDecodeStep);
    }
    if (state == 0) return status;
    if (state & codecsdk::kVideoStateError) {
      // This must come before FinishRequest: once the request is answered it no longer counts as
      // in flight, and the failure would be kept and reported a second time to the next request.
      StopReadingAhead(E_FAIL);
      FinishRequest(E_FAIL);
      return E_FAIL;
    }
    if (state & codecsdk::kVideoStatePending) {
      status = HandOverPicture(state);
      if (status == E_ABORT) return status;
    }
  }
}

// Waits, with lock_ held, until somebody wants the decoder's current picture, then writes it,
// keeps it or passes over it. With a request already in flight the wait returns at once.
HRESULT CMCLLVideoDecoderBase::HandOverPicture(std::uint32_t state) {
  const bool ready = (state & codecsdk::kVideoStatePictureReady) != 0;
  // Set before the wait, so that a caller can find the picture without waking this thread.
  const bool offered = ready && readAheadAllowed_ && !RequestInFlight();
  if (offered) SetOffered(true);
  platform::Event* const wakers[] = {breakEvent_.get(), requestEvent_.get(), stopEvent_.get(), takenEvent_.get()};
  const DWORD woken = platform::WaitForMultipleEvents(wakers, false, INFINITE);
  // Taking the offer back settles who owns the picture. If offered_ is already false, the caller
  // has taken the picture; if it was still true, this thread goes on with it below.
  if (offered && !SetOffered(false)) {
    // The caller took the picture; a flush that followed is seen at the
    // next picture.
    takenEvent_->Reset();
    return S_OK;
  }
  // Index 1 is the request. A break or a stop gives the picture up and answers a waiting request
  // with E_ABORT.
  if (woken != WAIT_OBJECT_0 + 1) {
    FinishRequest(E_ABORT);
    return E_ABORT;
  }
  // The decoder paused without a finished picture; the request stays open and the decode steps go
  // on.
  if (!ready) return S_OK;
  HRESULT status = S_FALSE;
  if (target_ < 0) {
    status = DeliverNextPicture();
  } else {
    const std::int64_t time = CurrentPictureTime();
    const TargetPictureDecision decision = DecideTargetPicture(target_, time, videoInfo_->GetFrameRate(), delivered_);
    status = status_;
    // The picture that ends the search is written at once. An earlier candidate is just kept in
    // the decoder, which saves converting pictures that a better one replaces; FinishRequest
    // writes the last kept one.
    if (decision.write) status = decision.reached ? DeliverCurrentPicture(time) : KeepCurrentPicture(time);
    if (decision.countsAsDelivered) delivered_ = true;
    if (decision.reached) reached_ = true;
    // The search goes on here without waking the caller for every picture.
    status_ = status;
    // The budget counts the pictures looked at. With a budget of 3 the first two misses leave 2
    // and 1 and the search goes on; the third leaves 0 and ends the request with whatever was
    // kept.
    if (!reached_ && SUCCEEDED(status) && --searchPicturesLeft_ > 0) return status;
  }
  FinishRequest(status);
  return status;
}

// Swaps the flag and returns its old value under the lock. When caller and decode thread both
// withdraw an offer, just one of them sees true, and that one owns the picture.
bool CMCLLVideoDecoderBase::SetOffered(bool offered) {
  std::lock_guard hold(offerLock_);
  const bool was = offered_;
  offered_ = offered;
  return was;
}

std::int64_t CMCLLVideoDecoderBase::CurrentPictureTime() {
  const std::int64_t* timeSlot = nullptr;
  // The decoder fills in the address of its own time value, not the value itself; if it gives
  // none, the time is 0.
  SendCommand(codecsdk::kVideoGetTimeStamp, 0, static_cast<void*>(&timeSlot), sizeof timeSlot);
  return timeSlot ? *timeSlot : 0;
}

HRESULT CMCLLVideoDecoderBase::DeliverNextPicture() {
  // Without a destination the picture is passed over: S_FALSE, and nothing is written.
  return destination_ ? DeliverCurrentPicture(CurrentPictureTime()) : S_FALSE;
}

HRESULT CMCLLVideoDecoderBase::TakeOfferedPicture() {
  if (!destination_ || SendCommand(codecsdk::kVideoTakePicture) != 0) {
    const HRESULT status = DeliverNextPicture();
    takenEvent_->Set();
    return status;
  }
  const std::int64_t time = CurrentPictureTime();
  takenEvent_->Set();
  return DeliverPictureBy(codecsdk::kVideoCopyTakenPicture, time);
}

HRESULT CMCLLVideoDecoderBase::DeliverCurrentPicture(std::int64_t time) {
  // A later picture takes the place of the one kept.
  pictureKept_ = false;
  return DeliverPictureBy(codecsdk::kVideoCopyPicture, time);
}

HRESULT CMCLLVideoDecoderBase::KeepCurrentPicture(std::int64_t time) {
  // A result other than 0 means that the decoder did not keep the picture, so it is written now,
  // before the decoder moves on.
  if (SendCommand(codecsdk::kVideoKeepPicture) != 0) return DeliverCurrentPicture(time);
  pictureKept_ = true;
  keptTime_ = time;
  return S_OK;
}

HRESULT CMCLLVideoDecoderBase::DeliverKeptPicture() {
  // Cleared before the write, so that a failed write is not tried again by a later request.
  pictureKept_ = false;
  return DeliverPictureBy(codecsdk::kVideoCopyKeptPicture, keptTime_);
}

HRESULT CMCLLVideoDecoderBase::DeliverPictureBy(std::uint32_t copyCommand, std::int64_t time) noexcept {
  return platform::GuardResult([&] {
    const std::uint32_t lendCommand = LendCommandOf(copyCommand);
    const HRESULT hr = DeliverPicture(
        videoInfo_.Get(), fourCC_, destination_.Get(),
        [this, copyCommand, lendCommand](codecsdk::McFrameDescriptor& descriptor, codecsdk::McPictureLoan* loan) {
          if (loan && SendCommand(lendCommand, 0, loan, sizeof *loan) == 0) return 0u;
          return SendCommand(copyCommand, 0, &descriptor, sizeof descriptor);
        });
    if (hr != S_OK) return hr;
    // A picture that cannot carry its time would pass for the one before.
    return StampPictureTime(destination_.Get(), time);
  });
}

void CMCLLVideoDecoderBase::SetDestination(UINT fourCC, IRovaVideoFrame* destination) {
  // A FourCC of 0 asks for the stream's own format.
  fourCC_ = fourCC != 0 ? fourCC : videoInfo_->GetFourCC();
  destination_ = platform::ComPtr<IRovaVideoFrame>(destination);
}

void CMCLLVideoDecoderBase::WaitForDone(const wchar_t* slowWarning) {
  // Done must be reset before the request is signalled. The other way round, the thread could
  // answer in between, and the reset would erase that answer and leave the caller waiting.
  doneEvent_->Reset();
  requestEvent_->Set();
  while (doneEvent_->Wait(kSlowRequestMs) == WAIT_TIMEOUT) log_.Warn(L"%s", slowWarning);
}

void CMCLLVideoDecoderBase::ParseActualVideoInfoOnce() {
  // The flag is set after the first attempt whatever its request returned, so the format is read
  // back once per decoder.
  if (actualInfoParsed_) return;
  ParseActualVideoInfo();
  actualInfoParsed_ = true;
}

HRESULT CMCLLVideoDecoderBase::GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept try {
  status_ = S_FALSE;
  target_ = -1;
  SetDestination(fourCC, destination);
  if (SetOffered(false)) {
    // The decode thread waits while this thread takes the picture it read
    // ahead; neither has to wake the other first.
    status_ = TakeOfferedPicture();
  } else {
    WaitForDone(L"CMCLLVideoDecoderBase::GetNextVideoFrame() too slow");
  }
  ParseActualVideoInfoOnce();
  // The next picture is decoded while the caller works with this one; the
  // decoder's own format has been read back by now.
  if (readAheadAllowed_ && SUCCEEDED(status_)) readAheadEvent_->Set();
  return status_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMCLLVideoDecoderBase::GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC,
                                                   IRovaVideoFrame* destination) noexcept try {
  if (!destination) return E_POINTER;
  status_ = S_FALSE;
  target_ = target;
  delivered_ = false;
  reached_ = false;
  searchPicturesLeft_ = budget;
  pictureKept_ = false;
  SetDestination(fourCC, destination);
  if (budget > 0) WaitForDone(L"CMCLLVideoDecoderBase::GetTargetVideoFrame() too slow");
  ParseActualVideoInfoOnce();
  return status_;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMCLLVideoDecoderBase::Flush() noexcept try {
  // The reading ahead ends before the lock is asked for. Woken by the stop
  // from a picture it read ahead, the decode thread would otherwise read
  // and decode on, up to the stream's end, for as long as it takes the lock
  // back before this thread gets it.
  readAheadEvent_->Reset();
  stopEvent_->Set();
  CAutoLock hold(&lock_);
  stopEvent_->Reset();
  readAheadFailure_ = S_OK;
  SendCommand(codecsdk::kVideoFlush);
  SendCommand(codecsdk::kVideoResetParser);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMCLLVideoDecoderBase::Close() noexcept { return Flush(); }

HRESULT CMCLLVideoDecoderBase::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!videoInfo_) return E_INVALIDARG;
  videoInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CMCLLVideoDecoderBase::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!streamInfo_) return E_FAIL;
  streamInfo_.CopyTo(out);
  return S_OK;
}

void CMCLLVideoDecoderBase::ApplyDecoderAspectRatio() {
  const codecsdk::McSequenceRecord* sequence = nullptr;
  if (SendCommand(codecsdk::kVideoGetSequence, 0, static_cast<void*>(&sequence), sizeof sequence) != 0 || !sequence) {
    return;
  }
  log_.Info(L"decoder aspect rate idc %d, aspect ratio (%d/%d)", sequence->aspectIndicator, sequence->aspectX,
            sequence->aspectY);
  if (sequence->aspectX == 0 || sequence->aspectY == 0) return;
  const std::uint32_t divisor = std::gcd(sequence->aspectX, sequence->aspectY);
  RovaRatio ratio{static_cast<INT>(sequence->aspectX / divisor), static_cast<INT>(sequence->aspectY / divisor)};
  if (sequence->aspectIndicator >= 1 && sequence->aspectIndicator <= 16) {
    AspectRatioFromIndicator(static_cast<INT>(sequence->aspectIndicator), static_cast<INT>(sequence->width),
                             static_cast<INT>(sequence->height), &ratio, 0, 0);
  }
  const UINT64 decoderRatio = RovaMakePair(static_cast<UINT>(ratio.x), static_cast<UINT>(ratio.y));
  const UINT64 containerRatio = videoInfo_->GetDisplayAspectRatio();
  if (decoderRatio == containerRatio) return;
  log_.Info(
      L"the aspect rate of the container (%d/%d) does not match the aspect rate of the decoder (%d/%d), so it will "
      L"be overwritten by the decoder's one.",
      static_cast<INT>(containerRatio & 0xFFFFFFFFu), static_cast<INT>(containerRatio >> 32), ratio.x, ratio.y);
  (void)videoInfo_->SetDisplayAspectRatio(decoderRatio);  // both terms are above 0 here
}

void CMCLLVideoDecoderBase::ApplyNativeFormat(INT chromaFormat, INT bitDepth) {
  videoInfo_->SetChromaFormat(chromaFormat);
  videoInfo_->SetBitDepth(bitDepth);
  const UINT fourCC = ChooseNativeFourCC(chromaFormat, bitDepth);
  (void)videoInfo_->SetFourCC(fourCC);  // every native format is in the table
  LogNativeCodec(log_, fourCC);
}
