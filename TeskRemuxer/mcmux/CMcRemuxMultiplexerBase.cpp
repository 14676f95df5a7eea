/*
 * Carries elementary-stream units into an SDK multiplexer and its output into a file, leaving the
 * SDK-specific steps to the derived classes. Open builds FIFOs, multiplexer and writer, AddStream
 * registers a stream, Put announces each unit, and a derived Close frees the multiplexer and ends
 * in ReleaseOutput. The writer reports its errors through writerStatus_, which Put and
 * ReleaseOutput read, so a write failure surfaces at a later push or at the close. ResetForSplit
 * repeats the sequence for the next file with the remembered path, container and stream types.
 */
#include "TeskRemuxer/mcmux/CMcRemuxMultiplexerBase.h"

#include <algorithm>
#include <cstring>

#include "TeskRemuxer/streams/DemuxRecords.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "common/log/UrlForLog.h"
#include "platform/codecsdk/Mp4Mux.h"
#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

namespace {

// The video ring is 64 MiB with an 8 MiB margin, the audio ring 512 KiB with a 64 KiB margin. Each
// piece below is as long as its ring's margin.
constexpr std::uint32_t kVideoRing = 0x4000000;
constexpr std::uint32_t kVideoMargin = 0x800000;
constexpr std::uint32_t kAudioRing = 0x80000;
constexpr std::uint32_t kAudioMargin = 0x10000;
constexpr std::uint32_t kVideoPiece = 0x800000;
constexpr std::uint32_t kAudioPiece = 0x10000;
// Limits the time without progress, not the time for a whole unit, as the clock restarts after
// every piece.
constexpr ULONGLONG kFifoWaitLimitMs = 60000;

}  // namespace

CMcRemuxMultiplexerBase::CMcRemuxMultiplexerBase(const wchar_t* name, platform::Event* stop, ITeskLogger* logger,
                                                 Clock clock)
    : log_(logger),
      name_(name),
      stop_(stop),
      clock_(clock ? std::move(clock) : Clock([] { return platform::GetTickCount64(); })) {
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelperOverTeskLogger(logger, sdkLogger_.ReleaseAndGetAddressOf());
  // Built after the logger attempt above, because it takes whatever that left, null included.
  bridge_ = std::make_unique<CMcCallbackBridge>(sdkLogger_.Get(), false);
}

HRESULT CMcRemuxMultiplexerBase::Open(const wchar_t* basePath, INT sequence, INT overwrite,
                                      const void* containerParam) noexcept try {
  if (!basePath) return E_INVALIDARG;
  // One file at a time: as long as a multiplexer exists, even one left by an Open that failed
  // later on, Close or Abandon has to come first.
  if (HasSdkMultiplexer()) return E_UNEXPECTED;
  // Kept for ResetForSplit, which opens the next file from these three values.
  basePath_ = basePath;
  sequence_ = sequence;
  overwrite_ = overwrite;
  if (const HRESULT prepared =
          PrepareOutputFile(log_.Get(), basePath, overwrite, sequence, kRemuxOutputFileCodes, prepared_);
      FAILED(prepared))
    return prepared;

  videoFifo_.reset(new_fifo_buf(kVideoRing, kVideoMargin));
  audioFifo_.reset(new_fifo_buf(kAudioRing, kAudioMargin));
  if (!videoFifo_ || !audioFifo_) return E_OUTOFMEMORY;
  // Must precede the next step, which reads the container settings.
  KeepContainer(containerParam);
  if (const HRESULT made = NewSdkMultiplexer(CurrentPath()); FAILED(made)) return made;
  // Cleared before the writer gets its address; an error left from the last file would make Put
  // refuse every unit.
  writerStatus_ = S_OK;
  if (const HRESULT created = CreateWriteBehindFileWriter(log_.Get(), &writerStatus_, WritingPath().c_str(), writer_,
                                                          kRemuxFileWriterCodes);
      FAILED(created))
    return created;
  // The file is listed as soon as its writer exists, before it is finished.
  results_.push_back(CurrentPath());
  if (const int initialised = InitSdkStream(writer_->Stream()); initialised != 0) {
    log_.Error(L"%sInitStream error - ret : %d", SdkPrefix(), initialised);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  return AfterInit();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcRemuxMultiplexerBase::AddStream(bool video, INT mediaType) {
  FifoBuf* fifo = video ? videoFifo_.get() : audioFifo_.get();
  if (!HasSdkMultiplexer() || !fifo) return E_UNEXPECTED;
  // The type is recorded only after the SDK took the stream. As 0 means "no such stream", Put
  // refuses units for one that was not added.
  if (const HRESULT added = AddSdkStream(video, mediaType, fifo); FAILED(added)) return added;
  (video ? videoType_ : audioType_) = mediaType;
  return S_OK;
}

HRESULT CMcRemuxMultiplexerBase::AddDemuxVideoInfo(INT mediaType, const void*) noexcept try {
  return AddStream(true, mediaType);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcRemuxMultiplexerBase::AddDemuxAudioInfo(INT mediaType, const void*) noexcept try {
  return AddStream(false, mediaType);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcRemuxMultiplexerBase::SetVideoEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length,
                                                  UINT chunkFlags) noexcept try {
  return Put(true, sample, data, length, chunkFlags);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcRemuxMultiplexerBase::SetAudioEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length) noexcept
    try {
  return Put(false, sample, data, length, 0);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Answers S_OK for a unit taken, S_FALSE for one the multiplexer left out, and 1 when the stop
// event ends the wait for room; FAILED() catches none of these.
HRESULT CMcRemuxMultiplexerBase::Put(bool video, const SAMPLE_INFO* sample, const BYTE* data, UINT length,
                                     UINT chunkFlags) {
  FifoBuf* fifo = video ? videoFifo_.get() : audioFifo_.get();
  if (!HasSdkMultiplexer() || !fifo || !(video ? videoType_ : audioType_)) return E_UNEXPECTED;
  // An empty unit may come with null data; it skips the copying loop and is only announced.
  if (!sample || (length > 0 && !data)) return E_POINTER;
  // An earlier write error ends the run here instead of filling a file that cannot be completed.
  if (FAILED(writerStatus_.load())) return writerStatus_;
  // A unit the ring holds is read where it lies; only one longer than the
  // ring goes through the FIFO, waiting for room the multiplexer makes.
  const bool handedOver = length <= (video ? kVideoRing : kAudioRing);
  // A 70 MiB video unit exceeds the 64 MiB ring and is copied as eight pieces of 8 MiB and one of
  // 6 MiB; a 500 KiB audio unit fits its ring and is not copied.
  const std::uint32_t piece = video ? kVideoPiece : kAudioPiece;
  ULONGLONG since = clock_();
  for (UINT done = 0; !handedOver && done < length;) {
    const std::uint32_t bytes = std::min<std::uint32_t>(piece, length - done);
    if (std::uint8_t* room = fifo->write.request(&fifo->write, bytes)) {
      std::memcpy(room, data + done, bytes);
      fifo->write.confirm(&fifo->write, bytes);
      done += bytes;
      since = clock_();
      continue;
    }
    // The wait of 1 ms serves both as the stop check and as the pause before the next request for
    // room.
    if (stop_ && stop_->Wait(1) == WAIT_OBJECT_0) return 1;
    if (clock_() - since > kFifoWaitLimitMs) {
      log_.Warn(L"%s::%s() timeout", name_.c_str(), video ? L"SetVideoEsBuffer" : L"SetAudioEsBuffer");
      return TESK_REMUX_E_MUXER_TIMEOUT;
    }
  }
  // Works on a copy, because PrepareSample may shift the times and the caller's record must stay
  // as it is; the warning below therefore logs the unshifted start.
  SAMPLE_INFO record = *sample;
  record.cbSize = length;
  PrepareSample(record);
  // The sample record is the announcement's layout, with room for the form
  // of the unit's bytes.
  static_assert(sizeof record == sizeof(platform::codecsdk::McMuxUnitInfo));
  platform::codecsdk::McMuxUnitInfo announced{};
  std::memcpy(&announced, &record, sizeof announced);
  // These two fields are set after the copy, which would otherwise overwrite them. Null data tells
  // that the bytes went through the FIFO.
  announced.lengthPrefixed = chunkFlags & DMUX_CHUNK_LENGTH_PREFIXED ? 1 : 0;
  announced.data = handedOver ? data : nullptr;
  // The announcement follows the bytes, so a unit sent through the FIFO is complete there when the
  // multiplexer hears of it.
  const std::uint32_t answer =
      fifo->write.auxInfo(&fifo->write, 0, platform::codecsdk::McMuxUnitCode, &announced, sizeof announced);
  if (answer == platform::codecsdk::McMuxUnitRefused) {
    log_.Warn(L"%s %s ES unit left out, PTS : %I64d", name_.c_str(), video ? L"video" : L"audio", sample->rtStart);
    return S_FALSE;
  }
  if (answer != 0) {
    log_.Error(L"%s %s ES stream push failed() : %d", name_.c_str(), video ? L"video" : L"audio",
               static_cast<INT>(answer));
    // A writer error says more than the refusal it may have caused, so it is answered first.
    return FAILED(writerStatus_.load()) ? writerStatus_.load() : TESK_REMUX_E_MUXER_REFUSED;
  }
  // Only accepted units count, so a unit left out does not enter the MP4 size estimate.
  Counted(length);
  return writerStatus_;
}

// The derived class must have freed its multiplexer before this call, since that uses both the
// FIFOs and the writer's stream.
HRESULT CMcRemuxMultiplexerBase::ReleaseOutput(HRESULT result, bool abandoned) {
  videoFifo_.reset();
  audioFifo_.reset();
  if (writer_) {
    const HRESULT closed = writer_->Close();
    // An error from finishing the multiplexer came first and is not replaced by the writer's
    // closing error.
    if (FAILED(closed) && SUCCEEDED(result)) result = closed;
    writer_.reset();
  }
  // The writer's recorded status overrides every earlier result. It is read after the writer's
  // Close, so errors up to that point are included.
  if (FAILED(writerStatus_.load())) result = writerStatus_;
  // Only a finished file takes its name.
  if (abandoned || FAILED(result))
    prepared_.Discard(log_.Get());
  else if (const HRESULT named = prepared_.Keep(log_.Get()); FAILED(named))
    result = named;
  return result;
}

HRESULT CMcRemuxMultiplexerBase::ResetForSplit() noexcept try {
  // If the current file cannot be finished, no next one is opened.
  if (const HRESULT closed = Close(); FAILED(closed)) return closed;
  const INT video = videoType_;
  const INT audio = audioType_;
  // Cleared so that each type returns only when its stream is accepted again; if the Open below
  // fails, both stay 0 and later units are refused.
  videoType_ = audioType_ = 0;
  // Open stores the raised number, so repeated splits go on counting: 0, 1, 2.
  const HRESULT opened = Open(basePath_.c_str(), sequence_ + 1, overwrite_, Container());
  if (FAILED(opened)) return opened;
  const HRESULT videoAdded = video ? AddStream(true, video) : S_OK;
  if (FAILED(videoAdded)) log_.Error(L"video stream not added to the next file : %08x", videoAdded);
  // Audio is tried only after video went well, so the error returned is the first one met.
  const HRESULT audioAdded = SUCCEEDED(videoAdded) && audio ? AddStream(false, audio) : S_OK;
  if (FAILED(audioAdded)) log_.Error(L"audio stream not added to the next file : %08x", audioAdded);
  if (const HRESULT added = FAILED(videoAdded) ? videoAdded : audioAdded; FAILED(added)) {
    (void)Abandon();  // a file without all the streams of the run is not kept; it answers S_OK
    return added;
  }
  return opened;
} catch (...) {
  return platform::ResultOfCurrentException();
}

std::int64_t CMcRemuxMultiplexerBase::WriterSize() const noexcept { return writer_ ? writer_->Size() : 0; }

std::int64_t CMcRemuxMultiplexerBase::GetCurrentOutputFileSize() noexcept { return WriterSize(); }

HRESULT CMcRemuxMultiplexerBase::GetCurrentOutputFilePath(const wchar_t** path) noexcept try {
  if (!path) return E_POINTER;
  *path = CurrentPath().c_str();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CMcRemuxMultiplexerBase::GetResultOutputFileCount() noexcept { return static_cast<INT>(results_.size()); }

HRESULT CMcRemuxMultiplexerBase::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  // The cast turns a negative index into a large number, -1 into 4294967295, so one comparison
  // refuses both ends.
  if (static_cast<std::size_t>(static_cast<UINT>(index)) >= results_.size()) return E_INVALIDARG;
  *path = results_[static_cast<std::size_t>(index)].c_str();
  return S_OK;
}
