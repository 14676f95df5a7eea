// What CRemuxProcess does with the remux engine: loading it, and the remux
// thread with the job's sections in turn, each through one front object and
// one engine run, and the final messages.
#include <cwchar>

#include "JovExEncode/encodersetup/OldOutputFiles.h"
#include "JovExEncode/remuxprocess/CRemuxProcess.h"
#include "RovaMediaFormat.h"
#include "TeskEncodeResult.h"
#include "TeskRemuxer.h"
#include "common/files/FileAccess.h"
#include "platform/win/Thread.h"

namespace {

// INT64 keeps the split size in bytes from overflowing 32 bits: a preset of 4096 MB gives
// 4294967296, one more than a 32-bit unsigned value can hold.
constexpr INT64 kMegabyte = 1048576;
// How long the remux thread sleeps between two looks at the engine's state. A stop request ends
// the wait at once, so this bounds only how late the end of a section is noticed.
constexpr DWORD kStateWaitMs = 100;
constexpr INT kAudioRemoved = static_cast<INT>(RovaAudio_None);
constexpr const wchar_t* kRemuxLibrary = L"TeskRemuxer.dll";
constexpr INT kTsContainer = RovaContainer_MpegTs;
constexpr INT kMp4Container = RovaContainer_Mp4;

// A record of the preset's, copied whole over one that starts with ext.
template <typename Param>
Param CopyContainer(const void* record, const wchar_t* ext) {
  // The extension filled in here counts only when the preset gives no record, since a record
  // replaces every field, FileExt included. The cast trusts the caller: Param has to be the type
  // that belongs to the container code reported with the record.
  Param param;
  std::wcsncpy(param.FileExt, ext, std::size(param.FileExt) - 1);
  if (record) param = *static_cast<const Param*>(record);
  return param;
}

// The sequence extension and the audio extensions of each front object.
template <typename Front>
struct Extensions;
template <>
struct Extensions<ITeskMp4FileRemuxer> {
  using Sequenced = ITeskMp4FileRemuxer5;
  using RemoveAudio = ITeskMp4FileRemuxer4;
  using Level = ITeskMp4FileRemuxer2;
  using Mapping = ITeskMp4FileRemuxer3;
};
template <>
struct Extensions<ITeskMptsFileRemuxer> {
  using Sequenced = ITeskMptsFileRemuxer5;
  using RemoveAudio = ITeskMptsFileRemuxer4;
  using Level = ITeskMptsFileRemuxer2;
  using Mapping = ITeskMptsFileRemuxer3;
};

// Log texts for the three steps that can fail differently per front object, so that the shared
// PrepareRemuxer still names the interface that refused.
struct FrontTexts {
  const wchar_t* sequenced;
  const wchar_t* plain;
  const wchar_t* prepare;
};

// Declared without a general body: a new front type needs a specialisation of its own before
// PrepareRemuxer can be used with it.
template <typename Front>
FrontTexts TextsOf();
template <>
FrontTexts TextsOf<ITeskMp4FileRemuxer>() {
  return {L"pMp4FileRemuxer5->SetOutputParamWithSequence() error", L"pMp4FileRemuxer->SetOutputParam() error",
          L"pMp4FileRemuxer->PrepareFileRemux() error"};
}
template <>
FrontTexts TextsOf<ITeskMptsFileRemuxer>() {
  return {L"pMptsFileRemuxer5->SetOutputParamWithSequence() error", L"pMptsFileRemuxer->SetOutputParam() error",
          L"pMptsFileRemuxer->PrepareFileRemux() error"};
}
template <>
FrontTexts TextsOf<ITeskMptsFilePartialCopier>() {
  return {L"pMptsFilePartialCopier2->SetOutputParamWithSequence() error",
          L"pMptsFilePartialCopier->SetOutputParam() error", L"pMptsFilePartialCopier->PrepareFileCopy() error"};
}

// The PrepareRun overloads give PrepareRemuxer one name to call, because the copier's method is
// called PrepareFileCopy and the remuxers' PrepareFileRemux.
[[nodiscard]] HRESULT PrepareRun(ITeskMp4FileRemuxer* front, ITeskFileRemuxerEngine** engine) {
  return front->PrepareFileRemux(engine);
}
[[nodiscard]] HRESULT PrepareRun(ITeskMptsFileRemuxer* front, ITeskFileRemuxerEngine** engine) {
  return front->PrepareFileRemux(engine);
}
[[nodiscard]] HRESULT PrepareRun(ITeskMptsFilePartialCopier* front, ITeskFileRemuxerEngine** engine) {
  return front->PrepareFileCopy(engine);
}

// Gives nullptr for a status not listed, which OnRemuxerStatus takes as nothing to log. Progress,
// throughput and error stop are handled there before this is asked.
const wchar_t* StatusName(DWORD status) {
  switch (status) {
    case TeskRemuxerEngineStatus_FileParseStart:
      return L"TeskRemuxerEngineStatus_FileParseStart";
    case TeskRemuxerEngineStatus_FileParseDone:
      return L"TeskRemuxerEngineStatus_FileParseDone";
    case TeskRemuxerEngineStatus_InOutSearchStart:
      return L"TeskRemuxerEngineStatus_InOutSearchStart";
    case TeskRemuxerEngineStatus_InOutSearchDone:
      return L"TeskRemuxerEngineStatus_InOutSearchDone";
    case TeskRemuxerEngineStatus_RemuxStart:
      return L"TeskRemuxerEngineStatus_RemuxStart";
    case TeskRemuxerEngineStatus_RemuxDone:
      return L"TeskRemuxerEngineStatus_RemuxDone";
    case TeskRemuxerEngineStatus_RemuxAbort:
      return L"TeskRemuxerEngineStatus_RemuxAbort";
    default:
      return nullptr;
  }
}

}  // namespace

// Translates the two codes that have a remux counterpart; any other code, success included, passes
// through unchanged.
HRESULT CRemuxProcess::OutputPathFailure(HRESULT hr) {
  // The checks are the encode process's; the remux engine has codes of its own.
  if (hr == TESK_E_DISK_FULL) return TESK_REMUX_E_DISK_FULL;
  if (hr == TESK_E_CREATE_FILE) return TESK_REMUX_E_CREATE_OUTPUT;
  return hr;
}

HRESULT CRemuxProcess::LoadRemuxEngine() {
  // Held in a local until Load succeeds, so a failed load leaves engine_ as it was.
  auto engine = std::make_shared<platform::ServerClient>(kRemuxLibrary, CLSID_TeskRemuxer);
  if (FAILED(engine->Load())) {
    log_.Error(L"dll load error : %s", kRemuxLibrary);
    return TESK_E_LIBRARY_NOT_FOUND;
  }
  engine_ = std::move(engine);
  return S_OK;
}

// Settles all that the thread later relies on: the loaded engine, the table that picks the front
// object, the container record and the split limits. PrepareSectionRemux dereferences mp4_ or
// mpts_ without a test, which holds only because a table without its record is refused here.
HRESULT CRemuxProcess::PrepareRemux() {
  if (const HRESULT loaded = LoadRemuxEngine(); FAILED(loaded)) return loaded;
  INT id = 0;
  table_ = -1;
  (void)preset_->GetEncoderTable(&table_, &id);  // refuses only null pointers
  if (table_ != TeskEncoderTable_Mp4Remux && table_ != TeskEncoderTable_MptsPartialCopy) {
    log_.Error(L"not support encode setting");
    return E_FAIL;
  }
  INT code = static_cast<INT>(RovaContainer_Unknown);
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  // The result is kept and returned at the end, after the checks on the table and record, which
  // answer with E_FAIL first.
  const HRESULT hr = preset_->GetContainerParam(&code, &record, &ext);
  // Both records and both limits are cleared first, so values from an earlier preset cannot
  // survive when this one has another container.
  mpts_.reset();
  mp4_.reset();
  splitSizeMB_ = splitDurationSec_ = 0;
  if (code == kTsContainer) {
    mpts_ = CopyContainer<TeskMptsContainerParam>(record, L".m2ts");
    // Negative limits become 0, which RemuxSections reads as no limit, so no negative size or
    // duration reaches the engine or MakeRemuxSections.
    splitSizeMB_ = std::max(mpts_->FileSplitSizeMB, 0);
    splitDurationSec_ = std::max(mpts_->FileSplitDurationSec, 0);
  } else if (code == kMp4Container) {
    mp4_ = CopyContainer<TeskMp4ContainerParam>(record, L".mp4");
    splitSizeMB_ = std::max(mp4_->FileSplitSizeMB, 0);
    splitDurationSec_ = std::max(mp4_->FileSplitDurationSec, 0);
  }
  // The remuxer a table needs takes its own record: without it the job
  // cannot be set up.
  if ((table_ == TeskEncoderTable_Mp4Remux && !mp4_) || (table_ == TeskEncoderTable_MptsPartialCopy && !mpts_)) {
    log_.Error(L"not support encode setting");
    return E_FAIL;
  }
  return hr;
}

// Body of the remux thread. Whatever the outcome, a status message is posted first and
// WM_ENCODE_FINISHED with the result last.
void CRemuxProcess::RunThread() {
  platform::SetCurrentThreadName(L"RemuxThread");
  log_.Info(L"RemuxThread start()");
  UpdateActivityTime();
  OldOutputFiles oldFiles;
  // Has to come before the first engine starts, while the output names still belong to files of
  // earlier jobs.
  oldFiles.MoveAside(outputPath_, overwrite_, log_);
  const HRESULT hr = RemuxSections();
  // On failure RemuxSections has already deleted what this job wrote, so the job's own files are
  // out of the way when the old ones are settled.
  oldFiles.Settle(SUCCEEDED(hr), log_);
  UpdateActivityTime();
  // E_ABORT is itself a failure code, so it is tested before FAILED; otherwise a cancelled job
  // would be reported as an error.
  if (hr == E_ABORT) {
    log_.Info(L"encode cancelled");
    Post(WM_ENCODE_STATUS, EncodeStatus_Cancelled, E_ABORT);
  } else if (FAILED(hr)) {
    log_.Error(L"encode error");
    Post(WM_ENCODE_STATUS, EncodeStatus_Error, hr);
  } else {
    // Progress counts tenths of a percent, so 1000 is 100.0%. It is posted here because the last
    // value from the engine need not have reached the end.
    Post(WM_ENCODE_PROGRESS, 1000, 0);
    log_.Info(L"encode finished");
    const std::lock_guard guard(resultLock_);
    for (const std::wstring& file : resultFiles_) log_.Info(L"result file : %s", file.c_str());
    Post(WM_ENCODE_STATUS, EncodeStatus_Finished, 0);
  }
  log_.Info(L"PostMessage(WM_ENCODE_FINISHED, %08x)", static_cast<UINT>(hr));
  // The step through UINT stops sign extension where WPARAM has 64 bits: E_FAIL arrives as
  // 0x80004005 and not as 0xFFFFFFFF80004005.
  Post(WM_ENCODE_FINISHED, static_cast<WPARAM>(static_cast<UINT>(hr)), 0);
  UpdateActivityTime();
  log_.Info(L"RemuxThread end()");
}

// Runs the sections one after another, each with a fresh engine, and gathers the files they wrote
// in resultFiles_. The job succeeds as a whole or not at all: a failure or stop in a later section
// also removes the files of the sections finished before it.
HRESULT CRemuxProcess::RemuxSections() {
  Post(WM_ENCODE_STATUS, EncodeStatus_Encoding, 0);
  engineError_ = S_OK;
  // No real progress equals -1, so the first value is posted even when it is 0.
  lastProgress_ = -1;
  INT64 length = 0;
  if (splitDurationSec_ > 0) {
    // Widened before multiplying: 600 seconds are 16200000000 ticks, far beyond 32 bits.
    length = INT64{splitDurationSec_} * 27000000;
    log_.Info(L"set split duration sec : %dsec", splitDurationSec_);
  }
  // PostRemuxProgress reads this list without a lock during engine callbacks, so it is filled
  // before any engine starts and left unchanged while one runs.
  sections_ = MakeRemuxSections(sources_, length);
  // Sources of no length leave nothing to write: that is no success.
  if (sections_.empty()) {
    log_.Error(L"no source section to remux");
    return E_FAIL;
  }
  HRESULT hr = S_OK;
  for (size_t i = 0; i < sections_.size(); ++i) {
    // Set before Start, because progress callbacks use it to place the section's value within the
    // whole job.
    currentSection_ = i;
    UpdateActivityTime();
    // Catches an error of the previous section whose wait loop ended through the engine's state.
    // hr is still S_OK then; the result is taken from engineError_ after the loop.
    if (FAILED(engineError_.load())) break;
    if (stopEvent_.Wait(0) == WAIT_OBJECT_0) {
      hr = E_ABORT;
      break;
    }
    // The sequence counts files and not sections: if size splitting made three files of the first
    // section, the second starts at sequence 3 and cannot reuse their names.
    INT sequence = 0;
    {
      const std::lock_guard guard(resultLock_);
      sequence = static_cast<INT>(resultFiles_.size());
    }
    // Declared inside the loop, so each section's engine is released before the next one is
    // prepared.
    platform::ComPtr<ITeskFileRemuxerEngine> engine;
    hr = PrepareSectionRemux(sections_[i], sequence, &engine);
    if (FAILED(hr)) break;
    if (splitSizeMB_ > 0) {
      log_.Info(L"set split file size : %dMB", splitSizeMB_);
      // The limit is set on the engine and not on the front object, so it has to wait until the
      // engine exists and still come before Start.
      engine->SetSplitSize(INT64{splitSizeMB_} * kMegabyte);
    }
    hr = engine->Start();
    if (FAILED(hr)) break;
    Post(WM_ENCODE_STATUS, EncodeStatus_Encoding, 0);
    bool stopped = false;
    // Three things end the wait: an error stored by OnRemuxerStatus, a stop request, or an engine
    // state beyond Paused. A paused engine keeps the loop going. The comparison depends on the
    // order of the state values.
    while (SUCCEEDED(engineError_.load())) {
      if (stopEvent_.Wait(kStateWaitMs) == WAIT_OBJECT_0) {
        stopped = true;
        break;
      }
      if (engine->GetState() > TeskRemuxerEngineState_Paused) break;
    }
    // The engine's thread has ended once Stop returns: no status comes after.
    engine->Stop();
    std::vector<std::wstring> files;
    // Asked only after Stop, when the list can no longer grow. Paths that are refused or null are
    // left out.
    for (INT k = 0; k < engine->GetResultOutputFileCount(); ++k) {
      const wchar_t* path = nullptr;
      if (SUCCEEDED(engine->GetResultOutputFilePath(k, &path)) && path) files.emplace_back(path);
    }
    // The engine removed the file it was writing when it stopped or failed;
    // what that name holds now, if anything, is an old file the job was to
    // replace.
    if ((stopped || FAILED(engineError_.load())) && !files.empty()) files.pop_back();
    {
      // Files are added even after a stop or an error, because RemoveWrittenFiles deletes only
      // what resultFiles_ lists.
      const std::lock_guard guard(resultLock_);
      resultFiles_.insert(resultFiles_.end(), files.begin(), files.end());
    }
    if (stopped) {
      hr = E_ABORT;
      break;
    }
    // Start may have returned another success code; RunThread posts the result as it is, so a
    // finished section counts as plain S_OK.
    hr = S_OK;
  }
  // An engine's own failure wins over the stop it may have caused.
  const HRESULT result = FAILED(engineError_.load()) ? engineError_.load() : hr;
  if (FAILED(result)) RemoveWrittenFiles();
  return result;
}

// Takes resultLock_ itself, so the caller must not be holding it. A file that cannot be removed is
// dropped from the list all the same, and the list ends up empty.
void CRemuxProcess::RemoveWrittenFiles() {
  const std::lock_guard guard(resultLock_);
  for (const std::wstring& file : resultFiles_)
    if (RemoveFile(file) == 0) log_.Info(L"unfinished output removed : %s", file.c_str());
  resultFiles_.clear();
}

// Collects what byte-for-byte copying could not carry out. The audio settings read here are the
// ones PrepareRemuxer applies, so a new setting there needs its reason here too, or the copier
// would be chosen and the setting lost.
TsRemuxReasons CRemuxProcess::ReasonsToRemux() const {
  TsRemuxReasons reasons;
  INT code = static_cast<INT>(RovaAudio_Unknown);
  void* record = nullptr;
  // A preset without an audio record keeps the code unknown: its audio stays.
  (void)preset_->GetAudioEncodeParam(&code, &record);
  reasons.audioRemoved = code == kAudioRemoved;
  // Level and channel mapping come from optional interfaces of the preset. A preset lacking one
  // keeps the default of 0 or false and gives no reason to remux.
  if (const auto level = platform::QueryAs<ITeskDBEncoderSetting2>(preset_.Get())) {
    INT* value = nullptr;
    if (SUCCEEDED(level->GetAudioLevel(&value)) && value) reasons.audioLevel = *value;
  }
  if (const auto mapping = platform::QueryAs<ITeskDBEncoderSetting4>(preset_.Get())) {
    _TeskEncodeAudioChannelMappingInfo* value = nullptr;
    if (SUCCEEDED(mapping->GetAudioChannelMapping(&value)) && value)
      reasons.channelMapping = value->use_audio_channel_mapping != 0;
  }
  reasons.forceRemux = mpts_ && mpts_->bForceRemux != 0;
  return reasons;
}

// Chooses the front object for one section: the MP4 table takes the MP4 remuxer, and a transport
// stream is remuxed if there is any reason to, else copied. The copier gets neither a container
// record nor audio settings.
HRESULT CRemuxProcess::PrepareSectionRemux(const RemuxSection& section, INT sequence,
                                           platform::ComPtr<ITeskFileRemuxerEngine>* engine) {
  if (table_ == TeskEncoderTable_Mp4Remux)
    return PrepareRemuxer<ITeskMp4FileRemuxer, ITeskMp4FileRemuxer5>(L"CRemuxProcess::PrepareMp4Remux()", section,
                                                                     sequence, &*mp4_, true, engine);
  if (ReasonsToRemux().Any())
    return PrepareRemuxer<ITeskMptsFileRemuxer, ITeskMptsFileRemuxer5>(L"CRemuxProcess::PrepareMptsRemux()", section,
                                                                       sequence, &*mpts_, true, engine);
  return PrepareRemuxer<ITeskMptsFilePartialCopier, ITeskMptsFilePartialCopier2, void>(
      L"CRemuxProcess::PrepareMptsPartialCopy()", section, sequence, nullptr, false, engine);
}

// Takes one front object through its steps in order: source, output, audio, then the engine made
// from them. The front is released on return and only the engine is handed back, not yet started.
template <typename Front, typename Sequenced, typename Param>
HRESULT CRemuxProcess::PrepareRemuxer(const wchar_t* name, const RemuxSection& section, INT sequence,
                                      const Param* param, bool applyAudio,
                                      platform::ComPtr<ITeskFileRemuxerEngine>* engine) {
  log_.Info(L"%s", name);
  if (!engine_ || !engine_->IsLoaded()) return E_NOINTERFACE;
  platform::ComPtr<Front> front;
  HRESULT hr = engine_->CreateInstance(front.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const FrontTexts texts = TextsOf<Front>();
  front->SetLogger(log_.Get());
  hr = front->SetSourceFile(section.path.c_str(), section.in, section.out);
  if (FAILED(hr)) return hr;
  // A front with the sequence extension gets the bare path and numbers its files itself. For one
  // without it the number is put into the name here, so sequence 3 turns "a.ts" into "a-0003.ts"
  // when overwriting.
  if (const auto sequenced = platform::QueryAs<Sequenced>(front.Get())) {
    hr = sequenced->SetOutputParamWithSequence(outputPath_.c_str(), sequence, overwrite_, param);
    if (FAILED(hr)) log_.Error(L"%s", texts.sequenced);
  } else {
    const std::wstring path = MakeSequencedOutputPath(outputPath_, sequence, overwrite_);
    hr = front->SetOutputParam(path.c_str(), overwrite_, param);
    if (FAILED(hr)) log_.Error(L"%s", texts.plain);
  }
  if (FAILED(hr)) return hr;

  // Must be decided at compile time: Extensions has no specialisation for the copier, so this
  // block would not compile for it.
  if constexpr (!std::is_same_v<Front, ITeskMptsFilePartialCopier>) {
    if (applyAudio) {
      using Audio = Extensions<Front>;
      INT code = static_cast<INT>(RovaAudio_Unknown);
      void* record = nullptr;
      (void)preset_->GetAudioEncodeParam(&code, &record);  // without an audio record the code stays unknown
      if (code == kAudioRemoved) {
        if (const auto remove = platform::QueryAs<typename Audio::RemoveAudio>(front.Get())) remove->SetIgnoreAudio(1);
      }
      if (const auto levels = platform::QueryAs<ITeskDBEncoderSetting2>(preset_.Get())) {
        INT* level = nullptr;
        if (SUCCEEDED(levels->GetAudioLevel(&level)) && level) {
          // The level is in tenths of a decibel: -35 means -3.5 dB. A level of 0 changes nothing
          // and is not passed on.
          log_.Info(L"encode preset audio level db(x10) : %d", *level);
          const auto face = platform::QueryAs<typename Audio::Level>(front.Get());
          if (*level != 0 && face) face->SetAudioLevel(*level);
        }
      }
      if (const auto mappings = platform::QueryAs<ITeskDBEncoderSetting4>(preset_.Get())) {
        _TeskEncodeAudioChannelMappingInfo* mapping = nullptr;
        if (SUCCEEDED(mappings->GetAudioChannelMapping(&mapping)) && mapping) {
          log_.Info(L"encode preset audio mapping enable : %d", mapping->use_audio_channel_mapping);
          // The preset's mapping is copied field by field into the engine's own structure. It is
          // passed on even with its use flag at 0, and a refusal ends the preparation, unlike the
          // calls for removal and level, whose results are not looked at.
          RovaAudioChannelMapping map{mapping->use_audio_channel_mapping, mapping->channel_count, {}};
          std::copy(std::begin(mapping->source_channels), std::end(mapping->source_channels),
                    std::begin(map.sourceBits));
          if (const auto face = platform::QueryAs<typename Audio::Mapping>(front.Get())) {
            hr = face->SetAudioChannelMapping(&map);
            if (FAILED(hr)) return hr;
          }
        }
      }
    }
  }

  hr = PrepareRun(front.Get(), engine->ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"%s", texts.prepare);
    return hr;
  }
  // Registered before RemuxSections calls Start, so no status is missed. The engine gets a bare
  // this pointer, so the object has to outlive the run, which ends with Stop.
  return (*engine)->SetStatusCallback(&CRemuxProcess::OnRemuxerStatus, this);
}

// Called by the engine while RemuxSections waits in its loop; the two share only atomic members
// and the section list. Progress and throughput also renew the activity time, which shows that a
// long section is still moving.
HRESULT CRemuxProcess::OnRemuxerStatus(DWORD status, INT value, INT64, void* context) {
  auto& self = *static_cast<CRemuxProcess*>(context);
  switch (status) {
    case TeskRemuxerEngineStatus_RemuxProgress:
      self.PostRemuxProgress(value);
      self.UpdateActivityTime();
      break;
    case TeskRemuxerEngineStatus_RemuxThroughput:
      self.UpdateActivityTime();
      break;
    case TeskRemuxerEngineStatus_RemuxErrorStop:
      self.log_.Error(L"TeskRemuxerEngineStatus_RemuxErrorStop");
      // For this status value carries an HRESULT and not a progress. Storing it ends the wait
      // loop, and it later outranks the loop's own result.
      self.engineError_ = static_cast<HRESULT>(value);
      break;
    default:
      if (const wchar_t* name = StatusName(status)) self.log_.Info(L"%s", name);
      break;
  }
  return 0;
}

// Turns a section's progress into the job's and posts it only when it changed. With four sections
// weighed by count, the second one at 500 gives (1000 + 500) / 4 = 375.
void CRemuxProcess::PostRemuxProgress(INT value) {
  const INT progress = RemuxProgress(sections_, currentSection_.load(), value);
  // Exchange stores the new value and yields the old one in a single step, so a run of equal
  // values posts one message.
  if (lastProgress_.exchange(progress) == progress) return;
  Post(WM_ENCODE_PROGRESS, static_cast<WPARAM>(progress), 0);
}
