/*
 * Queues the caller's samples per stream for a writer thread, so that a put waits only while its
 * stream has no room. Parameters and streams are taken first; Start then gives the thread its own
 * list of the streams and waits until the output is open. After that, quitRequest_ ends puts from
 * either side and result_ holds the failure they report. Flush puts an end mark on each stream and
 * waits for the thread to signal its end, while Close joins the thread before it finishes the file
 * and drops the streams.
 */
#include "ZemMuxer/instance/CZemMuxerImpl.h"

#include <unistd.h>

#include <cstring>

#include "ZemMuxer/framework/MuxTrace.h"
#include "platform/text/Path.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Thread.h"

namespace {

constexpr DWORD kStartWaitMs = 20000;
constexpr DWORD kFlushWaitMs = 180000;
constexpr DWORD kFreeWaitMs = 100;
constexpr int kPutTries = 1000;
constexpr int kOpticalVideoPutTries = 3000;
constexpr std::int64_t kTicks = 90000;
// 2^32 ticks, half the range of a 33-bit clock: a forward step of this size or more is taken as a
// step back.
constexpr std::int64_t kHalfClock = std::int64_t{1} << 32;
constexpr std::uint32_t kEstimatedIndexBytes = 62;

double Seconds(std::int64_t ticks) { return ticks == -1 ? -1.0 : static_cast<double>(ticks) / kTicks; }

}  // namespace

CZemMuxerImpl::CZemMuxerImpl(MuxerEnvironment environment) : environment_(std::move(environment)) {}

// After an explicit Close the thread is no longer joinable, so this second pass has nothing to
// wait for.
CZemMuxerImpl::~CZemMuxerImpl() { (void)Close(); }

HRESULT CZemMuxerImpl::TakeParameters(const tagZemSystemStreamInfo& info) {
  parameters_ = {};
  if ((info.Flags & ZemMuxerOption_LongLayout) != 0) {
    parameters_ = info;
  } else {
    // Without the long-layout flag nothing from Unused44 onwards is read from the caller's record;
    // those fields keep the values of the reset above.
    std::memcpy(&parameters_, &info, offsetof(tagZemSystemStreamInfo, Unused44));
  }
  outputKind_ = parameters_.OutputType;
  // The text is copied: the caller's pointer is not kept.
  outputPath_ = parameters_.pOutputPath != nullptr ? parameters_.pOutputPath : L"";
  parameters_.pOutputPath = nullptr;
  splitSizeKiB_ = parameters_.SplitSizeKB;
  reserve_ = parameters_.FreeSpaceReserve;
  // With an empty path the drive check is skipped and drive_ is left as it was.
  if (!outputPath_.empty()) {
    const HRESULT checked = CheckDrive(platform::PathFromWide(outputPath_), environment_.volume,
                                       environment_.writeProbe, splitSizeKiB_, reserve_, drive_);
    if (FAILED(checked)) return checked;
  }
  log_ = CLogWriter::Start();
  return S_OK;
}

HRESULT CZemMuxerImpl::AddVideoStream(int index, const tagZemVideoStreamInfo& info) {
  auto stream = CMuxStream::MakeVideo(info, index, (parameters_.Flags & ZemMuxerOption_FrameJoining) != 0);
  std::lock_guard hold(streamsLock_);
  streams_.push_back(std::move(stream));
  return S_OK;
}

HRESULT CZemMuxerImpl::AddAudioStream(int index, const tagZemAudioStreamInfo& info) {
  auto stream = CMuxStream::MakeAudio(info, index);
  std::lock_guard hold(streamsLock_);
  streams_.push_back(std::move(stream));
  return S_OK;
}

// The index counts the streams of one kind in the order they were added, not the index given when
// adding. With video, audio, video added, video index 1 is the third entry.
std::shared_ptr<CMuxStream> CZemMuxerImpl::FindStream(bool video, int index) {
  std::lock_guard hold(streamsLock_);
  int seen = 0;
  for (const auto& stream : streams_) {
    if ((stream->kind() == CMuxStream::kVideo) != video) continue;
    if (seen++ == index) return stream;
  }
  return nullptr;
}

HRESULT CZemMuxerImpl::Start() {
  if (thread_.joinable()) return S_FALSE;
  stopEvent_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  readyEvent_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  endedEvent_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  std::shared_ptr<CMuxStream> firstVideo;
  {
    std::lock_guard hold(streamsLock_);
    // The list is copied, so a stream added after Start is not in writing_.
    writing_ = streams_;
    for (const auto& stream : streams_) {
      if (stream->kind() == CMuxStream::kVideo && !firstVideo) firstVideo = stream;
    }
  }
  // About 33.4 ms, used when there is no video stream or its rate has a zero term. A rate of 25/1
  // gives 0.04 s instead.
  double frameSeconds = 1001.0 / 30000.0;
  if (firstVideo && firstVideo->video().FrameRateNumerator != 0 && firstVideo->video().FrameRateDenominator != 0) {
    frameSeconds =
        static_cast<double>(firstVideo->video().FrameRateDenominator) / firstVideo->video().FrameRateNumerator;
  }
  timing_ = std::make_unique<SampleTiming>(frameSeconds);
  thread_ = std::thread([this] { Run(); });
  // The event alone is not enough: writerState_ must also be 1, otherwise the thread is stopped
  // and the start fails.
  if (readyEvent_->Wait(kStartWaitMs) == WAIT_OBJECT_0 && writerState_ == 1) return S_OK;
  // A thread that might still open the output later is not left behind.
  StopThread();
  return E_FAIL;
}

// A quit without a failure, as Flush causes, leaves result_ at S_OK; a put refused for that reason
// must still fail, hence E_FAIL. The value is read once so that the test and the return agree.
HRESULT CZemMuxerImpl::StoredFailure() const {
  const HRESULT result = result_;
  return FAILED(result) ? result : E_FAIL;
}

bool CZemMuxerImpl::TimeGoesBack(CMuxStream& stream, bool video, const tagZemMediaSample& sample) {
  // Decoding order is what must not go back: the DTS of video (its PTS
  // may, with B frames), the PTS of audio; 33-bit wrap counts as forward.
  const std::int64_t time = video ? sample.Dts : sample.Pts;
  if (time < 0) return false;
  const std::int64_t last = stream.lastInputTime;
  // After 8589934591 a time of 0 differs by 1 once wrapped and passes. After 1800 a time of 900
  // wraps to 8589933692, above 4294967296, and is refused. An equal time passes.
  return last >= 0 && SampleTiming::Wrap((time - last) % SampleTiming::kWrap) >= kHalfClock;
}

HRESULT CZemMuxerImpl::PutSample(bool video, int index, const tagZemMediaSample* record) {
  if (!writerOpen_) return E_POINTER;
  if (record == nullptr) {
    if (video) platform::WriteDebugOutput(L"pStreamData = NULL\n");
    return E_INVALIDARG;
  }
  const std::shared_ptr<CMuxStream> stream = FindStream(video, index);
  // The streams go at a close on another thread: a put that meets that
  // close is told the handle is gone, not that its stream is unknown.
  if (!stream) return writerOpen_ ? E_INVALIDARG : E_POINTER;
  // A sample without data is the end mark of its stream, so it goes in without the size, quit and
  // time checks below.
  if (record->pData == nullptr) return stream->Push(nullptr);
  if (record->Length < 0) {
    QueueWarning(
        platform::FormatWide(L"Put%sStream refused a sample of %d bytes", video ? L"Video" : L"Audio", record->Length));
    return E_INVALIDARG;
  }

  if (video && drive_.fileSystemCapKiB != 0 && (parameters_.Flags & ZemMuxerOption_NoSizeSplit) != 0) {
    std::lock_guard hold(writerLock_);
    std::uint64_t low = 0;
    if (OutputPosition(low)) {
      // The index is counted at 62 bytes a sample: 100000 samples add 6200000 bytes. The sum is in
      // bytes and is divided by 1024 because the cap is in KiB.
      const std::uint64_t estimate = kEstimatedIndexBytes * std::uint64_t{stream->SampleCount()};
      if ((low + estimate + record->Size) / 1024 >= drive_.fileSystemCapKiB) {
        MuxTrace(L"[%x] #### PutVideoStream disk-full warning currentSize %d estimate moov size %d limit size %d\n",
                 static_cast<int>(::gettid()), static_cast<int>(low / 1024), static_cast<int>(estimate / 1024),
                 static_cast<int>(drive_.fileSystemCapKiB));
        HRESULT expected = S_OK;
        // Only S_OK is replaced, so an earlier failure is kept. The quit check below then makes
        // this same put return the stored code.
        result_.compare_exchange_strong(expected, ZEM_E_DISK_FULL);
        quitRequest_ = true;
      }
    }
  }
  if (quitRequest_) return StoredFailure();
  if (TimeGoesBack(*stream, video, *record)) {
    QueueWarning(platform::FormatWide(L"Put%sStream time goes back: %I64d", video ? L"Video" : L"Audio",
                                      static_cast<LONGLONG>(video ? record->Dts : record->Pts)));
    return E_INVALIDARG;
  }

  UMC::MediaData sample;
  sample.AttachBuffer(const_cast<std::uint8_t*>(record->pData), static_cast<std::uint64_t>(record->Length));
  sample.SetDataSize(static_cast<std::uint64_t>(record->Length));
  // A frame type of 5 or more is passed on as 0.
  sample.SetFrameType(record->FrameType < 5 ? static_cast<std::int32_t>(record->FrameType) : 0);
  double start = Seconds(record->Pts);
  double end = video ? Seconds(record->Dts) : 0.0;
  timing_->Normalise(sample.GetFrameType(), start, end);
  sample.SetTimes(start, end);
  if (record->ShownFrom != 0) {
    std::lock_guard hold(chapterLock_);
    pendingShownFrom_ = timing_->Moved(Seconds(record->ShownFrom));
  }
  const HRESULT pushed = Push(*stream, sample, video);
  // Only an accepted sample moves the mark, so a put that ran out of room can be repeated with the
  // same sample. The raw ticks are stored because TimeGoesBack compares raw ticks.
  if (pushed == S_OK) stream->lastInputTime = video ? record->Dts : record->Pts;
  return pushed;
}

HRESULT CZemMuxerImpl::Push(CMuxStream& stream, UMC::MediaData& sample, bool video) {
  // Each try may wait 100 ms for room, so a put gives up after about 100 seconds, or 300 seconds
  // for video on an optical drive.
  const int tries = video && drive_.optical ? kOpticalVideoPutTries : kPutTries;
  HRESULT pushed = E_OUTOFMEMORY;
  for (int attempt = 0; attempt < tries; ++attempt) {
    // Checked before every try, so that a Flush, a Close or a full disk ends a put that is waiting
    // for room.
    if (quitRequest_) {
      platform::WriteDebugOutput(video ? L"PutVideoStream detect quit signal\n"
                                       : L"PutAudioStream detect quit signal\n");
      return E_FAIL;
    }
    pushed = stream.Push(&sample);
    // Lack of room is the one result worth another try; success and other errors leave the loop at
    // once.
    if (pushed != E_OUTOFMEMORY) break;
    if (environment_.clock->WaitFree(stream.queue(), kFreeWaitMs) != 0) {
      WriteMuxTrace(video ? L"PutVideoStream E_OUTOFMEMORY Wait(100)\n" : L"PutAudioStream E_OUTOFMEMORY Wait(100)\n");
    }
  }
  if (pushed == E_OUTOFMEMORY) {
    if (video) {
      MuxTrace(L"PutVideoStream Failed timeout. %.4f last error %x\n", sample.GetStartTime(), static_cast<int>(pushed));
    } else {
      MuxTrace(L"PutAudioStream Error %x\n", static_cast<int>(pushed));
    }
  } else if (pushed == E_INVALIDARG) {
    QueueWarning(platform::FormatWide(L"PutAudioStream no ADTS header at %.3f", sample.GetStartTime()));
  }
  return pushed;
}

HRESULT CZemMuxerImpl::SetChapter(const tagZemChapterInfo& chapter) {
  if (outputKind_ != ZemOutput_Mp4 && outputKind_ != ZemOutput_Mp4System) return E_NOTIMPL;
  if (!writerOpen_) return E_POINTER;
  std::lock_guard hold(chapterLock_);
  // The title is copied into the pending entry, with a null title kept as empty text. A start of
  // 180000 becomes 2.0 seconds.
  pendingChapters_.emplace_back(static_cast<double>(chapter.Start) / kTicks,
                                chapter.pTitle != nullptr ? chapter.pTitle : L"");
  return S_OK;
}

HRESULT CZemMuxerImpl::SetShownUntil(std::int64_t time) {
  if (outputKind_ != ZemOutput_Mp4 && outputKind_ != ZemOutput_Mp4System) return E_NOTIMPL;
  if (!writerOpen_) return E_POINTER;
  if (time <= 0) return E_INVALIDARG;
  std::lock_guard hold(chapterLock_);
  pendingShownUntil_ = timing_->Moved(Seconds(time));
  return S_OK;
}

HRESULT CZemMuxerImpl::Flush() {
  platform::WriteDebugTrace(L"ZemMuxerFlush\n");
  if (!thread_.joinable()) return S_OK;
  // This flag sets a flush apart from StopThread, which clears it; both raise quitRequest_.
  flushRequest_ = true;
  quitRequest_ = true;
  std::vector<std::shared_ptr<CMuxStream>> streams;
  {
    std::lock_guard hold(streamsLock_);
    // Working on a copy keeps streamsLock_ free during the pushes and the long wait; puts need
    // that lock to find their stream.
    streams = streams_;
  }
  // A stream always takes its end mark.
  for (const auto& stream : streams) (void)stream->Push(nullptr);
  const ULONGLONG began = platform::GetTickCount64();
  // The event is of the manual kind: once set it stays set, and a repeated Flush returns result_
  // without waiting. A timeout leaves the thread running, to be joined by StopThread.
  const DWORD waited = endedEvent_->Wait(kFlushWaitMs);
  MuxTrace(L"CZemMuxerImpl::Flush() dwResult = %d %d msec.\n", static_cast<int>(waited),
           static_cast<int>(platform::GetTickCount64() - began));
  if (waited != WAIT_OBJECT_0) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  return result_;
}

void CZemMuxerImpl::StopThread() {
  if (!thread_.joinable()) return;
  quitRequest_ = true;
  flushRequest_ = false;
  abort_ = false;
  stopEvent_->Set();
  // Unlike the wait in Flush, this join has no time limit.
  thread_.join();
}

HRESULT CZemMuxerImpl::Close() {
  // The thread must have ended first, since FinishFile and the clearing of writing_ would
  // otherwise run beside it.
  StopThread();
  FinishFile();
  std::lock_guard hold(streamsLock_);
  // A put that has already found its stream holds it by its own shared_ptr, so clearing the list
  // does not free the stream under it.
  streams_.clear();
  writing_.clear();
  log_.reset();
  return S_OK;
}
