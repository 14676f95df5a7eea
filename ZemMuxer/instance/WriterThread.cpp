// The muxer instance's writer thread: opening the output, the writing loop
// and finishing the file.

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cwctype>
#include <span>
#include <utility>

#include "ZemMuxer/framework/MuxTrace.h"
#include "ZemMuxer/instance/CZemMuxerImpl.h"
#include "ZemMuxer/instance/Mp4OutputSetup.h"
#include "ZemMuxer/utilities/H264FrameType.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/win/ErrnoResult.h"
#include "platform/win/Thread.h"

namespace {

constexpr DWORD kCycleMs = 10;
constexpr DWORD kFirstCheckIntervalMs = 5000;
constexpr std::uint64_t kDefaultReserve = 0x4000000;
constexpr std::uint64_t kPlentyFree = 1073741824;
constexpr std::uint64_t kEnoughFree = 524288000;
constexpr int kRetryLimit = 9999;
constexpr int kVerboseCycles = 3;
// 2^33 ticks of 90 kHz, about 26.5 hours, after which sample times start again from 0.
constexpr std::int64_t kClock = std::int64_t{1} << 33;
constexpr std::size_t kLongestPath = 520;

// Cuts towards zero: 0.5 s gives 45000, and a missing time of -1 gives -90000, which Align filters
// out with its test for u >= 0.
std::int64_t Ticks(double seconds) { return static_cast<std::int64_t>(seconds * 90000.0); }

// Whether time t comes before best, reading both on the 33-bit clock.
bool Earlier(std::int64_t t, std::int64_t best) {
  // The first test catches t just before the wrap and best just after it: t = 2^33 - 1000 and best
  // = 1000 give 2^33 - 2000, so t is earlier. With the two swapped the step falls below the lower
  // bound and t is later. The margin is about 3 s of ticks. Equal times are not earlier, so the
  // stream with the lower index wins a tie in WriteLoop.
  const std::int64_t step = t - best;
  return step >= kClock - 269999 || (step >= -(kClock - 270000) && step < 0);
}

std::wstring LowerExtension(const std::wstring& path) {
  std::wstring extension = platform::WideFromPath(platform::PathFromWide(path).extension());
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return extension;
}

}  // namespace

// Body of the writer thread. Both outcomes of the opening store writerState_ before they set
// readyEvent_, so whoever wakes on the event reads a settled state, and a failed open has its
// error in result_ by then. endedEvent_ comes last, when the file is finished and the taken
// samples are returned.
void CZemMuxerImpl::Run() {
  platform::SetCurrentThreadName(L"ZemMuxerWriter");
  for (const auto& stream : writing_) {
    stream->ClearSampleCount();
    stream->queue().Reset();
  }
  timing_->NewFile();
  const HRESULT opened = OpenOutput();
  if (SUCCEEDED(opened)) {
    writerState_ = 1;
    writerOpen_ = true;
    readyEvent_->Set();
    WriteLoop();
  } else {
    MuxTrace(L"CZemMuxerImpl cannot open the output: %x\n", static_cast<int>(opened));
    result_ = opened;
    writerState_ = 2;
    quitRequest_ = true;
    readyEvent_->Set();
  }
  // Also reached after a failed open, where no muxer was stored and the call returns without
  // touching result_.
  FinishFile();
  // Leaving the loop on a stop or an error can leave a stream with a sample still taken from its
  // queue.
  for (const auto& stream : writing_) stream->GiveBack();
  endedEvent_->Set();
}

// Picks the container. A kind set explicitly wins; otherwise the first video stream's type and the
// file extension decide. For example, type 18 goes to a transport stream with .m2ts, to MP4 with
// .mp4 and to a program stream with .avi or no extension.
HRESULT CZemMuxerImpl::OpenOutput() {
  if (outputPath_.empty()) return E_FAIL;
  std::shared_ptr<CMuxStream> video;
  std::shared_ptr<CMuxStream> audio;
  std::shared_ptr<CMuxStream> firstVideo;
  for (const auto& stream : writing_) {
    const bool isVideo = stream->kind() == CMuxStream::kVideo;
    if (isVideo && !firstVideo) firstVideo = stream;
    // MP4 and program streams take one video and one audio stream, those numbered 0. firstVideo is
    // noted before this test because it only serves the choice of container, and a transport
    // stream takes every entry of writing_.
    if (stream->number() != 0) continue;
    if (isVideo && !video) video = stream;
    if (!isVideo && !audio) audio = stream;
  }
  const std::uint32_t kind = outputKind_;
  if (kind == ZemOutput_ProgramStream) return OpenProgramStream(video, audio);
  if (kind == ZemOutput_TransportStream) return OpenTransportStream();
  // Choosing by type needs a video stream, so audio alone can be written only when the kind is
  // given explicitly.
  if (kind != ZemOutput_Mp4 && kind != ZemOutput_Mp4System) {
    if (!firstVideo) return E_INVALIDARG;
    const std::wstring extension = LowerExtension(outputPath_);
    switch (firstVideo->video().VideoType) {
      case 18:
        if (extension == L".m2ts" || extension == L".mts" || extension == L".m2t") return OpenTransportStream();
        if (extension != L".mp4") return OpenProgramStream(video, audio);
        break;
      case 384:
        if (extension != L".mp4") return OpenTransportStream();
        break;
      case 17:
        return OpenProgramStream(video, audio);
      default:
        return E_INVALIDARG;
    }
  }
  if (!video && !audio) return E_INVALIDARG;
  return OpenMp4(video, audio);
}

// Builds muxer and byte sink as locals and stores them in the members only when Init has
// succeeded. An early return therefore destroys them and leaves the members as they were, which is
// how FinishFile recognises that nothing was opened.
HRESULT CZemMuxerImpl::OpenMp4(const std::shared_ptr<CMuxStream>& video, const std::shared_ptr<CMuxStream>& audio) {
  std::unique_ptr<UMC::CMP4MuxerExMan> muxer = environment_.makeMp4Muxer();
  auto writer = std::make_unique<UMC::CFileCacheWriter>();
  UMC::FileWriterParams writerParams;
  writerParams.fileName = outputPath_;
  if (writer->Init(&writerParams) != UMC::UMC_OK) {
    const int error = writer->LastWriteError();
    return error != 0 ? platform::HResultFromErrno(error) : E_FAIL;
  }
  const tagZemVideoStreamInfo* videoRecord = video ? &video->video() : nullptr;
  const tagZemAudioStreamInfo* audioRecord = audio ? &audio->audio() : nullptr;
  UMC::sVideoStreamInfo videoTrack;
  UMC::sAudioStreamInfo audioTrack;
  UMC::TrackParams tracks[2];
  // Tracks are packed without gaps: video takes entry 0 when present and audio the next one, so
  // audio alone is entry 0.
  std::int32_t count = 0;
  if (videoRecord != nullptr) {
    videoTrack = Mp4VideoTrack(*videoRecord);
    tracks[count].type = UMC::VIDEO_TRACK;
    tracks[count].videoInfo = &videoTrack;
    tracks[count].bufferParams.preferredInputSize = Mp4VideoBufferBytes(*videoRecord);
    tracks[count++].bufferParams.numberOfFrames = 4;
  }
  if (audioRecord != nullptr) {
    audioTrack = Mp4AudioTrack(*audioRecord);
    tracks[count].type = UMC::AUDIO_TRACK;
    tracks[count].audioInfo = &audioTrack;
    tracks[count].bufferParams.preferredInputSize = 100000;
    tracks[count++].bufferParams.numberOfFrames = 3;
  }
  UMC::MP4MuxerExParams params;
  params.systemType = UMC::MP4_ATOM_STREAM;
  params.flags = (parameters_.Flags & ZemMuxerOption_NoFastStart) != 0 ? 0 : UMC::kMp4MovieFirst;
  params.trackCount = count;
  params.tracks = tracks;
  params.dataWriter = writer.get();
  params.extraFlags = Mp4WriterOptions(parameters_.Flags);
  params.splitSizeKiB = Mp4SplitSizeKiB(splitSizeKiB_, videoRecord != nullptr, params.extraFlags);
  params.statusCallback = &TranslateMp4Status;
  // The instance travels as an integer and is turned back into a pointer in TranslateMp4Status, so
  // it must outlive the muxer's last status call.
  params.callbackContext = reinterpret_cast<std::uintptr_t>(this);
  params.namingStyle = 0;
  params.outputPath = outputPath_.substr(0, kLongestPath);
  params.expectedFrameCount = Mp4ExpectedFrames(params.splitSizeKiB, parameters_.Flags, videoRecord, audioRecord);
  params.extraReserve = static_cast<std::int32_t>(parameters_.Mp4ExtraValue);
  // Fitted before the first file opens, so every file has the same scale.
  muxer->SetTimeScale(Mp4TimeScale(muxer->GetTimeScale(), videoRecord, audioRecord));
  if (muxer->Init(&params) != UMC::UMC_OK) return E_FAIL;
  // Replaces an automatic choice by the container really opened. While it stands, another
  // OpenOutput takes this kind without looking at type or extension.
  outputKind_ = ZemOutput_Mp4System;
  hasVideo_ = videoRecord != nullptr;
  std::lock_guard hold(writerLock_);
  mp4_ = std::move(muxer);
  dataWriter_ = std::move(writer);
  return S_OK;
}

HRESULT CZemMuxerImpl::OpenTransportStream() {
  if (writing_.empty()) return E_INVALIDARG;
  auto writer = std::make_unique<UMC::CFileCacheWriter>();
  UMC::FileWriterParams writerParams;
  writerParams.fileName = outputPath_;
  if (writer->Init(&writerParams) != UMC::UMC_OK) {
    const int error = writer->LastWriteError();
    return error != 0 ? platform::HResultFromErrno(error) : E_FAIL;
  }
  std::vector<UMC::sVideoStreamInfo> videoTracks;
  std::vector<UMC::sAudioStreamInfo> audioTracks;
  // The track entries point into these two vectors. Without room for every stream up front, a
  // later emplace_back could move the elements and leave earlier entries pointing at freed memory.
  videoTracks.reserve(writing_.size());
  audioTracks.reserve(writing_.size());
  std::vector<UMC::TrackParams> tracks(writing_.size());
  for (std::size_t index = 0; index < writing_.size(); ++index) {
    const CMuxStream& stream = *writing_[index];
    UMC::TrackParams& track = tracks[index];
    if (stream.kind() == CMuxStream::kVideo) {
      UMC::sVideoStreamInfo& info = videoTracks.emplace_back(Mp4VideoTrack(stream.video()));
      // Stream ids count up separately for each kind: the second video stream gets 0xE1 and the
      // second audio stream 0xC1, whatever their order in writing_.
      info.streamId = 0xE0 + static_cast<std::int32_t>(videoTracks.size() - 1);
      track.type = UMC::VIDEO_TRACK;
      track.videoInfo = &info;
      track.bufferParams.preferredInputSize = 2000000;
      track.bufferParams.numberOfFrames = 8;
    } else {
      UMC::sAudioStreamInfo& info = audioTracks.emplace_back(Mp4AudioTrack(stream.audio()));
      info.streamId = 0xC0 + static_cast<std::int32_t>(audioTracks.size() - 1);
      track.type = UMC::AUDIO_TRACK;
      track.audioInfo = &info;
      track.bufferParams.preferredInputSize = 100000;
      track.bufferParams.numberOfFrames = 3;
    }
  }
  UMC::MPEG2MuxerParams params;
  params.systemType = UMC::MPEG2_TRANSPORT_STREAM;
  params.pmtPid = 256;
  params.trackCount = static_cast<std::int32_t>(tracks.size());
  params.tracks = tracks.data();
  params.dataWriter = writer.get();
  auto muxer = std::make_unique<UMC::MPEG2Muxer>();
  const UMC::Status initialised = muxer->Init(&params);
  // Parameters the muxer refuses are told apart from other failures, so the caller can see that
  // the streams do not fit the container.
  if (initialised != UMC::UMC_OK) return initialised == UMC::UMC_ERR_INVALID_PARAMS ? E_INVALIDARG : E_FAIL;
  outputKind_ = ZemOutput_TransportStream;
  hasVideo_ = !videoTracks.empty();
  std::lock_guard hold(writerLock_);
  mpeg2_ = std::move(muxer);
  dataWriter_ = std::move(writer);
  return S_OK;
}

HRESULT CZemMuxerImpl::OpenProgramStream(const std::shared_ptr<CMuxStream>& video,
                                         const std::shared_ptr<CMuxStream>& audio) {
  if (!video || !audio) return E_INVALIDARG;
  auto writer = std::make_unique<UMC::CFileCacheWriter>();
  UMC::FileWriterParams writerParams;
  writerParams.fileName = outputPath_;
  if (writer->Init(&writerParams) != UMC::UMC_OK) {
    const int error = writer->LastWriteError();
    return error != 0 ? platform::HResultFromErrno(error) : E_FAIL;
  }
  UMC::sAudioStreamInfo audioTrack = Mp4AudioTrack(audio->audio());
  audioTrack.streamId = 0xC0;
  UMC::sVideoStreamInfo videoTrack = Mp4VideoTrack(video->video());
  videoTrack.streamId = 0xE0;
  UMC::TrackParams tracks[2];
  tracks[0].type = UMC::AUDIO_TRACK;
  tracks[0].audioInfo = &audioTrack;
  tracks[0].bufferParams.preferredInputSize = 100000;
  tracks[0].bufferParams.numberOfFrames = 3;
  tracks[1].type = UMC::VIDEO_TRACK;
  tracks[1].videoInfo = &videoTrack;
  tracks[1].bufferParams.preferredInputSize = 2000000;
  tracks[1].bufferParams.numberOfFrames = 8;
  UMC::MPEG2MuxerParams params;
  params.systemType = UMC::MPEG2_PROGRAMM_STREAM;
  params.pmtPid = 256;
  params.trackCount = 2;
  params.tracks = tracks;
  params.dataWriter = writer.get();
  auto muxer = std::make_unique<UMC::MPEG2Muxer>();
  const UMC::Status initialised = muxer->Init(&params);
  if (initialised != UMC::UMC_OK) return initialised == UMC::UMC_ERR_INVALID_PARAMS ? E_INVALIDARG : E_FAIL;
  outputKind_ = ZemOutput_ProgramStream;
  // Set without a test because the function has already returned when there is no video.
  hasVideo_ = true;
  std::lock_guard hold(writerLock_);
  mpeg2_ = std::move(muxer);
  dataWriter_ = std::move(writer);
  return S_OK;
}

// MP4 output is asked through the muxer, MPEG-2 output through its byte sink. position stays
// untouched when neither knows it, so the caller's start value stands.
bool CZemMuxerImpl::OutputPosition(std::uint64_t& position) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  const bool known = mp4_          ? mp4_->GetPosition(&low, &high) == UMC::UMC_OK
                     : dataWriter_ ? dataWriter_->GetPosition(&low, &high) == UMC::UMC_OK
                                   : false;
  // The halves join into one 64-bit offset: high = 1 and low = 5 give 4294967301.
  if (known) position = (std::uint64_t{high} << 32) | low;
  return known;
}

// Marks the run as aborted, so that WriteLoop ends with MuxStatus_Abort. It does not leave the
// loop itself: the callers in WriteLoop must break after it.
void CZemMuxerImpl::Fail(HRESULT error) {
  abort_ = true;
  quitRequest_ = true;
  // The cast to 32 unsigned bits keeps the sign from spreading: E_FAIL arrives as 0x80004005, not
  // as 0xFFFFFFFF80004005.
  Notify(MuxStatus_Error, static_cast<std::uint32_t>(error));
  result_ = error;
}

// Returns true when writing must end, with Fail already called. Otherwise it sets the time of the
// next check and may switch on the track log for a few cycles. When the volume cannot tell its
// free space, writing goes on and the interval stays as it was.
bool CZemMuxerImpl::FreeSpaceShort(ULONGLONG& nextCheck, DWORD& interval, int& verboseCycles) {
  const std::uint64_t reserve = reserve_ != 0 ? reserve_ : kDefaultReserve;
  if (const auto free = environment_.volume.AvailableBytes(platform::PathFromWide(outputPath_).parent_path())) {
    std::uint64_t position = 0;  // while unknown
    (void)OutputPosition(position);
    // Two percent of what is written must stay free on top of the reserve. With 5000000000 bytes
    // written and the default reserve of 67108864, writing ends below 167108864 free bytes. An
    // unknown position counts as 0 and leaves just the reserve.
    if (*free < position / 50 + reserve) {
      NotifyText(MuxStatus_LogWarning,
                 platform::FormatWide(L"######## Disk free space %I64d < %I64d + %I64d.abort writing.",
                                      static_cast<LONGLONG>(*free), static_cast<LONGLONG>(position / 50),
                                      static_cast<LONGLONG>(reserve)));
      Fail(ZEM_E_DISK_FULL);
      return true;
    }
    // The less space is left, the sooner the next look: 3 minutes above 1 GiB, 1 minute above 500
    // MiB, otherwise 5 seconds.
    interval = *free > kPlentyFree ? 180000 : *free > kEnoughFree ? 60000 : 5000;
  }
  nextCheck = environment_.clock->NowMs() + interval;
  int counts[2][2] = {};
  // Two streams at most are reported. A missing second one keeps 0 / 0, which cannot trigger the
  // message because 0 < 0 is false.
  for (std::size_t index = 0; index < std::min<std::size_t>(2, writing_.size()); ++index) {
    writing_[index]->queue().GetCounts(&counts[index][0], &counts[index][1]);
  }
  if (counts[0][0] < counts[0][1] || counts[1][0] < counts[1][1]) {
    NotifyText(MuxStatus_LogWarning, platform::FormatWide(L"Buffer status free / buffered    %4d / %4d    %4d / %4d",
                                                          counts[0][0], counts[0][1], counts[1][0], counts[1][1]));
    // WriteLoop counts this down at the top of a cycle, so the current cycle and the next two may
    // log their tracks. Cycles that only wait for data use up the count without logging.
    verboseCycles = kVerboseCycles;
  }
  return false;
}

bool CZemMuxerImpl::Align(bool& pending) {
  std::int64_t videoStart = 0;
  std::int64_t audioStart = 0;
  CMuxStream* audio = nullptr;
  for (const auto& stream : writing_) {
    if (!stream->buffered || stream->taken == nullptr) continue;
    if (stream->kind() == CMuxStream::kAudio) {
      audioStart = stream->time;
      audio = stream.get();
      continue;
    }
    // The look at the following sample's time below needs one more sample in the queue behind the
    // taken one.
    if (!stream->queue().HasBuffered()) continue;
    UMC::MediaData& sample = *stream->taken;
    std::int32_t type = sample.GetFrameType();
    // The type may be absent, for one because WriteLoop clears it under
    // ZemMuxerOption_ClearFrameTypes; it is then read from the H.264 data.
    if (type == UMC::NONE_PICTURE) {
      type = UMC::ClassifyH264Frame(std::span<const std::uint8_t>(sample.DataStart(), sample.DataSize()));
    }
    if (type != UMC::I_PICTURE) {
      stream->GiveBack();
      videoStart = 0;
      continue;
    }
    videoStart = stream->time;
    double next = -1;
    if (stream->queue().PeekNextTime(&next) == S_OK) {
      const std::int64_t u = Ticks(next);
      if (u >= 0 && u < stream->time) {
        NotifyText(MuxStatus_LogDetail,
                   platform::FormatWide(L"Found IBBP structure. use %I64d instead of %I64d", static_cast<LONGLONG>(u),
                                        static_cast<LONGLONG>(stream->time)));
        videoStart = u;
      }
    }
  }
  // A start of 0 or less counts as not found.
  if (videoStart < 1 || audioStart < 1) {
    // After Flush the writer waits only for a missing start that can still
    // come; otherwise how much early audio is written would depend on how
    // far the writer lagged behind when Flush came.
    return !quitRequest_ || std::any_of(writing_.begin(), writing_.end(), [&](const auto& stream) {
      const bool missing = stream->kind() == CMuxStream::kVideo ? videoStart < 1 : audioStart < 1;
      return missing && stream->live && (stream->queue().HasBuffered() || !stream->queue().IsEnded());
    });
  }
  // Only early audio is dropped, one sample per call. At 30000/1001 frames a second a frame lasts
  // 3003 ticks: video at 906003 and audio at 900000 differ by 6003, so that audio sample goes.
  // Audio that starts after the video stays as it is.
  if (static_cast<double>(videoStart - audioStart) >= timing_->FrameSeconds() * 90000.0 && audio != nullptr) {
    audio->GiveBack();
    return true;
  }
  pending = false;
  return false;
}

void CZemMuxerImpl::LogTracks() {
  for (std::size_t index = 0; index < writing_.size(); ++index) {
    const CMuxStream& stream = *writing_[index];
    NotifyText(MuxStatus_LogDetail,
               platform::FormatWide(L"Track [%d] IsExisting() = %d  IsBuffered() = %d TimeStamp=%.4f %x",
                                    static_cast<int>(index), stream.live ? 1 : 0, stream.buffered ? 1 : 0,
                                    static_cast<double>(stream.time) / 90000.0, static_cast<int>(stream.time)));
    NotifyText(MuxStatus_LogDetail, writing_[index]->queue().StatusText());
  }
}

void CZemMuxerImpl::HandChapters(UMC::CMP4MuxerExMan& muxer) {
  std::vector<std::pair<double, std::wstring>> chapters;
  {
    std::lock_guard hold(chapterLock_);
    // Swapping the list out keeps the lock short: the muxer is called without it, so a thread that
    // adds a chapter does not wait for the muxer.
    chapters.swap(pendingChapters_);
  }
  for (const auto& [seconds, title] : chapters) muxer.SetChapter(seconds, title);
  double shownFrom = -1;
  double shownUntil = -1;
  {
    std::lock_guard hold(chapterLock_);
    // Putting -1 back marks the value as taken, so each one reaches the muxer once.
    shownFrom = std::exchange(pendingShownFrom_, -1);
    shownUntil = std::exchange(pendingShownUntil_, -1);
  }
  if (shownFrom >= 0) muxer.SetShownFrom(shownFrom);
  if (shownUntil >= 0) muxer.SetShownUntil(shownUntil);
}

// Each cycle does the side jobs first (chapters, warnings, disk check, stop request), then takes
// one sample for each live stream that holds none, and writes at most one. Before a flush it
// writes only when every live stream has a sample, because a stream still waiting might deliver an
// earlier one.
void CZemMuxerImpl::WriteLoop() {
  Notify(MuxStatus_Begin, 0);
  const bool align = (parameters_.Flags & ZemMuxerOption_StartAlignment) != 0 && writing_.size() >= 2;
  bool alignPending = true;
  progress_ = 0;
  DWORD interval = kFirstCheckIntervalMs;
  // Zero makes the first cycle check the disk at once.
  ULONGLONG nextCheck = 0;
  lastFailed_ = -1;
  int verboseCycles = 0;
  int retries = 0;
  MuxerClock& clock = *environment_.clock;
  for (;;) {
    if (verboseCycles > 0) --verboseCycles;
    if (mp4_) HandChapters(*mp4_);
    DeliverWarnings();
    if (clock.NowMs() >= nextCheck && FreeSpaceShort(nextCheck, interval, verboseCycles)) break;
    // All queues have ended and are empty: the normal end. abort_ is left alone, so the loop
    // reports MuxStatus_Done, while the stop event below leads to MuxStatus_Abort.
    if (std::none_of(writing_.begin(), writing_.end(), [](const auto& stream) { return stream->live; })) {
      quitRequest_ = true;
      break;
    }
    if (stopEvent_->Wait(0) == WAIT_OBJECT_0) {
      abort_ = true;
      break;
    }

    std::vector<platform::Event*> waitingFor;
    for (std::size_t index = 0; index < writing_.size(); ++index) {
      CMuxStream& stream = *writing_[index];
      // A sample the muxer had no room for is still in taken and is offered again, so nothing new
      // is fetched for that stream.
      if (!stream.live || stream.taken != nullptr) continue;
      CMediaDataQueue& queue = stream.queue();
      // Asked before IsEnded, so that an ended queue is emptied before its stream stops being
      // live.
      if (queue.HasBuffered()) {
        UMC::MediaData* sample = nullptr;
        const HRESULT locked = queue.LockData(&sample, 0);
        if (locked == S_OK) {
          stream.taken = sample;
          stream.buffered = true;
          if ((parameters_.Flags & ZemMuxerOption_ClearFrameTypes) != 0) sample->SetFrameType(UMC::NONE_PICTURE);
          stream.time = Ticks(sample->GetStartTime());
        } else if (locked != 1) {
          MuxTrace(L"CMuxStream::LockData failed %x\n", static_cast<int>(locked));
          NotifyText(MuxStatus_LogDetail, platform::FormatWide(L"pMuxStream[%d]->LockData result %x",
                                                               static_cast<int>(index), static_cast<int>(locked)));
        }
      } else if (queue.IsEnded()) {
        stream.live = false;
      } else {
        // Cleared before the second look, so an arrival in between still wakes the wait.
        queue.GetDataEvent().Reset();
        if (!queue.HasBuffered() && !queue.IsEnded()) waitingFor.push_back(&queue.GetDataEvent());
      }
    }
    if (!flushRequest_ && std::any_of(writing_.begin(), writing_.end(),
                                      [](const auto& stream) { return stream->live && !stream->buffered; })) {
      // The wait is capped at 10 ms, so that a stop request, a flush, new chapters and queued
      // warnings are noticed even when no data arrives.
      clock.WaitAny(waitingFor, kCycleMs);
      continue;
    }
    if (align && alignPending && Align(alignPending)) continue;

    int chosen = -1;
    if (writing_.size() == 1) {
      chosen = 0;
    } else {
      for (int index = 0; index < static_cast<int>(writing_.size()); ++index) {
        const CMuxStream& stream = *writing_[static_cast<std::size_t>(index)];
        // Passing over the stream that failed last gives the other streams a turn, so one full
        // track does not block the rest.
        if (!stream.buffered || !stream.live || index == lastFailed_) continue;
        if (chosen < 0 || Earlier(stream.time, writing_[static_cast<std::size_t>(chosen)]->time)) chosen = index;
      }
      // The stream that failed last is passed over only while another can
      // be written; alone, it is tried again (and counts as no progress).
      if (chosen < 0 && lastFailed_ >= 0 && writing_[static_cast<std::size_t>(lastFailed_)]->buffered) {
        chosen = lastFailed_;
      }
      if (chosen >= 0 && lastFailed_ >= 0 && chosen != lastFailed_) {
        MuxTrace(L"Track%d last push failed.\n", lastFailed_);
      }
    }

    bool progressed = true;
    if (chosen >= 0 && writing_[static_cast<std::size_t>(chosen)]->taken != nullptr) {
      CMuxStream& stream = *writing_[static_cast<std::size_t>(chosen)];
      const bool video = stream.kind() == CMuxStream::kVideo;
      UMC::Muxer& muxer = mp4_ ? static_cast<UMC::Muxer&>(*mp4_) : *mpeg2_;
      const UMC::Status written =
          video ? muxer.PutVideoData(stream.taken, stream.number()) : muxer.PutAudioData(stream.taken, stream.number());
      if (written == UMC::UMC_OK) {
        // Progress follows one track: the video stream numbered 0 or, without video, the audio
        // stream numbered 0. The value differs with it: the third video frame reports 3, an audio
        // sample at 10 s reports 900000.
        if (stream.number() == 0 && video == hasVideo_) {
          Notify(MuxStatus_Progress, video ? ++progress_ : static_cast<std::uint64_t>(stream.time));
        }
        stream.GiveBack();
        lastFailed_ = -1;
      } else if (written == UMC::UMC_ERR_NOT_ENOUGH_BUFFER) {
        // A full buffer before a flush keeps the sample and counts as no progress, which leads to
        // the sleep and retry below. During a flush the sample is given back unwritten and the
        // loop moves on.
        if (!flushRequest_) {
          lastFailed_ = chosen;
          progressed = false;
        } else {
          stream.GiveBack();
          if (!video) lastFailed_ = chosen;
        }
      } else if (written == UMC::UMC_ERR_FAILED) {
        stream.GiveBack();
        stream.live = false;
        Fail(ZEM_E_WRITE_FAULT);
        break;
      } else {
        lastFailed_ = chosen;
        stream.GiveBack();
      }
    }
    if (verboseCycles > 0) LogTracks();
    if (progressed) {
      retries = 0;
      continue;
    }
    clock.Sleep(kCycleMs);
    fullQueueSleepMs_ += kCycleMs;
    // Only failures in a row count, since any progress resets retries. The 10000th ends the file,
    // after 10000 sleeps of 10 ms, about 100 s.
    if (++retries > kRetryLimit) {
      NotifyText(MuxStatus_LogError,
                 platform::FormatWide(L"MP4 Muxer Retry Counter Exceeded. m_fAbort = %d m_bQuit = %d.", abort_ ? 1 : 0,
                                      quitRequest_ ? 1 : 0));
      LogTracks();
      // The writer cannot take samples any more: the file ends here.
      Fail(ZEM_E_WRITE_FAULT);
      break;
    }
  }
  DeliverWarnings();
  // Sent before Run calls FinishFile, so MuxStatus_Done speaks for the loop alone; an error in
  // finishing the file shows in result_.
  Notify(abort_ ? MuxStatus_Abort : MuxStatus_Done, 0);
  Notify(MuxStatus_End, 0);
}

// Moves the writer objects out under the lock and finishes them without it, so other threads are
// not held up by a long flush. A second call finds nothing and returns.
void CZemMuxerImpl::FinishFile() {
  std::unique_ptr<UMC::CMP4MuxerExMan> mp4;
  std::unique_ptr<UMC::MPEG2Muxer> mpeg2;
  std::unique_ptr<UMC::CFileCacheWriter> writer;
  {
    std::lock_guard hold(writerLock_);
    writerOpen_ = false;
    mp4 = std::move(mp4_);
    mpeg2 = std::move(mpeg2_);
    writer = std::move(dataWriter_);
  }
  if (!mp4 && !mpeg2) return;
  // Takes chapters and shown times that arrived after the loop's last cycle; they must reach the
  // muxer before its flush.
  if (mp4) HandChapters(*mp4);
  UMC::Muxer& muxer = mp4 ? static_cast<UMC::Muxer&>(*mp4) : *mpeg2;
  UMC::Status flushed = UMC::UMC_OK;
  // A program stream's last pack of a track waits for more data until the
  // track has ended.
  for (std::int32_t track = 0; mpeg2 && track < mpeg2->TrackCount() && flushed == UMC::UMC_OK; ++track) {
    flushed = mpeg2->PutEndOfStream(track);
    if (flushed == UMC::UMC_ERR_END_OF_STREAM) flushed = UMC::UMC_OK;
  }
  if (flushed == UMC::UMC_OK) flushed = muxer.Flush();
  // The MPEG-2 multiplexer ends its flush with the end of the stream.
  if (mpeg2 && flushed == UMC::UMC_ERR_END_OF_STREAM) flushed = UMC::UMC_OK;
  // Both are closed even when the flush failed, the muxer first because the byte sink it was given
  // must still be open.
  const UMC::Status closed = muxer.Close();
  const UMC::Status writerClosed = writer->Close();
  // An error stored earlier, such as one from Fail, is kept, since what goes wrong here may only
  // follow from it.
  if ((flushed != UMC::UMC_OK || closed != UMC::UMC_OK || writerClosed != UMC::UMC_OK) && result_ == S_OK) {
    const int error = writer->LastWriteError();
    result_ = error != 0 ? platform::WriteFailureFromErrno(error, ZEM_E_DISK_FULL, ZEM_E_WRITE_FAULT) : ZEM_E_DISK_FULL;
  }
}

void CZemMuxerImpl::QueueWarning(std::wstring text) {
  std::lock_guard hold(warningsLock_);
  pendingWarnings_.push_back(std::move(text));
}

void CZemMuxerImpl::DeliverWarnings() {
  std::vector<std::wstring> texts;
  {
    std::lock_guard hold(warningsLock_);
    texts.swap(pendingWarnings_);
  }
  // The callback runs after the lock is released, so a put that queues a warning never waits for
  // it.
  for (const std::wstring& text : texts) NotifyText(MuxStatus_LogWarning, text);
}

void CZemMuxerImpl::NotifyText(std::int32_t status, const std::wstring& text) {
  // The text travels as a pointer that is good only during the call; a receiver that wants to keep
  // it must copy it.
  Notify(status, reinterpret_cast<std::uintptr_t>(text.c_str()));
}

// With the log on, statuses from MuxStatus_LogDetail upwards go to the log instead of the
// callback, and their value is read as a text pointer, so they must be sent with a valid one.
// Without a callback nothing is reported, not even to the log.
void CZemMuxerImpl::Notify(std::int32_t status, std::uint64_t value) {
  if (parameters_.pfnStatus == nullptr) return;
  if (log_ && status >= MuxStatus_LogDetail) {
    std::wstring text = reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(value));
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    const int level = status == MuxStatus_LogError ? 0 : status == MuxStatus_LogWarning ? 1 : 3;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto milliseconds = static_cast<int>(platform::GetTickCount64() % 1000);
    log_->Write(level,
                platform::FormatWide(L"%02d:%02d:%02d.%03d : %x %d %s", local.tm_hour % 100, local.tm_min, local.tm_sec,
                                     milliseconds, static_cast<int>(::getpid()), status, text.c_str()));
    return;
  }
  parameters_.pfnStatus(parameters_.pStatusContext, status, value);
}

// Static so that it fits the muxer's plain function pointer; the instance comes back from the
// context set in OpenMp4. Kinds it does not know are ignored.
void CZemMuxerImpl::TranslateMp4Status(const UMC::MP4MuxStatusRecord* record) {
  if (record == nullptr || record->context == 0) return;
  auto* self = reinterpret_cast<CZemMuxerImpl*>(static_cast<std::uintptr_t>(record->context));
  const auto path = reinterpret_cast<std::uintptr_t>(record->path);
  switch (record->kind) {
    case 0:
      self->Notify(MuxStatus_NewFile, path);
      break;
    case 1:
      self->Notify(MuxStatus_ClosingStart, path);
      break;
    case 2:
      // Two 32-bit numbers share the one value: a = 3 and b = 100 give 12884901988, which the
      // receiver splits again by its upper and lower half.
      self->Notify(MuxStatus_ClosingProgress, (std::uint64_t{record->a} << 32) | record->b);
      break;
    case 3:
      self->Notify(MuxStatus_Closed, path);
      break;
    case 4:
      self->Notify(MuxStatus_ClosingCompleted, 0);
      break;
    case 5:
      self->Notify(MuxStatus_NextFileName, path);
      break;
    default:
      break;
  }
}
