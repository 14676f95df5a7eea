/*
 * Drives one Windows Media writer from a single command thread: each setting, start, close and
 * query is packed into a lambda that works on WmvEncodeState, and the caller waits for its result.
 * The setters make the writer if there is none, add a stream to its profile or settle the file
 * name; PrepareEncode then gives the writer that profile and begins writing, so they have to come
 * first. Frames do not pass through here: the stream encoders hold copies of the same writer set,
 * write into it and report their times back. A split closes the file, builds a new writer and
 * hands it to the same stream encoders.
 */
#include "TeskEncEngine/wmencoder/CWmvEncoder.h"

#include <sys/stat.h>

#include <deque>
#include <string>

#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/output/OutputSeconds.h"
#include "TeskEncEngine/output/PreparedOutputFile.h"
#include "TeskEncEngine/settings/SettingsDump.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "TeskEncEngine/wmencoder/CWmvCommand.h"
#include "TeskEncEngine/wmencoder/CWmvStreamEncoders.h"
#include "TeskEncodeResult.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"

using namespace platform::wmf;

// What the command thread works on; no other thread touches it.
struct WmvEncodeState final : WmvUnitWritten {
  // Called by the video encoder on the command thread once the writer took a frame. -1 marks that
  // no frame came yet, so the first time is kept while the last follows: frames at 0, 900900 and
  // 1801800 leave 0 and 1801800.
  void VideoWritten(INT64 time) override {
    if (firstVideo < 0) firstVideo = time;
    lastVideo = time;
  }
  void AudioWritten(INT64 time) override {
    if (firstAudio < 0) firstAudio = time;
    lastAudio = time;
  }
  // Run when a file closes, so the duration of the next one counts from its own first unit and not
  // from the start of the recording.
  void ResetTimes() {
    firstVideo = firstAudio = -1;
    lastVideo = lastAudio = 0;
  }

  // S_FALSE, a success code, means a writer was there already; so the setters may come in either
  // order and still add their streams to one profile. The new set is built in a local and moved in
  // at the end: a failure half way leaves the writer empty, and the next setter tries again.
  HRESULT EnsureWriter() {
    if (writer.writer) return S_FALSE;
    std::unique_ptr<WmProfileManager> manager;
    WmvWriterSet made;
    if (FAILED(WMCreateWriter(made.writer)) || FAILED(WMCreateProfileManager(manager)) ||
        FAILED(manager->CreateEmptyProfile(WMT_VER_9_0, &made.profile)))
      return TESK_E_WM_WRITER;
    writer = std::move(made);
    return S_OK;
  }

  // Needs a profile that already has its streams, since the writer's inputs come from them. Each
  // input is matched by its format type to the encoder that will feed it, which then describes its
  // uncompressed format and notes the input number. An input with no matching encoder is left as
  // the writer made it.
  HRESULT SetInputProfile() {
    if (const HRESULT set = writer.writer->SetProfile(*writer.profile); FAILED(set)) return set;
    DWORD inputs = 0;
    if (const HRESULT counted = writer.writer->GetInputCount(&inputs); FAILED(counted)) return counted;
    for (DWORD input = 0; input < inputs; ++input) {
      WM_MEDIA_TYPE type{};
      if (const HRESULT got = writer.writer->GetInputProps(input, &type); FAILED(got)) return got;
      HRESULT set = S_OK;
      if (type.formattype == WMFORMAT_VideoInfo && video)
        set = video->SetInputProps(input, *writer.writer);
      else if (type.formattype == WMFORMAT_WaveFormatEx && audio)
        set = audio->SetInputProps(input, *writer.writer);
      if (FAILED(set)) return set;
    }
    return S_OK;
  }

  // The profile, the input formats and the file name must all be set before BeginWriting, hence
  // this order.
  HRESULT StartWriting() {
    if (const HRESULT set = SetInputProfile(); FAILED(set)) {
      log.Error(L"CWmvEncoder::SetInputProfile() failed %08x", static_cast<UINT>(set));
      return set;
    }
    // A start after the current file was closed writes that file anew.
    if (const HRESULT renewed = prepared.Renew(log.Get()); FAILED(renewed)) return renewed;
    const std::wstring& path = prepared.WritePath();
    if (const HRESULT named = writer.writer->SetOutputFilename(path.c_str()); FAILED(named)) {
      log.Error(L"IWMWriter::SetOutputFilename() failed %08x, %s", static_cast<UINT>(named),
                PathForLog(path.c_str()).c_str());
      return TESK_E_WM_FILE_NAME;
    }
    if (const HRESULT begun = writer.writer->BeginWriting(); FAILED(begun)) {
      log.Info(L"IWMWriter::BeginWriting() failed %08x", static_cast<UINT>(begun));
      return begun;
    }
    // Added once writing has begun, so a start that failed adds no result. The writer fills
    // WritePath(), while the name reported to callers is Path().
    results.push_back(prepared.Path());
    writing = true;
    return S_OK;
  }

  // The count of files begun so far serves as the index of the new one: 0 for the first file, 1
  // for the file after the first split.
  HRESULT PrepareFile() {
    return PrepareOutputFile(log.Get(), basePath.c_str(), overwrite, static_cast<INT>(results.size()), prepared);
  }

  // Ends the file, which takes its name only when keep asks for it and it
  // finished; the writer and profile go, the stream encoders keep theirs
  // until a split hands them new ones.
  HRESULT CloseFile(bool keep = true) {
    HRESULT result = S_OK;
    // With no file being written the result stays S_OK and just the writer set and the times are
    // cleared. A close before PrepareEncode therefore also drops the streams configured so far.
    if (writing) {
      result = writer.writer->EndWriting();
      if (FAILED(result)) log.Error(L"IWMWriter::EndWriting() failed %08x", static_cast<UINT>(result));
      if (FAILED(result) || !keep)
        prepared.Discard(log.Get());
      else
        result = prepared.Keep(log.Get());
      writing = false;
    }
    // The empty set is what makes the next EnsureWriter build a fresh writer with an empty
    // profile.
    writer = WmvWriterSet{};
    ResetTimes();
    return result;
  }

  CTeskLog log;
  platform::ComPtr<ITeskSourceStream> stream;
  platform::ComPtr<CWmvVideoEncoder> video;
  platform::ComPtr<CWmvAudioEncoder> audio;
  WmvWriterSet writer;
  bool writing = false;
  INT overwrite = 0;
  std::wstring basePath;
  PreparedOutputFile prepared;
  // A deque because push_back leaves its existing elements where they are: GetResultOutputFilePath
  // hands out pointers into these strings, and a later split must not move them.
  std::deque<std::wstring> results;
  INT64 firstVideo = -1;
  INT64 lastVideo = 0;
  INT64 firstAudio = -1;
  INT64 lastAudio = 0;
};

CWmvEncoder::CWmvEncoder() : state_(std::make_unique<WmvEncodeState>()) {}

// The order matters. Abandon needs the command thread, Shutdown then runs what is still queued and
// ends it, and after that the state may be touched from this thread. When Abandon's command ran,
// the last CloseFile finds nothing being written.
CWmvEncoder::~CWmvEncoder() {
  if (invoker_) {
    // A file its owner let go without closing it was not finished.
    Abandon();
    invoker_->Shutdown();
  }
  invoker_.reset();
  if (state_) state_->CloseFile();
}

HRESULT CWmvEncoder::CreateInstance(ITeskWmvEncoder** out) {
  return platform::CreateComObject<CWmvEncoder, ITeskWmvEncoder>(out,
                                                                 [](CWmvEncoder& encoder) { return encoder.Init(); });
}

// The thread comes first, since Run answers E_FAIL without it; the source stream is then made on
// that thread like the rest of the state.
HRESULT CWmvEncoder::Init() {
  if (FAILED(CWmvCommandInvoker::Create(invoker_))) return E_FAIL;
  return Run([this]() -> HRESULT { return CreateSourceStream(state_->stream.ReleaseAndGetAddressOf()); });
}

// IUnknown and the encoder interface give the same pointer, which keeps the COM identity to one
// address. The multiplexer interface reaches the operator by a direct cast in PrepareEncode
// instead.
void* CWmvEncoder::FindInterface(REFIID iid) noexcept {
  if (iid == platform::IidOf<ITeskWmvEncoder>() || iid == platform::IidOf<IUnknown>())
    return static_cast<ITeskWmvEncoder*>(this);
  return nullptr;
}

// Returns after the work ran, or with E_FAIL when there is no thread to run it. Because of that
// wait the lambdas may capture the caller's raw pointers, and its locals by reference.
template <typename Work>
HRESULT CWmvEncoder::Run(Work work) {
  return invoker_ ? SubmitWmvCommand(*invoker_, std::move(work)) : E_FAIL;
}

// Two logs are kept: dumpLog_ for the parameter dumps written on the caller's thread, and the one
// in the state for the command thread. A stream encoder takes the logger it finds when it is made,
// so set the logger before the encode parameters.
HRESULT CWmvEncoder::SetLogger(ITeskLogger* logger) noexcept try {
  dumpLog_ = CTeskLog(logger);
  return Run([this, held = platform::ComPtr<ITeskLogger>(logger)]() -> HRESULT {
    state_->log = CTeskLog(held.Get());
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWmvEncoder::SetVideoEncodeParam(IRovaVideoInfo* format, const TeskWmvEncodeParam* param) noexcept try {
  if (!format || !param) return TESK_E_INVALID_PARAMETER;
  DumpVideoInfo(dumpLog_.Get(), format);
  dumpLog_.Info(L"--- TeskWmvEncodeParam ---");
  dumpLog_.Info(L"bUseWVC1 : %d", param->bUseWVC1);
  dumpLog_.Info(L"Bitrate : %d", param->Bitrate);
  dumpLog_.Info(L"EncodeQuality : %d", param->EncodeQuality);
  dumpLog_.Info(L"bUseQualityBasedVBR : %d", param->bUseQualityBasedVBR);
  dumpLog_.Info(L"VBRQuality : %d", param->VBRQuality);
  dumpLog_.Info(L"bDeinterlace : %d", param->bDeinterlace);
  dumpLog_.Info(L"KeyFrame : %d", param->KeyFrame);
  return Run([this, format, param]() -> HRESULT {
    WmvEncodeState& state = *state_;
    if (const HRESULT ensured = state.EnsureWriter(); FAILED(ensured)) return ensured;
    // The state goes in as the WmvUnitWritten receiver, which is how the times of written frames
    // get back to the duration query.
    const HRESULT made = CWmvVideoEncoder::CreateInstance(state.video, state.log.Get(), invoker_.get(), &state,
                                                          state.writer, format, *param);
    if (FAILED(made)) state.log.Error(L"cannot create video encoder - CWmvVideoEncoder::CreateInstance()");
    return made;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWmvEncoder::SetAudioEncodeParam(IRovaAudioInfo* format, const TeskWmaEncodeParam* param) noexcept try {
  if (!format) return TESK_E_INVALID_PARAMETER;
  // A receiver's copy starts at 128 kbit/s before the caller's record.
  TeskWmaEncodeParam kept{};
  kept.Bitrate = 128000;
  // A null record is accepted here, unlike for video, and leaves 128000. A given record replaces
  // the whole copy, so its own bitrate counts whatever it is.
  if (param) kept = *param;
  DumpAudioInfo(dumpLog_.Get(), format);
  dumpLog_.Info(L"--- TeskWmaEncodeParam ---");
  dumpLog_.Info(L"Bitrate : %d", kept.Bitrate);
  return Run([this, format, kept]() -> HRESULT {
    WmvEncodeState& state = *state_;
    if (const HRESULT ensured = state.EnsureWriter(); FAILED(ensured)) return ensured;
    const HRESULT made = CWmvAudioEncoder::CreateInstance(state.audio, state.log.Get(), invoker_.get(), &state,
                                                          state.writer, format, kept);
    if (FAILED(made)) state.log.Error(L"cannot create audio encoder - CWmvAudioEncoder::CreateInstance()");
    return made;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWmvEncoder::SetContainerParam(const wchar_t* path, INT overwrite, const TeskWmvContainerParam* param) noexcept
    try {
  dumpLog_.Info(L"--- TeskWmvContainerParam ---");
  dumpLog_.Info(L"pOutputFilePath : %s", PathForLog(path ? path : L"").c_str());
  dumpLog_.Info(L"bOverWrite : %d", overwrite);
  if (param) {
    dumpLog_.Info(L"FileSplitSizeMB : %d", param->FileSplitSizeMB);
    dumpLog_.Info(L"FileSplitDurationSec : %d", param->FileSplitDurationSec);
    // The length is bounded because the fixed array may be full and have no terminator.
    const std::wstring extension(param->FileExt, wcsnlen(param->FileExt, TESK_FILE_EXT_LENGTH));
    dumpLog_.Info(L"FileExt : %s", extension.c_str());
  }
  // The path and the overwrite choice stay in the state, since each split prepares its next file
  // from them. A null path is passed on as an empty one.
  return Run([this, kept = std::wstring(path ? path : L""), overwrite]() -> HRESULT {
    WmvEncodeState& state = *state_;
    if (const HRESULT ensured = state.EnsureWriter(); FAILED(ensured)) return ensured;
    state.overwrite = overwrite;
    state.basePath = kept;
    return state.PrepareFile();
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWmvEncoder::PrepareEncode(ITeskEncOpeartor** out) noexcept try {
  if (!out) return E_POINTER;
  const HRESULT started = Run([this]() -> HRESULT {
    WmvEncodeState& state = *state_;
    // SetContainerParam makes the writer and names the file, so this refuses an encoder that has
    // no output yet. It also refuses one whose file was closed: CloseFile dropped the writer, and
    // a setter has to run again first.
    if (!state.writer.writer || state.prepared.Path().empty()) return TESK_E_INVALID_PARAMETER;
    // A stream without an encoder leaves its format null in the call to PrepareStream.
    platform::ComPtr<IRovaVideoInfo> videoFormat;
    platform::ComPtr<IRovaAudioInfo> audioFormat;
    if (state.video) state.video->GetVideoInfo(videoFormat.ReleaseAndGetAddressOf());
    if (state.audio) state.audio->GetAudioInfo(audioFormat.ReleaseAndGetAddressOf());
    if (const HRESULT prepared = state.stream->PrepareStream(state.log.Get(), videoFormat.Get(), audioFormat.Get());
        FAILED(prepared))
      return prepared;
    return state.StartWriting();
  });
  if (FAILED(started)) return started;
  // The operator is made on the caller's thread: it calls nothing of the
  // writer while it is made.
  return CreateEncOperator(out, state_->log.Get(), state_->stream.Get(), state_->video.Get(), state_->audio.Get(),
                           static_cast<ITeskMultiplexer*>(this));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWmvEncoder::Close() noexcept try {
  if (!invoker_) return S_FALSE;
  return Run([this]() -> HRESULT { return state_->CloseFile(); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// CloseFile(false) still ends the writing first and then discards the file. With no file open
// there is nothing to remove, and the answer is S_OK as well.
HRESULT CWmvEncoder::Abandon() noexcept try {
  if (!invoker_) return S_OK;
  // An abandoned file is removed however its close went.
  (void)Run([this]() -> HRESULT { return state_->CloseFile(false); });
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// One command does the whole change, so no frame can be written between the two files. The new
// writer must exist before ResetWriter, which adds each stream to its empty profile, and
// StartWriting comes last because it hands over the finished profile. The first failure skips the
// remaining steps and is returned.
HRESULT CWmvEncoder::ResetForSplit() noexcept try {
  return Run([this]() -> HRESULT {
    WmvEncodeState& state = *state_;
    HRESULT result = state.CloseFile();
    if (SUCCEEDED(result)) result = state.EnsureWriter();
    if (SUCCEEDED(result)) result = state.PrepareFile();
    if (SUCCEEDED(result) && state.video) result = state.video->ResetWriter(state.writer);
    if (SUCCEEDED(result) && state.audio) result = state.audio->ResetWriter(state.writer);
    if (SUCCEEDED(result)) result = state.StartWriting();
    return result;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The empty command answers S_OK after the commands queued before it have run, and E_FAIL when the
// thread is missing or stopped. A refused frame is reported by the stream encoder to its own
// caller.
HRESULT CWmvEncoder::GetMuxErrorStatus() noexcept try {
  return Run([]() -> HRESULT { return S_OK; });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Asks the file system, so bytes not yet written out are not counted. The E_FAIL inside merely
// ends the command; the caller then gets 0.
INT64 CWmvEncoder::GetCurrentOutputFileSize() noexcept try {
  INT64 size = 0;
  (void)Run([this, &size]() -> HRESULT {
    struct stat info {};
    if (!state_->writing || ::stat(platform::PathFromWide(state_->prepared.WritePath()).c_str(), &info) != 0)
      return E_FAIL;
    size = info.st_size;
    return S_OK;
  });
  return size;
} catch (...) {
  return 0;
}

// Takes the longer of the two streams, each from the time of its first unit to that of its last,
// so the length of the last unit itself is not included.
UINT CWmvEncoder::GetCurrentOutputDurationSec() noexcept try {
  UINT seconds = 0;
  (void)Run([this, &seconds]() -> HRESULT {
    const WmvEncodeState& state = *state_;
    seconds =
        std::max(SecondsBetween(state.firstVideo, state.lastVideo), SecondsBetween(state.firstAudio, state.lastAudio));
    return S_OK;
  });
  return seconds;
} catch (...) {
  return 0;
}

// The caller gets a borrowed pointer and must not free it; copy the text if it is needed after a
// split.
HRESULT CWmvEncoder::GetCurrentOutputFilePath(const wchar_t** path) noexcept try {
  if (!path) return E_POINTER;
  return Run([this, path]() -> HRESULT {
    *path = state_->prepared.Path().c_str();
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Counts the files whose writing began, the current one included.
INT64 CWmvEncoder::GetResultOutputFileCount() noexcept try {
  INT64 count = 0;
  (void)Run([this, &count]() -> HRESULT {
    count = static_cast<INT64>(state_->results.size());
    return S_OK;
  });
  return count;
} catch (...) {
  return 0;
}

// With two files begun, 0 and 1 are answered, while 2 gives E_INVALIDARG and leaves the caller's
// pointer untouched. An entry stays in place as long as the encoder lives, as the list just grows.
HRESULT CWmvEncoder::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept try {
  if (!path) return E_POINTER;
  return Run([this, index, path]() -> HRESULT {
    if (index < 0 || static_cast<std::size_t>(index) >= state_->results.size()) return E_INVALIDARG;
    *path = state_->results[static_cast<std::size_t>(index)].c_str();
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}
