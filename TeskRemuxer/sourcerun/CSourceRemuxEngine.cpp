/*
 * Carries one remux from an opened source to finished output files. Create opens the source and
 * then the multiplexer; RunThread has the derived engine choose its streams, turns IN and OUT into
 * a range, steps whichever stream is behind until the range is done, and closes the output. The
 * range, the streams and the multiplexer are members that the loops, the splits and the close work
 * on in turn, with times in 27 MHz ticks. CloseOutput comes before FreeParsers, because it still
 * flushes audio and reads the streams' counts.
 */
#include "TeskRemuxer/sourcerun/CSourceRemuxEngine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "TeskRemuxer/inout/ParseInOut.h"
#include "TeskRemuxer/mcmux/CMcMp4Multiplexer.h"
#include "TeskRemuxer/mcmux/CMcMptsMultiplexer.h"
#include "TeskRemuxer/paxmp4/CPaxMp4Multiplexer.h"
#include "TeskRemuxer/transcode/CAacTranscodeAudioStream.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Thread.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 27'000'000;
constexpr std::uint64_t kLeastFreeBytes = 1'073'741'824;
constexpr ULONGLONG kFolderCheckPeriodMs = 10'000;
constexpr std::int64_t kMebibyte = 1'048'576;
// Pictures come in decode order: one shown before the cut may still follow
// one shown after it, so the video is read on this far past the cut.
constexpr std::int64_t kReorderWindow = 27'000'000;

bool IsTranscodedType(INT type) { return type == 131 || type == 132 || type == 142 || (type >= 150 && type <= 154); }
bool IsAacType(INT type) { return type == 140 || type == 141 || type == 143; }
// PCM and IMA ADPCM, which only MP4-family sources hand to the transcoding.
bool IsMp4FamilyTranscodedType(INT type) { return type == 230 || type == 232 || type == 233; }
constexpr INT kDeclaredAac = 143;

// The mapping's bytes in memory order, high digit first, for the log: a byte of 0x1F becomes "1f".
std::wstring MappingHex(const RovaAudioChannelMapping& mapping) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&mapping);
  std::wstring text;
  for (std::size_t i = 0; i < sizeof mapping; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

}  // namespace

// The order of the tests decides: with mptsParam set, mp4Param is not looked at, and
// MultiplexerType 1 without H.264 video still gets CMcMp4Multiplexer.
HRESULT CreateRemuxMultiplexer(const RemuxEngineSettings& settings, bool h264, platform::Event* stop,
                               ITeskRemuxMultiplexer** out) {
  if (settings.mptsParam) return CMcMptsMultiplexer::Create(out, stop, settings.logger.Get());
  if (h264 && settings.mp4Param && settings.mp4Param->MultiplexerType == 1)
    return CPaxMp4Multiplexer::Create(out, stop, settings.logger.Get());
  return CMcMp4Multiplexer::Create(out, stop, settings.logger.Get());
}

CSourceRemuxEngine::CSourceRemuxEngine(const RemuxEngineSettings& settings, Clock clock, VolumeProbe volume,
                                       const wchar_t* kind)
    : CRemuxerEngine(settings.logger.Get(), std::move(clock)), settings_(settings), volume_(volume) {
  Log().Info(L"create %s file source engine", kind);
}

HRESULT CSourceRemuxEngine::GetDuration(INT64* duration) noexcept { return platform::WriteOut(duration, duration_); }

HRESULT CSourceRemuxEngine::Start() noexcept try {
  // The event is manual-reset and stays set after a Stop. Left set, it would end the multiplexer's
  // waits at once in the run that starts now.
  stopEvent_.Reset();
  return CRemuxerEngine::Start();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSourceRemuxEngine::Stop() noexcept try {
  // Set before the base class stops the run: a remux thread waiting inside the multiplexer ends
  // its wait on this event, and would otherwise hold up the join.
  stopEvent_.Set();
  return CRemuxerEngine::Stop();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSourceRemuxEngine::Create() {
  // The source goes first because OpenSource sets h264_, which decides the multiplexer that
  // OpenMultiplexer makes.
  if (const HRESULT hr = OpenSource(); FAILED(hr)) return hr;
  return OpenMultiplexer();
}

HRESULT CSourceRemuxEngine::OpenMultiplexer() {
  HRESULT hr = CreateRemuxMultiplexer(settings_, h264_, &stopEvent_, multiplexer_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // This must follow the same test as CreateRemuxMultiplexer. Open takes an untyped pointer, so a
  // mismatch would have a multiplexer read one parameter record as the other.
  const void* container = settings_.mptsParam ? static_cast<const void*>(settings_.mptsParam.get())
                                              : static_cast<const void*>(settings_.mp4Param.get());
  hr = multiplexer_->Open(settings_.outputPath.c_str(), settings_.sequence, settings_.overwrite, container);
  // A multiplexer that did not open is dropped, so that a run finds null and fails instead of
  // writing to it.
  if (FAILED(hr)) multiplexer_.Reset();
  return hr;
}

INT CSourceRemuxEngine::DeclaredAudioType(INT mediaType, AudioTable table) {
  return table == AudioTable::Mp4Family && IsAacType(mediaType) ? kDeclaredAac : mediaType;
}

// Decides between copying the audio and encoding it to AAC. AAC is copied unless a level change or
// a channel mapping is set, since both need decoded samples. The table matters for types 230, 232
// and 233: they are encoded for Mp4Family, but count as unknown for Mpeg2.
std::shared_ptr<CAudioStream> CSourceRemuxEngine::MakeAudioStream(INT mediaType, AudioTable table) const {
  const RovaAudioChannelMapping* mapping = settings_.channelMapping.get();
  bool transcode = false;
  if (IsTranscodedType(mediaType) || (table == AudioTable::Mp4Family && IsMp4FamilyTranscodedType(mediaType))) {
    Log().Info(L"audio media type is %d, need AAC encode", mediaType);
    transcode = true;
  } else if (IsAacType(mediaType)) {
    if (settings_.audioLevel != 0) {
      Log().Info(L"audio media type is %d, but audio level db x10 is %d, need AAC encode", mediaType,
                 settings_.audioLevel);
      transcode = true;
    } else if (mapping && mapping->mode) {
      const std::wstring hex = MappingHex(*mapping);
      Log().Info(L"audio media type is %d, but audio channel mapping is enabled(%s), need AAC encode", mediaType,
                 hex.c_str());
      transcode = true;
    } else {
      Log().Info(L"audio media type is %d", mediaType);
    }
  } else {
    // An unknown type is not refused here: it gets the pass-through stream object.
    Log().Warn(L"audio media type is %d. unknown stream !", mediaType);
  }
  if (transcode) return std::make_shared<CAacTranscodeAudioStream>(Log().Get(), settings_.audioLevel, mapping);
  return std::make_shared<CAudioStream>(Log().Get());
}

void CSourceRemuxEngine::NoteAudioRefused(HRESULT hr) {
  // The first failure is kept; later ones do not replace it.
  if (SUCCEEDED(audioRefused_)) audioRefused_ = hr;
}

HRESULT CSourceRemuxEngine::FinishStreamChoice() {
  // Taken and cleared in one step, so a refusal is not carried over into a later stream choice.
  const HRESULT refused = std::exchange(audioRefused_, S_OK);
  if (!video_ && !audio_) {
    Log().Error(L"video and audio stream nou found");
    return E_FAIL;
  }
  // A refusal counts only when no other audio stream was taken; then the run fails rather than
  // writing the video without its sound. With no video either, the test above has already answered
  // E_FAIL.
  if (!audio_ && FAILED(refused)) {
    Log().Error(L"the source audio cannot be remuxed - result : %08x", refused);
    return refused;
  }
  Log().Info(L"parse stream succeeded - video : %d, audio : %d", video_ ? 1 : 0, audio_ ? 1 : 0);
  return multiplexer_->Start();
}

std::int64_t CSourceRemuxEngine::SectionLength(std::int64_t streamLength) const {
  // The default log keeps this trial calculation out of the engine's log. With a begin of 0, the
  // result is a plain length that does not depend on where the stream starts on the source's time
  // line.
  const RemuxRange range = ParseInOutFromBegin(CTeskLog(), settings_, 0, streamLength);
  return range.stop - range.start;
}

void CSourceRemuxEngine::TakeRange(const RemuxRange& range) {
  start_ = range.start;
  stop_ = range.stop;
  cut_ = range.cut;
  // Only a stop that comes from OUT makes the streams drop what lies past it. A range that ends
  // with the source gets kNoCut.
  const std::int64_t cut = range.cut ? range.stop : CEsStream::kNoCut;
  for (CEsStream* stream : {static_cast<CEsStream*>(video_.get()), static_cast<CEsStream*>(audio_.get())}) {
    if (!stream) continue;
    stream->SetCutTime(cut);
    // Likewise, a start time is handed on only when it comes from IN.
    stream->SetStartTime(range.fromIn ? range.start : CEsStream::kNoStart);
  }
  // The pictures before the cut are kept whole: a transport stream shows
  // the references past it, an MP4 hides them after the cut.
  if (video_) video_->KeepReferencesPastCut();
}

HRESULT CSourceRemuxEngine::ParseInOut(const StreamSpan& span) {
  TakeRange(ParseInOutFromBegin(Log(), settings_, span.begin, span.end));
  return S_OK;
}

void CSourceRemuxEngine::RunThread() {
  platform::SetCurrentThreadName(L"RemuxThread");
  Log().Info(L"start remux thread");
  SendStatus(TeskRemuxerEngineStatus_FileParseStart);
  // The multiplexer is null when its open failed or when an earlier run has closed it, since
  // CloseOutput lets go of it. Such a run fails here before the source is parsed.
  HRESULT hr = multiplexer_ ? ParseStreams() : E_FAIL;
  if (FAILED(hr)) {
    Log().Error(L"remux error stop - result : %08x", hr);
    SendStatus(TeskRemuxerEngineStatus_RemuxErrorStop, hr);
    FreeParsers();
    SetState(TeskRemuxerEngineState_Error);
    Log().Info(L"end remux thread");
    return;
  }
  SendStatus(TeskRemuxerEngineStatus_FileParseDone);
  SetState(TeskRemuxerEngineState_Running);
  if (video_)
    hr = RemuxVideoAudio();
  else if (audio_)
    hr = RemuxAudioOnly();
  else
    hr = E_FAIL;

  // A stopped run comes this way too, with E_ABORT from the loop. The output is abandoned, and the
  // loop's own error, not the close's answer, is what the run finishes with.
  if (FAILED(hr)) {
    // A failed close reports its own status 9 first.
    (void)CloseOutput(true);
    FreeParsers();
    FinishRun(hr, RunKind::Remux);
  } else {
    Log().Info(L"start file closing");
    hr = CloseOutput(false);
    FreeParsers();
    if (SUCCEEDED(hr)) {
      Log().Info(L"remux done");
      FinishRun(S_OK, RunKind::Remux);
    } else {
      // CloseOutput has already sent the error status for this failure, so just the state is left
      // to set.
      SetState(TeskRemuxerEngineState_Error);
    }
  }
  Log().Info(L"end remux thread");
}

// Called back with the engine as context, which CloseOutput passes to the multiplexer's Close.
HRESULT CSourceRemuxEngine::ForwardStatus(DWORD status, INT value, INT64 parameter, void* context) {
  static_cast<CSourceRemuxEngine*>(context)->SendStatus(status, value, parameter);
  return S_OK;
}

// Sends progress in thousandths of the range, and only when it has grown: video times come in
// decode order and may step back. With a range of 270,000,000 ticks, a time 67,500,000 past its
// start gives 250. The caller keeps lastProgress and begins it at -1, so that 0 is sent as well.
void CSourceRemuxEngine::ReportProgress(std::int64_t time, std::int64_t rangeStart, std::int64_t& lastProgress) {
  if (time == -1 || time < rangeStart) return;
  // An empty range is done as soon as a time reaches it.
  std::int64_t progress = 1000;
  if (stop_ > rangeStart) {
    const auto done = static_cast<std::uint64_t>(time - rangeStart);
    const auto range = static_cast<std::uint64_t>(stop_ - rangeStart);
    progress = static_cast<std::int64_t>(std::min<std::uint64_t>(done * 1000 / range, 1000));
  }
  if (progress > lastProgress) {
    lastProgress = progress;
    SendStatus(TeskRemuxerEngineStatus_RemuxProgress, static_cast<INT>(progress));
  }
}

HRESULT CSourceRemuxEngine::RemuxVideoAudio() {
  Log().Info(L"remux thread, video and audio, (or video only)");
  SendStatus(TeskRemuxerEngineStatus_InOutSearchStart);
  Log().Info(L"parse in/out, video and audio, (or video only)");
  HRESULT hr = ParseInOut(VideoSpan());
  if (SUCCEEDED(hr)) hr = SeekInOut_VideoAudioRemux();
  if (FAILED(hr)) return hr;
  SendStatus(TeskRemuxerEngineStatus_InOutSearchDone);
  SendStatus(TeskRemuxerEngineStatus_RemuxStart);
  Log().Info(L"remux loop begin");
  // A split moves start_, so progress is measured from this copy and keeps counting over the whole
  // range instead of beginning again with each part.
  const std::int64_t rangeStart = start_;
  bool videoActive = true;
  bool audioActive = audio_ != nullptr;
  std::int64_t lastProgress = -1;
  ULONGLONG lastCheck = Now();
  BeginLoop();
  while (videoActive || audioActive) {
    const Turn turn = NextTurn(L"RemuxThreadSub_VideoAudioRemux");
    if (turn == Turn::Break) return E_ABORT;
    if (turn == Turn::Paused) continue;
    const std::int64_t v = video_->CurrentTime();
    // Without audio this stands at stop_, so the range test below cannot end the loop. A
    // video-only run ends when a step reads no bytes, or through the one-second test further down,
    // once the video is more than a second past stop_.
    const std::int64_t a = audio_ ? audio_->CurrentTime() : stop_;
    // Both streams must be past the end. With a stop at 270,000,000 that comes from OUT, the video
    // is read until its time exceeds 297,000,000, so that late-coded pictures shown before the cut
    // are still found.
    if (v > (cut_ ? stop_ + kReorderWindow : stop_) && a > stop_) break;
    // A part ends before a key picture, and the next begins on it.
    if (!video_->SplitRequested() && SplitDue())
      video_->RequestSplit([this](std::int64_t keyTime) { return SplitAtKey(keyTime); });
    // The stream that is behind takes the step, and the video goes first on equal times. Once one
    // stream has ended, the other takes every step. This keeps the two interleaved by time in the
    // output.
    if (videoActive && (v <= a || !audioActive)) {
      const StepResult step = VideoStep();
      if (FAILED(step.hr)) return step.hr;
      if (step.bytes == 0) videoActive = false;
      CountBytes(step.bytes);
      ReportProgress(video_->CurrentTime(), rangeStart, lastProgress);
    } else if (audioActive && (a < v || !videoActive)) {
      const StepResult step = AudioStep();
      if (FAILED(step.hr)) return step.hr;
      if (step.bytes == 0) audioActive = false;
    }
    const std::int64_t vNow = video_->CurrentTime();
    const std::int64_t aNow = audio_ ? audio_->CurrentTime() : stop_;
    // After one stream has ended, the other is carried on for at most a second beyond it.
    if (videoActive && !audioActive && vNow - aNow > kTicksPerSecond) break;
    if (audioActive && !videoActive && aNow - vNow > kTicksPerSecond) break;
    // The clock was read just before the loop, so the first check comes after ten seconds, not at
    // once.
    if (Now() - lastCheck > kFolderCheckPeriodMs) {
      hr = CheckOutputFolders();
      if (FAILED(hr)) return hr;
      lastCheck = Now();
    }
    // A stream can hold an error that its step did not return, so both are asked after every step.
    // If both have failed, the video's error is the one returned.
    const HRESULT videoError = video_->ErrorStatus();
    const HRESULT audioError = audio_ ? audio_->ErrorStatus() : S_OK;
    if (FAILED(videoError) || FAILED(audioError)) {
      Log().Error(L"remux loop error break");
      return FAILED(videoError) ? videoError : audioError;
    }
  }
  Log().Info(L"remux loop end");
  // The loop can end before a reported time reaches the stop, so the full value is sent here in
  // any case.
  SendStatus(TeskRemuxerEngineStatus_RemuxProgress, 1000);
  return S_OK;
}

// The same course as RemuxVideoAudio with a single stream. There is no reorder window, since audio
// has no pictures shown out of order, and a split need not wait for a key picture: it is made
// between two steps.
HRESULT CSourceRemuxEngine::RemuxAudioOnly() {
  Log().Info(L"parse in/out, audio only)");
  SendStatus(TeskRemuxerEngineStatus_InOutSearchStart);
  Log().Info(L"parse in/out, audio only");
  HRESULT hr = ParseInOut(AudioSpan());
  if (SUCCEEDED(hr)) hr = SeekInOut_AudioOnlyRemux();
  if (FAILED(hr)) return hr;
  SendStatus(TeskRemuxerEngineStatus_InOutSearchDone);
  SendStatus(TeskRemuxerEngineStatus_RemuxStart);
  Log().Info(L"remux loop begin");
  const std::int64_t rangeStart = start_;
  std::int64_t lastProgress = -1;
  ULONGLONG lastCheck = Now();
  BeginLoop();
  for (;;) {
    const Turn turn = NextTurn(L"RemuxThreadSub_AudioOnlyRemux");
    if (turn == Turn::Break) return E_ABORT;
    if (turn == Turn::Paused) continue;
    const std::int64_t a = audio_->CurrentTime();
    if (a > stop_) break;
    // S_FALSE, meaning no split was due, counts as success here, and the step follows as usual.
    hr = SplitAudioIfDue(a);
    if (FAILED(hr)) return hr;
    const StepResult step = AudioStep();
    if (FAILED(step.hr)) return step.hr;
    if (step.bytes == 0) break;
    CountBytes(step.bytes);
    ReportProgress(audio_->CurrentTime(), rangeStart, lastProgress);
    if (Now() - lastCheck > kFolderCheckPeriodMs) {
      hr = CheckOutputFolders();
      if (FAILED(hr)) return hr;
      lastCheck = Now();
    }
    if (FAILED(audio_->ErrorStatus())) {
      Log().Error(L"remux loop error break");
      return audio_->ErrorStatus();
    }
  }
  Log().Info(L"remux loop end");
  SendStatus(TeskRemuxerEngineStatus_RemuxProgress, 1000);
  return S_OK;
}

// A threshold of 0 or less turns splitting off. Each true answer writes a log line; the video loop
// therefore asks only while no split request is pending, as the wait for a key picture may last
// many turns.
bool CSourceRemuxEngine::SplitDue() {
  const INT64 threshold = SplitThreshold();
  if (threshold <= 0) return false;
  const std::int64_t size = multiplexer_->GetCurrentOutputFileSize();
  if (size < threshold) return false;
  Log().Info(L"split output file, current file size : %dMB", static_cast<INT>(size / kMebibyte));
  return true;
}

HRESULT CSourceRemuxEngine::SplitAtKey(std::int64_t keyTime) {
  // The audio written so far ends before the key picture: the next part's
  // times count from the later of the two, so that neither begins before 0.
  const std::int64_t audioTime = audio_ ? audio_->CurrentTime() : -1;
  // The smaller time becomes the new zero. With the key picture at 54,000,000 and the audio at
  // 53,900,000, the next part counts from 53,900,000: the audio goes on at 0 and the picture comes
  // at 100,000. A negative audio time means there is none to consider, and the key picture's time
  // is taken alone.
  start_ = audioTime >= 0 ? std::min(keyTime, audioTime) : keyTime;
  const HRESULT hr = multiplexer_->ResetForSplit();
  // Both streams get the same offset, which keeps sound and picture in step across the split.
  video_->SetTimeOffset(start_);
  if (audio_) audio_->SetTimeOffset(start_);
  return hr;
}

// Starts the next part at audioTime. The range start is moved and the stream reset before the
// source is positioned again by the call that began the run; the next file is begun last, so a
// failed positioning leaves no new file behind.
HRESULT CSourceRemuxEngine::SplitAudioIfDue(std::int64_t audioTime) {
  if (!SplitDue()) return S_FALSE;
  start_ = audioTime;
  audio_->ResetForSplit();
  const HRESULT hr = SeekInOut_AudioOnlyRemux();
  if (FAILED(hr)) return hr;
  return multiplexer_->ResetForSplit();
}

// Checks the folder of the file being written and, for a fast-start MP4 with a work folder set,
// that folder as well. Any failure ends the run.
HRESULT CSourceRemuxEngine::CheckOutputFolders() {
  const wchar_t* current = nullptr;
  HRESULT hr = multiplexer_->GetCurrentOutputFilePath(&current);
  if (FAILED(hr)) return hr;
  // The whole path is kept: a long folder name is not cut.
  const std::wstring folder = platform::WideFromPath(platform::PathFromWide(current ? current : L"").parent_path());
  hr = CheckTargetFolder(folder);
  if (FAILED(hr)) return hr;
  const TeskMp4ContainerParam* mp4 = settings_.mp4Param.get();
  if (mp4 && mp4->bFastStartMoov && mp4->pWorkFolderPath && mp4->pWorkFolderPath[0])
    return CheckTargetFolder(mp4->pWorkFolderPath);
  return hr;
}

HRESULT CSourceRemuxEngine::CheckTargetFolder(const std::wstring& folder) {
  const std::filesystem::path path = platform::PathFromWide(folder);
  struct stat info {};
  // Holds 0 for an existing folder, the system's error when the path cannot be examined, and
  // ENOTDIR when something other than a folder is there.
  const int missing = ::stat(path.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (missing != 0) {
    Log().Error(L"Target folder couldn't be found (err : %d) %s", missing, folder.c_str());
    return TESK_REMUX_E_WRITE;
  }
  const std::optional<std::uint64_t> available = volume_.AvailableBytes(path);
  // Free space that cannot be determined does not stop the run: S_FALSE is a success code to the
  // callers.
  if (!available) return S_FALSE;
  // The run ends while there is still some room: 1,073,741,824 free bytes pass, one byte less
  // fails as a full disk.
  if (*available < kLeastFreeBytes) {
    Log().Error(L"Not enough free disk space. - %s", folder.c_str());
    return TESK_REMUX_E_DISK_FULL;
  }
  return S_OK;
}

// Ends the output in a fixed order: flush the audio while the multiplexer still takes data, read
// the streams' counts, release the streams, close or abandon the files, list them, and release the
// multiplexer.
HRESULT CSourceRemuxEngine::CloseOutput(bool abort) {
  // The audio held back until the end must reach the output, else the run
  // has not written all of it.
  const HRESULT flushed = audio_ ? audio_->Flush() : S_OK;
  // A failed flush matters only to a run that was to be kept. It turns the close into an abandon,
  // so no file short of its last audio is left as a result.
  const bool audioLost = !abort && FAILED(flushed);
  if (audioLost) {
    Log().Error(L"audio flush failed : %08x", flushed);
    abort = true;
  }
  // Read before the streams are released below.
  const std::uint64_t videoLeftOut = video_ ? video_->LeftOut() : 0;
  const std::uint64_t audioLeftOut = audio_ ? audio_->LeftOut() : 0;
  if (videoLeftOut > 0 || audioLeftOut > 0)
    Log().Warn(L"units left out by the multiplexer - video : %I64u, audio : %I64u", videoLeftOut, audioLeftOut);
  video_.reset();
  audio_.reset();
  if (!multiplexer_) return S_OK;
  HRESULT hr = S_OK;
  // The progress callback is an optional extension; a multiplexer without that interface is closed
  // the plain way.
  const platform::ComPtr<ITeskRemuxMultiplexer2> withProgress =
      platform::QueryAs<ITeskRemuxMultiplexer2>(multiplexer_.Get());
  // A failed or stopped run keeps no file of its output.
  if (abort)
    hr = multiplexer_->Abandon();
  else if (withProgress)
    hr = withProgress->Close(0, &CSourceRemuxEngine::ForwardStatus, this);
  else
    hr = multiplexer_->Close();
  // Abandoning may succeed although audio was lost. The flush error is returned then, so that
  // RunThread does not report the run as done.
  if (audioLost && SUCCEEDED(hr)) hr = flushed;
  // The files written stay listed whatever the close answered.
  const INT count = multiplexer_->GetResultOutputFileCount();
  for (INT i = 0; i < count; ++i) {
    const wchar_t* path = nullptr;
    // The paths belong to the multiplexer, so they are handed over before it is released.
    if (SUCCEEDED(multiplexer_->GetResultOutputFilePath(i, &path)) && path) AddOutputFile(path);
  }
  multiplexer_.Reset();
  // Sent from here for a failed abandon as well as a failed close; RunThread relies on it and
  // sends no status of its own for a failed close.
  if (FAILED(hr)) SendStatus(TeskRemuxerEngineStatus_RemuxErrorStop, hr);
  return hr;
}
